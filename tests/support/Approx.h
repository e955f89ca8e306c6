#pragma once
// Approximate comparisons for vectors and rotations, for use in EXPECT_TRUE with a
// message that shows both values.

#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Math.h"

namespace salto::test {

inline ::testing::AssertionResult VecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << math::ToString(actual) << " is not within " << tolerance << " of "
                                       << math::ToString(expected);
}

/// Rotations are equal when they turn alike (q and -q are the same rotation).
inline ::testing::AssertionResult QuatNear(const Quat& actual, const Quat& expected, float degrees = 0.01f) {
  const float angle = math::Angle(actual, expected);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << math::ToString(actual) << " differs from " << math::ToString(expected)
                                       << " by " << angle << " degrees";
}

inline ::testing::AssertionResult ColorNear(const Color& actual, const Color& expected, float tolerance = 1e-5f) {
  const bool near = std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
                    std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToHex(actual) << " is not " << ToHex(expected);
}

}  // namespace salto::test
