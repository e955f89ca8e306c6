// The panel navigator: its path (stack) and history, where panels come from, destroyable
// panels, data for opened panels, and its single shared instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/scene/SceneObject.h"
#include "modules/ui/DataProvider.h"
#include "modules/ui/UI.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/modules/PanelDoubles.h"

namespace salto::modules::ui {
namespace {

using test::PanelJournal;
using test::RecordingConsumer;
using Journal = std::vector<std::string>;
using Ids = std::vector<std::int32_t>;

// Panel ids of the test scene.
constexpr std::int32_t kA = 1, kB = 2, kC = 3, kD = 4, kFive = 5, kX = 6, kSlowD = 7;

/// A navigator with the canvas panels A, B (with a data consumer), C and X, an entry
/// without a panel, and templates: one without a panel, the destroyable D and SlowD
/// (whose hide takes two frames), two templates of id 5 and a template of A's id.
std::string NavigatorScene(std::int32_t initPanelId = kA, std::int32_t maxCountHistory = 2, bool active = true,
                           const std::string& canvasName = "Canvas") {
  // The panels and templates start inactive, so an active one was shown by the navigator. List
  // order matters to the tests: "Plain" is entry 4, as the warning names it; not_a_panel.json
  // comes first, so a template search has to get past it; five_first.json precedes
  // five_second.json. The canvas name can change because a second navigator must be told apart
  // from the first.
  return R"({"objects": [{"name": ")" + canvasName + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [{"UI": {
      "_initPanelId": )" + std::to_string(initPanelId) + R"(, "_maxCountHistory": )" + std::to_string(maxCountHistory) + R"(,
      "_canvasPanels": ["A", "B", "C", "X", "Plain"],
      "_templatePanels": ["prefabs/not_a_panel.json", "prefabs/d.json", "prefabs/slow_d.json",
                          "prefabs/five_first.json", "prefabs/five_second.json", "prefabs/template_a.json"]}}],
    "children": [
      {"name": "A", "active": false, "components": [{"RecordingPanel": {"_id": 1}}]},
      {"name": "B", "active": false, "components": [{"RecordingPanel": {"_id": 2}}, {"RecordingConsumer": {}}]},
      {"name": "C", "active": false, "components": [{"RecordingPanel": {"_id": 3}}]},
      {"name": "X", "active": false, "components": [{"RecordingPanel": {"_id": 6}}]},
      {"name": "Plain"}
    ]}]})";
}

