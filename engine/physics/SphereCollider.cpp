/*
 * Stores the radius of a sphere and hands it out, unscaled, as a shape description, reporting
 * changes through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void SphereCollider::Reflect(FieldBuilder<Component>& f) {
  Collider::Reflect(f);
  f.Add("radius", &SphereCollider::_radius);
}

void SphereCollider::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0.0f) {
    LogError("physics: {}: rejected the sphere radius {}", GetSceneObject().Path(), radius);
    return;
  }
  // An unchanged radius returns early, so setting the same value repeatedly does not signal a
  // shape change.
  if (radius == _radius) return;
  _radius = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
  ColliderShape shape;
  shape.kind = ShapeKind::Sphere;
  shape.radius = _radius;
  return shape;
}

}  // namespace salto
