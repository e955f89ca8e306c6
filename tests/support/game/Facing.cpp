#include "tests/support/game/Facing.h"

#include <cmath>
#include <limits>
#include <vector>

namespace salto::test {
namespace {

struct Candidate {
  Quat rotation;
  float d;
};

/// A transform normalises every rotation it is given (and the physics world hands a
/// kinematic body's rotation back through it), so only rotations that normalising leaves
/// alone keep their facing to the last bit.
bool IsNormalFixedPoint(const Quat& q) {
  const Quat n = glm::normalize(q);
  return n.w == q.w && n.x == q.x && n.y == q.y && n.z == q.z;
}

/// Unit rotations about the axis with components near the one that gives facing d.
std::vector<Candidate> Candidates(float d, TurnAxis axis, bool positive) {
  std::vector<Candidate> found;
  const float s0 = std::sqrt(std::max(0.0f, (1.0f - d) / 2.0f));
  float s = s0;
  for (int i = 0; i < 512; ++i) s = std::nextafter(s, 0.0f);
  for (int i = 0; i < 1024; ++i, s = std::nextafter(s, 2.0f)) {
    if (s > 1.0f) break;
    const float w = std::sqrt(std::max(0.0f, 1.0f - s * s));
    // Pitch: forward y = −2·w·x, so nose up needs x < 0. Yaw: forward x = 2·w·y.
    const float component = axis == TurnAxis::Pitch ? (positive ? -s : s) : (positive ? s : -s);
    Quat q = axis == TurnAxis::Pitch ? Quat(w, component, 0.0f, 0.0f) : Quat(w, 0.0f, component, 0.0f);
    for (int n = 0; n < 4 && !IsNormalFixedPoint(q); ++n) q = glm::normalize(q);
    if (!IsNormalFixedPoint(q)) continue;
    found.push_back({q, math::Forward(q).z});
  }
  return found;
}

}  // namespace

std::optional<Quat> FacingExactly(float d, TurnAxis axis, bool noseUp) {
  for (const Candidate& c : Candidates(d, axis, noseUp)) {
    if (c.d == d) return c.rotation;
  }
  return std::nullopt;
}

Quat FacingAbove(float d, TurnAxis axis, bool noseUp) {
  Candidate best{math::Identity(), std::numeric_limits<float>::infinity()};
  for (const Candidate& c : Candidates(d, axis, noseUp)) {
    if (c.d > d && c.d < best.d) best = c;
  }
  return best.rotation;
}

Quat FacingBelow(float d, TurnAxis axis, bool noseUp) {
  Candidate best{math::Identity(), -std::numeric_limits<float>::infinity()};
  for (const Candidate& c : Candidates(d, axis, noseUp)) {
    if (c.d < d && c.d > best.d) best = c;
  }
  return best.rotation;
}

Quat UpLevel() {
  // up y = 1 − 2·(x² + z²): a quarter turn about the axis between x and z has x = z = 0.5.
  {
    Quat q(std::sqrt(0.5f), 0.5f, 0.0f, 0.5f);
    for (int n = 0; n < 4 && !IsNormalFixedPoint(q); ++n) q = glm::normalize(q);
    if (IsNormalFixedPoint(q) && math::Up(q).y == 0.0f) return q;
  }
  // Else a pitch (w, x, 0, 0) whose x² rounds to 0.5.
  float x = std::sqrt(0.5f);
  for (int i = 0; i < 64; ++i) x = std::nextafter(x, 0.0f);
  for (int i = 0; i < 128; ++i, x = std::nextafter(x, 1.0f)) {
    Quat q(std::sqrt(1.0f - x * x), x, 0.0f, 0.0f);
    for (int n = 0; n < 4 && !IsNormalFixedPoint(q); ++n) q = glm::normalize(q);
    if (IsNormalFixedPoint(q) && math::Up(q).y == 0.0f) return q;
  }
  return math::Euler(90.0f, 0.0f, 0.0f);
}

}  // namespace salto::test