// Gives each test a fresh assets folder with the templates, an empty journal and a list of the ids
// that the navigator reported. The journal is shared between tests and the recording panels write
// to it; the list belongs to the fixture.
class UITest : public test::SceneFixture {
 protected:
  // The components have to be registered before a scene that names them is loaded. The cache is
  // cleared so that no prefab of an earlier test, kept under the same path, stands in for the ones
  // written here.
  UITest() {
    RegisterUiModuleComponents();
    test::RegisterPanelDoubles();
    Application::SetAssetsFolder(assets.Path());
    AssetCache::Clear();
    assets.Write("prefabs/not_a_panel.json", R"({"name": "NotAPanel"})");
    assets.Write("prefabs/d.json",
                 R"({"name": "D", "active": false, "components": [{"RecordingPanel": {"_id": 4}}, {"RecordingDestroyable": {}}]})");
    assets.Write("prefabs/slow_d.json", R"({"name": "SlowD", "active": false, "components": [
        {"RecordingPanel": {"_id": 7, "_hideFrames": 2}}, {"RecordingDestroyable": {}}]})");
    assets.Write("prefabs/five_first.json", R"({"name": "FirstFive", "active": false, "components": [
        {"RecordingPanel": {"_id": 5}}, {"RecordingConsumer": {}}]})");
    assets.Write("prefabs/five_second.json",
                 R"({"name": "SecondFive", "active": false, "components": [{"RecordingPanel": {"_id": 5}}]})");
    assets.Write("prefabs/template_a.json",
                 R"({"name": "TemplateA", "active": false, "components": [{"RecordingPanel": {"_id": 1}}]})");
    PanelJournal().clear();
  }
  // Runs before the members are destroyed, so the cached prefabs go while their folder still
  // exists.
  ~UITest() override { AssetCache::Clear(); }

  /// Loads a navigator scene and follows its OnPanelChanged.
  UI& Load(const std::string& scene) {
    // The initial panel is opened during this load, before the subscription below. Its id
    // therefore never appears in the list of changes, while the journal does have its Show.
    LoadScene(scene);
    EXPECT_TRUE(IsAlive(UI::Instance));
    UI& ui = *UI::Instance;
    ui.OnPanelChanged.Subscribe([this](std::int32_t id) { changes.push_back(id); });
    return ui;
  }
  /// Removes every navigator (they persist across scene loads) and forgets the journal.
  void RemoveNavigators() {
    // A scene load would not remove the navigator, which lives in the persistent scene, so that
    // scene itself is unloaded.
    GetEngine().UnloadSceneNow(&GetEngine().PersistentScene());
    PanelJournal().clear();
    changes.clear();
  }

  // Lists the path from the bottom to the current panel. It asks the reference for the id and not
  // the panel, so it also works for entries whose panel has been destroyed.
  static Ids StackIds(const UI& ui) {
    Ids ids;
    for (const PanelRef& p : ui.Stack()) ids.push_back(p.Id());
    return ids;
  }
  static Ids PanelIds(const UI& ui) {
    Ids ids;
    for (const PanelRef& p : ui.Panels()) ids.push_back(p.Id());
    return ids;
  }
  // Compares references and not ids, so a new copy of a panel does not pass for the earlier one.
  static bool Registered(const UI& ui, const PanelRef& panel) {
    return std::find(ui.Panels().begin(), ui.Panels().end(), panel) != ui.Panels().end();
  }
  /// How many children of the navigator's object carry that name.
  static int CopiesNamed(const UI& ui, const std::string& name) {
    // Direct children count whether active or not, so a hidden copy is included.
    int n = 0;
    for (const SceneObject* child : ui.GetSceneObject().Children()) n += child->Name() == name ? 1 : 0;
    return n;
  }
  // False also when the path leads to nothing, so a false answer alone does not prove that the
  // object exists.
  bool ActiveSelf(const std::string& path) const {
    const SceneObject* object = Find(path);
    return object != nullptr && object->ActiveSelf();
  }

  // Declared as a member, it is ready before the constructor body writes the prefabs into it.
  test::TempDir assets{"salto-ui-assets"};
  Ids changes;
};

TEST_F(UITest, CreationRegistersPersistsAndShowsTheInitialPanelBeforeTheFirstFrame) {
  UI& ui = Load(NavigatorScene());
  EXPECT_TRUE(ui.GetSceneObject().GetScene()->IsPersistent());
  EXPECT_EQ(PanelJournal(), Journal{"A.Show"});
  EXPECT_TRUE(ActiveSelf("/Canvas/A"));
  EXPECT_EQ(StackIds(ui), Ids{kA});
  EXPECT_EQ(ui.History(), Ids{kA});
  EXPECT_EQ(ui.CurrentPanelId(), kA);
  // With one open in the history its oldest entry is the current panel itself, so the previous id
  // is A and not -1.
  EXPECT_EQ(ui.GetPreviousPanelId(), kA);
  EXPECT_EQ(PanelIds(ui), (Ids{kA, kB, kC, kX}));  // "Plain" has no panel
  EXPECT_TRUE(GetLog().Contains("_canvasPanels/4 (/Canvas/Plain) has no panel", LogLevel::Warning));
}

