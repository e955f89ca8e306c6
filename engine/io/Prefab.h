#pragma once
// A prefab: an object tree defined once in a file and copied into scenes, by scene files
// (prefab instances) or at run time (Instantiate).

#include <memory>

#include "engine/io/SceneDefinition.h"
#include "engine/scene/Asset.h"

namespace salto {

class SceneObject;

class Prefab final : public Asset {
 public:
  explicit Prefab(ObjectDefinition definition) : _definition(std::move(definition)) {}

  static const AssetType& StaticAssetType();

  /// The expanded definition of the prefab's root object.
  const ObjectDefinition& Definition() const { return _definition; }

  /// Builds a copy as the last child of `parent` (its local placement is the prefab's);
  /// with a null parent, as a root of the active scene. The copy is created and
  /// activated before this returns. Returns nullptr (and logs) when building fails.
  SceneObject* Instantiate(SceneObject* parent) const;

 private:
  ObjectDefinition _definition;
};

}  // namespace salto
