// The draggable overlay widget: a tap opens the console, a drag moves the widget and
// remembers where it went, and the remembered place comes back on activation.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "devtools/PanelWidget.h"
#include "engine/console/Console.h"
#include "engine/ui/RectTransform.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

using console::Console;

constexpr Vec2 kDefault{-200.0f, 300.0f};
// The headless screen is 540 × 960 pixels for 1080 × 1920 canvas units.
constexpr Vec2 kScreenCentre{270.0f, 480.0f};
constexpr float kScale = 0.5f;

::testing::AssertionResult Near(Vec2 actual, Vec2 expected) {
  if (glm::length(actual - expected) <= 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                       << expected.y << ")";
}

class PanelWidgetTest : public test::DevtoolsFixture {
 protected:
  /// A canvas with two other elements and the widget last; `extra` adds fields.
  void LoadWidget(const std::string& extra = "") {
    LoadCanvas(test::Element("Backdrop", R"({"Image": {}})", "", R"("_sizeDelta": [1080, 300])") + "," +
               test::Element("Hint", R"({"Text": {"_text": "hint"}})") + "," +
               test::Element("Widget",
                             R"({"Image": {}}, {"PanelWidget": {"_panel": ".", "_defaultPosition": [-200, 300, 0])" + extra +
                                 "}}"));
  }
  ui::RectTransform& Rect() { return Get<ui::RectTransform>("/Canvas/Widget"); }
  PanelWidget& Widget() { return Get<PanelWidget>("/Canvas/Widget"); }
  /// The anchored position a pivot at `pixels` has.
  static Vec2 AnchoredAt(Vec2 pixels) { return (pixels - kScreenCentre) / kScale; }
  /// A float as the store file holds it (a second connection, as the next start reads it).
  std::optional<float> OnDisk(std::string_view key) {
    PreferenceStore file(Store().Path());
    if (!file.HasKey(key)) return std::nullopt;
    return file.GetFloat(key);
  }
};

TEST_F(PanelWidgetTest, ATapOpensTheConsoleOnItsTabAndADragDoesNot) {
  struct Case {
    const char* gesture;
    Vec2 moveBy;  // pixels between press and release
    bool opens;
  };
  const Case cases[] = {
      {"a tap", {0, 0}, true},
      {"a press that wobbles below the drag threshold", {4, -5}, true},
      {"a drag", {-120, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture);
    LoadWidget();
    Console::Reset();
    const Vec2 from = CenterOf("/Canvas/Widget");
    Drag(from, from + c.moveBy, 4);
    EXPECT_EQ(Console::IsOpen(), c.opens && Console::kAvailable);
    if (c.opens && Console::kAvailable) {
      EXPECT_EQ(Console::CurrentTab(), 7);
    }
    const Vec2 expected = c.opens ? kDefault : AnchoredAt(from + c.moveBy);
    EXPECT_TRUE(Near(Rect().AnchoredPosition(), expected));
  }
}

TEST_F(PanelWidgetTest, TheTapOpensTheTabOfItsFieldWithTheEntryCheck) {
  if (!Console::kAvailable) GTEST_SKIP() << "release builds have no console";
  LoadWidget(R"(, "_tab": 3)");
  Tap("/Canvas/Widget");
  EXPECT_TRUE(Console::IsOpen());
  EXPECT_EQ(Console::CurrentTab(), 3);

  // With an entry code set the console asks for it first.
  Console::Reset();
  LoadWidget();
  Store().SetString(Console::kEntryCodeKey, "4711");
  Tap("/Canvas/Widget");
  EXPECT_FALSE(Console::IsOpen());
  EXPECT_TRUE(Console::IsAwaitingEntryCode());
  EXPECT_EQ(Console::CurrentTab(), 7);
  EXPECT_TRUE(Console::SubmitEntryCode("4711"));
  EXPECT_TRUE(Console::IsOpen());
}

TEST_F(PanelWidgetTest, ADragMovesThePivotUnderThePointerAndStoresThePositionWhenItEnds) {
  LoadWidget();
  const Vec2 from = CenterOf("/Canvas/Widget");
  const Vec2 to{100.0f, 200.0f};
  Pointer().Press(from);
  StepFrames(1);
  for (int i = 1; i <= 3; ++i) {
    const Vec2 at = from + (to - from) * (static_cast<float>(i) / 3.0f);
    Pointer().MoveTo(at);
    StepFrames(1);
    EXPECT_TRUE(Near(CenterOf("/Canvas/Widget"), at)) << "step " << i;
    EXPECT_TRUE(Widget().IsDrag());
    EXPECT_FALSE(Store().HasKey(PanelWidget::kPositionXKey)) << "stored only when the drag ends";
  }
  Pointer().Release();
  StepFrames(1);

  const Vec2 anchored = AnchoredAt(to);
  EXPECT_TRUE(Near(Rect().AnchoredPosition(), anchored));
  EXPECT_EQ(Store().KindOf(PanelWidget::kPositionXKey), PreferenceKind::Float);
  EXPECT_EQ(Store().KindOf(PanelWidget::kPositionYKey), PreferenceKind::Float);
  EXPECT_NEAR(Store().GetFloat(PanelWidget::kPositionXKey), anchored.x, 1e-3f);
  EXPECT_NEAR(Store().GetFloat(PanelWidget::kPositionYKey), anchored.y, 1e-3f);
  EXPECT_EQ(OnDisk(PanelWidget::kPositionXKey), std::nullopt) << "the store is not flushed by the widget";

  // The next press clears the drag flag: a tap after a drag opens the console again.
  Tap("/Canvas/Widget");
  EXPECT_FALSE(Widget().IsDrag());
  EXPECT_EQ(Console::IsOpen(), Console::kAvailable);

  // It comes back there after a restart (the store saves when it closes).
  Restart();
  EXPECT_NEAR(*OnDisk(PanelWidget::kPositionXKey), anchored.x, 1e-3f);
  LoadWidget();
  EXPECT_TRUE(Near(Rect().AnchoredPosition(), anchored));
}

TEST_F(PanelWidgetTest, ActivationTakesTheStoredPositionOrTheDefault) {
  struct Case {
    const char* stored;
    std::optional<float> x, y;
    Vec2 at;
  };
  const Case cases[] = {
      {"nothing", std::nullopt, std::nullopt, kDefault},
      {"both keys", 40.0f, -75.5f, {40.0f, -75.5f}},
      {"only X", 40.0f, std::nullopt, {40.0f, 0.0f}},
      {"only Y", std::nullopt, -75.5f, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store().DeleteAll();
    if (c.x) Store().SetFloat(PanelWidget::kPositionXKey, *c.x);
    if (c.y) Store().SetFloat(PanelWidget::kPositionYKey, *c.y);
    LoadWidget();
    EXPECT_EQ(Rect().AnchoredPosition(), c.at);
  }

  // Every activation loads it again, not only the first.
  Store().SetFloat(PanelWidget::kPositionXKey, 10.0f);
  Store().SetFloat(PanelWidget::kPositionYKey, 20.0f);
  Object("/Canvas/Widget").SetActive(false);
  Object("/Canvas/Widget").SetActive(true);
  EXPECT_EQ(Rect().AnchoredPosition(), Vec2(10.0f, 20.0f));
}

TEST_F(PanelWidgetTest, ActivationPutsThePanelBeneathItsSiblings) {
  LoadWidget();
  EXPECT_EQ(Object("/Canvas/Widget").SiblingIndex(), 0u);
  EXPECT_EQ(Object("/Canvas/Backdrop").SiblingIndex(), 1u);
  EXPECT_EQ(Object("/Canvas/Hint").SiblingIndex(), 2u);
  EXPECT_EQ(Widget().WidgetType(), WidgetType::Base);
}

}  // namespace
}  // namespace salto::devtools
