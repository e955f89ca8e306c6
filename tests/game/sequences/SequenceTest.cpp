// Scripted sequences: how many frames each step takes, what stops a play, and the scene
// steps' timing against the loads they start.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/sequences/BaseSequence.h"
#include "game/sequences/SceneSteps.h"
#include "game/sequences/SequenceRegistration.h"
#include "game/sequences/TimingSteps.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::game {
namespace {

using test::Recorder;

/// A step that notes the frame in which it starts, so tests can see the play's timing.
class MarkStep final : public ISequence {
 public:
  static std::vector<std::int64_t>& Marks() {
    static std::vector<std::int64_t> marks;
    return marks;
  }
  void Init() override {}
  Routine Do() override {
    Marks().push_back(Time::FrameCount());
    co_return;
  }
};

class SequenceTest : public test::SceneFixture {
 protected:
  SequenceTest() {
    RegisterSequenceComponents();
    Recorder::Register();
    PolymorphicTypes<ISequence>::Register<MarkStep>("MarkStep");
    MarkStep::Marks().clear();
  }

  /// Loads a runner (inactive) with the given steps, activates it and returns the frame
  /// in which the play started.
  std::int64_t Play(const std::string& steps, const std::string& extraObjects = "") {
    LoadScene(R"({"objects": [{"name": "Runner", "active": false, "components": [{"BaseSequence": {"_sequences": )" +
              steps + "}}]}" + extraObjects + "]}");
    Find("/Runner")->SetActive(true);
    return GetEngine().GetTime().frameCount;
  }
  /// Frames from the start of the play to the frame in which MarkStep ran.
  std::int64_t FramesUntilMark(std::int64_t start, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && MarkStep::Marks().empty(); ++i) StepFrames(1);
    return MarkStep::Marks().empty() ? -1 : MarkStep::Marks().front() - start;
  }
};

TEST_F(SequenceTest, FramesTakenByEachStep) {
  struct Case {
    const char* name;
    const char* steps;  // followed by a MarkStep
    float timeScale;
    float frameStep;
    std::int64_t frames;  // -1: never within the limit
  };
  const Case cases[] = {
      {"empty list", "", 1, 1.0f / 60, 0},
      {"one frame", R"({"WaitOneFrame": {}},)", 1, 1.0f / 60, 1},
      {"two frames", R"({"WaitOneFrame": {}}, {"WaitOneFrame": {}},)", 1, 1.0f / 60, 2},
      {"wait 0 s", R"({"WaitForSecond": {"_time": 0}},)", 1, 1.0f / 60, 1},
      {"wait 2 s", R"({"WaitForSecond": {"_time": 2}},)", 1, 0.25f, 8},
      {"wait 2 s paused", R"({"WaitForSecond": {"_time": 2}},)", 0, 0.25f, -1},
      {"empty activation list", R"({"SetActiveObject": {"_objects": [], "_setActive": true}},)", 1, 1.0f / 60, 1},
      {"banner", R"({"LoadBanner": {}},)", 1, 1.0f / 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkStep::Marks().clear();
    Time::SetTimeScale(c.timeScale);
    SetFrameStep(c.frameStep);
    const std::int64_t start = Play(std::string("[") + c.steps + R"({"MarkStep": {}}])");
    EXPECT_EQ(FramesUntilMark(start, 100), c.frames);
  }
}

TEST_F(SequenceTest, ObjectStepsActOnTheirObjects) {
  const std::int64_t start = Play(R"([{"SetActiveObject": {"_objects": ["/A", "/B"], "_setActive": false}},
                                      {"DestroySceneObject": {"_sceneObject": "/C"}}, {"MarkStep": {}}])",
                                  R"(, {"name": "A"}, {"name": "B"}, {"name": "C"})");
  EXPECT_FALSE(Find("/A")->ActiveSelf());  // the first step ran inside the activation
  EXPECT_FALSE(Find("/B")->ActiveSelf());
  EXPECT_NE(Find("/C"), nullptr);
  StepFrames(1);  // the destroy step runs in this frame; the object goes at its end
  EXPECT_EQ(Find("/C"), nullptr);
  EXPECT_EQ(FramesUntilMark(start), 2);
}

