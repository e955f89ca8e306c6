// Pointer gestures through the scripted pointer: taps click buttons, drags come in
// their fixed order, the topmost element catches the pointer, canvas groups and
// inactive objects let it through, toggles flip, and the UI joins a frame in time.

#include <gtest/gtest.h>

#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentMethods.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Approx.h"
#include "tests/support/ui/PointerJournal.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::ui {
namespace {

using test::PointerJournal;
using Texts = std::vector<std::string>;

/// Receives the handlers bound in data.
class ClickTarget final : public Component {
  SALTO_COMPONENT(ClickTarget)

 public:
  void OnClick() { Log().push_back(GetSceneObject().Name() + ":OnClick"); }
  void OnValue(bool on) { Log().push_back(GetSceneObject().Name() + (on ? ":on" : ":off")); }
  // One log for all ClickTargets, so that calls on different components are recorded in the order
  // they happened. Being static it outlives a test, which is why the fixture clears it.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
};

class PointerEventsTest : public test::UiFixture {
 protected:
  // Registers the component and its methods before any scene is loaded, since bindings are checked
  // against the registry at load: an unknown method makes the load fail.
  PointerEventsTest() {
    ComponentRegistry::Register<ClickTarget>();
    ComponentMethods::Register<ClickTarget>("OnClick", &ClickTarget::OnClick);
    ComponentMethods::Register<ClickTarget>("OnValue", &ClickTarget::OnValue);
    ClickTarget::Log().clear();
  }

  /// A canvas holding `children` (JSON object entries).
  void LoadCanvas(const std::string& children) {
    // The text is pasted between the brackets of the children array as it stands, so several
    // entries must be joined with commas by the caller.
    LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" + children + "]}]}");
  }
  /// Counts clicks of a button's code listeners.
  int* CountClicks(std::string_view path) {
    // The listener and the fixture share ownership of the counter. The returned pointer therefore
    // stays valid until the fixture ends, even after the button is destroyed or another scene is
    // loaded. Each call starts a new counter at zero, and the path must name an object with a
    // Button.
    auto counter = std::make_shared<int>(0);
    _counters.push_back(counter);
    Find(path)->GetComponent<Button>()->OnClick().Subscribe([counter] { ++*counter; });
    return counter.get();
  }

 private:
  // Keeps the counters alive for the plain pointers handed out by CountClicks.
  std::vector<std::shared_ptr<int>> _counters;
};

// A 200 × 200 unit box (100 × 100 pixels) whose centre sits `x`, `y` units from the
// canvas centre, with the given extra components.
std::string Box(const std::string& name, int x, int y, const std::string& components, const std::string& children = "") {
  // RectTransform and Image are always components 0 and 1, so the first extra component has index
  // 2; the error path checked in the bad handler test depends on that. For example, y = 600 puts
  // the centre 300 pixels above the middle of a 540 × 960 screen, at (270, 780).
  return R"({"name": ")" + name + R"(", "components": [{"RectTransform": {"_anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "_sizeDelta": [200, 200]}}, {"Image": {}})" + (components.empty() ? "" : ", " + components) +
         R"(], "children": [)" + children + "]}";
}

TEST_F(PointerEventsTest, ATapOnAButtonClicksItOnce) {
  LoadCanvas(Box("Play", 0, 0, R"({"Button": {}})"));
  int* clicks = CountClicks("/Canvas/Play");
  Tap("/Canvas/Play");
  EXPECT_EQ(*clicks, 1);
  // Further frames without input must not repeat the click.
  StepFrames(3);
  EXPECT_EQ(*clicks, 1) << "one tap, one click";

  // A press that stays down clicks nothing until it comes up over the button.
  Pointer().Press(CenterOf("/Canvas/Play"));
  StepFrames(5);
  EXPECT_EQ(*clicks, 1);
  // Asked while the pointer is still down, because a pointer that is up has nothing under it.
  EXPECT_TRUE(UiInput::IsPointerOver(*Find("/Canvas/Play")));
  Pointer().Release();
  StepFrames(1);
  EXPECT_EQ(*clicks, 2);
}

