#include "engine/camera/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/GradientNoise.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto {
namespace {

constexpr float kLogResidual = -4.605170186f;  // ln(0.01): 1% of a gap is left after the damping time
constexpr float kMaxPitch = 85.0f;
/// Beyond this angle off the view axis the target is treated as lost and re-framed at once.
constexpr float kLostAngle = 75.0f;

float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0.0f) degrees += 360.0f;
  return degrees - 180.0f;
}

}  // namespace

float DampingResidual(float dt, float damping) {
  if (damping <= 0.0f) return 0.0f;
  if (dt <= 0.0f) return 1.0f;
  return std::exp(kLogResidual * dt / damping);
}

void FollowBody::Reflect(FieldBuilder<FollowBody>& f) {
  f.Add("followOffset", &FollowBody::followOffset);
  f.Add("damping", &FollowBody::damping);
  f.Add("maxLag", &FollowBody::maxLag);
}

void FollowAim::Reflect(FieldBuilder<FollowAim>& f) {
  f.Add("enabled", &FollowAim::enabled);
  f.Add("trackedObjectOffset", &FollowAim::trackedObjectOffset);
  f.Add("screenX", &FollowAim::screenX);
  f.Add("screenY", &FollowAim::screenY);
  f.Add("deadZoneWidth", &FollowAim::deadZoneWidth);
  f.Add("deadZoneHeight", &FollowAim::deadZoneHeight);
  f.Add("softZoneWidth", &FollowAim::softZoneWidth);
  f.Add("softZoneHeight", &FollowAim::softZoneHeight);
  f.Add("horizontalDamping", &FollowAim::horizontalDamping);
  f.Add("verticalDamping", &FollowAim::verticalDamping);
  f.Add("lookAheadTime", &FollowAim::lookAheadTime);
  f.Add("lookAheadSmoothing", &FollowAim::lookAheadSmoothing);
}

void FollowNoise::Reflect(FieldBuilder<FollowNoise>& f) {
  f.Add("amplitudeGain", &FollowNoise::amplitudeGain);
  f.Add("frequencyGain", &FollowNoise::frequencyGain);
  f.Add("positionAmplitude", &FollowNoise::positionAmplitude);
  f.Add("rotationAmplitude", &FollowNoise::rotationAmplitude);
  f.Add("frequency", &FollowNoise::frequency);
  f.Add("seed", &FollowNoise::seed);
}

void FollowCamera::Reflect(FieldBuilder<Component>& f) {
  f.Add("_follow", &FollowCamera::_follow);
  f.Add("_lookAt", &FollowCamera::_lookAt);
  f.Add("_body", &FollowCamera::_body);
  f.Add("_aim", &FollowCamera::_aim);
  f.Add("_noise", &FollowCamera::_noise);
}

void FollowCamera::SetFollow(Transform* target) {
  _follow = target;
  _snapped = false;
}

Quat FollowCamera::BaseRotation() const { return math::Euler(_pitch, _yaw, 0.0f); }

Vec3 FollowCamera::AimPoint() const {
  const Transform* target = _lookAt.Get();
  if (target == nullptr) target = _follow.Get();
  return target != nullptr ? DrawnPosition(*target) + _aim.trackedObjectOffset
                           : _basePosition + math::Forward(BaseRotation());
}

void FollowCamera::OnStart() {
  // Without an aim stage the camera keeps the turn it was placed with.
  const Vec3 forward = GetTransform().Forward();
  _yaw = std::atan2(forward.x, forward.z) * math::kRadToDeg;
  _pitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * math::kRadToDeg;
  _basePosition = GetTransform().Position();
  if (_follow.Get() != nullptr && !_snapped) Snap();
}

void FollowCamera::Snap() {
  const Transform* follow = _follow.Get();
  if (follow == nullptr) return;
  _basePosition = DrawnPosition(*follow) + _body.followOffset;
  _lastAimTarget = AimPoint();
  _velocity = Vec3(0.0f);
  if (_aim.enabled) AimAt(_lastAimTarget, 0.0f, true);
  _snapped = true;
  Write();
}

