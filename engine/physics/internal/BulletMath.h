#pragma once
// Conversions between the engine's math types and Bullet's (both single precision).

#include <btBulletDynamicsCommon.h>

#include "engine/math/Math.h"

namespace salto::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(position));
}
inline bool IsFinite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
inline bool IsFinite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return IsFinite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

/// The rotation vector (axis · angle in radians) that turns by `q` the short way.
inline btVector3 RotationVector(btQuaternion q) {
  if (q.w() < 0) q = -q;
  const btVector3 axis(q.x(), q.y(), q.z());
  const btScalar sinHalf = axis.length();
  if (sinHalf < btScalar(1e-6)) return axis * btScalar(2);
  const btScalar angle = btScalar(2) * std::atan2(sinHalf, q.w());
  return axis * (angle / sinHalf);
}

}  // namespace salto::detail
