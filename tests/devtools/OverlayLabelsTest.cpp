// The labels of the debug overlay and the developer screen: frame rate, memory, log
// counts, build version, the purchase notice, and the unused debug-panel button.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/FPSCounter.h"
#include "devtools/LogNotification.h"
#include "devtools/PurchasesInfoController.h"
#include "devtools/UsedMemory.h"
#include "engine/core/Application.h"
#include "engine/core/MemoryStats.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

// Being 64 bits wide, it keeps products such as 3000 * kMiB, about 3.1e9, from overflowing a
// signed 32-bit int.
constexpr std::uint64_t kMiB = 1048576;

class OverlayLabelsTest : public test::DevtoolsFixture {};

TEST_F(OverlayLabelsTest, FiveFramesOfASixtiethShowSixtyFramesPerSecond) {
  LoadCanvas(test::Element("Fps", R"({"Text": {}}, {"FPSCounter": {"counter": "."}})"));
  SetFrameStep(1.0f / 60.0f);
  StepFrames(5);
  EXPECT_EQ(TextOf("/Canvas/Fps"), "FPS: 60");
}

TEST_F(OverlayLabelsTest, TheRateIsTheMeanOfTheLastFiveFramesRefreshedEveryThirdFrame) {
  // The label starts as "-", so the expected text after the first frame proves that the counter
  // refreshed at once.
  LoadCanvas(test::Element("Fps", R"({"Text": {"_text": "-"}}, {"FPSCounter": {"counter": "."}})"));
  struct Frame {
    float step;
    const char* shows;  // after this frame
  };
  // Refreshes fall on frames 1, 4 and 7, and the text stands still in between. The rate is frames
  // divided by total time: at frame 4 that is 4 / (10/60) = 24, whereas averaging the four
  // separate rates would give 30. The last frame's 1/30 is not shown because no refresh is due.
  const Frame frames[] = {
      {1.0f / 60.0f, "FPS: 60"},  // refreshed on the first frame
      {1.0f / 20.0f, "FPS: 60"},
      {1.0f / 20.0f, "FPS: 60"},
      {1.0f / 20.0f, "FPS: 24"},  // 4 frames in 1/60 + 3/20 s
      {1.0f / 20.0f, "FPS: 24"},
      {1.0f / 20.0f, "FPS: 24"},
      {1.0f / 20.0f, "FPS: 20"},  // the 1/60 frame has left the last five
      {1.0f / 30.0f, "FPS: 20"},
  };
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(++n);
    SetFrameStep(f.step);
    StepFrames(1);
    EXPECT_EQ(TextOf("/Canvas/Fps"), f.shows);
  }
}

TEST_F(OverlayLabelsTest, TheFormatReplacesEveryValueAndTheBufferAndCadenceAreData) {
  // The raw string needs the json delimiter because the format text contains a closing parenthesis
  // followed by a quote, which would end a plain raw string early.
  LoadCanvas(test::Element("Fps", R"json({"Text": {}}, {"FPSCounter": {"counter": ".", "framesBufferShort": 1, "updateEvery": 1,
      "formattedString": "{value} fps ({value})"}})json"));
  // With a buffer of one frame and a refresh on each frame, the label shows the rate of the latest
  // step alone: 60, 25, 2 and 15.
  for (float step : {1.0f / 60.0f, 1.0f / 25.0f, 0.5f, 4.0f / 60.0f}) {
    SetFrameStep(step);
    StepFrames(1);
    const std::string rate = FPSCounter::FormatRate(1.0 / step);
    EXPECT_EQ(TextOf("/Canvas/Fps"), rate + " fps (" + rate + ")") << step;
  }
}

TEST_F(OverlayLabelsTest, TheRateIsRoundedToAWholeNumberAndZeroShowsNothing) {
  struct Case {
    double rate;
    const char* shows;
  };
  // Halves go up and not to the even number, so 2.5 gives 3 and 0.5 gives 1. 0.49 rounds to 0 and
  // therefore shows nothing. 1e12 must be written out in full, which a 32-bit integer could not
  // hold.
  const Case cases[] = {{60.0, "60"},  {59.5, "60"}, {60.49, "60"}, {2.5, "3"}, {0.5, "1"},
                        {0.49, ""},    {0.0, ""},    {144.2, "144"}, {1e12, "1000000000000"}};
  for (const Case& c : cases) EXPECT_EQ(FPSCounter::FormatRate(c.rate), c.shows) << c.rate;
}

