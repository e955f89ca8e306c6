// Procedural meshes: triangle counts, outward and consistent normals, closed surfaces,
// volumes, and the descriptions in data files with their errors.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "engine/render/MeshBuilder.h"

namespace salto {
namespace {

// Three helpers measure a finished mesh without knowing how it was built: its enclosed volume, its
// unmatched edges and its triangles wound against their normals. Shapes() lists the meshes with
// their expected figures, and one test runs the helpers over that list. Other tests check facing,
// bounds and Append on single shapes, and the last two go through FromDescription, comparing
// triangle counts for good JSON and the file, place and wording of the error for bad JSON.
constexpr float kPi = math::kPi;

/// Signed volume by the divergence theorem; positive when the fronts face outward.
float SignedVolume(const Mesh& m) {
  // Summed in double because large positive and negative terms cancel, which would cost a float
  // sum its precision.
  double v = 0.0;
  for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
    const auto tri = m.Triangle(t);
    // The signed volume of the tetrahedron between the triangle and the origin. For a unit cube
    // centred at (2, 0, 0), the far face adds 2.5/3, the near face takes away 1.5/3 and the other
    // four add 2/3, giving 1 wherever the cube stands. The sum means a volume only for a closed
    // surface.
    v += glm::dot(tri[0], glm::cross(tri[1], tri[2])) / 6.0;
  }
  return static_cast<float>(v);
}

/// Every undirected edge (vertices welded by position) is used by exactly two
/// triangles, once in each direction: a closed, consistently wound surface. Returns the
/// number of edges that break the rule.
int BrokenEdges(const Mesh& m) {
  // Welding is needed because a position can occur in several vertices with different normals or
  // uvs, as at a box corner. Rounding to 1/10000 of a unit gives such copies one key: 0.5 becomes
  // 5000.
  auto key = [](const Vec3& p) {
    return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
  };
  using Key = decltype(key(Vec3()));
  std::map<Key, int> ids;
  // emplace leaves an existing entry alone and returns it, so a known position keeps its number
  // and a new one gets the next: 0, 1, 2 and so on.
  auto id = [&](const Vec3& p) { return ids.emplace(key(p), static_cast<int>(ids.size())).first->second; };
  std::map<std::pair<int, int>, int> directed;
  for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
    const auto tri = m.Triangle(t);
    const int a = id(tri[0]), b = id(tri[1]), c = id(tri[2]);
    ++directed[{a, b}];
    ++directed[{b, c}];
    ++directed[{c, a}];
  }
  int broken = 0;
  for (const auto& [edge, count] : directed) {
    auto back = directed.find({edge.second, edge.first});
    // At a hole, edge 3→4 has no 4→3. Beside a flipped triangle, 3→4 occurs twice. An edge used
    // too often one way and present the other way is counted from both sides, so zero is the
    // meaningful result.
    if (count != 1 || back == directed.end() || back->second != 1) ++broken;
  }
  return broken;
}

/// Triangles whose winding disagrees with their own vertex normals.
int MisWoundTriangles(const Mesh& m) {
  int bad = 0;
  for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
    const auto tri = m.Triangle(t);
    // Left unnormalised, since only the sign of the dot product matters. A triangle without area
    // gives a zero vector and so counts as bad.
    const Vec3 face = glm::cross(tri[1] - tri[0], tri[2] - tri[0]);
    for (int k = 0; k < 3; ++k) {
      if (glm::dot(face, m.normals[m.indices[3 * t + k]]) <= 0.0f) {
        ++bad;
        // One disagreeing corner is enough, and stopping here counts the triangle once.
        break;
      }
    }
  }
  return bad;
}

// One row of the shape table. The mesh is built only when make is called. A volume of 0 on a
// closed shape means that its volume is not compared, as for the bent thick pipe.
struct ShapeCase {
  const char* name;
  std::function<Mesh()> make;
  std::size_t triangles;
  bool closed;
  float volume;           ///< expected enclosed volume (closed shapes), 0 otherwise
  float volumeTolerance;  ///< relative
};

// Four points make three segments, hence the factor 3 in the expected counts. The path bends both
// upwards and sideways.
const std::vector<Vec3> kBentPath{{0, 0, 0}, {0, 0.5f, 4}, {1.5f, 1.5f, 8}, {3, 1.5f, 12}};