TEST_F(PointerEventsTest, APointerHeldOverNothingThatListensStillKnowsWhatIsUnderIt) {
  // Nothing in these gestures takes the pointer (the game's hold to tuck): what lies
  // under it is found when asked, as the frame's dispatch saw it.
  LoadCanvas(Box("Plain", 0, 0, "") + "," + Box("Play", 0, 600, R"({"Button": {}})"));
  const SceneObject& plain = *Find("/Canvas/Plain");
  const SceneObject& play = *Find("/Canvas/Play");
  // Pixel (20, 20) is empty screen: Plain covers x 220 to 320 and y 430 to 530, and Play lies 300
  // pixels higher.
  Pointer().Press({20, 20});
  StepFrames(1);
  EXPECT_FALSE(UiInput::IsPointerOver(plain));
  // The pointer stays down and is only moved, so this is still the gesture that began on empty
  // screen.
  Pointer().MoveTo(CenterOf("/Canvas/Plain"));
  StepFrames(1);
  EXPECT_TRUE(UiInput::IsPointerOver(plain));
  Pointer().MoveTo(CenterOf("/Canvas/Play"));
  StepFrames(2);
  EXPECT_FALSE(UiInput::IsPointerOver(plain));
  EXPECT_TRUE(UiInput::IsPointerOver(play)) << "a button the gesture did not start on is still under the pointer";
  Pointer().Release();
  StepFrames(1);
  EXPECT_FALSE(UiInput::IsPointerOver(play)) << "nothing is under a pointer that is up";
  // Pressed on the plain image itself.
  Pointer().Press(CenterOf("/Canvas/Plain"));
  StepFrames(1);
  EXPECT_TRUE(UiInput::IsPointerOver(plain));
  Pointer().Release();
  StepFrames(1);
}

TEST_F(PointerEventsTest, ReleasingAwayFromTheButtonDoesNotClickIt) {
  // The centres are 300 pixels apart and each box is 100 pixels high, so a point on one button is
  // never on the other.
  LoadCanvas(Box("Play", 0, 0, R"({"Button": {}})") + "," + Box("Other", 0, 600, R"({"Button": {}})"));
  int* play = CountClicks("/Canvas/Play");
  int* other = CountClicks("/Canvas/Other");
  struct Case {
    const char* what;
    Vec2 releaseAt;
  };
  // The table is built after the scene is loaded, because CenterOf needs the element to exist.
  const Case cases[] = {{"on empty screen", {20, 20}}, {"on another button", CenterOf("/Canvas/Other")}};
  for (const Case& c : cases) {
    // Both counters keep running through the loop, so zero after the second case covers the first
    // one too.
    Drag(CenterOf("/Canvas/Play"), c.releaseAt, 4);
    EXPECT_EQ(*play, 0) << c.what;
    EXPECT_EQ(*other, 0) << c.what << ": the button released on was not pressed";
  }
  // Moving off and back before the release still counts as a press of the button.
  Pointer().Press(CenterOf("/Canvas/Play"));
  StepFrames(1);
  Pointer().MoveTo({20, 20});
  StepFrames(1);
  Pointer().MoveTo(CenterOf("/Canvas/Play"));
  StepFrames(1);
  Pointer().Release();
  StepFrames(1);
  // The count was still 0 after the two drags above, so 1 means that this gesture gave exactly one
  // click.
  EXPECT_EQ(*play, 1);
}

