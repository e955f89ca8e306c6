/*
 * Isolates the developer-tools tests from one another, although stores, console, events and caches
 * are process-wide. The constructor resets that state before registering the component types, and
 * the destructor unloads the scenes before it resets the state again. In between, tests describe
 * scenes as JSON text: Element and Label return object entries, which LoadCanvas wraps in a canvas
 * and passes to LoadScene. Lookups by path go through Object, which returns a reference or ends in
 * Fail.
 */
#include "tests/devtools/DevtoolsFixture.h"

#include <stdexcept>

#include "devtools/DevtoolsRegistration.h"
#include "engine/console/Console.h"
#include "engine/core/Application.h"
#include "engine/console/DebugOptions.h"
#include "engine/io/AssetCache.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/level/LevelRegistration.h"
#include "modules/saves/Saves.h"

namespace salto::test {
DevtoolsFixture::DevtoolsFixture() {
  // A store left open by an earlier test belongs to that test's (removed) folder.
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
  console::Console::Reset();
  console::DebugOptions::Clear();
  game::RegisterGameLevelComponents();
  devtools::RegisterDevtoolsComponents();
  game::GameEvents::ClearAllHandlers();
  game::GameManager::Instance.Reset();
  // The tuning record is shared process-wide and the options write into it.
  AssetCache::Clear();
}

DevtoolsFixture::~DevtoolsFixture() {
  Engine& engine = GetEngine();
  for (Scene* scene : engine.LoadedScenes()) engine.UnloadSceneNow(scene);
  engine.UnloadSceneNow(&engine.PersistentScene());
  game::GameEvents::ClearAllHandlers();
  console::Console::Reset();
  console::DebugOptions::Clear();
  game::GameManager::Instance.Reset();
  AssetCache::Clear();
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
  Application::ClearQuitRequest();
}

void DevtoolsFixture::Restart() {
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
}

SceneObject& DevtoolsFixture::Object(std::string_view path) {
  SceneObject* object = Find(path);
  if (object == nullptr) Fail("the object " + std::string(path) + " is not in any loaded scene");
  return *object;
}

void DevtoolsFixture::LoadCanvas(const std::string& children, const std::string& roots) {
  // Both arguments are pasted in as they are. The comma before roots is added only when there are
  // any, as JSON allows no trailing comma.
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" + children + "]}" +
            (roots.empty() ? "" : ", " + roots) + "]}");
}

void DevtoolsFixture::Fail(const std::string& what) {
  ADD_FAILURE() << what;
  // ADD_FAILURE records the failure and lets execution continue; the throw is what keeps callers
  // from dereferencing a null pointer.
  throw std::runtime_error(what);
}

std::string Element(const std::string& name, const std::string& components, const std::string& children,
                    const std::string& rect) {
  // Nothing is escaped here, so a quote or backslash in an argument must already be written as
  // JSON needs it.
  return R"({"name": ")" + name + R"(", "components": [{"RectTransform": {)" + rect + "}}" +
         (components.empty() ? "" : ", " + components) + R"(], "children": [)" + children + "]}";
}

std::string Label(const std::string& name, const std::string& text) {
  return Element(name, R"({"Text": {"_text": ")" + text + R"("}})");
}

}  // namespace salto::test
