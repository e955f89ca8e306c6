/*
 * Builds ready-to-use triangle meshes, either from direct shape calls or from a JSON description.
 * A shape samples its surface through a callback; the grid and fan helpers append vertices first,
 * then index triangles whose winding is taken from the stored normals, and the finished mesh is
 * named and marked changed last. For JSON, a reader checks and collects the parameters over their
 * defaults, the matching shape is built, and unknown members are refused before any colour is
 * applied. Generators registered by name share one process-wide map and are looked up ahead of the
 * built-in shapes.
 */
#include "engine/render/MeshBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Assert.h"

namespace salto {
namespace {

constexpr float kTwoPi = 2.0f * math::kPi;

// One sample of a surface, as returned by the grid callbacks. The normal may have any length,
// because AddVertex normalizes it, but its direction matters: AddTriangle takes the front side
// from it.
struct SurfacePoint {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

// Appends to positions, normals and uvs together, so the three arrays stay the same length.
// Colours and bones stay empty. The returned index is the one to use in triangles.
std::uint32_t AddVertex(Mesh& mesh, const SurfacePoint& p) {
  mesh.positions.push_back(p.position);
  mesh.normals.push_back(math::SafeNormalize(p.normal));
  mesh.uvs.push_back(p.uv);
  return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

/// Adds triangle (a, b, c) turned so that its front faces along the vertices' normals;
/// degenerate triangles (collapsed poles, zero-length bands) are left out.
void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const Vec3& pa = mesh.positions[a];
  const Vec3& pb = mesh.positions[b];
  const Vec3& pc = mesh.positions[c];
  const Vec3 cross = glm::cross(pb - pa, pc - pa);
  // The longer of the two edges at a, with a floor so that coinciding corners do not give a limit
  // of zero.
  const float scale = std::max({glm::length(pb - pa), glm::length(pc - pa), 1e-6f});
  // The cross product grows with the square of the size, so the limit does too, and small meshes
  // keep their triangles. Two perpendicular edges of 0.001 give 1e-6 against a limit of 1e-12 and
  // stay; edges of 1 and 1e-7 give 1e-7 against 1e-6 and are dropped.
  if (glm::length(cross) <= 1e-6f * scale * scale) return;
  const Vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
  // Swapping two corners reverses the cross product. Callers can therefore pass corners in either
  // direction and turn a surface inside out just by negating its normals.
  if (glm::dot(cross, normal) < 0.0f) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

/// A (nu+1)×(nv+1) grid of surface points, two triangles per cell.
void AddGrid(Mesh& mesh, int nu, int nv, const std::function<SurfacePoint(int, int)>& point) {
  // Offset of this grid's first vertex, so that several grids can share one mesh.
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (int j = 0; j <= nv; ++j) {
    // i runs fastest; the index formula in `at` depends on this order. Triangles follow in a
    // second pass because AddTriangle reads stored positions and normals.
    for (int i = 0; i <= nu; ++i) AddVertex(mesh, point(i, j));
  }
  // With nu = 2 a row holds 3 vertices, so (i, j) = (1, 1) is base + 4. On closed shapes column nu
  // repeats the place of column 0 with u = 1 instead of 0, which keeps the texture from running
  // backwards across the seam.
  auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (nu + 1) + i); };
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      AddTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      AddTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

/// A flat polygon fan around `corners[0]` facing `normal`.
void AddFan(Mesh& mesh, std::span<const Vec3> corners, const Vec3& normal, const std::function<Vec2(const Vec3&)>& uv) {
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (const Vec3& c : corners) AddVertex(mesh, {c, normal, uv(c)});
  // Four corners give the triangles (0, 1, 2) and (0, 2, 3). Writing i + 1 < size() rather than
  // subtracting from the unsigned size also handles an empty list. The polygon must be fully
  // visible from corner 0, or triangles would overlap.
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    AddTriangle(mesh, base, base + static_cast<std::uint32_t>(i), base + static_cast<std::uint32_t>(i + 1));
  }
}

/// A surface of revolution about +y from a profile of (radius, y) points with normals
/// (in the radius-y plane). Repeated profile points with new normals make hard edges.
Mesh Lathe(std::span<const Vec2> profile, std::span<const Vec2> profileNormals, int segments) {
  Mesh mesh;
  // Running length along the profile, used for v so that the texture is spread by distance and not
  // by point count. The profile must not be empty, and profileNormals needs an entry for each of
  // its points.
  std::vector<float> lengths(profile.size(), 0.0f);
  for (std::size_t k = 1; k < profile.size(); ++k)
    lengths[k] = lengths[k - 1] + glm::length(profile[k] - profile[k - 1]);
  // The floor avoids a division by zero when all profile points coincide.
  const float total = std::max(lengths.back(), 1e-6f);
  AddGrid(mesh, segments, static_cast<int>(profile.size()) - 1, [&](int i, int j) {
    const float phi = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec2 p = profile[static_cast<std::size_t>(j)];
    const Vec2 n = profileNormals[static_cast<std::size_t>(j)];
    const Vec3 radial(std::cos(phi), 0.0f, std::sin(phi));
    // Turns the (radius, y) pair about the y axis; the normal is turned the same way. A repeated
    // profile point makes a band of zero height, whose triangles AddTriangle drops while its two
    // rows of vertices keep their different normals.
    return SurfacePoint{
        radial * p.x + Vec3(0, p.y, 0), radial * n.x + Vec3(0, n.y, 0),
        Vec2(static_cast<float>(i) / static_cast<float>(segments), lengths[static_cast<std::size_t>(j)] / total)};
  });
  return mesh;
}

/// Frames along a path: tangent, and two normals that turn as little as possible
/// (parallel transport), starting with `up` as near world up as the first tangent allows.
struct PathFrame {
  // Cross-section axes at one path point: right and up span the plane across the path, and
  // distance is the length travelled from the first point.
  Vec3 point, tangent, right, up;
  float distance = 0.0f;
};

// Works in two passes: tangents and distances first, then the cross axes, which depend on the
// previous frame. With keepWorldUp each frame starts again from world up, so the section does not
// roll; otherwise up is carried along from frame to frame.
std::vector<PathFrame> PathFrames(std::span<const Vec3> path, bool keepWorldUp) {
  std::vector<PathFrame> frames(path.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    // Inner points take their tangent from both neighbours, end points from the one they have. For
    // (0,0,0), (0,0,1), (1,0,1) the middle tangent is (1,0,1) normalized, halfway round the
    // corner.
    const Vec3 prev = path[k == 0 ? 0 : k - 1];
    const Vec3 next = path[k + 1 < path.size() ? k + 1 : k];
    Vec3 tangent = math::SafeNormalize(next - prev);
    // A path that goes out and straight back has the same point on both sides, which leaves no
    // direction to normalize.
    if (glm::length(tangent) == 0.0f) tangent = math::kForward;
    frames[k].point = path[k];
    frames[k].tangent = tangent;
    frames[k].distance = k == 0 ? 0.0f : frames[k - 1].distance + glm::length(path[k] - path[k - 1]);
  }
  for (std::size_t k = 0; k < frames.size(); ++k) {
    PathFrame& f = frames[k];
    Vec3 up = keepWorldUp || k == 0 ? math::kUp : frames[k - 1].up;
    // Within about 2.6 degrees of the tangent, up gives a cross product too short to fix a stable
    // right axis. The first frame then falls back to forward; later ones use the previous frame's
    // up, so a vertical stretch keeps its orientation.
    if (std::abs(glm::dot(up, f.tangent)) > 0.999f) up = k == 0 ? math::kForward : frames[k - 1].up;
    f.right = math::SafeNormalize(glm::cross(up, f.tangent));
    if (glm::length(f.right) == 0.0f) f.right = math::kRight;
    // Recomputed from the other two axes, since the starting up is usually not perpendicular to
    // the tangent. For tangent (0,0,1) and up (0,1,0), right is (1,0,0) and up stays (0,1,0).
    f.up = glm::cross(f.tangent, f.right);
  }
  return frames;
}

/// A ring of `sides` points around each frame, radius r, normals along ±radial.
void AddTubeSurface(Mesh& mesh, const std::vector<PathFrame>& frames, float radius, int sides, bool inward) {
  // v is counted in circumferences, so the texture has the same scale along the tube as around it.
  // At radius 0.5, v grows by 1 for about 3.14 units of path.
  const float circumference = kTwoPi * radius;
  AddGrid(mesh, sides, static_cast<int>(frames.size()) - 1, [&](int i, int j) {
    const PathFrame& f = frames[static_cast<std::size_t>(j)];
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
    // The angle starts at right and turns towards up. RingPoints and AddAnnulus use the same
    // formula, so end pieces meet the tube's rim when given the same frame and side count.
    const Vec3 radial = f.right * std::cos(a) + f.up * std::sin(a);
    return SurfacePoint{
        f.point + radial * radius, inward ? -radial : radial,
        Vec2(static_cast<float>(i) / static_cast<float>(sides), f.distance / std::max(circumference, 1e-6f))};
  });
}

// Returns the ring open: the first point is not repeated at the end, so a caller that needs a
// closed outline adds it.
std::vector<Vec3> RingPoints(const PathFrame& f, float radius, int sides) {
  std::vector<Vec3> ring;
  for (int i = 0; i < sides; ++i) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
    ring.push_back(f.point + (f.right * std::cos(a) + f.up * std::sin(a)) * radius);
  }
  return ring;
}

// Closes a tube end with a disc. It has its own rim vertices with the flat end normal, so the edge
// to the tube wall stays hard.
void AddCap(Mesh& mesh, const PathFrame& f, float radius, int sides, const Vec3& normal) {
  std::vector<Vec3> corners{f.point};
  for (const Vec3& p : RingPoints(f, radius, sides)) corners.push_back(p);
  // Repeats the first rim point to close the disc: with 4 sides there are 6 corners (centre, 4 rim
  // points, the repeat) and 4 triangles.
  corners.push_back(corners[1]);
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (const Vec3& c : corners) {
    const Vec3 d = c - f.point;
    // Maps the disc to a circle of radius 0.5 around the texture's middle: a rim point along right
    // gets u = 0.5 + radius / (2 * radius) = 1. The radius must not be zero.
    AddVertex(mesh, {c, normal, Vec2(0.5f) + Vec2(glm::dot(d, f.right), glm::dot(d, f.up)) / (2.0f * radius)});
  }
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    AddTriangle(mesh, base, base + static_cast<std::uint32_t>(i), base + static_cast<std::uint32_t>(i + 1));
  }
}

