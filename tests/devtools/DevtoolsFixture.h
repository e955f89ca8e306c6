#pragma once
// The fixture of the developer tools' tests: the UI fixture (screen 540 × 960, taps and
// drags) with every component type the tools' scenes use registered, a fresh preference
// store and save registry in the test's own data folder, the game events, the game
// manager's instance, the console's state and the tuning record's cache cleared, and
// the console's options of this game registered anew.

#include <string>
#include <string_view>

#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::test {

class DevtoolsFixture : public UiFixture {
 public:
  DevtoolsFixture();
  /// Unloads every scene first (components still use the store while they go), then
  /// closes the store and drops the registry.
  ~DevtoolsFixture() override;

  /// The process-wide store, opened in this test's data folder.
  PreferenceStore& Store() { return PreferenceStore::Default(); }
  /// What a restart of the application does to stored state: the registry is dropped
  /// and the store closed (which saves it), so the next use reads the file again.
  void Restart();

  /// The object at `path`; fails the test (and throws) when there is none.
  SceneObject& Object(std::string_view path);
  /// The first component of kind T on the object at `path`; fails the test when missing.
  template <typename T>
  T& Get(std::string_view path) {
    T* component = Object(path).GetComponent<T>();
    if (component == nullptr) Fail(std::string(path) + " has no component of the asked kind");
    return *component;
  }
  /// The text of the label at `path`.
  std::string TextOf(std::string_view path) { return Get<ui::Text>(path).GetText(); }

  /// A scene with one canvas whose children are `children` (JSON object entries).
  void LoadCanvas(const std::string& children, const std::string& roots = "");

 private:
  [[noreturn]] static void Fail(const std::string& what);
};

/// A UI element: `name` with a RectTransform of the fields `rect` (by default 200 × 200
/// canvas units at the parent's centre), more components (JSON entries, comma-separated)
/// and children.
std::string Element(const std::string& name, const std::string& components = "", const std::string& children = "",
                    const std::string& rect = R"("_sizeDelta": [200, 200])");
/// A label element with a Text component.
std::string Label(const std::string& name, const std::string& text = "");

}  // namespace salto::test
