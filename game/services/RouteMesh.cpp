/*
 * Builds a mesh once, when the object is created, from the positions its route points have at that
 * moment. OnCreate() gathers the points in local space, drops dead and repeated ones, rounds the
 * path into `_built` and passes it to the builder for the chosen shape. EndRims() reads `_built`
 * directly, so the path must be stored before the shape is made. The filter gets a mesh only after
 * every check has passed.
 */
#include "game/services/RouteMesh.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

void RouteMesh::Reflect(FieldBuilder<Component>& f) {
  f.Add("_route", &RouteMesh::_route);
  f.Add("_points", &RouteMesh::_points, MaxCount{kMaxRoutePoints});
  f.Add("_shape", &RouteMesh::_shape);
  f.Add("_radius", &RouteMesh::_radius);
  f.Add("_wallThickness", &RouteMesh::_wallThickness);
  f.Add("_sides", &RouteMesh::_sides, Range{3, 128});
  f.Add("_width", &RouteMesh::_width);
  f.Add("_depth", &RouteMesh::_depth);
  f.Add("_segments", &RouteMesh::_segments, Range{2, 128});
  f.Add("_smoothing", &RouteMesh::_smoothing, Range{0, 32});
}

std::vector<Vec3> RouteMesh::Rounded(const std::vector<Vec3>& points, int extra) {
  // Two points form a straight line with no corner to round, so they come back unchanged.
  if (points.size() < 3 || extra <= 0) return points;
  std::vector<Vec3> out;
  // Each segment adds its start and `extra` points, and the last point closes the list: 3 points
  // with 4 extra give 2 · 5 + 1 = 11.
  out.reserve((points.size() - 1) * static_cast<std::size_t>(extra + 1) + 1);
  const std::size_t n = points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // The ends are mirrored so the curve leaves and arrives along the first and last segment.
    const Vec3 p1 = points[i], p2 = points[i + 1];
    const Vec3 p0 = i > 0 ? points[i - 1] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 < n ? points[i + 2] : 2.0f * p2 - p1;
    out.push_back(p1);
    for (int k = 1; k <= extra; ++k) {
      // With 4 extra points, t takes 0.2, 0.4, 0.6 and 0.8. The ends 0 and 1 are left out because
      // the route points themselves are pushed separately and would repeat.
      const float t = static_cast<float>(k) / static_cast<float>(extra + 1);
      const float t2 = t * t, t3 = t2 * t;
      // At t = 0 this polynomial gives p1 and at t = 1 it gives p2, so the curve passes through
      // the route points.
      out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                            (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
    }
  }
  out.push_back(points.back());
  return out;
}

Mesh RouteMesh::EndRims() const {
  // Half of `_sides` is used, but at least 6: 24 gives 12, and 8 gives 6.
  const Mesh ring = MeshBuilder::Torus(std::max(_radius, 0.01f), _wallThickness > 0.0f ? _wallThickness : 0.1f, 48,
                                       std::max(_sides / 2, 6));
  // The torus lies around +y; each end turns +y onto the route's direction there.
  auto across = [](const Vec3& at, const Vec3& direction) {
    const Vec3 y = math::SafeNormalize(direction);
    // A direction close to vertical would make the cross product with up nearly zero, so right
    // serves as the reference there. For y = (0, 1, 0) this gives x = (0, 0, 1) and z = (-1, 0,
    // 0).
    const Vec3 reference = std::abs(y.y) < 0.9f ? math::kUp : math::kRight;
    const Vec3 x = math::SafeNormalize(glm::cross(reference, y));
    const Vec3 z = glm::cross(x, y);
    Mat4 m(1.0f);
    m[0] = Vec4(x, 0.0f);
    m[1] = Vec4(y, 0.0f);
    m[2] = Vec4(z, 0.0f);
    m[3] = Vec4(at, 1.0f);
    return m;
  };
  Mesh rims;
  const std::size_t n = _built.size();
  // Needs at least two points in `_built`, which OnCreate() ensures before calling. Both
  // directions follow the route, from its first segment and its last.
  rims.Append(ring, across(_built[0], _built[1] - _built[0]));
  rims.Append(ring, across(_built[n - 1], _built[n - 1] - _built[n - 2]));
  return rims;
}

void RouteMesh::OnCreate() {
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (filter == nullptr) {
    LogError("RouteMesh on {}: no MeshFilter on the object; nothing is drawn", GetSceneObject().Path());
    return;
  }
  const MoveAlongPath* route = _route.Get();
  // A live follower takes precedence, even if its route is empty; `_points` is read only without
  // one.
  const std::vector<Handle<Transform>>& points = route != nullptr ? route->route : _points;
  std::vector<Vec3> local;
  for (const Handle<Transform>& handle : points) {
    const Transform* point = handle.Get();
    if (point == nullptr) continue;
    // Made local because the mesh is drawn under this object's own transform.
    const Vec3 p = GetTransform().InverseTransformPoint(point->Position());
    // Repeated points would leave a segment without a direction.
    if (local.empty() || glm::length(p - local.back()) > 1e-4f) local.push_back(p);
  }
  if (local.size() < 2) {
    LogError("RouteMesh on {}: the route has {} usable points, two are needed; nothing is drawn",
             GetSceneObject().Path(), local.size());
    return;
  }
  // The limits are applied again here and below, so values set without the field ranges still give
  // the builders usable numbers.
  _built = Rounded(local, std::max(_smoothing, 0));
  std::shared_ptr<Mesh> mesh;
  switch (_shape) {
    case RouteShape::Tube:
      mesh = std::make_shared<Mesh>(
          MeshBuilder::Tube(_built, std::max(_radius, 0.01f), std::max(_sides, 3), false, std::max(_wallThickness, 0.0f)));
      break;
    case RouteShape::Chute:
      mesh = std::make_shared<Mesh>(
          MeshBuilder::Chute(_built, std::max(_width, 0.01f), std::max(_depth, 0.01f), std::max(_segments, 2)));
      break;
    case RouteShape::Rims:
      mesh = std::make_shared<Mesh>(EndRims());
      break;
  }
  // A file may give the shape as a number that names no shape.
  if (mesh == nullptr) {
    LogError("RouteMesh on {}: _shape {} is no shape (Tube, Chute or Rims); nothing is drawn", GetSceneObject().Path(),
             static_cast<int>(_shape));
    return;
  }
  mesh->SetName(GetSceneObject().Name() + " (route)");
  mesh->MarkChanged();
  filter->SetMesh(std::move(mesh));
}

}  // namespace salto::game
