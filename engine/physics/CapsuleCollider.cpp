/*
 * Keeps a capsule's radius, height and axis. Each setter rejects bad values with a log line,
 * returns early when nothing changes, and otherwise stores the value before calling ShapeChanged;
 * Shape copies the three into a ColliderShape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void CapsuleCollider::Reflect(FieldBuilder<Component>& f) {
  Collider::Reflect(f);
  f.Add("radius", &CapsuleCollider::_radius);
  f.Add("height", &CapsuleCollider::_height);
  f.Add("direction", &CapsuleCollider::_direction);
}

void CapsuleCollider::SetRadius(float radius) {
  // NaN fails every ordered comparison, so radius < 0 alone would let it through; zero is
  // accepted.
  if (!std::isfinite(radius) || radius < 0.0f) {
    LogError("physics: {}: rejected the capsule radius {}", GetSceneObject().Path(), radius);
    return;
  }
  // The player sets her size every frame while she holds a tuck; only a change counts.
  if (radius == _radius) return;
  _radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!std::isfinite(height) || height < 0.0f) {
    LogError("physics: {}: rejected the capsule height {}", GetSceneObject().Path(), height);
    return;
  }
  if (height == _height) return;
  _height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    LogError("physics: {}: rejected the capsule direction {}; expected 0, 1 or 2", GetSceneObject().Path(), axis);
    return;
  }
  if (axis == _direction) return;
  _direction = axis;
  ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ShapeKind::Capsule;
  shape.radius = _radius;
  shape.height = _height;
  // Reflect registers _direction itself, not SetDirection, so the range is checked again here; a
  // value such as 5 falls back to 1, the y axis.
  shape.axis = _direction >= 0 && _direction <= 2 ? _direction : 1;
  return shape;
}

}  // namespace salto