// The counts follow from the grid: a sphere of 32 segments and 16 rings has two triangles per cell
// but one at each pole, so 32 · (2 · 14 + 2) = 960. Volumes use the ideal round shape. Flat facets
// enclose slightly less, about 0.3% for a 48-sided circle, and the tolerances leave room for that.
std::vector<ShapeCase> Shapes() {
  // Captured by copy in the thick pipe's lambda, which is called after this function has returned;
  // a reference would dangle.
  const float r = 0.5f;
  return {
      {"box",
       [] {
         return MeshBuilder::Box({2, 3, 4});
       },
       12, true, 24.0f, 1e-4f},
      {"sphere", [] { return MeshBuilder::Sphere(1.0f, 32, 16); }, 2 * 32 * 15, true, 4.0f / 3.0f * kPi, 0.02f},
      {"capsule", [] { return MeshBuilder::Capsule(0.5f, 3.0f, 32, 8); }, 4 * 32 * 8, true,
       kPi * 0.25f * 2.0f + 4.0f / 3.0f * kPi * 0.125f, 0.02f},
      {"cylinder", [] { return MeshBuilder::Cylinder(1.0f, 2.0f, 48); }, 4 * 48, true, 2.0f * kPi, 0.01f},
      {"torus", [] { return MeshBuilder::Torus(2.0f, 0.5f, 64, 24); }, 2 * 64 * 24, true,
       2.0f * kPi * kPi * 2.0f * 0.25f, 0.02f},
      {"capped tube",
       [] {
         return MeshBuilder::Tube(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}}, 0.5f, 32, true);
       },
       2 * 32 + 2 * 32, true, kPi * 0.25f * 5.0f, 0.01f},
      {"thick pipe",
       [=] {
         // Inner and outer wall take 2 · 32 triangles each, and so does the ring closing each end.
         return MeshBuilder::Tube(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}}, 1.0f, 32, false, r);
       },
       4 * 32 + 4 * 32, true, kPi * (1.0f - 0.25f) * 5.0f, 0.01f},
      {"bent thick pipe", [] { return MeshBuilder::Tube(kBentPath, 1.0f, 24, false, 0.2f); }, 4 * 24 * 3 + 4 * 24, true,
       0.0f, 0.0f},
      {"ramp", [] { return MeshBuilder::Ramp(2.0f, 4.0f, 1.0f); }, 8, true, 4.0f, 1e-4f},
      // Under y = h·(z/L)²: width · L · h / 3.
      {"curved ramp", [] { return MeshBuilder::CurvedRamp(2.0f, 6.0f, 3.0f, 12); }, 4 * 12 + 4, true, 12.0f, 0.01f},
      {"chute", [] { return MeshBuilder::Chute(kBentPath, 2.0f, 0.6f, 12); }, 2 * 12 * 3, false, 0.0f, 0.0f},
      {"plane",
       [] {
         return MeshBuilder::Plane({4, 10}, 2, 5);
       },
       2 * 2 * 5, false, 0.0f, 0.0f},
      {"open tube", [] { return MeshBuilder::Tube(kBentPath, 0.5f, 16); }, 2 * 16 * 3, false, 0.0f, 0.0f},
  };
}

TEST(MeshBuilderTest, ShapesHaveTheirTrianglesNormalsAndVolumes) {
  for (const ShapeCase& c : Shapes()) {
    SCOPED_TRACE(c.name);
    const Mesh m = c.make();
    EXPECT_EQ(m.TriangleCount(), c.triangles);
    // These sizes must hold before going on, because MisWoundTriangles looks up normals by vertex
    // index.
    ASSERT_EQ(m.normals.size(), m.VertexCount());
    ASSERT_EQ(m.uvs.size(), m.VertexCount());
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    EXPECT_EQ(MisWoundTriangles(m), 0) << "triangles wound against their normals";
    EXPECT_FALSE(m.GetBounds().IsEmpty());
    if (c.closed) {
      EXPECT_EQ(BrokenEdges(m), 0) << "the surface has holes or inconsistent winding";
      EXPECT_GT(SignedVolume(m), 0.0f) << "fronts face inwards";
      if (c.volume > 0.0f) {
        // The tolerance is relative: the sphere's 4.19 at 0.02 allows about 0.08 either way.
        EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.volumeTolerance);
      }
    }
  }
}