TEST_F(SequenceTest, DeactivatingTheRunnerStopsThePlayAndReactivatingStartsOver) {
  Play(R"([{"MarkStep": {}}, {"WaitOneFrame": {}}, {"WaitOneFrame": {}}, {"MarkStep": {}}])");
  EXPECT_EQ(MarkStep::Marks().size(), 1u);
  StepFrames(1);
  Find("/Runner")->SetActive(false);
  StepFrames(5);
  EXPECT_EQ(MarkStep::Marks().size(), 1u);  // the later steps never ran
  Find("/Runner")->SetActive(true);
  EXPECT_EQ(MarkStep::Marks().size(), 2u);  // a new play from the first step
  StepFrames(2);
  EXPECT_EQ(MarkStep::Marks().size(), 3u);
}

class SceneStepTest : public SequenceTest {
 protected:
  SceneStepTest() {
    Application::SetAssetsFolder(assets.Path());
    AssetCache::Clear();
    assets.Write("build.json", R"({"scenes": ["scenes/boot.json", "scenes/a.json", "scenes/b.json"]})");
    assets.Write("scenes/boot.json", R"({"objects": [{"name": "Boot"}]})");
    assets.Write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
    assets.Write("scenes/b.json", R"({"objects": [{"name": "Loader", "components": [{"LoadAsyncScene": {"_scene": 1}}]}]})");
    source = std::move(FileSceneSource::Open(assets.Path() / "build.json")).Value();
    GetEngine().SetSceneSource(source.get());
  }
  ~SceneStepTest() override {
    GetEngine().SetSceneSource(nullptr);
    AssetCache::Clear();
  }
  test::TempDir assets{"salto-assets"};
  std::unique_ptr<FileSceneSource> source;
};

TEST_F(SceneStepTest, AnAdditiveLoadStepEndsOnlyOnceItsSceneIsLoaded) {
  const std::int64_t start = Play(R"([{"LoadSceneAsync": {"_scene": "a"}}, {"MarkStep": {}}])");
  StepFrames(1);
  EXPECT_NE(Find("/InA"), nullptr);  // loaded at the end of the first frame
  EXPECT_TRUE(MarkStep::Marks().empty());
  EXPECT_EQ(FramesUntilMark(start), 2);  // the wait sees the load done in the next frame
  EXPECT_NE(Find("/Runner"), nullptr);  // additive: the runner's scene stays
}

TEST_F(SceneStepTest, ASingleLoadEndsAPlayWhoseRunnerDoesNotPersist) {
  Play(R"([{"LoadScene": {"_scene": "a"}}, {"WaitForSecond": {"_time": 5}}, {"MarkStep": {}}])");
  RunFor(6.0);
  EXPECT_NE(Find("/InA"), nullptr);
  EXPECT_EQ(Find("/Runner"), nullptr);
  EXPECT_TRUE(MarkStep::Marks().empty());
}

TEST_F(SceneStepTest, APersistentRunnerGoesOnAfterASingleLoad) {
  Play(R"([{"LoadScene": {"_scene": "a"}}, {"WaitOneFrame": {}}, {"MarkStep": {}}])");
  Find("/Runner")->AddComponent<DontDestroy>();
  StepFrames(3);
  EXPECT_NE(Find("/InA"), nullptr);
  EXPECT_EQ(MarkStep::Marks().size(), 1u);
}

TEST_F(SceneStepTest, UnloadAndTheStartLoaderComponent) {
  Play(R"([{"LoadSceneAsync": {"_scene": "b"}}, {"UnLoadSceneAsync": {"_scene": "test"}}, {"MarkStep": {}}])");
  // b's LoadAsyncScene starts the single load of build index 1 ("a") before its first frame.
  RunUntil([&] { return Find("/InA") != nullptr; }, 20);
  EXPECT_NE(Find("/InA"), nullptr);
  EXPECT_EQ(Find("/Loader"), nullptr);
  EXPECT_EQ(Find("/Runner"), nullptr);
}

}  // namespace
}  // namespace salto::game