TEST_F(UITest, AnInactiveNavigatorShowsItsFirstPanelWhenItBecomesActive) {
  UI& ui = Load(NavigatorScene(kA, 2, /*active=*/false));
  // The path is filled at creation even though the navigator is inactive; just the showing waits.
  EXPECT_EQ(StackIds(ui), Ids{kA});
  EXPECT_TRUE(PanelJournal().empty());
  Find("/Canvas")->SetActive(true);
  EXPECT_EQ(PanelJournal(), Journal{"A.Show"});
  Find("/Canvas")->SetActive(false);
  Find("/Canvas")->SetActive(true);
  EXPECT_EQ(PanelJournal(), Journal{"A.Show"});  // routines asked for at creation run once
}

TEST_F(UITest, OpeningAnIdOnThePathPopsDownToIt) {
  UI& ui = Load(NavigatorScene());
  ui.Open(kB);
  ui.Open(kC);
  EXPECT_EQ(StackIds(ui), (Ids{kA, kB, kC}));
  ui.Open(kA);
  EXPECT_EQ(StackIds(ui), Ids{kA});
  // The opens were A, B, C, A, and the bound of 2 keeps the last two.
  EXPECT_EQ(ui.History(), (Ids{kC, kA}));
  // B is popped without a second B.Hide, because it was already hidden when C opened. The panel on
  // top, C, is the one that gets hidden.
  EXPECT_EQ(PanelJournal(), (Journal{"A.Show", "A.Hide", "B.Show", "B.Hide", "C.Show", "C.Hide", "A.Show"}));
  EXPECT_EQ(changes, (Ids{kB, kC, kA}));
  EXPECT_TRUE(ActiveSelf("/Canvas/A"));
  EXPECT_FALSE(ActiveSelf("/Canvas/B"));
  EXPECT_FALSE(ActiveSelf("/Canvas/C"));
}

TEST_F(UITest, BackHidesTheCurrentPanelAndShowsThePreviousOneAgain) {
  UI& ui = Load(NavigatorScene());
  ui.Open(kB);
  PanelJournal().clear();
  ui.Back();
  EXPECT_EQ(PanelJournal(), (Journal{"B.Hide", "A.Show"}));
  EXPECT_EQ(StackIds(ui), Ids{kA});
  EXPECT_EQ(ui.CurrentPanelId(), kA);
  // Going back counts as an open of A: the history A, B becomes B, A, and the change is reported
  // like any other.
  EXPECT_EQ(ui.History(), (Ids{kB, kA}));
  EXPECT_EQ(changes, (Ids{kB, kA}));
}

TEST_F(UITest, BackWithNothingBelowTheCurrentPanelDoesNothing) {
  UI& ui = Load(NavigatorScene());
  PanelJournal().clear();
  ui.Back();
  // The panel at the bottom is not hidden either, so Back cannot leave the screen without a panel.
  EXPECT_TRUE(PanelJournal().empty());
  EXPECT_EQ(StackIds(ui), Ids{kA});
  EXPECT_EQ(ui.History(), Ids{kA});
  EXPECT_TRUE(changes.empty());
}

TEST_F(UITest, AnEmptyPathAndHistoryAnswerMinusOne) {
  // An initial id that nothing carries leaves the path empty; a bound of 0 the history.
  UI& ui = Load(NavigatorScene(/*initPanelId=*/99, /*maxCountHistory=*/0));
  EXPECT_TRUE(ui.Stack().empty());
  EXPECT_TRUE(ui.History().empty());
  EXPECT_EQ(ui.CurrentPanelId(), -1);
  EXPECT_EQ(ui.GetPreviousPanelId(), -1);
  // Back must also cope with a path that has no entry at all.
  ui.Back();
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(PanelJournal().empty());
}