void FollowCamera::AimAt(const Vec3& aimPoint, float dt, bool snap) {
  const Vec3 d = aimPoint - _basePosition;
  if (glm::length(d) < 1e-4f) return;
  const Vec3 dir = glm::normalize(d);

  float fov = 60.0f;
  float aspect = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
  if (const Camera* camera = GetComponent<Camera>()) {
    fov = camera->FieldOfView();
    aspect = camera->Aspect();
  }
  const float tanV = std::tan(0.5f * fov * math::kDegToRad);
  const float tanH = tanV * aspect;

  // Where the target shows now, in screen fractions (exact projection).
  const Vec3 local = glm::inverse(BaseRotation()) * dir;
  const bool lost = snap || local.z < std::cos(kLostAngle * math::kDegToRad);
  const float sx = lost ? _aim.screenX : 0.5f + 0.5f * (local.x / local.z) / tanH;
  const float sy = lost ? _aim.screenY : 0.5f + 0.5f * (local.y / local.z) / tanV;

  auto settle = [&](float s, float centre, float dead, float soft, float damping) {
    if (lost) return centre;
    const float halfDead = 0.5f * std::max(dead, 0.0f);
    const float halfSoft = 0.5f * std::max(soft, dead);
    const float edge = std::clamp(s, centre - halfDead, centre + halfDead);
    const float eased = edge + (s - edge) * DampingResidual(dt, damping);
    return std::clamp(eased, centre - halfSoft, centre + halfSoft);
  };
  const float outX = settle(sx, _aim.screenX, _aim.deadZoneWidth, _aim.softZoneWidth, _aim.horizontalDamping);
  const float outY = settle(sy, _aim.screenY, _aim.deadZoneHeight, _aim.softZoneHeight, _aim.verticalDamping);
  if (!lost && outX == sx && outY == sy) return;  // inside the dead zone: no turn at all

  // The turn (yaw, then pitch; no roll) that shows the target at (outX, outY): the view
  // direction u of that screen point must map onto the target's direction. Pitch fixes
  // the height: (Rx(p)·u).y = dir.y; yaw then fixes the heading.
  const Vec3 u = glm::normalize(Vec3((2.0f * outX - 1.0f) * tanH, (2.0f * outY - 1.0f) * tanV, 1.0f));
  const float a = u.y, b = u.z;
  const float r = std::sqrt(a * a + b * b);
  const float phi = std::atan2(b, a);
  const float c = std::acos(std::clamp(dir.y / r, -1.0f, 1.0f));
  const float current = _pitch * math::kDegToRad;
  // Of the two solutions p = ±c - φ, keep the one nearer the current pitch.
  const float p1 = c - phi, p2 = -c - phi;
  auto wrap = [](float x) { return std::atan2(std::sin(x), std::cos(x)); };
  const float pitch = std::abs(wrap(p1 - current)) <= std::abs(wrap(p2 - current)) ? wrap(p1) : wrap(p2);
  const Vec3 w = math::Euler(pitch * math::kRadToDeg, 0.0f, 0.0f) * u;
  const float yaw = std::atan2(dir.x, dir.z) - std::atan2(w.x, w.z);
  _pitch = std::clamp(pitch * math::kRadToDeg, -kMaxPitch, kMaxPitch);
  _yaw = Wrap180(yaw * math::kRadToDeg);
}

void FollowCamera::ApplyNoise(float dt) {
  _noiseTime += static_cast<double>(dt * _noise.frequencyGain * _noise.frequency);
  const float gain = _noise.amplitudeGain;
  if (gain == 0.0f) {
    _noisePosition = Vec3(0.0f);
    _noiseRotation = Vec3(0.0f);
    return;
  }
  const auto t = static_cast<float>(std::fmod(_noiseTime, 65536.0));
  const std::uint32_t s = _noise.seed * 6u;
  auto channel = [&](std::uint32_t k) { return FractalNoise(t, s + k); };
  _noisePosition = gain * _noise.positionAmplitude * Vec3(channel(0), channel(1), channel(2));
  _noiseRotation = gain * _noise.rotationAmplitude * Vec3(channel(3), channel(4), channel(5));
}

void FollowCamera::Write() {
  const Quat base = BaseRotation();
  const Quat shaken = math::Euler(_pitch + _noiseRotation.x, _yaw + _noiseRotation.y, _noiseRotation.z);
  GetTransform().SetPositionAndRotation(_basePosition + base * _noisePosition, shaken);
}

void FollowCamera::OnLateUpdate() {
  const Transform* follow = _follow.Get();
  if (follow == nullptr) return;
  const float dt = Time::DeltaTime();
  if (!_snapped) {
    Snap();
  } else {
    const Vec3 goal = DrawnPosition(*follow) + _body.followOffset;
    for (int axis = 0; axis < 3; ++axis) {
      float gap = (_basePosition[axis] - goal[axis]) * DampingResidual(dt, _body.damping[axis]);
      if (_body.maxLag[axis] > 0.0f) gap = std::clamp(gap, -_body.maxLag[axis], _body.maxLag[axis]);
      _basePosition[axis] = goal[axis] + gap;
    }
    const Vec3 aimed = AimPoint();
    if (dt > 0.0f) {
      const Vec3 measured = (aimed - _lastAimTarget) / dt;
      _velocity =
          measured + (_velocity - measured) * DampingResidual(dt, std::max(_aim.lookAheadSmoothing, 0.0f) * 0.1f);
    }
    _lastAimTarget = aimed;
    if (_aim.enabled) AimAt(aimed + _velocity * _aim.lookAheadTime, dt, false);
  }
  ApplyNoise(dt);
  Write();
}

}  // namespace salto