TEST(MeshBuilderTest, ConvexShapesNormalsPointAwayFromTheirCentre) {
  for (const Mesh& m : {MeshBuilder::Sphere(1.5f), MeshBuilder::Capsule(0.4f, 2.0f), MeshBuilder::Cylinder(0.7f, 1.0f),
                        MeshBuilder::Box({1, 2, 3})}) {
    SCOPED_TRACE(m.Name());
    const Vec3 centre = m.GetBounds().Center();
    for (std::size_t i = 0; i < m.VertexCount(); ++i) {
      // This holds for convex shapes only; on a torus, normals on the inner side point towards the
      // centre.
      ASSERT_GT(glm::dot(m.normals[i], m.positions[i] - centre), 0.0f) << "vertex " << i;
    }
  }
}

TEST(MeshBuilderTest, OpenSurfacesFaceTheirUser) {
  // The plane faces up; the chute faces the rider inside the U (towards its centre line);
  // the ring lies in the xz plane around +y.
  const Mesh plane = MeshBuilder::Plane({2, 2});
  for (const Vec3& n : plane.normals) EXPECT_EQ(n, math::kUp);

  const std::vector<Vec3> straight{{0, 0, 0}, {0, 0, 10}};
  const Mesh chute = MeshBuilder::Chute(straight, 2.0f, 0.5f, 16);
  for (std::size_t i = 0; i < chute.VertexCount(); ++i) {
    // The centre line runs at rim height, y = 0.5. At the bottom of the U this vector points
    // straight up, and at the rim it points sideways, so even there the normal must lean inwards.
    const Vec3 toAxis = Vec3(0.0f, 0.5f, chute.positions[i].z) - chute.positions[i];
    EXPECT_GT(glm::dot(chute.normals[i], toAxis), 0.0f) << "vertex " << i;
  }
  EXPECT_NEAR(chute.GetBounds().min.y, 0.0f, 1e-4f);
  EXPECT_NEAR(chute.GetBounds().max.y, 0.5f, 1e-4f);
  EXPECT_NEAR(chute.GetBounds().Size().x, 2.0f, 1e-4f);

  const Mesh torus = MeshBuilder::Torus(1.5f, 0.2f);
  EXPECT_NEAR(torus.GetBounds().Size().y, 0.4f, 1e-3f);
  // The outer diameter is 2 · (1.5 + 0.2) = 3.4, while the height is just the tube's 2 · 0.2 =
  // 0.4.
  EXPECT_NEAR(torus.GetBounds().Size().x, 3.4f, 1e-3f);
  EXPECT_NEAR(torus.GetBounds().Size().z, 3.4f, 1e-3f);
}

TEST(MeshBuilderTest, RampsRiseAlongForward) {
  for (const Mesh& m : {MeshBuilder::Ramp(2, 4, 1), MeshBuilder::CurvedRamp(2, 4, 1, 8)}) {
    SCOPED_TRACE(m.Name());
    EXPECT_NEAR(m.GetBounds().min.z, 0.0f, 1e-5f);
    EXPECT_NEAR(m.GetBounds().max.z, 4.0f, 1e-5f);
    EXPECT_NEAR(m.GetBounds().max.y, 1.0f, 1e-5f);
    // The running surface's normals lean back towards the run-up (-z) and up.
    bool sawSlope = false;
    for (std::size_t i = 0; i < m.VertexCount(); ++i) {
      // The straight ramp's slope has the normal (0, 4, -1)/√17, about (0, 0.97, -0.24). Upright
      // and level faces fail one of the two limits, so a single match proves a slope that rises
      // along +z.
      if (m.normals[i].y > 0.1f && m.normals[i].z < -0.01f) sawSlope = true;
    }
    EXPECT_TRUE(sawSlope);
  }
}

