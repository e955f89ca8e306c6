#include "tests/support/modules/SavesFixture.h"

#include "modules/saves/Saves.h"

namespace salto::test {

SavesFixture::SavesFixture() {
  // A store left open by an earlier test belongs to that test's (removed) folder.
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
}

SavesFixture::~SavesFixture() {
  Engine& engine = GetEngine();
  for (Scene* scene : engine.LoadedScenes()) engine.UnloadSceneNow(scene);
  engine.UnloadSceneNow(&engine.PersistentScene());
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
}

void SavesFixture::Restart() {
  modules::saves::Saves::ResetForTests();
  PreferenceStore::ResetDefault();
}

}  // namespace salto::test
