#pragma once
// A capsule collider: a cylinder with two half-sphere caps along one local axis, around
// Center(). Height is the total length, caps included; a height below twice the radius
// gives a sphere. Height and radius may change at run time (the player tucks); the new
// size is used from the next physics step on.

#include "engine/physics/Collider.h"

namespace salto {

class CapsuleCollider final : public Collider {
  SALTO_COMPONENT(CapsuleCollider)

 public:
  /// Fields: the Collider's, "radius", "height" (metres before scale) and "direction"
  /// (the local axis: 0 = x, 1 = y, 2 = z).
  static void Reflect(FieldBuilder<Component>& f);

  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);
  int Direction() const { return _direction; }
  /// 0, 1 or 2; anything else is logged and ignored.
  void SetDirection(int axis);
  ColliderShape Shape() const override;

 private:
  float _radius = 0.5f;
  float _height = 2.0f;
  int _direction = 1;
};

}  // namespace salto
