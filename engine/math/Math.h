#pragma once
// Vectors, quaternions and the rotation conventions of the whole project, as thin
// helpers over glm.
//
// Axes: +x right, +y up, +z forward (the track runs along +z). A rotation's forward is
// q·(0,0,1), its up q·(0,1,0), its right q·(1,0,0). Euler angles are degrees (x, y, z)
// and compose as q = qy·qx·qz: about z first, then x, then y. `a * q` with q on the
// right turns about a's own axes.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace salto {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  ///< glm order: w, x, y, z
using Mat4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

inline Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

inline float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation from Euler angles in degrees: about z, then x, then y (q = qy·qx·qz).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
/// Euler angles in degrees (each in [0, 360)) that Euler() turns back into q.
Vec3 ToEuler(const Quat& q);

/// Rotation that puts +z on `forward` and +y as near `up` as possible. A zero forward
/// gives the identity; an up parallel to forward falls back to another hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

/// Spherical blend from a to b along the shorter arc; t is clamped to 0…1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Normalised linear blend along the shorter arc; t is clamped to 0…1. A zero-length
/// result gives the identity.
Quat NLerp(const Quat& a, const Quat& b, float t);
/// Angle between two rotations in degrees, 0…180.
float Angle(const Quat& a, const Quat& b);

/// The share of a gap to close in a frame of `dt` seconds so that the gap shrinks as it
/// does when `share` (0…1) of it closes in every frame of `referenceStep` seconds, at any
/// frame rate: 1 − (1 − share)^(dt / referenceStep). A blend written "a fixed share per
/// frame" keeps its feel at 60 Hz and plays the same at 30 or 240 Hz.
float ShareOverTime(float share, float referenceStep, float dt);

inline Vec3 Forward(const Quat& q) { return q * kForward; }
inline Vec3 Up(const Quat& q) { return q * kUp; }
inline Vec3 Right(const Quat& q) { return q * kRight; }

/// Normalised vector, or zero for a zero-length one.
Vec3 SafeNormalize(const Vec3& v);
/// Moves current toward target by at most maxDelta.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);

/// True when every component is finite (no NaN, no infinity).
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

/// "(x, y, z)" with two decimals, the way vectors are written to the log.
std::string ToString(const Vec3& v);
std::string ToString(const Vec2& v);
std::string ToString(const Quat& q);

}  // namespace math
}  // namespace salto
