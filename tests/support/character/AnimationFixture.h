#pragma once
// A scene fixture for animation tests: the character components registered, and a
// private assets folder that tests write clips and controllers into (the shipped assets
// stay reachable through ShippedAssets()).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/character/AnimationClip.h"
#include "engine/character/Animator.h"
#include "engine/character/Skeleton.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace salto::test {

class AnimationFixture : public SceneFixture {
 public:
  /// Registers the character components and points the assets folder at a fresh,
  /// empty folder (the asset cache is cleared, so no file of another test is seen).
  AnimationFixture();
  /// Restores the assets folder and clears the cache again.
  ~AnimationFixture() override;

  /// Writes a file below the private assets folder; `path` is relative to it.
  void WriteAsset(const std::string& path, const std::string& text) const;
  /// Points the assets folder back at the shipped assets (for tests of the content).
  void UseShippedAssets() const;
  /// The assets folder the fixture found (the shipped one).
  const std::filesystem::path& ShippedAssets() const { return _shipped; }

  /// The component of type T on the object at `path`; fails the test when missing.
  template <typename T>
  T* Get(std::string_view path) const {
    SceneObject* object = Find(path);
    EXPECT_NE(object, nullptr) << "no object " << path;
    if (object == nullptr) return nullptr;
    T* component = object->GetComponent<T>();
    EXPECT_NE(component, nullptr) << "no " << T::StaticType().name << " on " << path;
    return component;
  }

 private:
  TempDir _assets;
  std::filesystem::path _shipped;
};

/// Writes clip `clip` at clip time `time` into the skeleton's joints, the way an Animator
/// playing only that clip would (joints the clip does not animate are left alone).
void PoseSkeleton(Skeleton& skeleton, const AnimationClip& clip, float time);

}  // namespace salto::test
