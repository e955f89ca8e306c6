// The developer screen's widget switches: a toggle creates and destroys the overlay
// widget of its variant, the start-up selection follows the widgets already there,
// and a toggle without a widget target is ignored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/EnableDebugPanelWidget.h"
#include "devtools/PanelWidget.h"
#include "devtools/SelectWidgetByToggleGroup.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/ui/Toggle.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

/// A widget prefab of one variant: its own canvas with the PanelWidget, and the panel.
std::string WidgetPrefab(const char* type) {
  // The variant name goes into both the object name and the widget type, so "FpsOnly" gives an
  // object called FpsOnlyWidget. The tests compare both parts.
  return std::string(R"({"name": ")") + type + R"(Widget", "components": [{"Canvas": {}},
    {"PanelWidget": {"_widgetType": ")" + type + R"(", "_panel": "Panel"}}],
    "children": [{"name": "Panel", "components": [{"RectTransform": {"_sizeDelta": [200, 120]}}, {"Image": {}}]}]})";
}

class WidgetTogglesTest : public test::DevtoolsFixture {
 protected:
  WidgetTogglesTest() {
    _assets.Write("prefabs/base.json", WidgetPrefab("Base"));
    _assets.Write("prefabs/fps.json", WidgetPrefab("FpsOnly"));
    // Read before the switch below, because the destructor has to put this folder back.
    _shippedAssets = Application::AssetsFolder();
    Application::SetAssetsFolder(_assets.Path());
    // Prefabs cached from the previous folder must not be served in place of the ones written
    // here.
    AssetCache::Clear();
  }
  ~WidgetTogglesTest() override {
    // Runs while the temporary folder still exists, since members are destroyed after this body.
    // Clearing the cache keeps the test prefabs out of later tests.
    AssetCache::Clear();
    Application::SetAssetsFolder(_shippedAssets);
  }

  /// The developer screen: a toggle per variant and one without a target, grouped; the
  /// scene first holds the widgets named in `present` ("base", "fps").
  void LoadScreen(const std::vector<std::string>& present = {}) {
    std::string roots;
    // Each entry ends with a comma because the Screen object always follows. The widgets therefore
    // stand before the screen in the scene.
    for (const std::string& p : present) roots += R"({"prefab": "prefabs/)" + p + R"(.json"}, )";
    // The target text brings its own leading comma, so an empty one leaves a plain toggle. All
    // toggles start switched off, so one found on was switched by the selection or a tap. The
    // toggles are 120 units high and at least 300 apart, so a tap reaches just one.
    auto toggle = [](const std::string& name, int y, const std::string& target) {
      return test::Element(name, R"({"Image": {}}, {"Toggle": {"_isOn": false}})" + target, "",
                           R"("_anchoredPosition": [0, )" + std::to_string(y) + R"(], "_sizeDelta": [300, 120])");
    };
    LoadScene(R"({"objects": [)" + roots + R"({"name": "Screen", "components": [{"Canvas": {"_sortingOrder": 5}}], "children": [)" +
              toggle("BaseToggle", 600, R"(, {"EnableDebugPanelWidget": {"_widgetType": "Base", "_panel": "prefabs/base.json"}})") +
              "," +
              toggle("FpsToggle", 300, R"(, {"EnableDebugPanelWidget": {"_widgetType": "FpsOnly", "_panel": "prefabs/fps.json"}})") +
              "," + toggle("PlainToggle", -400, "") + "," +
              R"({"name": "Group", "components": [{"SelectWidgetByToggleGroup": {"_toggles": ["/Screen/BaseToggle", "/Screen/FpsToggle", "/Screen/PlainToggle"]}}]}]}]})");
    // The start-up selection has to run before a test looks at the toggles.
    StepFrames(1);
  }
  ui::Toggle& ToggleAt(const std::string& name) { return Get<ui::Toggle>("/Screen/" + name); }
  EnableDebugPanelWidget& Target(const std::string& name) { return Get<EnableDebugPanelWidget>("/Screen/" + name); }
  /// The live widgets, as "<variant>:<object name>".
  std::vector<std::string> Widgets() {
    std::vector<std::string> found;
    for (PanelWidget* w : GetEngine().FindComponents<PanelWidget>()) {
      // A hidden widget is still found until the end of its frame. Skipping it lets a test check
      // the result right after Hide or a tap.
      if (w->GetSceneObject().IsPendingDestroy()) continue;
      // Whatever is not Base is reported as FpsOnly, so a further variant would need its own name
      // here.
      found.push_back(std::string(w->WidgetType() == WidgetType::Base ? "Base" : "FpsOnly") + ":" + w->GetSceneObject().Name());
    }
    return found;
  }

 private:
  test::TempDir _assets{"salto-devtools-assets"};
  std::filesystem::path _shippedAssets;
};

using Names = std::vector<std::string>;

