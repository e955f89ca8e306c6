// The example panels in their shipped scene: a plain panel, a panel thrown away when it
// is hidden, and buttons that open panels by id, pressed with the pointer as a person
// clicks through the scene.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/SceneObject.h"
#include "examples/DestroyablePanelExample.h"
#include "examples/ExampleRegistration.h"
#include "examples/OpenPanelButton.h"
#include "examples/PanelExample.h"
#include "modules/ui/UI.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::UIExample {
namespace {

using modules::ui::UI;

// Drives the shipped panels scene through pointer taps and checks which panels are shown, hidden,
// copied or destroyed. A test that needs the scene skips unless SALTO_ASSETS is set, then calls
// LoadExampleScene, taps buttons by hierarchy path through Press, and reads the outcome from
// UI::Instance and from Shown or Find. Objects that may be destroyed are tracked by a Handle taken
// beforehand. The last test needs no asset, since it builds its scene from a JSON string.
constexpr std::int32_t Id(EnumExample id) { return static_cast<std::int32_t>(id); }

class ExamplePanelsTest : public test::UiFixture {
 protected:
  ExamplePanelsTest() {
    RegisterRenderComponents();
    modules::ui::RegisterUiModuleComponents();
    RegisterExampleComponents();
    AssetCache::Clear();
    GetEngine().SetSceneSource(&source);
  }
  // The engine keeps a pointer to the member source, which is destroyed before the base fixture's
  // destructor runs, so the pointer is cleared here first.
  ~ExamplePanelsTest() override {
    GetEngine().SetSceneSource(nullptr);
    AssetCache::Clear();
  }

  /// Loads assets/scenes/examples/panels.json; false (and a failure) when it does not load.
  bool LoadExampleScene() {
    const std::filesystem::path file = Application::AssetsFolder() / "scenes/examples/panels.json";
    Result<Scene*> scene = GetEngine().LoadSceneNow(SceneKey::ByFile(file.string()), LoadMode::Single);
    EXPECT_TRUE(scene.Ok()) << scene.GetError().ToString();
    // A scene that loads without a live navigator also gives false, because the tests dereference
    // UI::Instance straight away.
    return scene.Ok() && IsAlive(UI::Instance);
  }
  /// Taps the button on screen (its click is bound to OpenPanel in the scene file).
  void Press(const std::string& button) {
    // A failed ASSERT leaves this method but not the calling test, which goes on with its next
    // line.
    SceneObject* object = Find(button);
    ASSERT_NE(object, nullptr) << button;
    ASSERT_TRUE(object->ActiveInHierarchy()) << button << " is not on screen";
    Tap(button);
  }
  // A missing object counts as not shown, so false alone does not tell a hidden panel from a
  // destroyed one.
  bool Shown(const std::string& path) const {
    const SceneObject* object = Find(path);
    return object != nullptr && object->ActiveInHierarchy();
  }

  FileSceneSource source{std::vector<std::string>{}};
};

TEST_F(ExamplePanelsTest, TheSceneOpensWithPanelA) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  ASSERT_TRUE(LoadExampleScene());
  EXPECT_EQ(UI::Instance->CurrentPanelId(), Id(EnumExample::A));
  EXPECT_TRUE(Shown("/Canvas/PanelA"));
  EXPECT_FALSE(Shown("/Canvas/PanelB"));
  // The count grows to 3 in the template test, after C has been copied.
  EXPECT_EQ(UI::Instance->Panels().size(), 2u);
}

TEST_F(ExamplePanelsTest, OpeningThePanelOnScreenLeavesItOnScreen) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  ASSERT_TRUE(LoadExampleScene());
  Press("/Canvas/PanelA/OpenB");
  EXPECT_TRUE(Shown("/Canvas/PanelB"));
  // B is already on screen here, so the stack must stay at A and B instead of growing to 3.
  Press("/Canvas/PanelB/OpenB");
  StepFrames(1);
  EXPECT_TRUE(Shown("/Canvas/PanelB"));
  EXPECT_FALSE(Shown("/Canvas/PanelA"));
  EXPECT_EQ(UI::Instance->CurrentPanelId(), Id(EnumExample::B));
  EXPECT_EQ(UI::Instance->Stack().size(), 2u);
}