TEST_F(PointerEventsTest, ADragSendsItsEventsInOrderWithPositionsAndDeltas) {
  // Without "_handles" the journal takes part in the whole gesture; other tests restrict it to
  // "click".
  LoadCanvas(Box("Widget", 0, 0, R"({"PointerJournal": {}})"));
  const Vec2 start = CenterOf("/Canvas/Widget");
  // It ends over the widget, yet there is no click: a drag is not a tap.
  Drag(start, start + Vec2(30, -15), 3);
  // The up event comes before the end of the drag. Three moving frames give three drag events,
  // with the begin sent ahead of the first.
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Widget:down", "Widget:begin", "Widget:drag", "Widget:drag", "Widget:drag",
                                             "Widget:up", "Widget:end"}));
  // The entries match the texts above by index: 0 is down, 1 is begin, 2 to 4 are the drags, 5 is
  // up and 6 is end.
  const auto& e = PointerJournal::Entries();
  EXPECT_TRUE(test::VecNear(Vec3(e[0].data.position, 0), Vec3(start, 0)));
  EXPECT_TRUE(test::VecNear(Vec3(e[2].data.delta, 0), Vec3(10, -5, 0))) << "each frame moved a third of the way";
  EXPECT_TRUE(test::VecNear(Vec3(e[4].data.position, 0), Vec3(start + Vec2(30, -15), 0)));
  // The press position stays where the gesture began while the position moves on.
  EXPECT_TRUE(test::VecNear(Vec3(e[4].data.pressPosition, 0), Vec3(start, 0)));
  EXPECT_TRUE(e[4].data.dragging);
  // The end event still counts as dragging, so a handler can tell it from the end of a tap.
  EXPECT_TRUE(e[6].data.dragging);
}

TEST_F(PointerEventsTest, MovementBelowTheDragThresholdIsStillATap) {
  LoadCanvas(Box("Widget", 0, 0, R"({"PointerJournal": {}})"));
  const Vec2 start = CenterOf("/Canvas/Widget");
  // The whole way is one pixel short of the threshold, so neither of the two steps may begin a
  // drag. The distance is derived from DragThreshold, and the test holds if that value changes.
  Drag(start, start + Vec2(UiInput::DragThreshold() - 1.0f, 0.0f), 2);
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Widget:down", "Widget:up", "Widget:click"}));
  // Empties the journal so that the second gesture can be compared by itself.
  PointerJournal::Clear();
  // A pointer that does not move after the threshold sends no drag events in between.
  Pointer().Press(start);
  StepFrames(1);
  Pointer().MoveTo(start + Vec2(0, 30));
  // Only the first of these three frames sees movement: it sends the begin and one drag, and the
  // other two send nothing. The pointer is 30 pixels from the centre of a box that reaches 50, so
  // it is still on the widget.
  StepFrames(3);
  Pointer().Release();
  StepFrames(1);
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Widget:down", "Widget:begin", "Widget:drag", "Widget:up", "Widget:end"}));
}

TEST_F(PointerEventsTest, TheTopmostElementCatchesThePointer) {
  // B is a later sibling than A, so it is drawn over it; Top's canvas sorts above both.
  LoadScene(R"({"objects": [
    {"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" +
            Box("A", 0, 0, R"({"PointerJournal": {"_handles": ["click"]}})") + "," +
            Box("B", 100, 0, R"({"PointerJournal": {"_handles": ["click"]}})") + R"(]},
    {"name": "Front", "components": [{"Canvas": {"_sortingOrder": 5}}], "children": [)" +
            Box("Top", 0, 600, R"({"PointerJournal": {"_handles": ["click"]}})") + R"(]},
    {"name": "Back", "components": [{"Canvas": {"_sortingOrder": -5}}], "children": [)" +
            Box("Under", 0, 600, R"({"PointerJournal": {"_handles": ["click"]}})") + R"(]}]})");
  // A covers x 220 to 320 and B, 50 pixels to the right, 270 to 370. The midpoint of their centres
  // is x = 295, which lies in both.
  const Vec2 overlapAB = (CenterOf("/Canvas/A") + CenterOf("/Canvas/B")) * 0.5f;
  TapAt(overlapAB);
  // Top and Under share the same place. Back is listed last in the scene, so only the sorting
  // orders 5 and -5 can make Top the one that is hit.
  TapAt(CenterOf("/Front/Top"));
  TapAt(CenterOf("/Canvas/A") - Vec2(40, 0));  // A alone
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"B:click", "Top:click", "A:click"}));

  // Moving B to the first place puts it beneath A.
  PointerJournal::Clear();
  // The order among siblings decides what is on top, and the next tap must see the change without
  // a reload.
  Find("/Canvas/B")->SetAsFirstSibling();
  TapAt(overlapAB);
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"A:click"}));
}

