#pragma once
// A sphere collider around Center(). A non-uniform scale uses its largest component.

#include "engine/physics/Collider.h"

namespace salto {

class SphereCollider final : public Collider {
  SALTO_COMPONENT(SphereCollider)

 public:
  /// Fields: the Collider's, and "radius" (metres before scale).
  static void Reflect(FieldBuilder<Component>& f);

  float Radius() const { return _radius; }
  /// Non-finite or negative radii are logged and ignored. Takes effect in the next step.
  void SetRadius(float radius);
  ColliderShape Shape() const override;

 private:
  float _radius = 0.5f;
};

}  // namespace salto