TEST_F(ExamplePanelsTest, AHiddenDestroyablePanelIsGoneAndItsNextOpenShowsANewCopy) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  ASSERT_TRUE(LoadExampleScene());
  Press("/Canvas/PanelA/OpenD");
  SceneObject* first = Find("/Canvas/PanelD");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ActiveSelf());
  // The raw pointer must not be used once the panel is destroyed; the handle can still be asked
  // whether its object lives.
  const Handle<SceneObject> firstHandle(first);
  Press("/Canvas/PanelD/OpenA");
  StepFrames(1);
  EXPECT_FALSE(IsAlive(firstHandle));
  EXPECT_EQ(Find("/Canvas/PanelD"), nullptr);
  EXPECT_TRUE(Shown("/Canvas/PanelA"));

  Press("/Canvas/PanelA/OpenD");
  SceneObject* second = Find("/Canvas/PanelD");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->ActiveSelf());
  // Handles are compared, not addresses, because a new object may be given the memory of the old
  // one.
  EXPECT_FALSE(Handle<SceneObject>(second) == firstHandle);
  EXPECT_EQ(second->GetComponent<DestroyablePanelExample>()->Id(), Id(EnumExample::D));
  EXPECT_EQ(UI::Instance->CurrentPanelId(), Id(EnumExample::D));
}

TEST_F(ExamplePanelsTest, APlainTemplateIsCopiedOnceAndReused) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  ASSERT_TRUE(LoadExampleScene());
  Press("/Canvas/PanelA/OpenB");
  Press("/Canvas/PanelB/OpenC");
  SceneObject* copy = Find("/Canvas/PanelC");
  ASSERT_NE(copy, nullptr);
  const Handle<SceneObject> copyHandle(copy);
  Press("/Canvas/PanelC/OpenA");
  StepFrames(1);
  // The path was A, B, C, A: opening A again drops what lay above it, so one entry is left.
  EXPECT_EQ(UI::Instance->Stack().size(), 1u);
  EXPECT_TRUE(IsAlive(copyHandle));  // hidden, not destroyed
  EXPECT_FALSE(copy->ActiveSelf());
  Press("/Canvas/PanelA/OpenB");
  Press("/Canvas/PanelB/OpenC");
  EXPECT_TRUE(copy->ActiveSelf());
  // A, B and a single copy of C; copying the template at the second opening would give 4.
  EXPECT_EQ(UI::Instance->Panels().size(), 3u);
}

TEST_F(ExamplePanelsTest, AButtonForAnIdWithoutPanelHidesTheCurrentOneAndShowsNothing) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  ASSERT_TRUE(LoadExampleScene());
  // Taken before the tap, so that a panel added under the canvas would change the count.
  const std::size_t children = UI::Instance->GetSceneObject().ChildCount();
  Press("/Canvas/PanelA/OpenH");
  EXPECT_FALSE(Shown("/Canvas/PanelA"));
  EXPECT_FALSE(Shown("/Canvas/PanelB"));
  EXPECT_EQ(UI::Instance->GetSceneObject().ChildCount(), children);
  // The current id stays at A although A is now hidden, while the history still records the
  // request for H.
  EXPECT_EQ(UI::Instance->CurrentPanelId(), Id(EnumExample::A));
  EXPECT_EQ(UI::Instance->History().back(), Id(EnumExample::H));
}

TEST_F(ExamplePanelsTest, AButtonWithoutANavigatorLogsAnError) {
  RegisterExampleComponents();
  LoadScene(R"({"objects": [{"name": "Lonely", "components": [{"OpenPanelButton": {"_id": "C"}}]}]})");
  Find("/Lonely")->GetComponent<OpenPanelButton>()->OpenPanel();
  EXPECT_TRUE(GetLog().Contains("no panel navigator is running", LogLevel::Error));
}

}  // namespace
}  // namespace salto::UIExample