TEST_F(PointerEventsTest, WhatLetsThePointerThroughToTheElementBelow) {
  struct Case {
    const char* what;
    std::string coverComponents;  // on the cover, which lies over the button
    bool coverActive;
    bool buttonClicks;
  };
  // Each row changes one thing about the cover. The last row shows that invisible is not the same
  // as passable: a group with alpha 0 still blocks the pointer.
  const Case cases[] = {
      {"a cover that catches", "", true, false},
      {"a cover whose group does not block raycasts", R"({"CanvasGroup": {"_blocksRaycasts": false}})", true, true},
      {"an inactive cover", "", false, true},
      {"a cover that is no raycast target", "", true, true},
      {"a cover whose image is disabled", "", true, true},
      {"a cover group that blocks, with alpha 0", R"({"CanvasGroup": {"_alpha": 0}})", true, false},
  };
  for (const Case& c : cases) {
    // The cover is the later sibling and has the button's exact size and place, so a tap on the
    // button reaches it only if the cover lets it through.
    LoadCanvas(Box("Button", 0, 0, R"({"Button": {}})") + "," + Box("Cover", 0, 0, c.coverComponents));
    SceneObject* cover = Find("/Canvas/Cover");
    cover->SetActive(c.coverActive);
    // These two cases are set up in code, chosen by their label. The text must match the table's
    // exactly, or the cover keeps its default image and catches the tap.
    if (std::string(c.what) == "a cover that is no raycast target") cover->GetComponent<Image>()->SetRaycastTarget(false);
    if (std::string(c.what) == "a cover whose image is disabled") cover->GetComponent<Image>()->SetEnabled(false);
    // Every case loads its own scene, so the listener has to be added to the new button each time.
    int* clicks = CountClicks("/Canvas/Button");
    Tap("/Canvas/Button");
    EXPECT_EQ(*clicks, c.buttonClicks ? 1 : 0) << c.what;
  }
}

TEST_F(PointerEventsTest, AnInactiveOrUninteractableButtonDoesNotClick) {
  struct Case {
    const char* what;
    std::string buttonFields;
    std::string groupFields;  // a group on the button's parent
    bool activeObject;
    int clicks;
  };
  // The button can be stopped by its own flag, by a group above it or by its object being
  // inactive; the plain row proves that the setup clicks when none of these applies.
  const Case cases[] = {
      {"plain", "", "", true, 1},
      {"not interactable", R"("_interactable": false)", "", true, 0},
      {"in a group that is not interactable", "", R"("_interactable": false)", true, 0},
      {"its object inactive", "", "", false, 0},
  };
  for (const Case& c : cases) {
    // The group is stretched over the whole canvas, so a box at (0, 0) inside it still sits at the
    // canvas centre.
    LoadCanvas(R"({"name": "Group", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
      {"CanvasGroup": {)" + c.groupFields + R"(}}], "children": [)" + Box("Button", 0, 0, R"({"Button": {)" + c.buttonFields + "}}") +
               "]}");
    int* clicks = CountClicks("/Canvas/Group/Button");
    // Taken while the button is still active, so that all four cases tap the same point, including
    // the one whose object is switched off next.
    const Vec2 center = CenterOf("/Canvas/Group/Button");
    Find("/Canvas/Group/Button")->SetActive(c.activeObject);
    TapAt(center);
    EXPECT_EQ(*clicks, c.clicks) << c.what;
    // The query must agree with the outcome of the tap: true for the plain button, false for the
    // three that cannot be used.
    EXPECT_EQ(UiInput::PointerOverInteractable(), c.clicks == 1) << c.what;
  }
}

