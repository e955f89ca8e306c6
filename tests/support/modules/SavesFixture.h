#pragma once
// A scene fixture whose preference store and save registry start empty: both are made
// anew in the fixture's own data folder, so no test sees another's saved values.

#include "engine/prefs/PreferenceStore.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {

class SavesFixture : public SceneFixture {
 public:
  SavesFixture();
  /// Destroys every scene first (components may still use the saves while they go),
  /// then closes the store and drops the registry.
  ~SavesFixture() override;

  /// The process-wide store, opened in this test's data folder.
  PreferenceStore& Store() { return PreferenceStore::Default(); }
  /// What an application restart does to saved state: the registry is dropped and the
  /// store closed (which saves it), so the next use reads the file again.
  void Restart();
};

}  // namespace salto::test