/// An annulus between two rings around one frame (the end of a thick pipe).
void AddAnnulus(Mesh& mesh, const PathFrame& f, float inner, float outer, int sides, const Vec3& normal) {
  AddGrid(mesh, sides, 1, [&](int i, int j) {
    const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
    const Vec3 radial = f.right * std::cos(a) + f.up * std::sin(a);
    const float r = j == 0 ? inner : outer;
    return SurfacePoint{f.point + radial * r, normal,
                        Vec2(static_cast<float>(i) / static_cast<float>(sides), static_cast<float>(j))};
  });
}

// Last step of the built-in shapes. MarkChanged must come after the final vertex and index,
// because it computes the bounds and checks that the arrays agree.
Mesh Finish(Mesh mesh, std::string name) {
  mesh.SetName(std::move(name));
  mesh.MarkChanged();
  return mesh;
}

}  // namespace

Mesh MeshBuilder::Box(const Vec3& size) {
  Mesh mesh;
  const Vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& face : faces) {
    // A separate grid per face gives 24 vertices instead of 8, so corners keep one normal per face
    // and edges stay hard. The handedness of u and v does not matter, as AddTriangle orients the
    // result.
    const Vec3 n = face[0], u = face[1], v = face[2];
    AddGrid(mesh, 1, 1, [&](int i, int j) {
      const float su = i == 0 ? -1.0f : 1.0f;
      const float sv = j == 0 ? -1.0f : 1.0f;
      // The sum has ±1 in each component and h scales it per axis. For size (2, 4, 6), face +x
      // with su = -1 and sv = 1 gives (1, 1, -1) * (1, 2, 3) = (1, 2, -3).
      return SurfacePoint{(n + u * su + v * sv) * h, n, Vec2(static_cast<float>(i), static_cast<float>(j))};
    });
  }
  return Finish(std::move(mesh), "box");
}

