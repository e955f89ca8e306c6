/*
 * Ties a collider to the PhysicsWorld over its life. OnCreate fetches the world and registers with
 * it, OnActivate and OnDeactivate report the switch to it, and OnDestroy unregisters and clears
 * _world. Setters store the new value first and then notify the world, passing the collider itself
 * rather than what changed.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/internal/Records.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void Collider::Reflect(FieldBuilder<Component>& f) {
  f.Add("isTrigger", &Collider::_isTrigger);
  f.Add("layer", &Collider::_layer);
  f.Add("center", &Collider::_center);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == _isTrigger) return;
  _isTrigger = trigger;
  // With no world, as after OnDestroy, the value is only stored.
  if (_world != nullptr) _world->ColliderChanged(*this);
}

void Collider::SetLayer(std::string layer) {
  if (layer == _layer) return;
  _layer = std::move(layer);
  if (_world != nullptr) _world->ColliderChanged(*this);
}

void Collider::SetCenter(const Vec3& center) {
  if (!math::IsFinite(center)) {
    LogError("physics: {}: rejected a non-finite collider centre {}", GetSceneObject().Path(), math::ToString(center));
    return;
  }
  if (center == _center) return;
  _center = center;
  ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
  // Null when there is no record or the record has no body.
  return _record != nullptr && _record->body != nullptr ? _record->body->component : nullptr;
}

bool Collider::IsInWorld() const { return _record != nullptr && !_record->excluded; }

void Collider::ShapeChanged() {
  if (_world != nullptr) _world->ColliderChanged(*this);
}

void Collider::OnCreate() {
  _world = &PhysicsWorld::Get();
  _world->AddKnownCollider(*this);
}

void Collider::OnActivate() {
  if (_world != nullptr) _world->ActivateCollider(*this);
}

void Collider::OnDeactivate() {
  if (_world != nullptr) _world->DeactivateCollider(*this);
}

void Collider::OnDestroy() {
  // Unregistering needs _world, so the pointer is cleared last; from then on the null checks skip
  // every notification.
  if (_world != nullptr) _world->RemoveKnownCollider(*this);
  _world = nullptr;
}

}  // namespace salto
