// The shipped content: the playable girl is the ragdoll engineer's girl with the player's
// parts added, and meshes drawn along routes follow the points a level gives.

#include <gtest/gtest.h>

#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/services/RouteMesh.h"
#include "game/services/ServiceRegistration.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"

namespace salto::game {
namespace {

class ContentPrefabsTest : public test::GameFixture {
 protected:
  ContentPrefabsTest() { RegisterServiceComponents(); }

  /// Every field of a component as the files write it, with references made relative to
  /// `root` so that two copies compare equal.
  static Json Fields(const Component& component, const std::string& root) {
    Json out = Json::object();
    for (const FieldInfo& field : component.Type().fields.All()) {
      std::string text = field.write(static_cast<const void*>(&component)).dump();
      for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) text.erase(at, root.size());
      out[field.name] = Json::parse(text);
    }
    return out;
  }
};

TEST_F(ContentPrefabsTest, ThePlayableGirlDressesAndRigsTheSameModelAsTheGirlPrefab) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"prefab": "prefabs/girl.json", "name": "Ref", "position": [-3, 0, 0]},
    {"prefab": "prefabs/player.json", "name": "Girl", "position": [3, 0, 0]}]})"),
            nullptr);
  struct Part {
    const char* path;
    const char* type;
  };
  const Part parts[] = {{"Player/Model", "SkinnedMeshRenderer"}, {"Player/Model", "Animator"},
                        {"Player/Model", "Skeleton"},            {"Ragdoll", "ActiveRagdoll"}};
  for (const Part& part : parts) {
    SCOPED_TRACE(std::string(part.path) + " " + part.type);
    auto find = [&](const std::string& root) -> const Component* {
      for (const auto& c : Object(root + "/" + part.path).Components()) {
        if (c->Type().name == part.type) return c.get();
      }
      return nullptr;
    };
    const Component* girl = find("/Ref");
    const Component* player = find("/Girl");
    ASSERT_NE(girl, nullptr);
    ASSERT_NE(player, nullptr);
    Json playerFields = Fields(*player, "/Girl");
    Json girlFields = Fields(*girl, "/Ref");
    if (std::string(part.type) == "ActiveRagdoll") {
      // The one intended difference: the playable girl starts kinematic. She only runs
      // until her first ramp, whose entry sets the mode from then on, and an active rig
      // on the run costs about a quarter of a headless level's time for the same picture.
      EXPECT_EQ(playerFields["_mode"], "Kinematic");
      playerFields.erase("_mode");
      girlFields.erase("_mode");
    }
    EXPECT_EQ(playerFields, girlFields);
  }
  // The player's parts are on the animated root the rig follows.
  const PlayerHandler& handler = Player();
  EXPECT_EQ(handler.GetSkins(), Object("/Girl").GetComponent<SwitchSkins>());
  EXPECT_EQ(handler.GetSkins()->Skins().size(), 4u);
  EXPECT_EQ(Get<ActiveRagdoll>("/Girl/Ragdoll").TargetRoot(), &Object("/Girl/Player"));
}

TEST_F(ContentPrefabsTest, APipesTubeAndRimsFollowTheRoutePointsALevelGives) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"prefab": "prefabs/track/pipe.json", "name": "Pipe", "position": [10, 2, 5],
     "override": {"Path/P4": {"position": [-4, 3, 20]}}}]})"),
            nullptr);
  const RouteMesh& tube = Get<RouteMesh>("/Pipe/Tube");
  ASSERT_GE(tube.BuiltPath().size(), 5u);
  EXPECT_TRUE(test::VecNear(tube.BuiltPath().front(), Vec3(0.0f), 1e-4f));
  EXPECT_TRUE(test::VecNear(tube.BuiltPath().back(), Vec3(-4, 3, 20), 1e-4f)) << "the moved last point";
  const std::shared_ptr<Mesh>& mesh = Get<MeshFilter>("/Pipe/Tube").GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->TriangleCount(), 0u);
  EXPECT_GE(mesh->GetBounds().max.z, 20.0f);
  EXPECT_LE(mesh->GetBounds().min.x, -4.5f) << "the tube's wall around the moved point";
  const std::shared_ptr<Mesh>& rims = Get<MeshFilter>("/Pipe/Rims").GetMesh();
  ASSERT_NE(rims, nullptr);
  EXPECT_GE(rims->GetBounds().max.z, 20.0f - 0.2f);
}

TEST_F(ContentPrefabsTest, TheRoundedRouteStillPassesThroughEveryPoint) {
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 1, 4}, {2, 1, 8}, {2, 1, 12}};
  struct Case {
    int extra;
    std::size_t size;
  };
  for (const Case c : {Case{0, 4}, Case{1, 7}, Case{4, 16}}) {
    SCOPED_TRACE(c.extra);
    const std::vector<Vec3> rounded = RouteMesh::Rounded(points, c.extra);
    ASSERT_EQ(rounded.size(), c.size);
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_TRUE(test::VecNear(rounded[i * static_cast<std::size_t>(c.extra + 1)], points[i], 1e-5f)) << i;
    }
  }
  // Two points stay a straight segment.
  EXPECT_EQ(RouteMesh::Rounded({{0, 0, 0}, {0, 0, 1}}, 4).size(), 2u);
}

TEST_F(ContentPrefabsTest, ARouteWithoutTwoPointsIsLoggedAndDrawsNothing) {
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Tube", "components": [
    {"MeshFilter": {}}, {"RouteMesh": {"_points": [".", "."]}}]}]})"),
            nullptr);
  EXPECT_EQ(Get<MeshFilter>("/Tube").GetMesh(), nullptr);
  EXPECT_TRUE(GetLog().Contains("RouteMesh on /Tube: the route has 1 usable points", LogLevel::Error));
}

}  // namespace
}  // namespace salto::game
