#pragma once
// Plain definitions → detached scene objects with their components and fields set and
// their references resolved. Nothing gets a lifecycle call here: that happens when the
// result is attached (Engine::AttachScene, SceneObject::AdoptChild, Scene::AddRoot).

#include <memory>

#include "engine/core/Result.h"
#include "engine/io/SceneDefinition.h"
#include "engine/scene/Scene.h"

namespace salto {

class SceneBuilder {
 public:
  /// Builds a whole scene, detached from the engine.
  static Result<std::unique_ptr<Scene>> BuildScene(const SceneDefinition& definition, int buildIndex);
  /// Builds one object tree. Absolute references ("/A/B") resolve in `scene` (may be
  /// null); relative ones inside the tree.
  static Result<std::unique_ptr<SceneObject>> BuildObject(const ObjectDefinition& definition, const Scene* scene);
};

}  // namespace salto
