/*
 * Flies a body over a parabola while one key is held. The press checks the markers and the speed
 * and stores the start, distance, heights and direction; holding turns the object's horizontal
 * progress into a velocity, and two checks after that report the landing and the ground. A refused
 * press leaves _armed false, so holding the key then steers nothing.
 */
#include "game/player/Jump.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {
namespace {

Vec3 Horizontal(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

}  // namespace

void Jump::Reflect(FieldBuilder<Component>& f) {
  f.Add("_rb", &Jump::_rb);
  f.Add("source", &Jump::source);
  f.Add("destination", &Jump::destination);
  f.Add("high", &Jump::high);
  f.Add("speed", &Jump::speed);
  f.Add("jumpSecondPartTime", &Jump::jumpSecondPartTime);
}

void Jump::OnPhysicsStep() {
  RigidBody* body = _rb.Get();
  if (Input::GetKeyDown(Key::A)) {
    _armed = false;
    if (body == nullptr || !IsAlive(source) || !IsAlive(destination) || !IsAlive(high)) {
      LogError("Jump on {}: needs _rb, source, destination and high; the press is ignored", GetSceneObject().Path());
    } else {
      const Vec3 start = source->Position();
      const Vec3 end = destination->Position();
      const Vec3 vh = Horizontal(end - start);
      const float distance = glm::length(vh);
      // The negated comparisons also refuse NaN, and both values are divisors further down.
      if (!(distance > 0.0f) || !std::isfinite(distance) || !(speed > 0.0f)) {
        LogError("Jump on {}: the arc to {} cannot be flown (horizontal distance {}, speed {}); the press is ignored",
                 GetSceneObject().Path(), destination->GetSceneObject().Path(), distance, speed);
      } else {
        startPos = start;
        endPos = end;
        h = high->Position().y - startPos.y;
        ds = distance;
        dh = endPos.y - startPos.y;
        dirXZ = vh / distance;
        GetTransform().SetPosition(startPos);
        isJumpSecondPart = false;
        isGrounding = false;
        // With speed 10, distance 20 and 0.2 s this is 10 * (2 - 0.2) / 20 = 0.9.
        l = speed * (ds / speed - jumpSecondPartTime) / ds;
        body->SetUseGravity(false);
        _armed = true;
      }
    }
  }
  if (_armed && body != nullptr && Input::GetKey(Key::A)) {
    z = glm::length(Horizontal(GetTransform().Position() - startPos)) / ds;
    // With dh 0 and h 2, z = 0.25 gives 4 * 0.25 * 0.75 * 2 = 1.5 above the start.
    const float targetY = startPos.y + z * dh + 4.0f * z * (1.0f - z) * (h - dh / 2.0f);
    body->SetVelocity(Vec3(0.0f, (targetY - body->Position().y) / Time::DeltaTime(), 0.0f) + speed * dirXZ);
  }
  // Before the first arc z and l are both 0, so neither this check nor the next one fires.
  if (z > l && !isJumpSecondPart) {
    isJumpSecondPart = true;
    LogInfo("LandingAnimation");
  }
  if (z > 1.0f && !isGrounding) {
    isGrounding = true;
    if (body != nullptr) body->SetUseGravity(true);
    LogInfo("Ground");
  }
}

}  // namespace salto::game
