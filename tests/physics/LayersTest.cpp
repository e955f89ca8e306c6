// The layer file: reading it, its errors, and the world's fallback.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/physics/CollisionLayers.h"
#include "tests/support/TempDir.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// Checks the table that says which collision layers meet: parsing it from text, loading the
// shipped file through the asset cache, reporting malformed input, and what a world or collider
// does when a layer is wrong. Parsing yields either a table or an error naming file and place. The
// assets folder and the asset cache are shared by the whole process, so tests that depend on them
// clear the cache first, and the one that redirects the folder puts it back.
TEST(CollisionLayersTest, PairsCollideUnlessIgnoredInEitherOrder) {
  Result<CollisionLayers> table = CollisionLayers::FromText(
      R"({"layers": ["Default", "Player", "Ragdoll", "Track"], "ignore": [["Ragdoll", "Player"], ["Track", "Track"]]})",
      "layers.json");
  ASSERT_TRUE(table) << table.GetError().ToString();
  const CollisionLayers& t = table.Value();
  EXPECT_FALSE(t.IsPermissive());
  // A layer's number is its zero-based position in the "layers" list.
  EXPECT_EQ(t.Find("Ragdoll"), 2);
  EXPECT_EQ(t.Find("Water"), std::nullopt);
  EXPECT_FALSE(t.Collides(1, 2));
  EXPECT_FALSE(t.Collides(2, 1));
  EXPECT_FALSE(t.Collides(3, 3));
  EXPECT_TRUE(t.Collides(1, 3));
  EXPECT_TRUE(t.Collides(2, 2));
  // Bit n stands for layer n: bits 0, 1 and 3 are set, and bit 2, Ragdoll, is cleared by the
  // ignored pair.
  EXPECT_EQ(t.MaskOf(1), 0b1011u) << "Player meets Default, Player and Track";
}

TEST(CollisionLayersTest, TheShippedTableKeepsThePlayerAndHerRagdollApart) {
  // Forces a real load instead of a table cached earlier in the process.
  AssetCache::Clear();
  Result<std::shared_ptr<CollisionLayers>> table = AssetCache::Load<CollisionLayers>(CollisionLayers::kAssetPath);
  ASSERT_TRUE(table) << table.GetError().ToString();
  const CollisionLayers& t = *table.Value();
  // Looked up by name, so reordering the shipped file does not break the test; a missing name
  // makes value() throw.
  const int player = t.Find("Player").value();
  const int ragdoll = t.Find("Ragdoll").value();
  EXPECT_FALSE(t.Collides(player, ragdoll));
  for (const char* other : {"Default", "Track", "Trigger"}) {
    EXPECT_TRUE(t.Collides(player, t.Find(other).value())) << other;
    EXPECT_TRUE(t.Collides(ragdoll, t.Find(other).value())) << other;
  }
}

struct BadTable {
  const char* text;
  const char* place;    // expected in the error
  const char* message;  // expected in the error
};

class BadLayersTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadLayersTest, NamesTheFileAndThePlace) {
  const BadTable& c = GetParam();
  // The path is passed as a label for the error; the text itself comes from the case.
  Result<CollisionLayers> table = CollisionLayers::FromText(c.text, "physics/layers.json");
  ASSERT_FALSE(table) << c.text;
  const std::string error = table.GetError().ToString();
  EXPECT_NE(error.find("physics/layers.json"), std::string::npos) << error;
  EXPECT_NE(error.find(c.place), std::string::npos) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Places are slash-separated paths with zero-based indices: /ignore/0/1 is the second name of the
// first pair. A duplicate is reported at its second appearance.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLayersTest,
    ::testing::Values(BadTable{R"({"layers": ["A", "B"], )", "line 1", "not valid JSON"},
                      BadTable{R"([])", "", "expected an object"},
                      BadTable{R"({"ignore": []})", "", "missing \"layers\""},
                      BadTable{R"({"layers": []})", "/layers", "non-empty array"},
                      BadTable{R"({"layers": ["A", 3]})", "/layers/1", "expected a layer name"},
                      BadTable{R"({"layers": ["A", "A"]})", "/layers/1", "named twice"},
                      BadTable{R"({"layers": ["A"], "ignore": [["A"]]})", "/ignore/0", "a pair of layer names"},
                      BadTable{R"({"layers": ["A"], "ignore": [["A", "Z"]]})", "/ignore/0/1", "unknown layer \"Z\""},
                      BadTable{R"({"layers": ["A"], "colors": {}})", "/colors", "unknown key"}));

TEST(CollisionLayersTest, ABrokenFileIsLoggedAndTheWorldLetsEverythingCollide) {
  TempDir assets("salto-layers");
  assets.Write("physics/layers.json", R"({"layers": ["Default"], "ignore": [["Default", "Ghost"]]})");
  // Kept so that the redirected folder can be restored at the end.
  const std::filesystem::path shipped = Application::AssetsFolder();
  Application::SetAssetsFolder(assets.Path());
  AssetCache::Clear();
  {
    // Must exist before the world, whose construction logs the error expected below.
    LogCapture log;
    PhysicsWorld world;
    // One unknown name rejects the whole table, although "Default" itself is valid.
    EXPECT_TRUE(world.Layers().IsPermissive());
    EXPECT_TRUE(world.Layers().Collides(0, 0));
    EXPECT_TRUE(log.Contains("physics/layers.json: at /ignore/0/1: unknown layer \"Ghost\"", LogLevel::Error));
  }
  Application::SetAssetsFolder(shipped);
  // Without this, later tests could be served results cached while the temporary folder was in
  // use.
  AssetCache::Clear();
}

TEST_F(PhysicsFixture, AnUnknownLayerNameIsLoggedWithTheObjectsPath) {
  LoadScene(R"({"objects": [{"name": "Odd", "components": [{"BoxCollider": {"layer": "Lava"}}]}]})");
  // The message is already there after loading, before any step; the step that follows runs the
  // world with that collider in the scene.
  EXPECT_TRUE(GetLog().Contains("/Odd: unknown layer \"Lava\"", LogLevel::Error));
  StepPhysics();
}

}  // namespace
}  // namespace salto::test
