// The fade, screen and consent steps of scripted sequences.

#include <gtest/gtest.h>

#include "engine/render/RenderComponents.h"
#include "engine/render/WorldText.h"
#include "engine/scene/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRegistration.h"
#include "game/screens/ScreenRegistration.h"
#include "game/sequences/SequenceRegistration.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::game {
namespace {

using modules::saves::Saves;

class SequenceStepTest : public test::SavesFixture {
 protected:
  SequenceStepTest() {
    ui::RegisterUiComponents();
    RegisterRenderComponents();
    modules::ui::RegisterUiModuleComponents();
    RegisterScreenComponents();
    RegisterSequenceComponents();
  }

  /// A canvas with a group, an image and a world label, and an inactive runner that plays
  /// one fade step of `kind` on its target.
  void LoadFade(const std::string& kind, const std::string& target, float start, float end, float time) {
    LoadScene(R"({"objects": [
      {"name": "Canvas", "components": [{"Canvas": {}}], "children": [
        {"name": "Group", "components": [{"RectTransform": {}}, {"CanvasGroup": {}}]},
        {"name": "Picture", "components": [{"RectTransform": {}}, {"Image": {"_color": [0.2, 0.4, 0.6, 1]}}]}]},
      {"name": "Label", "components": [{"WorldText": {"_color": [0.9, 0.8, 0.7, 1]}}]},
      {"name": "Runner", "active": false, "components": [{"BaseSequence": {"_sequences": [{")" + kind +
              R"(": {")" + target + R"(, "_start": )" + std::to_string(start) + R"(, "_end": )" +
              std::to_string(end) + R"(, "_time": )" + std::to_string(time) + R"(}}]}}]}]})");
  }
  float GroupAlpha() { return Find("/Canvas/Group")->GetComponent<ui::CanvasGroup>()->Alpha(); }
  Color PictureColor() { return Find("/Canvas/Picture")->GetComponent<ui::Image>()->GetColor(); }
  Color LabelColor() { return Find("/Label")->GetComponent<WorldText>()->GetColor(); }
};

TEST_F(SequenceStepTest, AllThreeFadesAsATableOfDurations) {
  struct Case {
    const char* kind;
    const char* target;
    float time;
    float timeScale;
    float firstValue;  // alpha right after the start call
    float finalValue;  // alpha once the step has ended (or after 40 frames)
  };
  const Case cases[] = {
      {"FadeAlphaCanvasGroup", "_canvasGroups\": \"/Canvas/Group\"", 0.0f, 1, 1.0f, 1.0f},
      {"FadeAlphaCanvasGroup", "_canvasGroups\": \"/Canvas/Group\"", -1.0f, 1, 1.0f, 1.0f},
      {"FadeAlphaCanvasGroup", "_canvasGroups\": \"/Canvas/Group\"", 0.5f, 1, 0.5f, 1.0f},
      {"FadeAlphaCanvasGroup", "_canvasGroups\": \"/Canvas/Group\"", 0.5f, 0, 0.0f, 0.0f},
      {"FadeAlphaUiImage", "_image\": \"/Canvas/Picture\"", 0.0f, 1, 1.0f, 1.0f},
      {"FadeAlphaUiImage", "_image\": \"/Canvas/Picture\"", -1.0f, 1, 1.0f, 1.0f},
      {"FadeAlphaUiImage", "_image\": \"/Canvas/Picture\"", 0.5f, 1, 0.5f, 1.0f},
      {"FadeTextMeshColor", "_text\": \"/Label\"", 0.0f, 1, 1.0f, 1.0f},
      {"FadeTextMeshColor", "_text\": \"/Label\"", -1.0f, 1, 1.0f, 1.0f},  // untouched
      {"FadeTextMeshColor", "_text\": \"/Label\"", 0.5f, 1, 0.5f, 1.0f},
  };
  SetFrameStep(0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " T=" << c.time << " scale " << c.timeScale);
    Time::SetTimeScale(c.timeScale);
    LoadFade(c.kind, c.target, 0.0f, 1.0f, c.time);
    StepFrames(1);  // the start call reads this frame's step
    auto alpha = [&] {
      if (std::string(c.kind) == "FadeAlphaCanvasGroup") return GroupAlpha();
      if (std::string(c.kind) == "FadeAlphaUiImage") return PictureColor().a;
      return LabelColor().a;
    };
    Find("/Runner")->SetActive(true);
    EXPECT_FLOAT_EQ(alpha(), c.firstValue);
    StepFrames(40);
    EXPECT_FLOAT_EQ(alpha(), c.finalValue);
    if (std::string(c.kind) == "FadeAlphaUiImage") {
      EXPECT_FLOAT_EQ(PictureColor().r, 0.2f);  // the remembered colour is kept
    }
    if (std::string(c.kind) == "FadeTextMeshColor") {
      EXPECT_FLOAT_EQ(LabelColor().g, 0.8f);
    }
  }
}

TEST_F(SequenceStepTest, ADurationTakesTheFramesItShould) {
  // T = 1 at 0.25 s frames: passes at 0.25 (start call), 0.5, 0.75, 1.0 (equal passes),
  // 1.25; then the finish write and one more frame.
  SetFrameStep(0.25f);
  LoadFade("FadeAlphaCanvasGroup", "_canvasGroups\": \"/Canvas/Group\"", 0.0f, 1.0f, 1.0f);
  StepFrames(1);
  Find("/Runner")->SetActive(true);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    StepFrames(1);
    seen.push_back(GroupAlpha());
  }
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST_F(SequenceStepTest, AFadeWhoseTimerReachesItsLengthExactlyMakesOneMorePass) {
  // The loop runs while timer ≤ T, tested before each pass: at 0.25 s frames a fade of
  // T = 1 passes at 0, 0.25, 0.5, 0.75 and, equal, at 1.0, so it ends a frame later than
  // one of T = 0.9. The next step (a fade of no length that sets its alpha at once)
  // shows the frame in which the fade ended.
  struct Case {
    float time;
    int frames;  ///< frames after the runner's activation until the next step has begun
  };
  const Case cases[] = {{0.9f, 5}, {1.0f, 6}, {1.1f, 6}};
  SetFrameStep(0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "T = " << c.time);
    LoadScene(R"({"objects": [
      {"name": "Canvas", "components": [{"Canvas": {}}], "children": [
        {"name": "Group", "components": [{"RectTransform": {}}, {"CanvasGroup": {}}]},
        {"name": "Next", "components": [{"RectTransform": {}}, {"CanvasGroup": {}}]}]},
      {"name": "Runner", "active": false, "components": [{"BaseSequence": {"_sequences": [
        {"FadeAlphaCanvasGroup": {"_canvasGroups": "/Canvas/Group", "_start": 0, "_end": 1, "_time": )" +
              std::to_string(c.time) + R"(}},
        {"FadeAlphaCanvasGroup": {"_canvasGroups": "/Canvas/Next", "_start": 0.5, "_end": 0.5, "_time": 0}}]}}]}]})");
    StepFrames(1);  // the start call reads this frame's step
    Find("/Runner")->SetActive(true);
    auto* next = Find("/Canvas/Next")->GetComponent<ui::CanvasGroup>();
    int frames = 0;
    while (next->Alpha() != 0.5f && frames < 20) {
      StepFrames(1);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(SequenceStepTest, ConsentWaitEndsInTheFirstFrameTheFlagReadsOne) {
  LoadScene(R"({"objects": [{"name": "Runner", "active": false, "components": [{"BaseSequence": {"_sequences": [
    {"ShowPrivacyPolicy": {}}, {"SetActiveObject": {"_objects": ["/Done"], "_setActive": true}}]}}]},
    {"name": "Done", "active": false}]})");
  Saves::PrivacyPolicy().SetValue(0);
  Find("/Runner")->SetActive(true);
  StepFrames(5);
  EXPECT_FALSE(Find("/Done")->ActiveSelf());
  Saves::PrivacyPolicy().SetValue(2);  // anything but exactly 1 keeps it waiting
  StepFrames(2);
  EXPECT_FALSE(Find("/Done")->ActiveSelf());
  Saves::PrivacyPolicy().SetValue(1);
  StepFrames(1);
  EXPECT_TRUE(Find("/Done")->ActiveSelf());

