// Many levels in one process: loading, playing and replacing the test level again and
// again leaves nothing behind (the count of live objects and cached assets stays flat;
// LeakSanitizer checks the heap when the test ends).

#include <gtest/gtest.h>


#include "engine/io/AssetCache.h"
#include "engine/scene/Time.h"
#include "tests/support/game/GameFixture.h"

namespace salto::game {
namespace {

class SoakTest : public test::GameFixture {};

TEST_F(SoakTest, ReplayingALevelLeavesNothingBehind) {
  const std::string text = ReadAsset("scenes/tests/track_run.json");
  std::size_t objectsAfterSecond = 0;
  std::size_t assetsAfterSecond = 0;
  std::size_t routinesAfterSecond = 0;
  for (int level = 0; level < 8; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(LoadScene(text), nullptr);
    StepFrames(1);
    StartGame();
    RunFor(level % 2 == 0 ? 4.0 : 9.0);  // some end in the air, some after the finish or a fall
    LoadScene(R"({"objects": [{"name": "Between"}]})");
    StepFrames(2);
    if (level == 1) {
      objectsAfterSecond = Object::LiveCount();
      assetsAfterSecond = AssetCache::Count();
      routinesAfterSecond = GetEngine().Routines().RunningCount();
    } else if (level > 1) {
      EXPECT_EQ(Object::LiveCount(), objectsAfterSecond);
      EXPECT_EQ(AssetCache::Count(), assetsAfterSecond);
      EXPECT_EQ(GetEngine().Routines().RunningCount(), routinesAfterSecond) << [&] {
        std::string owners;
        for (ObjectId id : GetEngine().Routines().Owners()) {
          const auto* owner = dynamic_cast<const Component*>(Object::Find(id));
          owners += owner != nullptr ? owner->Type().name + " on " + owner->GetSceneObject().Path() + "; " : "?; ";
        }
        return owners;
      }();
    }
  }
}

}  // namespace
}  // namespace salto::game