// Rows run from the bottom pole (j = 0, y = -radius) to the top. 24 segments and 16 rings give 25
// * 17 = 425 vertices and 720 triangles: 768 from the grid less one per segment at each pole.
Mesh MeshBuilder::Sphere(float radius, int segments, int rings) {
  SALTO_ASSERT(segments >= 3 && rings >= 2, "a sphere needs at least 3 segments and 2 rings");
  Mesh mesh;
  AddGrid(mesh, segments, rings, [&](int i, int j) {
    const float theta = math::kPi * static_cast<float>(j) / static_cast<float>(rings);
    const float phi = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    // Exact poles, so that their cells collapse into single triangles.
    const float ring = (j == 0 || j == rings) ? 0.0f : std::sin(theta);
    const Vec3 n(ring * std::cos(phi), -std::cos(theta), ring * std::sin(phi));
    return SurfacePoint{
        n * radius, n,
        Vec2(static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(rings))};
  });
  return Finish(std::move(mesh), "sphere");
}

Mesh MeshBuilder::Capsule(float radius, float height, int segments, int rings) {
  SALTO_ASSERT(segments >= 3 && rings >= 1, "a capsule needs at least 3 segments and 1 ring per cap");
  // height includes both caps, so this is half of the straight part: radius 0.5 and height 2 give
  // 0.5. A height below twice the radius is clamped to 0, which leaves a sphere.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> profile, normals;
  for (int k = 0; k <= rings; ++k) {  // bottom cap, from the pole up to the equator
    const float a = -0.5f * math::kPi + 0.5f * math::kPi * static_cast<float>(k) / static_cast<float>(rings);
    normals.emplace_back(std::cos(a), std::sin(a));
    profile.push_back(normals.back() * radius + Vec2(0, -half));
  }
  // The equator appears in both loops with the same sideways normal, once at -half and once at
  // +half. The band between those two points is the straight wall; when half is 0 it collapses and
  // adds no triangles.
  for (int k = 0; k <= rings; ++k) {  // top cap, from the equator to the pole
    const float a = 0.5f * math::kPi * static_cast<float>(k) / static_cast<float>(rings);
    normals.emplace_back(std::cos(a), std::sin(a));
    profile.push_back(normals.back() * radius + Vec2(0, half));
  }
  return Finish(Lathe(profile, normals, segments), "capsule");
}