TEST_F(UITest, TheHistoryKeepsTheLatestOpensUpToItsBound) {
  struct Case {
    std::int32_t bound;
    Ids history;
    std::int32_t previous;
  };
  // The opens are A, B, C. The previous id is the oldest one still kept, not the one before the
  // last: a bound of 3 gives A, although B was open just before C. With a bound of 1 that is C
  // itself, and bounds of 0 and -1 keep nothing, so the answer is -1.
  const Case cases[] = {{2, {kB, kC}, kB}, {1, {kC}, kC}, {3, {kA, kB, kC}, kA}, {0, {}, -1}, {-1, {}, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    UI& ui = Load(NavigatorScene(kA, c.bound));  // the creation opens A
    ui.Open(kB);
    ui.Open(kC);
    EXPECT_EQ(ui.History(), c.history);
    EXPECT_EQ(ui.GetPreviousPanelId(), c.previous);
    // Without this the next Load would meet the old navigator as the shared one and test it with
    // the old bound.
    RemoveNavigators();
  }
}

TEST_F(UITest, ADestroyablePanelIsDestroyedAfterItsHideAndCopiedAfreshOnItsNextOpen) {
  struct Case {
    std::int32_t id;
    const char* name;
    int hideFrames;
  };
  // D finishes hiding within the call, SlowD after two frames; the expectations below branch on
  // that number.
  const Case cases[] = {{kD, "D", 0}, {kSlowD, "SlowD", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    UI& ui = Load(NavigatorScene(/*initPanelId=*/99));  // nothing on the path to begin with
    ui.Open(c.id);
    ASSERT_EQ(ui.CurrentPanelId(), c.id);
    // Kept as a reference and not a pointer, because it is asked about its state after the panel
    // is gone.
    const PanelRef first = ui.Stack().back();
    EXPECT_TRUE(Registered(ui, first));
    PanelJournal().clear();

    ui.Open(kX);
    EXPECT_FALSE(Registered(ui, first));  // left the known panels as soon as its hiding began
    if (c.hideFrames > 0) {
      EXPECT_EQ(PanelJournal(), Journal{"X.Show"});
      // For SlowD this is one frame of two, so the hide is still running. X was shown at once and
      // did not wait for it.
      StepFrames(c.hideFrames - 1);
      EXPECT_EQ(PanelJournal(), Journal{"X.Show"});  // still hiding: not destroyed yet
      EXPECT_TRUE(IsAlive(first.GetHandle()));
      StepFrames(1);
    }
    // An immediate hide ends before X is shown; a slow one ends after, so the same calls appear in
    // another order.
    EXPECT_EQ(PanelJournal(), (c.hideFrames == 0 ? Journal{name + ".Hide", name + ".Destroy", "X.Show"}
                                                 : Journal{"X.Show", name + ".Hide", name + ".Destroy"}));
    // Destroy marks the object and the end of a frame removes it. For D no frame has run so far,
    // so this one is needed before the check.
    StepFrames(1);
    EXPECT_FALSE(IsAlive(first.GetHandle()));
    EXPECT_EQ(StackIds(ui), (Ids{c.id, kX}));  // the destroyed panel still answers its id
    EXPECT_EQ(ui.Stack().front().Get(), nullptr);

    PanelJournal().clear();
    ui.Open(c.id);
    // The path was D, X (or SlowD, X), so this open pops down to the entry of that id. Its panel
    // is dead, and a fresh copy takes the place in the path.
    EXPECT_EQ(PanelJournal(), (Journal{"X.Hide", name + ".Show"}));
    ASSERT_EQ(StackIds(ui), Ids{c.id});
    const PanelRef copy = ui.Stack().back();
    EXPECT_TRUE(copy.IsAlive());
    EXPECT_FALSE(copy == first);
    EXPECT_TRUE(Registered(ui, copy));
    // The first copy is gone from the canvas, so exactly the new one is left.
    EXPECT_EQ(CopiesNamed(ui, name), 1);
    RemoveNavigators();
  }
}

TEST_F(UITest, ADestroyablePanelMarkedForDestructionIsNotShownAgainInTheSameFrame) {
  UI& ui = Load(NavigatorScene(/*initPanelId=*/99));
  ui.Open(kD);
  const PanelRef first = ui.Stack().back();
  ui.Open(kX);
  // D's id is still on the path, so this is a pop down to it. Showing the marked panel would lose
  // it at the end of the frame; a new copy is made instead.
  ui.Open(kD);  // before the end of the frame: the first copy still exists, but is going
  ASSERT_EQ(StackIds(ui), Ids{kD});
  const PanelRef copy = ui.Stack().back();
  EXPECT_FALSE(copy == first);
  // The end of this frame removes the first copy, and the new one must come through it active.
  StepFrames(1);
  EXPECT_FALSE(IsAlive(first.GetHandle()));
  EXPECT_TRUE(copy.IsAlive());
  EXPECT_TRUE(copy.Object()->ActiveSelf());
  EXPECT_EQ(CopiesNamed(ui, "D"), 1);
}

TEST_F(UITest, TheHideOfADestroyablePanelStopsWithTheNavigator) {
  UI& ui = Load(NavigatorScene());
  ui.Open(kSlowD);
  ui.Open(kX);
  Find("/Canvas")->SetActive(false);  // the navigator's routines stop, the panels' hide too
  // Twice the two frames that the hide needs, so a hide that was still running would have finished
  // by now.
  StepFrames(4);
  EXPECT_EQ(std::count(PanelJournal().begin(), PanelJournal().end(), "SlowD.Destroy"), 0);
  // The half-hidden copy stays a child of the navigator, since the destruction would have followed
  // the end of its hide.
  EXPECT_EQ(CopiesNamed(ui, "SlowD"), 1);
}

TEST_F(UITest, TemplatesAreSearchedInOrderAndCanvasPanelsComeFirst) {
  // Starting with B keeps A off the path, so that opening A later needs a lookup and not a pop.
  UI& ui = Load(NavigatorScene(/*initPanelId=*/kB));
  ui.Open(kFive);
  // Both templates carry id 5, and the first in the list supplies the copy.
  EXPECT_EQ(CopiesNamed(ui, "FirstFive"), 1);
  EXPECT_EQ(CopiesNamed(ui, "SecondFive"), 0);
  EXPECT_EQ(ui.CurrentPanelId(), kFive);
  // A is not on the path: the canvas panel wins over the template of the same id.
  ui.Open(kA);
  // The canvas panel records itself as "A" and the template's copy would be "TemplateA", so the
  // name tells which one was used.
  EXPECT_EQ(PanelJournal().back(), "A.Show");
  EXPECT_EQ(CopiesNamed(ui, "TemplateA"), 0);
  EXPECT_TRUE(GetLog().Contains("prefabs/not_a_panel.json has no panel on its root", LogLevel::Warning));
}

TEST_F(UITest, ACopyKeepsItsTemplatesLocalPlacementUnderTheNavigator) {
  assets.Write("prefabs/placed.json", R"({"name": "Placed", "active": false, "position": [1, 2, 3],
      "scale": [2, 2, 2], "components": [{"RecordingPanel": {"_id": 8}}]})");
  // The setup has already cleared the cache once; clearing it again makes sure that the file just
  // written is the one loaded.
  AssetCache::Clear();
  LoadScene(R"({"objects": [{"name": "Canvas", "position": [10, 0, 0], "components": [{"UI": {
      "_initPanelId": 8, "_templatePanels": ["prefabs/placed.json"]}}]}]})");
  SceneObject* copy = Find("/Canvas/Placed");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(copy->GetTransform().LocalPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(copy->GetTransform().LocalScale(), Vec3(2, 2, 2));
  // The canvas is at x = 10 and the copy at local x = 1, so the world position is 11. Keeping the
  // template's world position instead would have given 1 here and a local x of -9.
  EXPECT_EQ(copy->GetTransform().Position(), Vec3(11, 2, 3));
}