TEST_F(PointerEventsTest, ATapOnACaptionReachesItsButton) {
  // Caption and Badge have the same size and place inside the button. Badge is the later sibling,
  // so when active it covers the caption.
  LoadCanvas(Box("Play", 0, 0, R"({"Button": {}})",
                 R"({"name": "Caption", "components": [{"RectTransform": {"_sizeDelta": [150, 60]}}, {"Text": {"_text": "Play"}}]},
                    {"name": "Badge", "components": [{"RectTransform": {"_sizeDelta": [150, 60]}}, {"Image": {}}, {"PointerJournal": {"_handles": ["click"]}}]})"));
  int* clicks = CountClicks("/Canvas/Play");
  // The caption catches nothing; the badge catches the tap and handles it itself.
  Find("/Canvas/Play/Badge")->SetActive(false);
  Tap("/Canvas/Play/Caption");
  EXPECT_EQ(*clicks, 1);
  Find("/Canvas/Play/Badge")->SetActive(true);
  // The same point as before, but now the badge lies on top. The button's count stays at 1, so a
  // click that a child handles is not passed on to its parent.
  Tap("/Canvas/Play/Caption");
  EXPECT_EQ(*clicks, 1);
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Badge:click"}));
}

TEST_F(PointerEventsTest, DraggingAPanelCancelsThePressOfAButtonOnIt) {
  // The button fills the panel completely, so every press on the panel's area starts on the
  // button.
  LoadCanvas(Box("Panel", 0, 0, R"({"PointerJournal": {}})", Box("Button", 0, 0, R"({"Button": {}})")));
  int* clicks = CountClicks("/Canvas/Panel/Button");
  const Button& button = *Find("/Canvas/Panel/Button")->GetComponent<Button>();
  const Vec2 start = CenterOf("/Canvas/Panel/Button");
  Pointer().Press(start);
  StepFrames(1);
  EXPECT_TRUE(button.IsPressed());
  EXPECT_TRUE(PointerJournal::Texts().empty()) << "the button, not the panel, took the press";
  // The pointer moves past the threshold, still over the button: the panel's drag
  // begins and the button's press ends.
  Pointer().MoveTo(start + Vec2(30, 0));
  StepFrames(1);
  EXPECT_FALSE(button.IsPressed());
  Pointer().Release();
  StepFrames(1);
  // The panel gets neither down nor up, since the button took the press; it only receives the drag
  // that the button does not handle.
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Panel:begin", "Panel:drag", "Panel:end"}));
  EXPECT_EQ(*clicks, 0);
}

TEST_F(PointerEventsTest, ButtonsCallTheirDataHandlersBeforeTheirListeners) {
  LoadScene(R"({"objects": [
    {"name": "Handler", "components": [{"ClickTarget": {}}]},
    {"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" +
            Box("Play", 0, 0, R"({"Button": {"_onClick": [{"target": "/Handler:ClickTarget", "method": "OnClick"},
                                                          {"target": "/Canvas/Play/Second:ClickTarget", "method": "OnClick"}]}})",
                R"({"name": "Second", "components": [{"ClickTarget": {}}]})") +
            "]}]}");
  // Subscribed after loading, as any code listener must be, and expected to run after both
  // handlers from the data.
  Find("/Canvas/Play")->GetComponent<Button>()->OnClick().Subscribe([] { ClickTarget::Log().push_back("listener"); });
  Tap("/Canvas/Play");
  // The data handlers run in the order of their list, then the listener.
  EXPECT_EQ(ClickTarget::Log(), (Texts{"Handler:OnClick", "Second:OnClick", "listener"}));
  // Clicking from code does the same; a button that is not interactable does nothing.
  Button& button = *Find("/Canvas/Play")->GetComponent<Button>();
  button.Click();
  button.SetInteractable(false);
  button.Click();
  // Three entries from the tap and three from the first Click make six; the Click on the disabled
  // button adds none.
  EXPECT_EQ(ClickTarget::Log().size(), 6u);
}

