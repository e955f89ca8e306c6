#pragma once
// Plain definitions of scene contents, as parsed from scene and prefab files (prefab
// instances already expanded). Tests can build them without JSON.

#include <map>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Fields.h"

namespace salto {

struct ComponentType;

/// Where a value was written: a file and a JSON pointer inside it.
struct DataOrigin {
  std::string file;
  std::string place;
};

/// One component: its type and the JSON values of the fields it sets.
struct ComponentDefinition {
  const ComponentType* type = nullptr;
  Json fields = Json::object();  ///< field name → value, in file order
  std::string file;              ///< where the definition came from, for errors
  std::string place;             ///< JSON pointer of the component's fields
  /// Fields set by a prefab instance's override come from another file and place.
  std::map<std::string, DataOrigin> overrides;

  /// Where the value of one field was written.
  DataOrigin OriginOf(const std::string& field) const;
  /// The same into `origin`, reusing its strings' storage (a scene sets this per field).
  void OriginOf(const std::string& field, DataOrigin& origin) const;
};

/// One scene object with its transform, components and children.
struct ObjectDefinition {
  std::string name = "Object";
  bool active = true;
  /// A developer aid: release builds leave the object and everything below it out of
  /// the scene they load (the "debugOnly" key).
  bool debugOnly = false;
  Vec3 position{0.0f};
  Quat rotation = math::Identity();
  Vec3 scale{1.0f};
  std::vector<ComponentDefinition> components;
  std::vector<ObjectDefinition> children;
  std::string file;
  std::string place;
};

/// A scene: its root objects in file order.
struct SceneDefinition {
  std::string name;
  std::string file;
  std::vector<ObjectDefinition> objects;
};

}  // namespace salto
