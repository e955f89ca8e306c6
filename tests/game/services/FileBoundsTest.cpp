// Numbers in scene, prefab and asset files that become a size, a count or a loop bound:
// each out-of-range value is one error naming the file and the JSON place, before any
// memory is taken for it (a pipe's smoothing of 1e9 threw bad_alloc, its sides of 1e8
// grew the process to 21 GB, a sound of 1e9 seconds threw bad_alloc).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "game/services/ServiceRegistration.h"
#include "tests/support/TempDir.h"
#include "tests/support/game/GameFixture.h"

namespace salto::game {
namespace {

class FileBoundsTest : public test::GameFixture {
 protected:
  FileBoundsTest() : _shipped(Application::AssetsFolder()) {
    RegisterServiceComponents();
    Application::SetAssetsFolder(_assets.Path());
  }
  ~FileBoundsTest() override {
    AssetCache::Clear();
    Application::SetAssetsFolder(_shipped);
  }

  /// The error of building a scene of one object with `components`, or "" when it builds.
  static std::string SceneError(const std::string& components) {
    const std::string text = R"({"objects": [{"name": "Thing", "components": [)" + components + "]}]}";
    Result<SceneDefinition> definition = SceneParser::ParseScene(text, "scenes/bounds.json", "bounds");
    if (!definition) return definition.GetError().ToString();
    Result<std::unique_ptr<Scene>> scene = SceneBuilder::BuildScene(definition.Value(), -1);
    return scene ? std::string() : scene.GetError().ToString();
  }

  template <typename T>
  std::string AssetError(const std::string& path, const std::string& text) {
    _assets.Write(path, text);
    Result<std::shared_ptr<T>> loaded = AssetCache::Load<T>(path);
    return loaded ? std::string() : loaded.GetError().ToString();
  }

  std::filesystem::path _shipped;
  test::TempDir _assets{"salto-bounds"};
};

struct BoundCase {
  const char* name;
  std::string text;     ///< the components of the object, or the asset file's text
  const char* asset;    ///< "" for a scene; else the asset path ("sounds/x.json" or "meshes/x.json")
  std::string expected;  ///< the file, place and message the error must hold
};

TEST_F(FileBoundsTest, EachOutOfRangeCountIsOneErrorAtItsPlace) {
  const std::string many(5000, 'x');
  std::string pathPoints;
  for (int i = 0; i < 1001; ++i) pathPoints += (i == 0 ? "" : ",") + fmt::format("[0, 0, {}]", i);
  std::string muscles;
  for (int i = 0; i < 65; ++i) muscles += std::string(i == 0 ? "" : ",") + "{}";
  const BoundCase cases[] = {
      {"pipe smoothing", R"({"MeshFilter": {}}, {"RouteMesh": {"_smoothing": 1000000000}})", "",
       "scenes/bounds.json: at /objects/0/components/1/RouteMesh/_smoothing: expected a number from 0 to 32, got 1000000000"},
      {"pipe sides", R"({"MeshFilter": {}}, {"RouteMesh": {"_sides": 100000000}})", "",
       "at /objects/0/components/1/RouteMesh/_sides: expected a number from 3 to 128, got 100000000"},
      {"chute segments", R"({"MeshFilter": {}}, {"RouteMesh": {"_segments": -1}})", "",
       "at /objects/0/components/1/RouteMesh/_segments: expected a number from 2 to 128, got -1"},
      {"particle cap", R"({"ParticleSystem": {"_maxParticles": 2000000000}})", "",
       "at /objects/0/components/0/ParticleSystem/_maxParticles: expected a number from 0 to 10000"},
      {"particle rate", R"({"ParticleSystem": {"_emissionRate": 1e30}})", "",
       "at /objects/0/components/0/ParticleSystem/_emissionRate: expected a number from 0 to 10000"},
      {"particle burst", R"({"ParticleSystem": {"_bursts": [{"time": 0, "count": 2000000000}]}})", "",
       "at /objects/0/components/0/ParticleSystem/_bursts/0/count: expected a number from 0 to 10000"},
      {"world text", R"({"WorldText": {"_text": ")" + many + R"("}})", "",
       "at /objects/0/components/0/WorldText/_text: expected a text of at most 4096 bytes, got 5000 bytes"},
      {"ragdoll limbs", R"({"ActiveRagdoll": {"_muscles": [)" + muscles + "]}}", "",
       "at /objects/0/components/0/ActiveRagdoll/_muscles: expected at most 64 entries, got an array of 65"},
      {"sound duration", R"({"layers": [{"duration": 1e9}]})", "sounds/long.json",
       "sounds/long.json: at /layers/0/duration: expected a number from 0 to 10, got 1000000000"},
      {"sound start", R"({"layers": [{"start": 1e9, "duration": 0.1}]})", "sounds/late.json",
       "sounds/late.json: at /layers/0/start: expected a number from 0 to 10"},
      {"sound layers", R"({"layers": [)" + [] {
         std::string layers;
         for (int i = 0; i < 33; ++i) layers += std::string(i == 0 ? "" : ",") + "{}";
         return layers;
       }() + "]}",
       "sounds/many.json", "sounds/many.json: at /layers: expected at most 32 entries, got an array of 33"},
      {"sphere vertices", R"({"shape": "sphere", "segments": 4096, "rings": 4096})", "meshes/ball.json",
       "meshes/ball.json: at /rings: these parameters make 16785409 vertices; a mesh may have at most 1048576"},
      {"plane vertices", R"({"shape": "plane", "subdivisionsX": 4096, "subdivisionsZ": 4096})", "meshes/plane.json",
       "meshes/plane.json: at /subdivisionsZ: these parameters make"},
      {"tube path", R"({"shape": "tube", "path": [)" + pathPoints + R"(], "radius": 0.5})", "meshes/tube.json",
       "meshes/tube.json: at /path: expected at most 1000 points, got 1001"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string asset = c.asset;
    std::string error;
    if (asset.empty()) {
      error = SceneError(c.text);
    } else if (asset.starts_with("sounds/")) {
      error = AssetError<SoundClip>(asset, c.text);
    } else {
      error = AssetError<Mesh>(asset, c.text);
    }
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST_F(FileBoundsTest, TheLargestValuesInRangeStillLoad) {
  EXPECT_EQ(SceneError(R"({"MeshFilter": {}}, {"RouteMesh": {"_smoothing": 32, "_sides": 128, "_segments": 128}})"), "");
  EXPECT_EQ(SceneError(R"({"ParticleSystem": {"_maxParticles": 10000, "_emissionRate": 10000}})"), "");
  EXPECT_EQ(AssetError<SoundClip>("sounds/ten.json", R"({"layers": [{"start": 0, "duration": 10}]})"), "");
  EXPECT_EQ(AssetError<Mesh>("meshes/ok.json", R"({"shape": "sphere", "segments": 1000, "rings": 1000})"), "");
}

TEST(ParticleBounds, AnEmitCountBeyondTheCapStopsAtTheCap) {
  // Code may ask for any count; the loop ends at the cap instead of running the count out.
  Engine engine;
  Scene* scene = engine.AttachScene(std::make_unique<Scene>("p", -1), LoadMode::Single);
  auto* system = scene->CreateObject("P")->AddComponent<ParticleSystem>();
  system->maxParticles = 100;
  system->Emit(2'000'000'000);
  EXPECT_EQ(system->ParticleCount(), 100u);
}

}  // namespace
}  // namespace salto::game