TEST(MeshBuilderTest, AppendKeepsFrontsOutEvenWhenMirrored) {
  Mesh combined;
  combined.Append(MeshBuilder::Box({1, 1, 1}), glm::translate(Mat4(1.0f), Vec3(2, 0, 0)));
  // Mirroring reverses the winding, so Append has to turn the triangles round. Otherwise this box
  // would count as -1 and the total would be 0 instead of 2.
  combined.Append(MeshBuilder::Box({1, 1, 1}), glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
  EXPECT_EQ(combined.TriangleCount(), 24u);
  EXPECT_EQ(MisWoundTriangles(combined), 0);
  EXPECT_NEAR(SignedVolume(combined), 2.0f, 1e-4f);
}

TEST(MeshBuilderTest, DescriptionsBuildTheShapeTheyName) {
  // The counts show that the parameters arrive: the torus gives 2 · 10 · 6 = 120, the chute 2 · 6
  // for each of its two segments, and the capped tube 16 for the wall plus 8 per cap.
  const struct {
    const char* json;
    std::size_t triangles;
  } cases[] = {
      {R"({"shape": "box", "size": [1, 2, 3]})", 12},
      {R"({"shape": "torus", "radius": 1, "thickness": 0.2, "segments": 10, "sides": 6})", 120},
      {R"({"shape": "sphere", "segments": 8, "rings": 4})", 48},
      {R"({"shape": "tube", "path": [[0,0,0],[0,0,3]], "sides": 8, "caps": true})", 32},
      {R"({"shape": "chute", "path": [[0,0,0],[0,-1,5],[0,-2,9]], "segments": 6})", 24},
      {R"({"shape": "plane", "size": [2, 3], "subdivisionsX": 3, "subdivisionsZ": 2})", 12},
      {R"({"shape": "curvedRamp", "segments": 5})", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Result<Mesh> mesh = MeshBuilder::FromDescription(Json::parse(c.json), "meshes/test.json");
    ASSERT_TRUE(mesh) << mesh.GetError().ToString();
    EXPECT_EQ(mesh.Value().TriangleCount(), c.triangles);
  }
  Result<Mesh> tinted = MeshBuilder::FromDescription(Json::parse(R"({"shape": "box", "color": "#FF0000"})"), "m.json");
  ASSERT_TRUE(tinted);
  ASSERT_EQ(tinted.Value().colors.size(), tinted.Value().VertexCount());
  EXPECT_EQ(tinted.Value().colors[0], (Color{1, 0, 0, 1}));
}

TEST(MeshBuilderTest, BadDescriptionsNameTheFileAndPlace) {
  // A missing "shape" is reported at the place where it should stand. "radius" is refused for a
  // box though a torus takes it, so names are checked per shape. Path places count from 0, so
  // /path/1 is the second point.
  const struct {
    const char* json;
    const char* place;
    const char* words;
  } cases[] = {
      {R"({"radius": 1})", "/shape", "expected a shape name"},
      {R"({"shape": "donut"})", "/shape", "unknown shape \"donut\""},
      {R"({"shape": "torus", "radius": "big"})", "/radius", "expected a number"},
      {R"({"shape": "torus", "radius": 1, "thickness": 2})", "/thickness", "smaller than the ring radius"},
      {R"({"shape": "sphere", "segments": 2})", "/segments", "from 3"},
      {R"({"shape": "box", "size": [1, 2]})", "/size", "array of 3 numbers"},
      {R"({"shape": "box", "radius": 1})", "/radius", "has no parameter \"radius\""},
      {R"({"shape": "tube"})", "/path", "at least 2 points"},
      {R"({"shape": "tube", "path": [[0,0,0],[0,0,0]]})", "/path/1", "same place"},
      {R"({"shape": "chute", "path": [[0,0,0],[1,2]]})", "/path/1", "expected a point"},
      {R"({"shape": "box", "color": "pink"})", "/color", "colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Result<Mesh> mesh = MeshBuilder::FromDescription(Json::parse(c.json), "meshes/bad.json");
    ASSERT_FALSE(mesh);
    EXPECT_EQ(mesh.GetError().file, "meshes/bad.json");
    EXPECT_EQ(mesh.GetError().place, c.place);
    // Searches the message alone, so the words cannot be matched by the file name or place.
    EXPECT_NE(mesh.GetError().message.find(c.words), std::string::npos) << mesh.GetError().ToString();
  }
}

}  // namespace
}  // namespace salto