  // Already given: the step takes exactly one frame.
  Find("/Done")->SetActive(false);
  Find("/Runner")->SetActive(false);
  Find("/Runner")->SetActive(true);
  EXPECT_FALSE(Find("/Done")->ActiveSelf());
  StepFrames(1);
  EXPECT_TRUE(Find("/Done")->ActiveSelf());
}

TEST_F(SequenceStepTest, OpenPanelShowsTheScreenAndTakesOneFrame) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}},
       {"UI": {"_initPanelId": 1, "_canvasPanels": ["./Start", "./Play"]}}], "children": [
    {"name": "Start", "active": false, "components": [{"RectTransform": {}}, {"Panel": {"_id": "StartPanel"}}]},
    {"name": "Play", "components": [{"RectTransform": {}}, {"Panel": {"_id": "GamePlayPanel"}}]}]},
    {"name": "Runner", "active": false, "components": [{"BaseSequence": {"_sequences": [
       {"OpenPanel": {"_panelId": "StartPanel"}}, {"SetActiveObject": {"_objects": ["/Done"], "_setActive": true}}]}}]},
    {"name": "Done", "active": false}]})");
  Find("/Runner")->SetActive(true);
  EXPECT_TRUE(Find("/Canvas/Start")->ActiveSelf());
  EXPECT_FALSE(Find("/Canvas/Play")->ActiveSelf());
  EXPECT_FALSE(Find("/Done")->ActiveSelf());
  StepFrames(1);
  EXPECT_TRUE(Find("/Done")->ActiveSelf());
}

}  // namespace
}  // namespace salto::game
