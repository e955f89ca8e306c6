#pragma once
// A box collider: edge lengths along the object's local axes, around Center().

#include "engine/physics/Collider.h"

namespace salto {

class BoxCollider final : public Collider {
  SALTO_COMPONENT(BoxCollider)

 public:
  /// Fields: the Collider's, and "size" (full edge lengths, metres before scale).
  static void Reflect(FieldBuilder<Component>& f);

  const Vec3& Size() const { return _size; }
  /// Non-finite or negative sizes are logged and ignored. Takes effect in the next step.
  void SetSize(const Vec3& size);
  ColliderShape Shape() const override;

 private:
  Vec3 _size{1.0f};
};

}  // namespace salto
