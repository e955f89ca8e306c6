#include "engine/camera/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/GradientNoise.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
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
/// ω · t at which a critically damped spring has 1% of a step left: (1 + x) e^−x = 0.01.
constexpr float kSpringOnePercent = 6.638352f;
/// How many turns about the framing's axis a spinning subject is measured at (every 30°).
constexpr int kFramingTurns = 12;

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

void FollowFraming::Reflect(FieldBuilder<FollowFraming>& f) {
  f.Add("screenShare", &FollowFraming::screenShare);
  f.Add("closest", &FollowFraming::closest);
  f.Add("padding", &FollowFraming::padding);
  f.Add("turnAxis", &FollowFraming::turnAxis);
  f.Add("turnSpeed", &FollowFraming::turnSpeed);
  f.Add("inDamping", &FollowFraming::inDamping);
  f.Add("outDamping", &FollowFraming::outDamping);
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
  f.Add("_subject", &FollowCamera::_subject);
  f.Add("_body", &FollowCamera::_body);
  f.Add("_aim", &FollowCamera::_aim);
  f.Add("_framing", &FollowCamera::_framing);
  f.Add("_noise", &FollowCamera::_noise);
}

void FollowCamera::SetFollow(Transform* target) {
  _follow = target;
  _handover = Vec3(0.0f);
  _aimHandover = Vec3(0.0f);
  _hasTurn = false;
  _turnSpeed = 0.0f;
  _snapped = false;
}

void FollowCamera::Retarget(Transform* target) { Retarget(target, _aim.trackedObjectOffset); }

void FollowCamera::Retarget(Transform* target, const Vec3& trackedObjectOffset) {
  if (!_snapped || _follow.Get() == nullptr || target == nullptr) {
    _aim.trackedObjectOffset = trackedObjectOffset;
    SetFollow(target);
    return;
  }
  const Vec3 followed = FollowPoint();
  const Vec3 aimed = AimPoint();
  _follow = target;
  _aim.trackedObjectOffset = trackedObjectOffset;
  _hasTurn = false;
  const Vec3 drawn = DrawnPosition(*target);
  _handover = followed - drawn;
  _aimHandover = aimed - (drawn + trackedObjectOffset);
}

Vec3 FollowCamera::FollowPoint() const {
  const Transform* follow = _follow.Get();
  return follow != nullptr ? DrawnPosition(*follow) + _handover : _basePosition;
}

FollowCamera::SubjectView FollowCamera::ViewSubject(const Vec3& from, bool overATurn) const {
  const SkinnedMeshRenderer* subject = _subject.Get();
  const Transform* follow = _follow.Get();
  if (subject == nullptr || follow == nullptr) return {};
  // Each bone where it is drawn: its stepped place relative to the follow target, moved
  // with the target's drawn place (the pose itself is the same, the step's fraction apart).
  const Vec3 centre = DrawnPosition(*follow);
  const Vec3 axis = math::SafeNormalize(DrawnRotation(*follow) * _framing.turnAxis);
  const int turns = overATurn && glm::dot(axis, axis) > 0.0f ? kFramingTurns : 1;
  const Quat toView = glm::inverse(BaseRotation());
  const float tanV = Lens().first;
  // The bones' places relative to the target, read once for every turn.
  _boneOffsets.clear();
  for (const Handle<Transform>& handle : subject->Bones()) {
    if (const Transform* bone = handle.Get()) _boneOffsets.push_back(bone->Position() - follow->Position());
  }
  SubjectView view;
  for (int turn = 0; turn < turns; ++turn) {
    const Quat spin = glm::angleAxis(2.0f * math::kPi * static_cast<float>(turn) / static_cast<float>(turns), axis);
    Vec2 lo(1e9f), hi(-1e9f);
    float depth = 0.0f;
    int seen = 0;
    for (const Vec3& offset : _boneOffsets) {
      const Vec3 v = toView * (centre + spin * offset - from);
      if (v.z < 0.05f) return {};  // behind or at the camera: nothing to frame by
      lo = glm::min(lo, Vec2(v.x / v.z, v.y / v.z));
      hi = glm::max(hi, Vec2(v.x / v.z, v.y / v.z));
      depth += v.z;
      ++seen;
    }
    if (seen < 2) return {};
    depth /= static_cast<float>(seen);
    const Vec2 size = hi - lo + Vec2(2.0f * std::max(_framing.padding, 0.0f) / depth);
    const float share = std::max(size.x, size.y) / (2.0f * tanV);
    if (turn == 0 || share < view.share) view = {share, depth};
  }
  return view;
}

float FollowCamera::SubjectShare(const Vec3& from) const { return ViewSubject(from, false).share; }

std::pair<float, float> FollowCamera::Lens() const {
  float fov = 60.0f;
  float aspect = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
  if (const Camera* camera = GetComponent<Camera>()) {
    fov = camera->FieldOfView();
    aspect = camera->Aspect();
  }
  return {std::tan(0.5f * fov * math::kDegToRad), aspect};
}

float FollowCamera::FramingGoal(const SubjectView& view, float depth) const {
  if (_framing.screenShare <= 0.0f || view.share <= 0.0f || view.share >= _framing.screenShare) return 1.0f;
  // Closeness k puts the camera (1 − k) of the way to a point at depth a, which takes
  // (1 − k) · a off every depth. A size seen at depth z then grows by z / (z − (1 − k) · a):
  // solved for the wanted share at her depth.
  const float closest = std::clamp(_framing.closest, 0.01f, 1.0f);
  if (depth <= 1e-3f) return closest;
  const float k = 1.0f - view.depth * (1.0f - view.share / _framing.screenShare) / depth;
  return std::clamp(k, closest, 1.0f);
}

