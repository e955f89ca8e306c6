// Loading scenes through the build list: by index, name and file; single and additive;
// asynchronous requests applied at the end of the frame.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Runs scene loading against real JSON files in a temporary folder. The constructor writes a build
// list of three scenes and a fourth scene file that the list does not name, then gives the engine
// a source opened on that list. Tests ask for scenes by index, name or file, either at once or
// through an asynchronous request followed by a stepped frame, and compare Loaded() and the active
// scene with what they expect. The engine holds only a raw pointer to the source, so the fixture
// must detach it before its own members are destroyed.
class SceneLoadingTest : public SceneFixture {
 protected:
  SceneLoadingTest() {
    Recorder::Register();
    Application::SetAssetsFolder(assets.Path());
    // The cache is reached through static calls and so outlives a fixture; clearing it keeps
    // entries of an earlier test out of this one.
    AssetCache::Clear();
    // Position in the list is the build index: boot is 0, level1 is 1, level2 is 2. The file
    // extra.json is written below but left out here on purpose, for the tests that load by path.
    assets.Write("build.json", R"({"scenes": ["scenes/boot.json", "scenes/level1.json", "scenes/level2.json"]})");
    for (const char* name : {"boot", "level1", "level2", "extra"}) {
      // Each scene holds one root object named after its file, so Find("/boot") succeeds only
      // while the boot scene is loaded.
      assets.Write(std::string("scenes/") + name + ".json",
                   std::string(R"({"objects": [{"name": ")") + name + R"(", "components": [{"Recorder": {"label": ")" +
                       name + R"("}}]}]})");
    }
    Result<std::unique_ptr<FileSceneSource>> opened = FileSceneSource::Open(assets.Path() / "build.json");
    EXPECT_TRUE(opened.Ok());
    source = std::move(opened).Value();
    GetEngine().SetSceneSource(source.get());
  }
  // The destructor body runs before the members are destroyed, so the engine lets go of the source
  // while it still exists.
  ~SceneLoadingTest() override { GetEngine().SetSceneSource(nullptr); }

  std::vector<std::string> Loaded() {
    std::vector<std::string> names;
    for (Scene* s : GetEngine().LoadedScenes()) names.push_back(s->Name());
    return names;
  }

  // Declared before source, so it is destroyed after it.
  TempDir assets{"salto-assets"};
  std::unique_ptr<FileSceneSource> source;
};

TEST_F(SceneLoadingTest, BuildListNamesScenesByTheirFiles) {
  EXPECT_EQ(GetEngine().SceneCountInBuild(), 3);
  EXPECT_EQ(source->SceneName(0), "boot");
  EXPECT_EQ(source->SceneName(2), "level2");
  // An index one past the end yields an empty name, not a failure.
  EXPECT_EQ(source->SceneName(3), "");
}

TEST_F(SceneLoadingTest, AsyncLoadIsAppliedAtTheEndOfTheFrameAndReportsDoneAfterIt) {
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(0), LoadMode::Single).Ok());
  Recorder* boot = Find("/boot")->GetComponent<Recorder>();
  // Starts as true so that the EXPECT_FALSE below also fails when the callback never runs.
  bool doneSeenInUpdate = true;
  AsyncOperation op;
  boot->onUpdate = [&](Recorder&) {
    op = GetEngine().LoadSceneAsync(SceneKey::ByIndex(1), LoadMode::Single);
    doneSeenInUpdate = op.IsDone();
    // Keeps the request to a single one. It stays the last statement because clearing the handler
    // may destroy the closure whose captures the lines above use.
    boot->onUpdate = nullptr;
  };
  // One frame covers both halves: the update makes the request, and the end of the same frame
  // applies it. The boot pointer must not be used after this, as a single load replaces its scene.
  StepFrames(1);
  EXPECT_FALSE(doneSeenInUpdate);
  EXPECT_TRUE(op.IsDone());
  EXPECT_TRUE(op.Succeeded());
  EXPECT_EQ(Loaded(), std::vector<std::string>{"level1"});
  EXPECT_EQ(GetEngine().ActiveScene()->BuildIndex(), 1);
}