TEST_F(WidgetTogglesTest, ATapOnAToggleShowsItsWidgetAndTheNextTapHidesIt) {
  LoadScreen();
  EXPECT_EQ(Widgets(), Names{});
  Tap("/Screen/FpsToggle");
  EXPECT_TRUE(ToggleAt("FpsToggle").IsOn());
  EXPECT_EQ(Widgets(), Names{"FpsOnly:FpsOnlyWidget"});
  SceneObject* first = Target("FpsToggle").Widget();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Parent(), nullptr) << "a root of the scene, on its own canvas";

  Tap("/Screen/FpsToggle");
  EXPECT_EQ(Widgets(), Names{});
  // The target has to forget the hidden copy as well, or the next Show would take it for a live
  // one.
  EXPECT_EQ(Target("FpsToggle").Widget(), nullptr);

  Tap("/Screen/BaseToggle");
  Tap("/Screen/FpsToggle");
  // The comparison includes the order, with the widget tapped first at the front.
  EXPECT_EQ(Widgets(), (Names{"Base:BaseWidget", "FpsOnly:FpsOnlyWidget"}));
}

TEST_F(WidgetTogglesTest, HideThenShowMakesAFreshCopyAndShowTwiceMakesOne) {
  LoadScreen();
  EnableDebugPanelWidget& target = Target("BaseToggle");
  target.Show();
  // The second call finds the copy of the first and must leave it as it is.
  target.Show();
  EXPECT_EQ(Widgets(), Names{"Base:BaseWidget"});
  // A handle can still be asked about its object after the destruction, which a plain pointer
  // cannot.
  const Handle<SceneObject> first(target.Widget());

  target.Hide();
  StepFrames(1);
  EXPECT_FALSE(IsAlive(first)) << "the copy is destroyed";
  target.Hide();  // nothing left to hide
  target.Show();
  ASSERT_NE(target.Widget(), nullptr);
  EXPECT_NE(Handle<SceneObject>(target.Widget()), first);
  EXPECT_EQ(Widgets(), Names{"Base:BaseWidget"});

  // Hide and Show within one frame: the old copy goes at the end of the frame, the new one stays.
  const Handle<SceneObject> second(target.Widget());
  target.Hide();
  target.Show();
  StepFrames(1);
  EXPECT_FALSE(IsAlive(second));
  // The late destruction of the old copy must not clear the target's reference to the new one.
  EXPECT_NE(target.Widget(), nullptr);
  EXPECT_EQ(Widgets(), Names{"Base:BaseWidget"});
}

TEST_F(WidgetTogglesTest, TheStartUpSelectionFollowsTheWidgetsThereAndCreatesNothing) {
  struct Case {
    Names present;
    bool baseOn, fpsOn;
  };
  // Covers no widget, each variant alone and both together, the last with the FPS widget first in
  // the scene.
  const Case cases[] = {
      {{}, false, false},
      {{"base"}, true, false},
      {{"fps"}, false, true},
      {{"fps", "base"}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.present));
    LoadScreen(c.present);
    EXPECT_EQ(ToggleAt("BaseToggle").IsOn(), c.baseOn);
    EXPECT_EQ(ToggleAt("FpsToggle").IsOn(), c.fpsOn);
    EXPECT_FALSE(ToggleAt("PlainToggle").IsOn()) << "a toggle without a target is left alone";
    // With "base" present the count must stay 1. If switching the toggle on made another copy, it
    // would be 2.
    EXPECT_EQ(Widgets().size(), c.present.size()) << "switching the toggles on created nothing";
  }

  // The first widget there was adopted by its toggle's target: switching it off removes it.
  LoadScreen({"base"});
  ASSERT_NE(Target("BaseToggle").Widget(), nullptr);
  EXPECT_EQ(Target("BaseToggle").Widget()->Name(), "BaseWidget");
  EXPECT_EQ(Target("FpsToggle").Widget(), nullptr) << "the first widget is not of its variant";
  // The selection already switched this toggle on, so a single tap turns it off and has to remove
  // a widget the target did not create.
  Tap("/Screen/BaseToggle");
  EXPECT_EQ(Widgets(), Names{});
}

TEST_F(WidgetTogglesTest, AToggleWithoutATargetIsIgnoredWhenItChanges) {
  LoadScreen();
  Tap("/Screen/PlainToggle");
  EXPECT_TRUE(ToggleAt("PlainToggle").IsOn());
  Tap("/Screen/PlainToggle");
  EXPECT_FALSE(ToggleAt("PlainToggle").IsOn());
  EXPECT_EQ(Widgets(), Names{});
  // Calls the handler directly with a toggle that has no target, so the check does not depend on
  // the event reaching it.
  Get<SelectWidgetByToggleGroup>("/Screen/Group").ToggleValueChanged(ToggleAt("PlainToggle"));
  EXPECT_EQ(Widgets(), Names{});
}

TEST_F(WidgetTogglesTest, AfterTheGroupIsDestroyedTheTogglesDriveNothing) {
  LoadScreen();
  SceneObject::Destroy(&Object("/Screen/Group"));
  StepFrames(1);
  // The group is the one listener on this event, so its destruction has to bring the count to
  // zero.
  EXPECT_EQ(ToggleAt("FpsToggle").OnValueChanged().HandlerCount(), 0u);
  Tap("/Screen/FpsToggle");
  // The toggle still changes its own state. No widget appears because the group is what passes the
  // change on to the target.
  EXPECT_TRUE(ToggleAt("FpsToggle").IsOn());
  EXPECT_EQ(Widgets(), Names{});
}

}  // namespace
}  // namespace salto::devtools
