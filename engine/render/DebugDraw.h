#pragma once
// Debug drawing: lines and wire shapes in world space (colliders, triggers, jump arcs,
// paths), drawn on top of the scene while debug drawing is on (F2 toggles it, or
// SetEnabled). While it is off, the calls cost next to nothing and store nothing.
//
// A shape with duration 0 is drawn in the next drawn frame only; a longer one stays for
// that many seconds of unscaled time.

#include <span>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/FrameList.h"

namespace salto {

class DebugDraw {
 public:
  static bool IsEnabled();
  static void SetEnabled(bool enabled);
  static void Toggle() { SetEnabled(!IsEnabled()); }

  static void Line(const Vec3& a, const Vec3& b, const Color& color = Color::White(), float seconds = 0.0f);
  /// A line from `origin` along `direction` (its length is the line's).
  static void Ray(const Vec3& origin, const Vec3& direction, const Color& color = Color::White(), float seconds = 0.0f);
  /// Consecutive points joined by lines; `closed` also joins the last to the first.
  static void Polyline(std::span<const Vec3> points, const Color& color = Color::White(), bool closed = false,
                       float seconds = 0.0f);
  /// A box with half sizes `extents` around `center`, turned by `rotation`.
  static void WireBox(const Vec3& center, const Vec3& extents, const Quat& rotation = math::Identity(),
                      const Color& color = Color::White(), float seconds = 0.0f);
  /// Three circles of a sphere.
  static void WireSphere(const Vec3& center, float radius, const Color& color = Color::White(), float seconds = 0.0f);
  /// A circle of `radius` around `center` in the plane whose normal is `normal`.
  static void Circle(const Vec3& center, const Vec3& normal, float radius, const Color& color = Color::White(),
                     float seconds = 0.0f);
  /// A capsule between the centres of its two end spheres.
  static void WireCapsule(const Vec3& a, const Vec3& b, float radius, const Color& color = Color::White(),
                          float seconds = 0.0f);
  /// A small three-axis cross marking a point.
  static void Cross(const Vec3& point, float size = 0.2f, const Color& color = Color::White(), float seconds = 0.0f);

  /// The lines to draw this frame (internal to the renderer).
  static void CollectLines(std::vector<DebugLine>& out);
  /// Drops the shapes whose time is up, after a frame that lasted `unscaledSeconds`.
  static void EndFrame(float unscaledSeconds);
  /// Drops every stored shape.
  static void ClearAll();
  /// Number of line segments stored.
  static std::size_t LineCount();
};

}  // namespace salto