TEST_F(UITest, AnUnknownIdHidesTheCurrentPanelAndShowsNothing) {
  UI& ui = Load(NavigatorScene());
  PanelJournal().clear();
  ui.Open(99);
  EXPECT_EQ(PanelJournal(), Journal{"A.Hide"});
  // The unknown id is recorded and reported although no panel was shown, so neither the history
  // nor a change event proves that a panel is visible.
  EXPECT_EQ(ui.History(), (Ids{kA, 99}));
  EXPECT_EQ(changes, Ids{99});
  EXPECT_EQ(StackIds(ui), Ids{kA});  // the hidden panel stays on top
  EXPECT_EQ(ui.CurrentPanelId(), kA);
  // CurrentPanelId still names A, yet A is inactive: the path and what is on screen differ after
  // such an open.
  EXPECT_FALSE(ActiveSelf("/Canvas/A"));
}

TEST_F(UITest, ReopeningTheCurrentIdShowsItAgainWithoutHidingIt) {
  UI& ui = Load(NavigatorScene());
  const DataProvider first{7, std::string("seven")};
  const DataProvider second{8};
  ui.Open(kB, &first);
  PanelJournal().clear();
  ui.Open(kB, &second);
  // The new data arrives before the second Show, and there is no B.Hide between them.
  EXPECT_EQ(PanelJournal(), (Journal{"B.SetData", "B.Show"}));
  EXPECT_EQ(StackIds(ui), (Ids{kA, kB}));
  // A repeated open is a new history entry, and with a bound of 2 it pushes A out.
  EXPECT_EQ(ui.History(), (Ids{kB, kB}));
  EXPECT_EQ(changes, (Ids{kB, kB}));
  const auto* consumer = Find("/Canvas/B")->GetComponent<RecordingConsumer>();
  EXPECT_EQ(consumer->calls, 2);
  EXPECT_EQ(consumer->number, 8);
  // The second provider has no text, and the "seven" of the first must not linger: the consumer's
  // data is replaced as a whole.
  EXPECT_EQ(consumer->text, std::nullopt);
}

