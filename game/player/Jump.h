#pragma once
// The stand-alone twin of the jump arc, for trying arcs out in a scene: while the key A
// is held it flies its own body between its own markers at its own speed.

#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace salto::game {

/// Every physics step: a press of A (in this frame) computes the arc from `source`,
/// `destination` and `high`, places this object at the start and switches `_rb`'s
/// gravity off; holding A sets `_rb`'s velocity along the arc (the same parabola as
/// JumpPhysics, measured from this object's position); on every step, held or not, the
/// last fraction `z` is checked against `l` ("LandingAnimation") and 1 ("Ground",
/// gravity back on). No x offset, no animation trigger, no in-flight flag. Markers with
/// no horizontal distance between them, or a speed that is not positive, are logged
/// with the object's name and the press is ignored.
class Jump final : public Component {
  SALTO_COMPONENT(Jump)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void OnPhysicsStep() override;

  /// The last computed fraction of the horizontal distance.
  float Z() const { return z; }
  /// The landing fraction of the last arc, and whether it and the destination were passed.
  float L() const { return l; }
  bool IsJumpSecondPart() const { return isJumpSecondPart; }
  bool IsGrounding() const { return isGrounding; }

 private:
  Handle<RigidBody> _rb;
  float ds = 0.0f;
  float dh = 0.0f;
  Handle<Transform> source;
  Handle<Transform> destination;
  Handle<Transform> high;
  Vec3 startPos{0.0f};
  Vec3 endPos{0.0f};
  float h = 0.0f;
  Vec3 dirXZ{0.0f};
  float speed = 0.0f;
  float jumpSecondPartTime = 0.0f;
  float z = 0.0f;
  float l = 0.0f;
  bool isJumpSecondPart = false;
  bool isGrounding = false;
  bool _armed = false;  ///< the last press found usable markers
};

}  // namespace salto::game