Mesh MeshBuilder::Cylinder(float radius, float height, int segments) {
  SALTO_ASSERT(segments >= 3, "a cylinder needs at least 3 segments");
  const float h = height * 0.5f;
  // Each rim is listed twice, once with the cap's normal and once with the wall's, giving hard
  // edges. For radius 0.5 and height 1 the running lengths are 0, 0.5, 0.5, 1.5, 1.5, 2, so the
  // wall takes v from 0.25 to 0.75.
  const std::vector<Vec2> profile{{0, -h}, {radius, -h}, {radius, -h}, {radius, h}, {radius, h}, {0, h}};
  const std::vector<Vec2> normals{{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
  return Finish(Lathe(profile, normals, segments), "cylinder");
}

// radius reaches to the middle of the tube and thickness is the tube's own radius, not its
// diameter: 1 and 0.2 give an outer radius of 1.2 and a hole of radius 0.8.
Mesh MeshBuilder::Torus(float radius, float thickness, int segments, int sides) {
  SALTO_ASSERT(segments >= 3 && sides >= 3, "a torus needs at least 3 segments and 3 sides");
  Mesh mesh;
  AddGrid(mesh, segments, sides, [&](int i, int j) {
    const float phi = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float theta = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
    const Vec3 radial(std::cos(phi), 0.0f, std::sin(phi));
    const Vec3 n = radial * std::cos(theta) + math::kUp * std::sin(theta);
    return SurfacePoint{
        radial * radius + n * thickness, n,
        Vec2(static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(sides))};
  });
  return Finish(std::move(mesh), "torus");
}

Mesh MeshBuilder::Tube(std::span<const Vec3> path, float radius, int sides, bool caps, float wallThickness) {
  SALTO_ASSERT(path.size() >= 2 && sides >= 3, "a tube needs a path of at least 2 points and 3 sides");
  Mesh mesh;
  // Both walls and both ends use these same frames, which is what makes their rims coincide.
  const std::vector<PathFrame> frames = PathFrames(path, false);
  AddTubeSurface(mesh, frames, radius, sides, false);
  // A wall makes an open pipe and takes precedence over caps, which are then ignored. radius is
  // the outer one: 0.5 with a wall of 0.1 leaves an inner radius of 0.4.
  if (wallThickness > 0.0f) {
    const float inner = std::max(radius - wallThickness, 1e-3f);
    AddTubeSurface(mesh, frames, inner, sides, true);
    // The first tangent points into the tube, so the front end faces against it and the back end
    // along it.
    AddAnnulus(mesh, frames.front(), inner, radius, sides, -frames.front().tangent);
    AddAnnulus(mesh, frames.back(), inner, radius, sides, frames.back().tangent);
  } else if (caps) {
    AddCap(mesh, frames.front(), radius, sides, -frames.front().tangent);
    AddCap(mesh, frames.back(), radius, sides, frames.back().tangent);
  }
  return Finish(std::move(mesh), "tube");
}

Mesh MeshBuilder::Ramp(float width, float length, float height) { return CurvedRamp(width, length, height, 0); }

Mesh MeshBuilder::CurvedRamp(float width, float length, float height, int segments) {
  // segments 0 is the straight wedge of Ramp.
  const bool straight = segments <= 0;
  const int n = straight ? 1 : segments;
  const float w = width * 0.5f;
  auto profile = [&](int k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    // The curve t² starts level and steepens towards the back. With length 4 and height 1, the
    // point at t = 0.5 is z = 2, y = 0.25.
    return Vec2(t * length, height * (straight ? t : t * t));  // (z, y)
  };
  auto slopeNormal = [&](int k) {
    const float t = static_cast<float>(k) / static_cast<float>(n);
    // Derivative of height * (z / length)². With height 1 and length 4 the slope at the back is
    // 0.5, and the normal (0, 1, -0.5) is perpendicular to the running direction there.
    const float dydz = straight ? height / length : 2.0f * height * t / length;
    return math::SafeNormalize(Vec3(0.0f, 1.0f, -dydz));
  };
  Mesh mesh;
  // Running surface.
  AddGrid(mesh, 1, n, [&](int i, int k) {
    const Vec2 p = profile(k);
    const float x = i == 0 ? -w : w;
    return SurfacePoint{Vec3(x, p.y, p.x), slopeNormal(k),
                        Vec2(static_cast<float>(i), static_cast<float>(k) / static_cast<float>(n))};
  });
  auto planarUv = [](const Vec3& p) { return Vec2(p.x + p.z, p.y); };
  // Corners must go around the outline, since AddFan joins neighbours; which way round is free.
  // The outline is built from its own vertices, so it does not share normals with the running
  // surface.
  const std::vector<Vec3> bottom{{-w, 0, 0}, {w, 0, 0}, {w, 0, length}, {-w, 0, length}};
  AddFan(mesh, bottom, Vec3(0, -1, 0), [](const Vec3& p) { return Vec2(p.x, p.z); });
  const std::vector<Vec3> back{{-w, 0, length}, {w, 0, length}, {w, height, length}, {-w, height, length}};
  AddFan(mesh, back, Vec3(0, 0, 1), planarUv);
  for (float x : {-w, w}) {
    // Fan from the bottom back corner: every chord from there stays under the curve.
    std::vector<Vec3> side{{x, 0, length}};
    // The points come from the same profile as the running surface, so the side's upper edge
    // matches it exactly.
    for (int k = 0; k <= n; ++k) side.emplace_back(x, profile(k).y, profile(k).x);
    AddFan(mesh, side, Vec3(x < 0 ? -1.0f : 1.0f, 0, 0), [](const Vec3& p) { return Vec2(p.z, p.y); });
  }
  return Finish(std::move(mesh), straight ? "ramp" : "curved_ramp");
}

// An open, one-sided trough whose front faces inwards. Frames are kept near world up so that its
// opening does not roll over along a winding path.
Mesh MeshBuilder::Chute(std::span<const Vec3> path, float width, float depth, int segments) {
  SALTO_ASSERT(path.size() >= 2 && segments >= 2, "a chute needs a path of at least 2 points and 2 segments");
  const std::vector<PathFrame> frames = PathFrames(path, true);
  const float half = width * 0.5f;
  Mesh mesh;
  AddGrid(mesh, segments, static_cast<int>(frames.size()) - 1, [&](int i, int j) {
    const PathFrame& f = frames[static_cast<std::size_t>(j)];
    // Half an ellipse from the left rim (angle π) through the bottom to the right rim (0).
    const float a = math::kPi * (1.0f - static_cast<float>(i) / static_cast<float>(segments));
    const float cx = std::cos(a), sy = -std::sin(a);
    // Adding depth lifts the section so that the path runs along the bottom of the trough. With
    // width 2 and depth 0.6, the rims lie 1 to either side and 0.6 above the path point.
    const Vec3 p = f.point + f.right * (cx * half) + f.up * (sy * depth + depth);
    // The inward normal of the ellipse (x/a)² + (y/b)² = 1 is -(x/a², y/b²).
    const Vec3 n = -(f.right * (cx / half) + f.up * (sy / depth));
    return SurfacePoint{
        p, n, Vec2(static_cast<float>(i) / static_cast<float>(segments), f.distance / std::max(width, 1e-6f))};
  });
  return Finish(std::move(mesh), "chute");
}

Mesh MeshBuilder::Plane(const Vec2& size, int subdivisionsX, int subdivisionsZ) {
  SALTO_ASSERT(subdivisionsX >= 1 && subdivisionsZ >= 1, "a plane needs at least one cell each way");
  Mesh mesh;
  AddGrid(mesh, subdivisionsX, subdivisionsZ, [&](int i, int j) {
    const float u = static_cast<float>(i) / static_cast<float>(subdivisionsX);
    const float v = static_cast<float>(j) / static_cast<float>(subdivisionsZ);
    // Centred on the origin, with size.y running along z. The texture coordinates are in mesh
    // units, so a 10 by 10 plane runs from 0 to 10 whatever its subdivisions.
    return SurfacePoint{Vec3((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y), math::kUp, Vec2(u * size.x, v * size.y)};
  });
  return Finish(std::move(mesh), "plane");
}

// Descriptions -----------------------------------------------------------------------

namespace {

/// Most points of a described path, and most vertices a description may ask for: each
/// whole number is at most 4096, but two of them multiply.
constexpr std::size_t kMaxPathPoints = 1000;
// 1048576. A sphere with 1023 segments and 1023 rings just fits (1024 * 1024); 4096 of each would
// make 4097 * 4097, over 16 million.
constexpr std::int64_t kMaxDescribedVertices = 1 << 20;

/// Reads the members of one description object, each at most once, and reports the
/// first problem with its place.
class DescriptionReader {
 public:
  DescriptionReader(const Json& json, const std::string& file) : _json(json), _file(file) {}

  Error Fail(const std::string& place, std::string message) const { return Error{_file, place, std::move(message)}; }

  // Notes the key as known even when it is absent, which is how CheckAllUsed learns a shape's
  // parameters. Returns null for an absent member, otherwise a pointer into the description.
  const Json* Member(const std::string& key) {
    _used.insert(key);
    auto it = _json.find(key);
    return it == _json.end() ? nullptr : &*it;
  }

  // An absent member counts as success and leaves `out` alone, so callers put the default there
  // first. Integer, Vector and Flag do the same.
  Status Number(const std::string& key, float& out, float minimum) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_number()) return Fail("/" + key, "expected a number, got " + detail::DescribeJson(*v));
    const double d = v->get<double>();
    // Finiteness needs its own test: a NaN compares false with the minimum and would pass.
    if (!std::isfinite(d) || d < minimum)
      return Fail("/" + key, fmt::format("expected a number of at least {}, got {}", minimum, v->dump()));
    out = static_cast<float>(d);
    return {};
  }

  Status Integer(const std::string& key, int& out, int minimum) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    // A number written with a fraction, such as 24.0, is refused as well, because the JSON library
    // stores it as floating point.
    if (!v->is_number_integer()) return Fail("/" + key, "expected a whole number, got " + detail::DescribeJson(*v));
    const auto i = v->get<std::int64_t>();
    if (i < minimum || i > 4096)
      return Fail("/" + key, fmt::format("expected a whole number from {} to 4096, got {}", minimum, i));
    out = static_cast<int>(i);
    return {};
  }

  // Writes `count` consecutive floats from `out`, so callers pass the address of a vector's x. On
  // a bad element the earlier ones are already written; callers then give up with the error.
  Status Vector(const std::string& key, float* out, int count) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_array() || v->size() != static_cast<std::size_t>(count)) {
      return Fail("/" + key, fmt::format("expected an array of {} numbers, got {}", count, detail::DescribeJson(*v)));
    }
    for (int i = 0; i < count; ++i) {
      const Json& e = (*v)[static_cast<std::size_t>(i)];
      if (!e.is_number() || !std::isfinite(e.get<double>())) {
        return Fail(fmt::format("/{}/{}", key, i), "expected a number, got " + detail::DescribeJson(e));
      }
      out[i] = e.get<float>();
    }
    return {};
  }

  // Unlike the other readers, this one requires its member. `out` must be empty on entry, because
  // its indices are matched with those of the JSON array.
  Status Path(const std::string& key, std::vector<Vec3>& out) {
    const Json* v = Member(key);
    if (v == nullptr) return Fail("/" + key, "a path of at least 2 points [[x, y, z], ...] is required");
    if (!v->is_array() || v->size() < 2)
      return Fail("/" + key, "expected at least 2 points [[x, y, z], ...], got " + detail::DescribeJson(*v));
    if (v->size() > kMaxPathPoints) {
      return Fail("/" + key, fmt::format("expected at most {} points, got {}", kMaxPathPoints, v->size()));
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
      const Json& p = (*v)[i];
      if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
        return Fail(fmt::format("/{}/{}", key, i), "expected a point [x, y, z], got " + detail::DescribeJson(p));
      }
      out.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
      // Only neighbours are compared, so a path may return to an earlier place, as a closed loop
      // does.
      if (i > 0 && glm::length(out[i] - out[i - 1]) < 1e-5f) {
        return Fail(fmt::format("/{}/{}", key, i), "two path points in a row are at the same place");
      }
    }
    return {};
  }

  Status Flag(const std::string& key, bool& out) {
    const Json* v = Member(key);
    if (v == nullptr) return {};
    if (!v->is_boolean()) return Fail("/" + key, "expected true or false, got " + detail::DescribeJson(*v));
    out = v->get<bool>();
    return {};
  }

  /// Refuses a shape whose parameters multiply to more vertices than a mesh may have;
  /// `place` names the last of them.
  Status Budget(const std::string& place, std::int64_t vertices) const {
    if (vertices <= kMaxDescribedVertices) return {};
    return Fail(place, fmt::format("these parameters make {} vertices; a mesh may have at most {}", vertices,
                                   kMaxDescribedVertices));
  }

  /// The first member that no shape parameter used.
  Status CheckAllUsed(const std::string& shape) const {
    // Call this after all parameters have been read, or valid ones would be refused. A box with
    // "radius" fails at "/radius" and lists color, shape, size, in the set's sorted order.
    for (auto it = _json.begin(); it != _json.end(); ++it) {
      if (!_used.contains(it.key())) {
        std::string known;
        for (const std::string& k : _used) known += (known.empty() ? "" : ", ") + k;
        return Fail("/" + it.key(),
                    fmt::format("a {} has no parameter \"{}\" (its parameters: {})", shape, it.key(), known));
      }
    }
    return {};
  }

 private:
  // Held by reference, as is the file name, so both must outlive the reader.
  const Json& _json;
  const std::string& _file;
  std::set<std::string> _used;
};