TEST_F(OverlayLabelsTest, TheMemoryLabelShowsWholeMebibytesFromOneOn) {
  LoadCanvas(test::Element("Memory", R"({"Text": {"_text": "-"}}, {"UsedMemory": {"_currentUsedMemory": "."}})"));
  std::uint64_t bytes = 0;
  // The source reads the local by reference, so assigning bytes in the loop is enough to change
  // what the label sees in the next frame.
  Get<UsedMemory>("/Canvas/Memory").SetMemorySource([&bytes] { return bytes; });
  struct Case {
    std::uint64_t bytes;
    const char* shows;  // what the label holds afterwards
  };
  // Bytes are cut down to whole mebibytes, not rounded: 6 MiB less one byte still shows 5. The
  // order matters, because the 1048575 case expects the text left by the one before it. The last
  // case is 64 GiB, or 65536 MiB, a byte count beyond 32 bits.
  const Case cases[] = {
      {0, "-"},
      {kMiB - 1, "-"},  // below 1 MiB the label is left
      {kMiB, "<color=#FFFFFF>1</color>MB"},
      {5 * kMiB + 1, "<color=#FFFFFF>5</color>MB"},
      {6 * kMiB - 1, "<color=#FFFFFF>5</color>MB"},
      {1048575, "<color=#FFFFFF>5</color>MB"},  // dropping below 1 MiB keeps the last text
      {3000 * kMiB + kMiB / 2, "<color=#FFFFFF>3000</color>MB"},
      {std::uint64_t{64} << 30, "<color=#FFFFFF>65536</color>MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    bytes = c.bytes;
    StepFrames(1);
    EXPECT_EQ(TextOf("/Canvas/Memory"), c.shows);
  }
}

TEST_F(OverlayLabelsTest, WithoutAnInjectedSourceTheMemoryLabelShowsTheAllocatorsCount) {
  LoadCanvas(test::Element("Memory", R"({"Text": {}}, {"UsedMemory": {"_currentUsedMemory": "."}})"));
  // A small test process may hold less than a mebibyte; this makes sure it holds more.
  const std::vector<char> ballast(4 * kMiB, 1);
  StepFrames(1);
  // Read after the frame that filled the label, so the two counts come from slightly different
  // moments.
  const std::size_t mib = MemoryStats::AllocatedBytes() / kMiB;
  ASSERT_GE(mib, 4u);
  const std::string text = TextOf("/Canvas/Memory");
  // rfind with position 0 looks at the start of the text only, which makes it a prefix test.
  ASSERT_EQ(text.rfind("<color=#FFFFFF>", 0), 0u) << text;
  // The opening tag is 15 characters long, and stol stops at the "<" of the closing tag.
  const long shown = std::stol(text.substr(15));
  // Allocations between the two readings can carry the count over a mebibyte boundary, hence the
  // tolerance of 2.
  EXPECT_NEAR(static_cast<double>(shown), static_cast<double>(mib), 2.0) << text;
}

TEST_F(OverlayLabelsTest, TheLogCountersCountWarningsAndErrorsSinceActivation) {
  // Logged before the scene exists, so the first count of 2 further down also proves that this
  // warning was left out.
  LogWarning("before the overlay: not counted");
  LoadCanvas(test::Element("Log", R"({"LogNotification": {"_warning": "Warnings", "_error": "Errors"}})",
                           test::Label("Warnings", "w") + "," + test::Label("Errors", "e")));
  const std::string warnings = "/Canvas/Log/Warnings";
  const std::string errors = "/Canvas/Log/Errors";
  EXPECT_EQ(TextOf(warnings), "w") << "the labels change with the first message";

  LogWarning("one");
  LogWarning("two");
  Log::Write(LogLevel::Exception, "boom");
  EXPECT_EQ(TextOf(warnings), "2");
  EXPECT_EQ(TextOf(errors), "1");

  // A plain message counts nothing but rewrites both labels.
  Get<ui::Text>(warnings).SetText("x");
  // Both labels are overwritten by hand so that the plain message has something visible to
  // replace.
  Get<ui::Text>(errors).SetText("y");
  LogInfo("plain");
  EXPECT_EQ(TextOf(warnings), "2");
  EXPECT_EQ(TextOf(errors), "1");

  struct Case {
    LogLevel level;
    int warnings, errors;  // counts afterwards
  };
  // Continues from 2 warnings and 1 error. Error, Assert and Exception each add one error, Warning
  // adds one warning, and Log leaves both as they are.
  const Case cases[] = {{LogLevel::Error, 2, 2}, {LogLevel::Assert, 2, 3}, {LogLevel::Exception, 2, 4},
                        {LogLevel::Warning, 3, 4}, {LogLevel::Log, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.level)));
    Log::Write(c.level, "message");
    EXPECT_EQ(TextOf(warnings), std::to_string(c.warnings));
    EXPECT_EQ(TextOf(errors), std::to_string(c.errors));
  }

  // Deactivated it stops listening; activated again it counts from 0.
  Object("/Canvas/Log").SetActive(false);
  LogError("unheard");
  EXPECT_EQ(TextOf(errors), "4");
  Object("/Canvas/Log").SetActive(true);
  LogWarning("after reactivation");
  // 1 and not 4: the three warnings from before the deactivation are forgotten. The errors label
  // is rewritten to 0 by this same warning.
  EXPECT_EQ(TextOf(warnings), "1");
  EXPECT_EQ(TextOf(errors), "0");
}

