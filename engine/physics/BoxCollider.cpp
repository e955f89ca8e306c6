/*
 * Holds a box's edge lengths, accepts only finite, non-negative ones in its setter, and reports a
 * change through Collider's ShapeChanged.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void BoxCollider::Reflect(FieldBuilder<Component>& f) {
  Collider::Reflect(f);
  f.Add("size", &BoxCollider::_size);
}

void BoxCollider::SetSize(const Vec3& size) {
  if (!math::IsFinite(size) || size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
    LogError("physics: {}: rejected the box size {}", GetSceneObject().Path(), math::ToString(size));
    return;
  }
  // An equal size returns early, so setting the same value every frame does not count as a change.
  if (size == _size) return;
  _size = size;
  ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ShapeKind::Box;
  shape.size = _size;
  return shape;
}

}  // namespace salto