TEST_F(PointerEventsTest, ATogglesTapFlipsItAndTellsItsHandlersAndListeners) {
  // The checkmark's image is no raycast target, so a tap on it goes through to the toggle beneath.
  // The two handlers differ in kind: OnValue takes the new value, OnClick takes nothing.
  LoadScene(R"({"objects": [
    {"name": "Handler", "components": [{"ClickTarget": {}}]},
    {"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" +
            Box("Sound", 0, 0,
                R"({"Toggle": {"_isOn": true, "_graphic": "Check:Image", "_onValueChanged": [
                     {"target": "/Handler:ClickTarget", "method": "OnValue"}, {"target": "/Handler:ClickTarget", "method": "OnClick"}]}})",
                R"({"name": "Check", "components": [{"RectTransform": {}}, {"Image": {"_raycastTarget": false}}]})") +
            "]}]}");
  Toggle& toggle = *Find("/Canvas/Sound")->GetComponent<Toggle>();
  std::vector<bool> heard;
  // The list is captured by reference, so it has to outlive the notifications that write to it.
  toggle.OnValueChanged().Subscribe([&heard](bool on) { heard.push_back(on); });
  EXPECT_FLOAT_EQ(toggle.Checkmark()->Tint().a, 1.0f) << "on: the checkmark shows";

  Tap("/Canvas/Sound");
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FLOAT_EQ(toggle.Checkmark()->Tint().a, 0.0f);
  Tap("/Canvas/Sound");
  EXPECT_TRUE(toggle.IsOn());
  // The toggle starts on, so the first tap reports false and the second true.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // Every flip calls both handlers in list order, and the method without a bool is called whatever
  // the value is.
  EXPECT_EQ(ClickTarget::Log(), (Texts{"Handler:off", "Handler:OnClick", "Handler:on", "Handler:OnClick"}));

  // Setting the value it has, or setting it quietly, tells no one.
  toggle.SetIsOn(true);
  // Quiet concerns only the notifications: the value changes and the checkmark follows at once.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FLOAT_EQ(toggle.Checkmark()->Tint().a, 0.0f);
  toggle.SetInteractable(false);
  Tap("/Canvas/Sound");
  EXPECT_FALSE(toggle.IsOn()) << "a toggle that is not interactable does not flip";
  // Still the two entries from the taps, so none of the three attempts above was reported.
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PointerEventsTest, AButtonShowsItsStateOnItsTargetGraphic) {
  // The eight-digit colour carries alpha in its last pair: #FF000080 is red 255 with alpha 128, as
  // compared at the end.
  LoadCanvas(Box("Play", 0, 0, R"({"Button": {"_pressedColor": "#808080", "_disabledColor": "#FF000080"}})"));
  const Image& image = *Find("/Canvas/Play")->GetComponent<Image>();
  Button& button = *Find("/Canvas/Play")->GetComponent<Button>();
  Pointer().Press(CenterOf("/Canvas/Play"));
  StepFrames(2);
  EXPECT_TRUE(test::ColorNear(image.Tint(), Color::FromBytes(128, 128, 128), 1e-3f)) << "pressed";
  // (5, 5) is off the button while the pointer stays down, which separates the pressed state from
  // the look of being pressed.
  Pointer().MoveTo({5, 5});
  StepFrames(1);
  EXPECT_TRUE(test::ColorNear(image.Tint(), Color::White())) << "pressed, but the pointer is off the button";
  Pointer().Release();
  StepFrames(1);
  EXPECT_TRUE(test::ColorNear(image.Tint(), Color::White()));
  button.SetInteractable(false);
  // The tint is compared after a frame, which gives the button the chance to show its new state.
  StepFrames(1);
  EXPECT_TRUE(test::ColorNear(image.Tint(), Color::FromBytes(255, 0, 0, 128), 1e-3f)) << "disabled";
}

TEST_F(PointerEventsTest, ABadHandlerInDataStopsTheSceneWithAnErrorNamingTheEntry) {
  struct Case {
    const char* what;
    std::string handler;
    std::string message;
  };
  // Each row breaks one rule of a binding: the method must be registered, the target must name a
  // component, that component must exist on the object, "method" is required and other keys are
  // refused.
  const Case cases[] = {
      {"unknown method", R"({"target": "/Handler:ClickTarget", "method": "Explode"})", "ClickTarget has no callable method \"Explode\""},
      {"no component named", R"({"target": "/Handler", "method": "OnClick"})", "names no component"},
      {"missing component", R"({"target": "/Handler:Button", "method": "OnClick"})", "has no component Button"},
      {"missing method key", R"({"target": "/Handler:ClickTarget"})", "needs \"method\""},
      {"stray key", R"({"target": "/Handler:ClickTarget", "method": "OnClick", "args": 1})", "unknown key \"args\""},
  };
  for (const Case& c : cases) {
    const std::string scene = R"({"objects": [{"name": "Handler", "components": [{"ClickTarget": {}}]},
      {"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" +
                              Box("Play", 0, 0, R"({"Button": {"_onClick": [)" + c.handler + "]}}") + "]}]}";
    // Loads through the function that returns a Result, because here the failure itself is what is
    // examined.
    Result<Scene*> loaded = LoadSceneFromText(scene, "bad", LoadMode::Single);
    // Stops the test on an unexpected success, since there would be no error to read below.
    ASSERT_FALSE(loaded) << c.what;
    const std::string error = loaded.GetError().ToString();
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // The path leads to the entry itself: object 1 is the canvas after Handler, child 0 is Play,
    // component 2 is the Button after RectTransform and Image, and 0 is the first handler.
    EXPECT_NE(error.find("/objects/1/children/0/components/2/Button/_onClick/0"), std::string::npos) << c.what << ": " << error;
  }
}

/// Adds a canvas with a button from its OnUpdate: inside a frame, so the UI system can
/// only join at the canvas's start in the next frame.
class CanvasMaker final : public Component {
  SALTO_COMPONENT(CanvasMaker)

 public:
  void OnUpdate() override {
    // OnUpdate comes round every frame, but the canvas may be built only once.
    if (_made) return;
    _made = true;
    SceneObject& canvas = GetSceneObject();
    canvas.AddComponent<Canvas>();
    SceneObject* box = canvas.CreateChild("Box");
    // 400 units are 200 pixels at scale 0.5, so the box covers x 170 to 370 and y 380 to 580
    // around the screen centre.
    box->AddComponent<RectTransform>()->SetSizeDelta({400, 400});
    box->AddComponent<Image>();
    box->AddComponent<Button>();
  }

 private:
  bool _made = false;
};

TEST_F(PointerEventsTest, ATapInTheFrameTheUiJoinsIsNotLost) {
  // Needed for the last check, which reads the overlays from the render system.
  GetEngine().AddSubsystem<RenderSystem>();
  ComponentRegistry::Register<CanvasMaker>();
  LoadScene(R"({"objects": [{"name": "Maker", "components": [{"CanvasMaker": {}}]}]})");
  // The first frame runs the maker's OnUpdate, which creates the canvas while the frame is already
  // under way.
  StepFrames(1);
  ASSERT_EQ(UiSystem::Current(), nullptr) << "a canvas made inside a frame waits for its start";
  int clicks = 0;
  Find("/Maker/Box")->GetComponent<Button>()->OnClick().Subscribe([&clicks] { ++clicks; });
  // The tap is given before the UI system exists, at the screen centre where the box lies. The
  // next frame must both bring the UI in and deliver this tap.
  Pointer().Tap({270, 480});
  StepFrames(1);
  ASSERT_NE(UiSystem::Current(), nullptr);
  EXPECT_EQ(clicks, 1);
  StepFrames(1);
  const std::vector<std::string> overlays = GetEngine().GetSubsystem<RenderSystem>()->OverlayNames();
  // Exactly one overlay after another frame: the UI has joined the renderer and did so only once.
  EXPECT_EQ(overlays, (Texts{"ui"}));
}

TEST_F(PointerEventsTest, AHandlerThatDestroysItsObjectEndsTheGestureQuietly) {
  // Journal and button sit on the same object, so the journal can show how far the gesture got
  // although the button's listener destroys that object.
  LoadCanvas(Box("Widget", 0, 0, R"({"PointerJournal": {}}, {"Button": {}})"));
  Find("/Canvas/Widget")->GetComponent<Button>()->OnClick().Subscribe([this] { SceneObject::Destroy(Find("/Canvas/Widget")); });
  // Remembered before the tap, because afterwards there is no widget left to ask for its centre.
  const Vec2 start = CenterOf("/Canvas/Widget");
  Tap("/Canvas/Widget");
  EXPECT_EQ(Find("/Canvas/Widget"), nullptr);
  Drag(start, start + Vec2(50, 0), 2);  // nothing there any more
  // The journal ends with the click: the destroyed widget gets nothing more, and the drag over its
  // old place adds no entry.
  EXPECT_EQ(PointerJournal::Texts(), (Texts{"Widget:down", "Widget:up", "Widget:click"}));
}

}  // namespace
}  // namespace salto::ui