TEST_F(UITest, TheProvidersDataReachesThePanelBeforeItIsShown) {
  UI& ui = Load(NavigatorScene());
  const DataProvider provider{7, std::string("seven")};
  ui.Open(kB, &provider);
  EXPECT_EQ(PanelJournal(), (Journal{"A.Show", "A.Hide", "B.SetData", "B.Show"}));
  const auto* consumer = Find("/Canvas/B")->GetComponent<RecordingConsumer>();
  EXPECT_EQ(consumer->number, 7);
  EXPECT_EQ(consumer->text, "seven");
  ui.Open(kC, &provider);  // C takes no data: nothing to hand over
  ui.Open(kB);             // no provider: no SetData
  // Still the one call from the first open. B was shown again without a provider and keeps the
  // data it had.
  EXPECT_EQ(consumer->calls, 1);
}

TEST_F(UITest, ASinglePanelIsShownBesideThePathWithoutTouchingIt) {
  UI& ui = Load(NavigatorScene());
  const DataProvider provider{5};
  PanelJournal().clear();
  ui.CreateSinglePanel(kFive, &provider);
  // A is not hidden first, unlike with Open, so the two panels are visible together.
  EXPECT_EQ(PanelJournal(), (Journal{"FirstFive.SetData", "FirstFive.Show"}));
  EXPECT_EQ(CopiesNamed(ui, "FirstFive"), 1);
  EXPECT_TRUE(ActiveSelf("/Canvas/A"));
  EXPECT_EQ(StackIds(ui), Ids{kA});
  EXPECT_EQ(ui.History(), Ids{kA});
  // The copy is not among the known panels either, so a later Open of id 5 would not find it
  // there.
  EXPECT_EQ(PanelIds(ui), (Ids{kA, kB, kC, kX}));
  EXPECT_TRUE(changes.empty());
  ui.CreateSinglePanel(kFive);
  EXPECT_EQ(CopiesNamed(ui, "FirstFive"), 2);  // each call makes its own copy
  // Taken after both copies exist, so the unknown id below is checked for adding no child of its
  // own.
  const std::size_t children = ui.GetSceneObject().ChildCount();
  ui.CreateSinglePanel(42);
  EXPECT_EQ(ui.GetSceneObject().ChildCount(), children);
  EXPECT_TRUE(GetLog().Contains("no panel template carries the id 42", LogLevel::Warning));
}

