// The primary pointer as the game reads it: pressed, held and released per frame.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Checks what game code sees of the pointer and keys in a frame, and that a recorded run can be
// replayed. A Recorder component in a small scene samples the static Input calls on its update and
// adds one short string per frame to a list, which the tests compare with the expected sequence.
// The recording tests put a recorder, then a replay, in place of the fixture's pointer as the
// input source and expect the same list. The remaining tests open recording files directly and
// check what is refused or counted.
class InputTest : public SceneFixture {
 protected:
  InputTest() {
    Recorder::Register();
    LoadScene(R"({"objects": [{"name": "Reader", "components": [{"Recorder": {}}]}]})");
    Find("/Reader")->GetComponent<Recorder>()->onUpdate = [this](Recorder&) {
      std::string s;
      // Three letters per frame, in a fixed order: D for down, H for held, U for up, with a dash
      // where the call returned false.
      s += Input::GetPointerDown() ? "D" : "-";
      s += Input::GetPointer() ? "H" : "-";
      s += Input::GetPointerUp() ? "U" : "-";
      frames.push_back(s);
    };
    // One frame is run and its sample dropped, so a test's list starts with its own first frame.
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
  // Press gives DH- and then -H-, release gives --U. The tap gives D-U: both edges in one frame,
  // but not held when sampled.
  EXPECT_EQ(frames, (std::vector<std::string>{"DH-", "-H-", "--U", "D-U", "---"}));
}

TEST_F(InputTest, KeysPressedThisFrameAndHeld) {
  std::vector<std::string> keys;
  // Replaces the fixture's callback, so `frames` stays empty in this test.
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

namespace salto::test {
namespace {

TEST_F(InputTest, ARecordingPlaysBackTheSameSamplesFrameForFrame) {
  const auto file = DataDir().Path() / "run.input";
  std::vector<std::string> recorded;
  {
    // The recorder wraps the fixture's pointer, so the presses below still go through Pointer()
    // while the engine reads them by way of the recorder.
    Result<std::unique_ptr<InputRecorder>> recorder = InputRecorder::Open(file, &Pointer(), FrameStep());
    ASSERT_TRUE(recorder.Ok());
    GetEngine().GetSubsystem<Input>()->SetSource(recorder.Value().get());
    Pointer().Press(Vec2(10.5f, 20.25f));
    StepFrames(3);
    Pointer().MoveTo(Vec2(1.0f / 3.0f, 7.0f));  // not exact in decimal: must still come back bit for bit
    StepFrames(2);
    Pointer().Release();
    Pointer().SetKey(Key::A, true);
    StepFrames(1);
    Pointer().Tap(Vec2(5, 5));
    // Ten frames in all (3 + 2 + 1 + 4): DH-, four times -H-, --U, D-U and three times ---.
    StepFrames(4);
    recorded = frames;
    // The engine was given a raw pointer, so the source is switched back before the recorder is
    // destroyed at the end of this block. Close() is not called here: destroying the recorder must
    // already leave a file that the replay accepts.
    GetEngine().GetSubsystem<Input>()->SetSource(&Pointer());
  }
  frames.clear();
  Result<std::unique_ptr<InputReplay>> replay = InputReplay::Open(file);
  ASSERT_TRUE(replay.Ok()) << replay.GetError().ToString();
  EXPECT_FLOAT_EQ(replay.Value()->FrameStep(), FrameStep());
  std::vector<Vec2> positions;
  Find("/Reader")->GetComponent<Recorder>()->onLateUpdate = [&](Recorder&) { positions.push_back(Input::PointerPosition()); };
  GetEngine().GetSubsystem<Input>()->SetSource(replay.Value().get());
  StepFrames(static_cast<int>(recorded.size()));
  // Detached while `replay` is still alive, for the same reason as above.
  GetEngine().GetSubsystem<Input>()->SetSource(nullptr);
  EXPECT_EQ(frames, recorded);
  ASSERT_EQ(positions.size(), recorded.size());
  // Index 4 is the second frame after the move: indices 0 to 2 belong to the first position, 3 and
  // 4 to this one.
  EXPECT_EQ(positions[4], Vec2(1.0f / 3.0f, 7.0f));
}

TEST(InputReplayFile, BadFilesNameTheFileAndLine) {
  TempDir dir;
  struct Case {
    const char* text;
    const char* place;
  };
  // A good file is a header, a frame step, rows that start with a rising frame number, and a
  // closing `end` with the total. The third case repeats frame 1. In the case with `end 5000` the
  // total matches the last row, but the jump from frame 1 to 5000 is too long.
  const Case cases[] = {
      {"nonsense\n", "line 1"},
      {"salto-input 1\nframe-step x\n", "line 2"},
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\n1 0 0 1 0 0 0 0\n", "line 4"},
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 zz 0\n", "line 3"},
      // Cut short: at a line's end (no closing line) and inside a line.
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\n", "line 4"},
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\n9 0 0", "line 4"},
      // A frame count that what the file holds cannot account for.
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\nend 99999999999\n", "line 4"},
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\n5000 0 0 1 0 0 0 0\nend 5000\n", "line 4"},
      {"salto-input 1\nframe-step 0.02\n1 1 1 0 0 0 0 0\nend 10\n2 0 0 1 0 0 0 0\n", "line 5"},
  };
  for (const Case& c : cases) {
    const auto file = dir.Write("bad.input", c.text);
    Result<std::unique_ptr<InputReplay>> replay = InputReplay::Open(file);
    ASSERT_FALSE(replay.Ok()) << c.text;
    EXPECT_NE(replay.GetError().ToString().find(c.place), std::string::npos) << replay.GetError().ToString();
    EXPECT_NE(replay.GetError().ToString().find("bad.input"), std::string::npos);
  }
}

TEST(InputReplayFile, CrlfLineEndsReadAsPlainOnes) {
  TempDir dir;
  const auto file = dir.Write("crlf.input", "salto-input 1\r\nframe-step 0.02\r\n1 1 1 0 2 3 0 0\r\n4 0 0 1 2 3 0 0\r\nend 6\r\n");
  Result<std::unique_ptr<InputReplay>> replay = InputReplay::Open(file);
  ASSERT_TRUE(replay.Ok()) << replay.GetError().ToString();
  // The total comes from the `end` line and the last frame from the last row, so two idle frames
  // follow frame 4.
  EXPECT_EQ(replay.Value()->TotalFrames(), 6);
  EXPECT_EQ(replay.Value()->LastFrame(), 4);
}

TEST(InputReplayFile, OnlyRegularFilesAreRead) {
  // A named pipe with no writer would block the open for ever; a folder is no recording.
  TempDir dir;
  const auto fifo = dir.Path() / "pipe.input";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Result<std::unique_ptr<InputReplay>> fromPipe = InputReplay::Open(fifo);
  ASSERT_FALSE(fromPipe.Ok());
  EXPECT_NE(fromPipe.GetError().ToString().find("is a named pipe, not a regular file"), std::string::npos)
      << fromPipe.GetError().ToString();
  Result<std::unique_ptr<InputReplay>> fromFolder = InputReplay::Open(dir.Path());
  ASSERT_FALSE(fromFolder.Ok());
  EXPECT_NE(fromFolder.GetError().ToString().find("is a folder"), std::string::npos);
}

TEST(InputRecorderFile, AnIdleStretchStillWritesALineEveryGapSoTheReplayAcceptsIt) {
  TempDir dir;
  const auto file = dir.Path() / "idle.input";
  {
    Result<std::unique_ptr<InputRecorder>> recorder = InputRecorder::Open(file, nullptr, 0.02f);
    ASSERT_TRUE(recorder.Ok());
    // Nothing changes in these samples, yet the length passes the largest allowed gap three times
    // and leaves ten frames that don't fill another.
    for (int i = 0; i < 3 * kMaxFrameGap + 10; ++i) recorder.Value()->Sample();
    ASSERT_TRUE(recorder.Value()->Close().Ok());
  }
  Result<std::unique_ptr<InputReplay>> replay = InputReplay::Open(file);
  ASSERT_TRUE(replay.Ok()) << replay.GetError().ToString();
  EXPECT_EQ(replay.Value()->TotalFrames(), 3 * kMaxFrameGap + 10);
}

TEST(InputRecorderFile, AFailedWriteIsAnError) {
  // On Linux this device can be opened, but writes to it fail as if the disk were full. Ten
  // samples may sit in a buffer, so Close() is where the failure must show at the latest.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Result<std::unique_ptr<InputRecorder>> recorder = InputRecorder::Open("/dev/full", nullptr, 0.02f);
  ASSERT_TRUE(recorder.Ok());
  for (int i = 0; i < 10; ++i) recorder.Value()->Sample();
  const Status closed = recorder.Value()->Close();
  ASSERT_FALSE(closed.Ok());
  EXPECT_NE(closed.GetError().ToString().find("/dev/full"), std::string::npos);
}

}  // namespace
}  // namespace salto::test
