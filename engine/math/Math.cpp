/*
 * Builds, converts and blends rotations, with a few vector helpers and text formatting beside
 * them. Euler and ToEuler are a pair: both rest on the order y·x·z, so changing one means changing
 * the other. Slerp hands nearly equal rotations to NLerp, and both take the shorter arc. A zero
 * axis or direction yields the identity instead of a division by zero.
 */
#include "engine/math/Math.h"

#include <fmt/format.h>

namespace salto::math {

Quat AngleAxis(float degrees, const Vec3& axis) {
  const float length = glm::length(axis);
  if (length <= 0.0f) return Identity();
  return glm::angleAxis(degrees * kDegToRad, axis / length);
}

Quat Euler(const Vec3& degrees) {
  // The axes are unit vectors already: AngleAxis's normalising would divide by exactly 1.
  return glm::angleAxis(degrees.y * kDegToRad, kUp) * glm::angleAxis(degrees.x * kDegToRad, kRight) *
         glm::angleAxis(degrees.z * kDegToRad, kForward);
}

Vec3 ToEuler(const Quat& q) {
  // Invert R = Ry·Rx·Rz. With m = rotation matrix (column-major, m[col][row]):
  // m[2][1] = -sin(x); m[2][0] = cos(x)sin(y); m[2][2] = cos(x)cos(y);
  // m[0][1] = cos(x)sin(z); m[1][1] = cos(x)cos(z).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the entry just past ±1, where asin would return NaN.
  const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y;
  float z;
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    // At x = ±90° only y − z or y + z can be recovered, so z is set to 0 and y carries it: (90,
    // 50, 20) comes back as (90, 30, 0).
    z = 0.0f;
  }
  auto wrap = [](float radians) {
    float deg = radians * kRadToDeg;
    deg = std::fmod(deg, 360.0f);
    if (deg < 0.0f) deg += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float, which must become 0
    // to stay below 360.
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float length = glm::length(forward);
  if (length <= 1e-9f) return Identity();
  const Vec3 f = forward / length;
  // The operand order keeps the basis right-handed: y × z = x here, then z × x = y for u.
  Vec3 right = glm::cross(up, f);
  if (glm::length(right) <= 1e-6f) {
    // up is parallel to forward: any perpendicular up will do; pick a stable one.
    right = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
  }
  right = glm::normalize(right);
  const Vec3 u = glm::cross(f, right);
  glm::mat3 basis;
  basis[0] = right;
  basis[1] = u;
  basis[2] = f;
  return glm::normalize(glm::quat_cast(basis));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat to = b;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {
    // q and -q are the same rotation; flipping b makes the dot product positive, so the blend
    // takes the shorter arc.
    to = -b;
    cosTheta = -cosTheta;
  }
  // Near a cosine of 1, sin θ nears 0 and the divisions below lose precision.
  if (cosTheta > 0.9995f) return NLerp(a, to, t);
  if (t == 0.0f || t == 1.0f) {
    // At either end the weights below are exactly 1 and 0 (sin θ / sin θ, sin 0 / sin θ):
    // the same result without the arc's three trigonometric calls.
    const float wa = t == 0.0f ? 1.0f : 0.0f;
    const float wb = 1.0f - wa;
    return glm::normalize(Quat(wa * a.w + wb * to.w, wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z));
  }
  const float theta = std::acos(std::clamp(cosTheta, -1.0f, 1.0f));
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return glm::normalize(Quat(wa * a.w + wb * to.w, wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z));
}

Quat NLerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  const float sign = glm::dot(a, b) < 0.0f ? -1.0f : 1.0f;
  const Quat q((1.0f - t) * a.w + sign * t * b.w, (1.0f - t) * a.x + sign * t * b.x, (1.0f - t) * a.y + sign * t * b.y,
               (1.0f - t) * a.z + sign * t * b.z);
  const float length = glm::length(q);
  if (length <= 1e-12f) return Identity();
  return q / length;
}

float ShareOverTime(float share, float referenceStep, float dt) {
  share = Clamp01(share);
  if (!(dt > 0.0f)) return 0.0f;
  if (!(referenceStep > 0.0f) || share >= 1.0f) return share;
  // With share 0.5 and dt twice referenceStep, 1 − 0.5² = 0.75 of the gap closes, the same as two
  // steps of 0.5.
  return 1.0f - std::pow(1.0f - share, dt / referenceStep);
}

float Angle(const Quat& a, const Quat& b) {
  // The absolute value puts q and -q 0° apart, and the min keeps acos in its domain.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Vec3 SafeNormalize(const Vec3& v) {
  const float length = glm::length(v);
  return length > 1e-9f ? v / length : Vec3(0.0f);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  // Returning target itself prevents overshoot; the zero test also covers a negative maxDelta,
  // where the division would be 0 / 0.
  if (distance <= maxDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDelta;
}

std::string ToString(const Vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string ToString(const Vec2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string ToString(const Quat& q) { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w); }

}  // namespace salto::math