TEST_F(SceneLoadingTest, ByNameAdditiveAndUnload) {
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByName("boot"), LoadMode::Single).Ok());
  AsyncOperation add = GetEngine().LoadSceneAsync(SceneKey::ByName("level2"), LoadMode::Additive);
  StepFrames(1);
  EXPECT_TRUE(add.Succeeded());
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"boot", "level2"}));
  EXPECT_EQ(GetEngine().ActiveScene()->Name(), "boot");  // additive keeps the active scene
  AsyncOperation unload = GetEngine().UnloadSceneAsync("boot");
  StepFrames(1);
  EXPECT_TRUE(unload.Succeeded());
  EXPECT_EQ(Loaded(), std::vector<std::string>{"level2"});
  // With the active scene unloaded, the remaining one becomes active.
  EXPECT_EQ(GetEngine().ActiveScene()->Name(), "level2");
}

TEST_F(SceneLoadingTest, AFileOutsideTheBuildListLoadsByPath) {
  Result<Scene*> scene =
      GetEngine().LoadSceneNow(SceneKey::ByFile((assets.Path() / "scenes/extra.json").string()), LoadMode::Single);
  ASSERT_TRUE(scene.Ok());
  EXPECT_EQ(scene.Value()->Name(), "extra");
  // -1 marks a scene that has no place in the build list.
  EXPECT_EQ(scene.Value()->BuildIndex(), -1);
  Result<Scene*> listed =
      GetEngine().LoadSceneNow(SceneKey::ByFile((assets.Path() / "scenes/level1.json").string()), LoadMode::Single);
  ASSERT_TRUE(listed.Ok());
  // A path that leads to a listed file still gets that entry's index.
  EXPECT_EQ(listed.Value()->BuildIndex(), 1);
}

TEST_F(SceneLoadingTest, ARelativeFileIsFoundUnderTheAssetsFolderAndItsScenes) {
  assets.Write("scenes/examples/demo.json", R"({"objects": [{"name": "Demo"}]})");
  struct Case {
    const char* path;
    const char* root;  ///< the object the loaded scene holds, "" when it fails
  };
  const Case cases[] = {
      {"scenes/extra.json", "extra"},          // under the assets folder, as the build list names scenes
      {"examples/demo.json", "Demo"},          // under its scenes folder
      {"level1.json", "level1"},               // keeps its build index too
      {"examples/missing.json", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GetLog().Clear();
    Result<Scene*> scene = GetEngine().LoadSceneNow(SceneKey::ByFile(c.path), LoadMode::Single);
    if (*c.root == '\0') {
      ASSERT_FALSE(scene.Ok());
      // The error has to quote the path as the caller gave it.
      EXPECT_NE(scene.GetError().ToString().find(c.path), std::string::npos) << scene.GetError().ToString();
      continue;
    }
    ASSERT_TRUE(scene.Ok()) << scene.GetError().ToString();
    EXPECT_NE(Find(std::string("/") + c.root), nullptr);
  }
  // The last case fails, so the active scene is still level1 from the case before it, with index
  // 1.
  EXPECT_EQ(GetEngine().ActiveScene()->BuildIndex(), 1);
}

TEST_F(SceneLoadingTest, AFailedLoadIsLoggedAndKeepsTheLoadedScenes) {
  ASSERT_TRUE(GetEngine().LoadSceneNow(SceneKey::ByIndex(1), LoadMode::Single).Ok());
  // Replaces the file after the build list was opened: index 2 still resolves, and the load fails
  // only on the scene's content.
  assets.Write("scenes/level2.json", R"({"objects": [{"components": [{"NoSuchThing": {}}]}]})");
  struct Case {
    SceneKey key;
    const char* message;
  };
  const Case cases[] = {
      {SceneKey::ByIndex(7), "no scene has build index 7"},
      {SceneKey::ByName("level9"), "no scene in the build is named \"level9\""},
      {SceneKey::ByIndex(2), "scenes/level2.json: at /objects/0/components/0/NoSuchThing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Emptied for each case, so the Contains check below cannot be met by an earlier case's
    // message.
    GetLog().Clear();
    AsyncOperation op = GetEngine().LoadSceneAsync(c.key, LoadMode::Single);
    StepFrames(1);
    // A failed request is finished too; only Succeeded() tells the outcomes apart.
    EXPECT_TRUE(op.IsDone());
    EXPECT_FALSE(op.Succeeded());
    EXPECT_NE(op.ErrorText().find(c.message), std::string::npos) << op.ErrorText();
    EXPECT_TRUE(GetLog().Contains(c.message, LogLevel::Error));
    // Even in single mode, a load that fails must not cost the scene that was there before.
    EXPECT_EQ(Loaded(), std::vector<std::string>{"level1"});
  }
}

}  // namespace
}  // namespace salto::test