void FollowCamera::Frame(float dt, bool snap) {
  const Vec3 followed = FollowPoint();
  const Quat turn = BaseRotation();
  const float depth = glm::dot(followed - _basePosition, math::Forward(turn));
  // Her size on screen matters only where a frame is drawn: a frame nobody draws keeps
  // the closeness as it is (the game's rules never read the camera).
  const bool drawn = RenderSystem::DrawsPicture();
  const SubjectView view = drawn ? ViewSubject(_basePosition, _turnSpeed >= _framing.turnSpeed) : SubjectView{};
  const float goal = drawn ? FramingGoal(view, depth) : _closeness;
  if (snap) {
    _closeness = goal;
    _closenessSpeed = 0.0f;
  } else {
    CloseIn(goal, goal < _closeness ? _framing.inDamping : _framing.outDamping, dt);
  }
  if (_closeness >= 1.0f) {
    _position = _basePosition;
    return;
  }
  _position = followed + (_basePosition - followed) * _closeness;
}

void FollowCamera::MeasureTurn(float dt) {
  const Transform* follow = _follow.Get();
  if (follow == nullptr) return;
  const Quat now = DrawnRotation(*follow);
  if (dt > 0.0f && _hasTurn) {
    // The twist of this frame's turn about the axis: 2 atan2(v · a, w) of the turn (w, v).
    Quat delta = now * glm::inverse(_lastTurn);
    if (delta.w < 0.0f) delta = -delta;
    const Vec3 axis = math::SafeNormalize(now * _framing.turnAxis);
    const float twist = 2.0f * std::atan2(glm::dot(Vec3(delta.x, delta.y, delta.z), axis), delta.w);
    _turnSpeed = std::abs(twist) * math::kRadToDeg / dt;
  }
  _lastTurn = now;
  _hasTurn = true;
}

void FollowCamera::CloseIn(float goal, float damping, float dt) {
  if (damping <= 0.0f) {
    _closeness = goal;
    _closenessSpeed = 0.0f;
    return;
  }
  if (dt <= 0.0f) return;
  // A critically damped spring, solved exactly over the frame for a goal held through it
  // (the same path at every frame rate): the camera starts and stops moving gently.
  const float omega = kSpringOnePercent / damping;
  const float gap = _closeness - goal;
  const float push = _closenessSpeed + omega * gap;
  const float decay = std::exp(-omega * dt);
  _closeness = goal + (gap + push * dt) * decay;
  _closenessSpeed = (_closenessSpeed - omega * push * dt) * decay;
  if (std::abs(_closeness - goal) < 1e-4f && std::abs(_closenessSpeed) < 1e-3f) {
    _closeness = goal;  // arrived: at the body stage's place exactly once back out
    _closenessSpeed = 0.0f;
  }
}

Quat FollowCamera::BaseRotation() const { return math::Euler(_pitch, _yaw, 0.0f); }

Vec3 FollowCamera::AimPoint() const {
  if (const Transform* look = _lookAt.Get()) return DrawnPosition(*look) + _aim.trackedObjectOffset;
  if (const Transform* follow = _follow.Get()) return DrawnPosition(*follow) + _aimHandover + _aim.trackedObjectOffset;
  return _basePosition + math::Forward(BaseRotation());
}

void FollowCamera::OnStart() {
  // Without an aim stage the camera keeps the turn it was placed with.
  const Vec3 forward = GetTransform().Forward();
  _yaw = std::atan2(forward.x, forward.z) * math::kRadToDeg;
  _pitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * math::kRadToDeg;
  _basePosition = GetTransform().Position();
  _position = _basePosition;
  if (_follow.Get() != nullptr && !_snapped) Snap();
}

void FollowCamera::Snap() {
  const Transform* follow = _follow.Get();
  if (follow == nullptr) return;
  _basePosition = FollowPoint() + _body.followOffset;
  _lastAimTarget = AimPoint();
  _velocity = Vec3(0.0f);
  _closenessSpeed = 0.0f;
  Frame(0.0f, true);
  if (_aim.enabled) AimAt(_lastAimTarget, 0.0f, true);
  _snapped = true;
  Write();
}

void FollowCamera::AimAt(const Vec3& aimPoint, float dt, bool snap) {
  const Vec3 d = aimPoint - _position;
  if (glm::length(d) < 1e-4f) return;
  const Vec3 dir = glm::normalize(d);

  const auto [tanV, aspect] = Lens();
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
  GetTransform().SetPositionAndRotation(_position + base * _noisePosition, shaken);
}

void FollowCamera::OnLateUpdate() {
  // The camera is for the picture (the game's rules never read it): a run that draws
  // nothing (headless) leaves it where it is.
  if (!RenderSystem::DrawsPicture()) return;
  const Transform* follow = _follow.Get();
  if (follow == nullptr) return;
  const float dt = Time::DeltaTime();
  if (!_snapped) {
    Snap();
  } else {
    for (int axis = 0; axis < 3; ++axis) {
      const float residual = DampingResidual(dt, _body.damping[axis]);
      _handover[axis] *= residual;
      _aimHandover[axis] *= residual;
    }
    const Vec3 goal = FollowPoint() + _body.followOffset;
    for (int axis = 0; axis < 3; ++axis) {
      float gap = (_basePosition[axis] - goal[axis]) * DampingResidual(dt, _body.damping[axis]);
      if (_body.maxLag[axis] > 0.0f) gap = std::clamp(gap, -_body.maxLag[axis], _body.maxLag[axis]);
      _basePosition[axis] = goal[axis] + gap;
    }
    MeasureTurn(dt);
    const Vec3 aimed = AimPoint();
    Frame(dt, false);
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