TEST_F(OverlayLabelsTest, TheVersionLabelShowsTheBuild) {
  LoadCanvas(test::Element("Version", R"({"Text": {}}, {"ProjectVersion": {"_version": "."}})"));
  EXPECT_EQ(TextOf("/Canvas/Version"), "") << "set before the first frame, not on load";
  StepFrames(1);
  // If the version were empty, the comparison below would pass on the prefix alone.
  ASSERT_FALSE(Application::Version().empty());
  EXPECT_EQ(TextOf("/Canvas/Version"), "Build:\n" + Application::Version());
}

TEST_F(OverlayLabelsTest, ThePurchaseViewShowsTheFixedNoticeAtItsFontSize) {
  // The text has size 36 and the controller 22, so a result of 22 can only come from the
  // controller. No frame is stepped here: the notice is in place right after loading, unlike the
  // version label.
  LoadCanvas(test::Element("Purchases", R"({"Text": {"_fontSize": 36}}, {"PurchasesInfoController": {"FontSize": 22, "Text": "."}})"));
  const ui::Text& label = Get<ui::Text>("/Canvas/Purchases");
  EXPECT_EQ(label.FontSize(), 22.0f);
  EXPECT_EQ(label.GetText(), PurchasesInfoController::kNotice);
  EXPECT_NE(label.GetText().find("USE_INAPPS"), std::string::npos);
  EXPECT_EQ(label.GetText().find('\n'), std::string::npos) << "one line";
}

TEST_F(OverlayLabelsTest, TheDebugPanelButtonHidesItsButtonAtStartAndDoesNothing) {
  // Two parents with the same component: one button starts active and has to be hidden, the other
  // starts inactive and has to stay so.
  LoadCanvas(test::Element("Shown", R"({"DebugPanelButton": {"_button": "Button"}})",
                           test::Element("Button", R"({"Image": {}}, {"Button": {"_onClick": [{"target": "..:DebugPanelButton", "method": "ShowDebugPanel"}]}})")) +
             "," +
             test::Element("Hidden", R"({"DebugPanelButton": {"_button": "Button"}})",
                           R"({"name": "Button", "active": false, "components": [{"RectTransform": {}}]})"));
  EXPECT_TRUE(Object("/Canvas/Shown/Button").ActiveSelf()) << "not before the first frame";
  StepFrames(1);
  EXPECT_FALSE(Object("/Canvas/Shown/Button").ActiveSelf());
  EXPECT_FALSE(Object("/Canvas/Hidden/Button").ActiveSelf());
  // Its handler is callable from data and has no effect.
  Object("/Canvas/Shown/Button").SetActive(true);
  // The button's target ".." is its parent, which holds the component. If the handler hid the
  // button again, the last expectation would fail.
  Tap("/Canvas/Shown/Button");
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
  EXPECT_TRUE(Object("/Canvas/Shown/Button").ActiveSelf());
}

}  // namespace
}  // namespace salto::devtools
