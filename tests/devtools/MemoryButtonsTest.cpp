// The allocator's count the memory label reads, the button that frees memory, and the
// button that crashes on purpose.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include "devtools/CleanMemoryButton.h"
#include "devtools/ForceCrashButton.h"
#include "engine/core/Application.h"
#include "engine/core/MemoryStats.h"
#include "engine/io/AssetCache.h"
#include "game/level/PlayerSettings.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

constexpr std::size_t kMiB = 1048576;

// Points the process-wide assets folder at a temporary one with three small records, so the tests
// can count cache entries exactly. The destructor puts the previous folder back.
class MemoryButtonsTest : public test::DevtoolsFixture {
 protected:
  MemoryButtonsTest() {
    for (const char* name : {"a", "b", "c"}) _assets.Write(std::string("settings/") + name + ".json", R"({"_scaleTorus": 2})");
    // Has to be read before SetAssetsFolder; afterwards it would yield the temporary folder, and
    // the destructor would restore the wrong one.
    _shippedAssets = Application::AssetsFolder();
    Application::SetAssetsFolder(_assets.Path());
    AssetCache::Clear();
  }
  ~MemoryButtonsTest() override {
    // The cache is emptied before the folder changes back, so a record loaded from the temporary
    // folder is not left cached for later tests.
    AssetCache::Clear();
    Application::SetAssetsFolder(_shippedAssets);
  }

  test::TempDir _assets{"salto-devtools-memory"};
  std::filesystem::path _shippedAssets;
};

TEST_F(MemoryButtonsTest, TheAllocatedByteCountFollowsAllocationsAndFrees) {
  struct Case {
    std::size_t bytes;
  };
  // Small blocks come from the arenas, large ones are mapped on their own: both count.
  for (const Case c : {Case{64 * 1024}, Case{8 * kMiB}, Case{40 * kMiB}}) {
    SCOPED_TRACE(c.bytes);
    const std::size_t before = MemoryStats::AllocatedBytes();
    std::vector<std::unique_ptr<char[]>> blocks;
    // 64 KiB is taken as 256 blocks of 256 bytes, the larger sizes as a single block each.
    const std::size_t block = c.bytes >= kMiB ? c.bytes : 256;
    for (std::size_t done = 0; done < c.bytes; done += block) {
      blocks.push_back(std::make_unique<char[]>(block));
      std::memset(blocks.back().get(), 1, block);
    }
    const std::size_t during = MemoryStats::AllocatedBytes();
    EXPECT_GE(during, before + c.bytes);
    // For 64 KiB the limit is 64 + 32 + 256 = 352 KiB above the start, which leaves room for block
    // headers and the vector's own buffer.
    EXPECT_LE(during, before + c.bytes + c.bytes / 2 + 256 * 1024) << "bookkeeping stays small";
    blocks.clear();
    // clear frees the blocks but keeps the vector's buffer, so the count need not return exactly
    // to where it began.
    EXPECT_LE(MemoryStats::AllocatedBytes(), before + 256 * 1024);
  }
}

TEST_F(MemoryButtonsTest, CleanMemoryUnloadsTheUnreferencedAssetsThenReturnsFreeMemoryAFrameLater) {
  // Only this record is held by the test. The results for b and c are temporaries, so once those
  // lines end the cache alone refers to them.
  std::shared_ptr<game::PlayerSettings> held = AssetCache::Load<game::PlayerSettings>("settings/a.json").Value();
  ASSERT_TRUE(AssetCache::Load<game::PlayerSettings>("settings/b.json").Ok());
  ASSERT_TRUE(AssetCache::Load<game::PlayerSettings>("settings/c.json").Ok());
  ASSERT_EQ(AssetCache::Count(), 3u);

  LoadCanvas(test::Element("Clean", R"({"Image": {}}, {"CleanMemoryButton": {}}, {"Button": {"_onClick": [{"target": ".:CleanMemoryButton", "method": "CleanMemory"}]}})"));
  StepFrames(1);
  // Drops anything logged while loading, so the checks below see messages from the tap onwards.
  GetLog().Clear();
  Tap("/Canvas/Clean");
  EXPECT_EQ(AssetCache::Count(), 1u) << "the two that nothing holds are dropped at once";
  EXPECT_FALSE(GetLog().Contains("CleanMemory:")) << "the memory goes back a frame later";
  StepFrames(1);
  EXPECT_TRUE(GetLog().Contains("CleanMemory: 2 unused assets unloaded", LogLevel::Log));

  // The asset still held is the same record, not a reload.
  EXPECT_EQ(AssetCache::Load<game::PlayerSettings>("settings/a.json").Value(), held);
}

TEST_F(MemoryButtonsTest, TheCrashButtonEndsTheProcessInDebugBuildsOnly) {
  LoadCanvas(test::Element("Crash", R"({"ForceCrashButton": {}})"));
  ForceCrashButton& button = Get<ForceCrashButton>("/Canvas/Crash");
  if (Application::IsDebugBuild()) {
    // The threadsafe style runs the test program anew for the child process instead of continuing
    // after a bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The abort happens in the child, so this process carries on and cleans up. The empty pattern
    // asks nothing of the error output; the signal decides.
    EXPECT_EXIT(button.OnClick(), ::testing::KilledBySignal(SIGABRT), "");
  } else {
    button.OnClick();
    SUCCEED() << "a release build does not crash on purpose";
  }
}

}  // namespace
}  // namespace salto::devtools
