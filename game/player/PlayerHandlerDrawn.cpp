// PlayerHandler: how her spin is drawn. Drawing only: nothing here changes a rule.
//
// Her steps are drawn between the last two of them (DrawnPoses), a step behind the game.
// For her spin that step is felt: a press changes the spin rate for the steps from its
// frame on, but a frame without a step (one in six at 60 Hz against 50 steps a second),
// or one that ends exactly on a step, draws only steps made at the old rate, and the press
// shows a frame late. So in the air her spin is drawn where the game has her now: the
// stepped rotation turned on at the rate this frame's input set for the part of a step the
// frame has gone past it (the accumulator's remainder). The next step turns her at that
// same rate unless the input changes again, so a press shows in the very next frame and
// the drawn spin then meets the steps without a jump.
//
// A release lowers the rate for a step whose beginning was already drawn at the higher
// one; the drawn spin then waits for the steps instead of turning back. Out of the air
// (a landing, a grip, a pipe) the lead she had fades over a few frames rather than
// snapping back.

#include <cmath>

#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {
namespace {

/// The signed angle, in degrees in (−180, 180], that `q` turns about the unit `axis`.
float TwistDegrees(const Quat& q, const Vec3& axis) {
  const float along = glm::dot(Vec3(q.x, q.y, q.z), axis);
  float degrees = glm::degrees(2.0f * std::atan2(along, q.w));
  if (degrees > 180.0f) degrees -= 360.0f;
  if (degrees <= -180.0f) degrees += 360.0f;
  return degrees;
}

}  // namespace

void PlayerHandler::LeadDrawnSpin() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return;
  DrawnPoses& drawn = engine->GetDrawnPoses();
  const Transform& transform = GetTransform();
  const Vec3 axis = transform.Right();  // a step turns her about her own x
  const Quat interpolated = drawn.Rotation(transform);
  const bool inFlight = _state == StatePlayer::Jump;
  float lead = 0.0f;
  if (inFlight) {
    const float rate = _eulerAngleVelocity.x * _curentSpeedRotate;  // degrees a second, as the steps turn her
    const float ahead = drawn.Fraction() * Time::FixedDeltaTime();   // seconds the frame is past the last step
    const Quat now = transform.Rotation() * math::Euler(rate * ahead, 0.0f, 0.0f);
    lead = TwistDegrees(now * glm::inverse(interpolated), axis);
    if (_lastDrawnInFlight) {
      // Never back against the spin: wait where the last frame drew her.
      const float moved = TwistDegrees(math::AngleAxis(lead, axis) * interpolated * glm::inverse(_lastDrawnSpin), axis);
      if (moved * rate < 0.0f) lead -= moved;
    }
  } else {
    // Half of what is left per 60 Hz frame, the same over time at any frame rate.
    lead = _drawnSpinLead * (1.0f - math::ShareOverTime(0.5f, 1.0f / 60.0f, Time::DeltaTime()));
    if (std::abs(lead) < 0.01f) lead = 0.0f;
  }
  _drawnSpinLead = lead;
  _lastDrawnInFlight = inFlight;
  const Quat turn = math::AngleAxis(lead, axis);
  if (lead != 0.0f) drawn.SetLead(transform, turn);
  _lastDrawnSpin = glm::normalize(turn * interpolated);
}

}  // namespace salto::game