TEST_F(UITest, ARegisteredPanelDestroyedFromOutsideIsReplacedByCopiesOfItsTemplate) {
  UI& ui = Load(NavigatorScene(/*initPanelId=*/kB));
  ui.Open(kA);
  SceneObject::Destroy(Find("/Canvas/A"));
  // Lets the destruction take effect, so that the navigator holds a dead reference to A when it is
  // used next.
  StepFrames(1);
  ui.Open(kB);  // pops the destroyed A
  ui.Open(kA);  // the first registered A is gone: a copy of its template instead
  EXPECT_EQ(PanelJournal().back(), "TemplateA.Show");
  ui.Open(kB);
  ui.Open(kA);  // the lookup still meets the destroyed A first: another copy
  // The copies are not destroyable: the first stays hidden under the canvas when B opens, and the
  // next open of A adds a second. They therefore pile up with each such round.
  EXPECT_EQ(CopiesNamed(ui, "TemplateA"), 2);
  EXPECT_EQ(StackIds(ui), (Ids{kB, kA}));
}

TEST_F(UITest, OnlyTheFirstLiveNavigatorIsTheSharedOne) {
  UI& first = Load(NavigatorScene());
  // A single load replaces the ordinary scene, but the first navigator is in the persistent one
  // and is still there when the second is created.
  LoadScene(NavigatorScene(kC, 2, true, "Canvas2"), LoadMode::Single, "second");
  EXPECT_EQ(UI::Instance.Get(), &first);
  EXPECT_TRUE(GetLog().Contains("a second panel navigator on \"Canvas2\"", LogLevel::Warning));
  // The second one opens its own first panel but does not persist: it goes with its
  // scene, so navigators cannot pile up one per load.
  SceneObject* second = Find("/Canvas2");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->GetScene()->IsPersistent());
  EXPECT_TRUE(ActiveSelf("/Canvas2/C"));
  LoadScene(NavigatorScene(kC, 2, true, "Canvas2"), LoadMode::Single, "again");
  // The two are the persistent first and the one of the scene just loaded; the earlier Canvas2
  // went with its scene.
  EXPECT_EQ(GetEngine().FindComponents<UI>(true).size(), 2u);
  // Looked up again, since the old pointer belonged to the scene that was unloaded.
  second = Find("/Canvas2");

  SceneObject::Destroy(&first.GetSceneObject());
  SceneObject::Destroy(second);
  // Carries out both destructions now, without running a frame, so the shared reference can be
  // checked for being dead.
  GetEngine().FlushDestroyed();
  EXPECT_FALSE(IsAlive(UI::Instance));
  LoadScene(NavigatorScene(kA, 2, true, "Canvas3"), LoadMode::Single, "third");
  ASSERT_TRUE(IsAlive(UI::Instance));
  // With no live navigator left, the next one created takes the shared place.
  EXPECT_EQ(UI::Instance->GetSceneObject().Name(), "Canvas3");
}

TEST_F(UITest, TheNavigatorOutlivesSceneLoads) {
  UI& ui = Load(NavigatorScene());
  ui.Open(kB);
  LoadScene(R"({"objects": [{"name": "Level"}]})", LoadMode::Single, "level");
  StepFrames(1);
  ASSERT_TRUE(IsAlive(UI::Instance));
  EXPECT_EQ(UI::Instance.Get(), &ui);
  // The path built before the load is kept, not started over with the initial panel.
  EXPECT_EQ(StackIds(ui), (Ids{kA, kB}));
  // C is a canvas panel, so this also shows that the navigator's children came through the load
  // with it.
  ui.Open(kC);
  EXPECT_TRUE(ActiveSelf("/Canvas/C"));
}

}  // namespace
}  // namespace salto::modules::ui
