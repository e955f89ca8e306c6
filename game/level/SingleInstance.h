#pragma once
// A level holds one player, one GameManager and one GameEvents. A scene with two of a
// kind would play twice (two wins counted for one level); the second in load order is
// reported and left out, and the level check refuses such a scene.

#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

/// The first enabled T in `self`'s scene other than `self` that comes before it in load
/// order, or nullptr when `self` is the first.
template <typename T>
T* EarlierInstance(const T& self) {
  const Scene* scene = self.GetSceneObject().GetScene();
  for (T* other : Engine::Get().template FindComponents<T>(true)) {
    if (other == &self) return nullptr;
    if (other->IsEnabled() && other->GetSceneObject().GetScene() == scene) return other;
  }
  return nullptr;
}

/// Called from the component's OnStart: when an earlier instance exists, logs the error
/// and disables `self`, and returns true (the caller then does nothing more).
template <typename T>
bool LeftOutAsSecondInstance(T& self, std::string_view kind) {
  const T* earlier = EarlierInstance(self);
  if (earlier == nullptr) return false;
  LogError("{} on {}: the level already has one, on {}; this one is left out", kind, self.GetSceneObject().Path(),
           earlier->GetSceneObject().Path());
  self.SetEnabled(false);
  return true;
}

}  // namespace salto::game
