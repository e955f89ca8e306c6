#pragma once
// A mesh drawn along a route of points: the tube of a pipe along its follower's route,
// the channel of a slide along its points. Built from where the points are when the
// object is created, so a level that moves a pipe's points in an override gets a tube
// along them without a mesh file of its own.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/track/MoveAlongPath.h"

namespace salto::game {

/// What RouteMesh builds along the route.
enum class RouteShape : std::uint8_t {
  Tube,   ///< a round pipe of `_radius` (a closed wall when `_wallThickness` > 0)
  Chute,  ///< a U-shaped channel `_width` across and `_depth` deep, keeping the world's up
  Rims,   ///< a ring of `_radius` (tube `_wallThickness`, 0.1 m if none) around each end, across the route
};

/// Next to a MeshFilter (and its renderer). On creation, builds the shape along the
/// points of `_route` (a pipe's follower) or, without one, along `_points`, in this
/// object's local space, rounding each corner with `_smoothing` extra points per
/// segment (a Catmull-Rom curve through the points), and gives it to the MeshFilter.
/// Fewer than two distinct points, or no MeshFilter, is logged with the object's path
/// and nothing is built.
/// Most route points a RouteMesh reads (each becomes a ring of `_sides` vertices, times
/// the smoothing); `_sides` lies in 3…128, `_segments` in 2…128, `_smoothing` in 0…32.
inline constexpr std::size_t kMaxRoutePoints = 1000;

class RouteMesh final : public Component {
  SALTO_COMPONENT(RouteMesh)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnCreate() override;

  /// The points the mesh was built along, in this object's space (after rounding).
  const std::vector<Vec3>& BuiltPath() const { return _built; }
  /// The curve through `points`: each segment gets `extra` points between its ends.
  static std::vector<Vec3> Rounded(const std::vector<Vec3>& points, int extra);

 private:
  Mesh EndRims() const;

  Handle<MoveAlongPath> _route;
  std::vector<Handle<Transform>> _points;
  RouteShape _shape = RouteShape::Tube;
  float _radius = 1.2f;
  float _wallThickness = 0.0f;
  int _sides = 24;
  float _width = 2.4f;
  float _depth = 0.8f;
  int _segments = 12;
  int _smoothing = 4;
  std::vector<Vec3> _built;
};

}  // namespace salto::game

template <>
struct salto::EnumNames<salto::game::RouteShape> {
  static constexpr std::array<EnumEntry<salto::game::RouteShape>, 3> Get() {
    return {{{salto::game::RouteShape::Tube, "Tube"},
             {salto::game::RouteShape::Chute, "Chute"},
             {salto::game::RouteShape::Rims, "Rims"}}};
  }
};
