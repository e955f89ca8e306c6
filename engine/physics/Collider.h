#pragma once
// Base of the collider components. A collider gives its object a shape in the physics
// world. It joins the nearest RigidBody on its object or above it (several colliders of
// one body form one compound shape); a collider without any body is static.
//
// A trigger detects overlaps (OnTriggerEnter/Stay/Exit) and pushes nothing. Disabling
// the component or deactivating its object takes the collider out of the world at once;
// its overlaps vanish without exit calls, and enabling it again inside a volume gives a
// new enter. The collider's world scale applies to its shape.

#include <string>

#include "engine/physics/ColliderShape.h"
#include "engine/scene/Component.h"

namespace salto {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderRecord;
}

class Collider : public Component {
 public:
  /// Fields: "isTrigger", "layer" (a name from the layer file), "center" (local offset).
  static void Reflect(FieldBuilder<Component>& f);

  bool IsTrigger() const { return _isTrigger; }
  /// Takes effect in the next physics step. A collider that turns into a trigger (or
  /// back) starts over: its current contacts vanish without exits.
  void SetTrigger(bool trigger);
  const std::string& Layer() const { return _layer; }
  /// An unknown name is logged and the first layer is used. Takes effect in the next step.
  void SetLayer(std::string layer);
  /// Offset of the shape's centre from the object's origin, in local (scaled) space.
  const Vec3& Center() const { return _center; }
  void SetCenter(const Vec3& center);

  /// The body this collider is part of, or nullptr while it is static or not in the world.
  RigidBody* AttachedRigidBody() const;
  /// True while the collider is part of the world (active, and not a mesh left out
  /// under a body).
  bool IsInWorld() const;
  /// The shape in the object's local space, before scale.
  virtual ColliderShape Shape() const = 0;

  void OnCreate() final;
  void OnActivate() final;
  void OnDeactivate() final;
  void OnDestroy() final;

 protected:
  /// Tells the world that Shape() changed; the new shape is used from the next step on.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  bool _isTrigger = false;
  std::string _layer = "Default";
  Vec3 _center{0.0f};
  PhysicsWorld* _world = nullptr;
  detail::ColliderRecord* _record = nullptr;
};

}  // namespace salto
