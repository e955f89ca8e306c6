// The primary pointer as the game reads it: pressed, held and released per frame.

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

class InputTest : public SceneFixture {
 protected:
  InputTest() {
    Recorder::Register();
    LoadScene(R"({"objects": [{"name": "Reader", "components": [{"Recorder": {}}]}]})");
    Find("/Reader")->GetComponent<Recorder>()->onUpdate = [this](Recorder&) {
      std::string s;
      s += Input::GetPointerDown() ? "D" : "-";
      s += Input::GetPointer() ? "H" : "-";
      s += Input::GetPointerUp() ? "U" : "-";
      frames.push_back(s);
    };
    StepFrames(1);
    frames.clear();
  }
  std::vector<std::string> frames;
};

TEST_F(InputTest, PressHoldReleaseAndATapWithinOneFrame) {
  Pointer().Press();
  StepFrames(2);
  Pointer().Release();
  StepFrames(1);
  Pointer().Tap();  // down and up between two samples: both edges still seen
  StepFrames(2);
  EXPECT_EQ(frames, (std::vector<std::string>{"DH-", "-H-", "--U", "D-U", "---"}));
}

TEST_F(InputTest, KeysPressedThisFrameAndHeld) {
  std::vector<std::string> keys;
  Find("/Reader")->GetComponent<Recorder>()->onUpdate = [&](Recorder&) {
    keys.push_back(std::string(Input::GetKeyDown(Key::A) ? "D" : "-") + (Input::GetKey(Key::A) ? "H" : "-"));
  };
  Pointer().SetKey(Key::A, true);
  StepFrames(2);
  Pointer().SetKey(Key::A, false);
  StepFrames(1);
  EXPECT_EQ(keys, (std::vector<std::string>{"DH", "-H", "--"}));
}

}  // namespace
}  // namespace salto::test
