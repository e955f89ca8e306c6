/*
 * Turns debug shapes into world-space line segments and keeps them until their time is up. Every
 * shape ends in Line, the one place that stores anything, and all calls share a single static
 * state. In each frame CollectLines has to run before EndFrame, because EndFrame drops the lines
 * of zero duration.
 */
#include "engine/render/DebugDraw.h"

#include <vector>

namespace salto {
namespace {

struct TimedLine {
  DebugLine line;
  // Seconds left; at 0 or below, the next EndFrame removes the line.
  float remaining = 0.0f;
};

struct DebugState {
  bool enabled = false;
  std::vector<TimedLine> lines;
};

DebugState& State() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static DebugState state;
  return state;
}

constexpr int kCircleSegments = 32;

}  // namespace

bool DebugDraw::IsEnabled() { return State().enabled; }

void DebugDraw::SetEnabled(bool enabled) {
  State().enabled = enabled;
  // Clearing here keeps old lines from reappearing when drawing is switched on again.
  if (!enabled) State().lines.clear();
}

void DebugDraw::Line(const Vec3& a, const Vec3& b, const Color& color, float seconds) {
  if (!State().enabled) return;
  // A negative duration counts as 0, which means one drawn frame.
  State().lines.push_back({{a, b, color}, std::max(seconds, 0.0f)});
}

void DebugDraw::Ray(const Vec3& origin, const Vec3& direction, const Color& color, float seconds) {
  Line(origin, origin + direction, color, seconds);
}

void DebugDraw::Polyline(std::span<const Vec3> points, const Color& color, bool closed, float seconds) {
  // Line checks this too; testing early just skips the loop.
  if (!State().enabled) return;
  for (std::size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i], color, seconds);
  // With two points the closing line would only retrace the first segment, so at least three are
  // needed.
  if (closed && points.size() > 2) Line(points.back(), points.front(), color, seconds);
}

void DebugDraw::WireBox(const Vec3& center, const Vec3& extents, const Quat& rotation, const Color& color,
                        float seconds) {
  if (!State().enabled) return;
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 (binary 101) is +x, -y,
    // +z.
    const Vec3 local((i & 1) ? extents.x : -extents.x, (i & 2) ? extents.y : -extents.y,
                     (i & 4) ? extents.z : -extents.z);
    corners[i] = center + rotation * local;
  }
  for (int i = 0; i < 8; ++i) {
    for (int bit : {1, 2, 4}) {
      // Starting only from the corner whose bit is clear draws each edge once: 8 * 3 / 2 = 12
      // lines.
      if ((i & bit) == 0) Line(corners[i], corners[i | bit], color, seconds);
    }
  }
}

void DebugDraw::Circle(const Vec3& center, const Vec3& normal, float radius, const Color& color, float seconds) {
  if (!State().enabled) return;
  const Vec3 n = math::SafeNormalize(normal);
  // A normal close to vertical would make the cross product with the up axis nearly vanish, so the
  // right axis takes over from there.
  const Vec3 helper = std::abs(n.y) < 0.9f ? math::kUp : math::kRight;
  const Vec3 u = math::SafeNormalize(glm::cross(helper, n));
  const Vec3 v = glm::cross(n, u);
  Vec3 previous = center + u * radius;
  for (int i = 1; i <= kCircleSegments; ++i) {
    // Steps of 360 / 32 = 11.25 degrees; the last step is a full turn and closes the circle.
    const float a = 2.0f * math::kPi * static_cast<float>(i) / kCircleSegments;
    const Vec3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
    Line(previous, p, color, seconds);
    previous = p;
  }
}

void DebugDraw::WireSphere(const Vec3& center, float radius, const Color& color, float seconds) {
  Circle(center, math::kRight, radius, color, seconds);
  Circle(center, math::kUp, radius, color, seconds);
  Circle(center, math::kForward, radius, color, seconds);
}

void DebugDraw::WireCapsule(const Vec3& a, const Vec3& b, float radius, const Color& color, float seconds) {
  if (!State().enabled) return;
  Vec3 axis = b - a;
  // Coinciding centres give no axis to normalise, so the capsule becomes a sphere.
  if (glm::length(axis) < 1e-6f) {
    WireSphere(a, radius, color, seconds);
    return;
  }
  axis = glm::normalize(axis);
  const Vec3 helper = std::abs(axis.y) < 0.9f ? math::kUp : math::kRight;
  const Vec3 u = math::SafeNormalize(glm::cross(helper, axis));
  const Vec3 v = glm::cross(axis, u);
  Circle(a, axis, radius, color, seconds);
  Circle(b, axis, radius, color, seconds);
  // Four straight sides a quarter turn apart join the two end rings.
  for (const Vec3& side : {u, -u, v, -v}) Line(a + side * radius, b + side * radius, color, seconds);
  // Half circles closing each end.
  for (const Vec3& side : {u, v}) {
    for (int end = 0; end < 2; ++end) {
      const Vec3 c = end == 0 ? a : b;
      const Vec3 out = end == 0 ? -axis : axis;
      Vec3 previous = c + side * radius;
      for (int i = 1; i <= kCircleSegments / 2; ++i) {
        // The angle runs from 0 to pi, so each arc starts at side, passes the tip along out
        // halfway and ends at -side. Two sides and two ends make four arcs of 16 segments.
        const float t = math::kPi * static_cast<float>(i) / (kCircleSegments / 2);
        const Vec3 p = c + (side * std::cos(t) + out * std::sin(t)) * radius;
        Line(previous, p, color, seconds);
        previous = p;
      }
    }
  }
}

void DebugDraw::Cross(const Vec3& point, float size, const Color& color, float seconds) {
  const float h = size * 0.5f;
  Line(point - Vec3(h, 0, 0), point + Vec3(h, 0, 0), color, seconds);
  Line(point - Vec3(0, h, 0), point + Vec3(0, h, 0), color, seconds);
  Line(point - Vec3(0, 0, h), point + Vec3(0, 0, h), color, seconds);
}

void DebugDraw::CollectLines(std::vector<DebugLine>& out) {
  // Appends to out without clearing it, and leaves the stored lines in place.
  for (const TimedLine& l : State().lines) out.push_back(l.line);
}

void DebugDraw::EndFrame(float unscaledSeconds) {
  auto& lines = State().lines;
  // Removal comes before ageing, so a line whose time runs out here is still drawn once more. With
  // 0.02 s frames, a 0.05 s line falls to 0.03, 0.01 and -0.01, and goes at the fourth call.
  std::erase_if(lines, [](const TimedLine& l) { return l.remaining <= 0.0f; });
  for (TimedLine& l : lines) l.remaining -= unscaledSeconds;
}

void DebugDraw::ClearAll() { State().lines.clear(); }
std::size_t DebugDraw::LineCount() { return State().lines.size(); }

}  // namespace salto