// Leaves the enclosing function with the error if the step failed. The status lives inside the if,
// so the macro can be used many times in one scope.
#define SALTO_TRY(expr)          \
  if (Status s_ = (expr); !s_) { \
    return s_.GetError();        \
  }

}  // namespace

namespace {
std::map<std::string, MeshBuilder::ShapeGenerator>& RegisteredShapes() {
  // Created on the first call, so shapes can be registered during static initialization of other
  // source files without depending on its order.
  static std::map<std::string, MeshBuilder::ShapeGenerator> shapes;
  return shapes;
}
}  // namespace

void MeshBuilder::RegisterShape(const std::string& name, ShapeGenerator generator) {
  // Must list the names handled in FromDescription. Registered shapes are looked up first there,
  // so one with a built-in name would hide the built-in. Extend both when adding a shape.
  static const std::set<std::string> kBuiltIn{"box",  "sphere", "capsule",    "cylinder", "torus",
                                              "tube", "ramp",   "curvedRamp", "chute",    "plane"};
  SALTO_ASSERT(!kBuiltIn.contains(name), "a built-in mesh shape cannot be replaced");
  // Registering a name again replaces its earlier generator.
  RegisteredShapes()[name] = std::move(generator);
}

Result<Mesh> MeshBuilder::FromDescription(const Json& description, const std::string& file) {
  if (!description.is_object())
    return Error{file, "", "expected a mesh description {\"shape\": ...}, got " + detail::DescribeJson(description)};
  DescriptionReader r(description, file);
  const Json* shapeJson = r.Member("shape");
  if (shapeJson == nullptr || !shapeJson->is_string()) {
    return r.Fail(
        "/shape",
        "expected a shape name: box, sphere, capsule, cylinder, torus, tube, ramp, curvedRamp, chute or plane");
  }
  const std::string shape = shapeJson->get<std::string>();
  if (auto registered = RegisteredShapes().find(shape); registered != RegisteredShapes().end()) {
    // The generator gets the whole description and takes over from here: the colour and the check
    // for unknown members below do not apply to it.
    return registered->second(description, file);
  }
  Color color = Color::White();
  bool hasColor = false;
  if (const Json* c = r.Member("color")) {
    // The least context the colour codec can be given: references are ignored and asset loading
    // fails, since a colour needs neither.
    struct Ctx final : ReadContext {
      void DeferReference(const std::string&, ReferenceAssign) override {}
      Result<std::shared_ptr<Asset>> LoadAsset(const AssetType&, const std::string&) override {
        return Error{"", "", "no assets here"};
      }
    } ctx;
    ctx.file = file;
    ctx.place = "/color";
    SALTO_TRY(FieldCodec<Color>::Read(*c, color, ctx));
    // Remembered separately because the colour can only be set once the vertices exist. Without
    // the member the colour array stays empty, which means white.
    hasColor = true;
  }

  Mesh mesh;
  if (shape == "box") {
    Vec3 size(1.0f);
    SALTO_TRY(r.Vector("size", &size.x, 3));
    mesh = Box(size);
  } else if (shape == "sphere") {
    float radius = 0.5f;
    int segments = 24, rings = 16;
    SALTO_TRY(r.Number("radius", radius, 1e-4f));
    SALTO_TRY(r.Integer("segments", segments, 3));
    SALTO_TRY(r.Integer("rings", rings, 2));
    // Matches the grid Sphere builds. The first factor is widened to 64 bits before multiplying.
    SALTO_TRY(r.Budget("/rings", std::int64_t{segments + 1} * (rings + 1)));
    mesh = Sphere(radius, segments, rings);
  } else if (shape == "capsule") {
    float radius = 0.5f, height = 2.0f;
    int segments = 24, rings = 8;
    SALTO_TRY(r.Number("radius", radius, 1e-4f));
    SALTO_TRY(r.Number("height", height, 0.0f));
    SALTO_TRY(r.Integer("segments", segments, 3));
    SALTO_TRY(r.Integer("rings", rings, 1));
    // Each of the two caps has rings + 1 profile points, hence 2 * rings + 2 rows.
    SALTO_TRY(r.Budget("/rings", std::int64_t{segments + 1} * (2 * rings + 2)));
    mesh = Capsule(radius, height, segments, rings);
  } else if (shape == "cylinder") {
    float radius = 0.5f, height = 1.0f;
    int segments = 24;
    SALTO_TRY(r.Number("radius", radius, 1e-4f));
    SALTO_TRY(r.Number("height", height, 1e-4f));
    SALTO_TRY(r.Integer("segments", segments, 3));
    // No budget check is needed: the profile has 6 points, so at most 4097 * 6 = 24582 vertices.
    mesh = Cylinder(radius, height, segments);
  } else if (shape == "torus") {
    float radius = 1.0f, thickness = 0.2f;
    int segments = 48, sides = 16;
    SALTO_TRY(r.Number("radius", radius, 1e-4f));
    SALTO_TRY(r.Number("thickness", thickness, 1e-4f));
    SALTO_TRY(r.Integer("segments", segments, 3));
    SALTO_TRY(r.Integer("sides", sides, 3));
    // Checked here because Torus does not check it; at equal sizes the hole would close, and
    // beyond that the tube would run into itself.
    if (thickness >= radius) return r.Fail("/thickness", "the tube thickness must be smaller than the ring radius");
    SALTO_TRY(r.Budget("/sides", std::int64_t{segments + 1} * (sides + 1)));
    mesh = Torus(radius, thickness, segments, sides);
  } else if (shape == "tube") {
    std::vector<Vec3> path;
    float radius = 0.5f, wall = 0.0f;
    int sides = 16;
    bool caps = false;
    SALTO_TRY(r.Path("path", path));
    SALTO_TRY(r.Number("radius", radius, 1e-4f));
    SALTO_TRY(r.Integer("sides", sides, 3));
    SALTO_TRY(r.Flag("caps", caps));
    SALTO_TRY(r.Number("wallThickness", wall, 0.0f));
    if (wall >= radius) return r.Fail("/wallThickness", "the wall must be thinner than the radius");
    // The factor 4 covers the largest case, a walled tube: two surfaces plus two end rings of 2
    // rows each. With 2 points and 16 sides that is 68 + 68 = 136 vertices, exactly 2 * 17 * 4;
    // longer paths stay below the estimate.
    SALTO_TRY(r.Budget("/sides", static_cast<std::int64_t>(path.size()) * (sides + 1) * 4));
    mesh = Tube(path, radius, sides, caps, wall);
  } else if (shape == "ramp" || shape == "curvedRamp") {
    float width = 2.0f, length = 4.0f, height = 1.0f;
    int segments = 12;
    SALTO_TRY(r.Number("width", width, 1e-4f));
    SALTO_TRY(r.Number("length", length, 1e-4f));
    SALTO_TRY(r.Number("height", height, 1e-4f));
    // Read for the curved shape alone, so a plain ramp with "segments" is refused as unknown. The
    // minimum of 1 keeps a curved ramp from becoming the straight wedge, which 0 stands for. At
    // 4096 segments the ramp has 16398 vertices, well within the limit.
    if (shape == "curvedRamp") SALTO_TRY(r.Integer("segments", segments, 1));
    mesh = shape == "ramp" ? Ramp(width, length, height) : CurvedRamp(width, length, height, segments);
  } else if (shape == "chute") {
    std::vector<Vec3> path;
    float width = 2.0f, depth = 0.6f;
    int segments = 12;
    SALTO_TRY(r.Path("path", path));
    SALTO_TRY(r.Number("width", width, 1e-4f));
    SALTO_TRY(r.Number("depth", depth, 1e-4f));
    SALTO_TRY(r.Integer("segments", segments, 2));
    SALTO_TRY(r.Budget("/segments", static_cast<std::int64_t>(path.size()) * (segments + 1) * 2));
    mesh = Chute(path, width, depth, segments);
  } else if (shape == "plane") {
    Vec2 size(10.0f);
    int sx = 1, sz = 1;
    SALTO_TRY(r.Vector("size", &size.x, 2));
    SALTO_TRY(r.Integer("subdivisionsX", sx, 1));
    SALTO_TRY(r.Integer("subdivisionsZ", sz, 1));
    SALTO_TRY(r.Budget("/subdivisionsZ", std::int64_t{sx + 1} * (sz + 1)));
    mesh = Plane(size, sx, sz);
  } else {
    return r.Fail("/shape",
                  "unknown shape \"" + shape +
                      "\"; expected box, sphere, capsule, cylinder, torus, tube, ramp, curvedRamp, chute or plane");
  }
  // Has to follow the branches above, since each asks for its own parameters; a misspelt one is
  // therefore reported after the mesh has been built with the default.
  SALTO_TRY(r.CheckAllUsed(shape));
  if (hasColor) mesh.SetColor(color);
  return mesh;
}

}  // namespace salto
