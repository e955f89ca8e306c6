// The torus ring: its look by game mode, passing it, and its damage reaction.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Time.h"
#include "game/level/GameManager.h"
#include "game/track/TorusObstacle.h"
#include "tests/support/Approx.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// The two outfits share one mesh and differ only in colour, red at index 0 and green at index 1,
// so a tint read back shows which outfit was used. The two default colours also differ from each
// other and from both outfits, so a mix-up between torus and disc fails a test.
constexpr const char* kSkins = R"("SwitchSkins": {"skins": [
    {"mesh": "meshes/girl_body.json", "col": [1, 0, 0, 1]},
    {"mesh": "meshes/girl_body.json", "col": [0, 1, 0, 1]}],
    "_defaultColor": [0.9, 0.9, 0.9, 1], "_defaultColorDisc": [0.2, 0.3, 0.4, 1]})";
// The ring refers to outfit 1, the green one. The mesh list does not run in the order of the mode
// numbers: mode 1 shows entry 0 and mode 0 shows entry 1.
constexpr const char* kRing = R"({"TorusObstacle": {"_playerSkin": 1,
    "_meshTorus": ["meshes/ring_torus.json", "meshes/unit_box.json"]}})";

class TorusObstacleTest : public test::GameFixture {
 protected:
  /// A ring whose opening she runs through; the mode and scale are set before its start.
  void Load(int mode, float scale = 1.0f) {
    LevelBuilder level;
    level.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), "", "", kSkins).Ring("Ring", {0, 1.2f, 3}, kRing);
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    // The ring reads mode, scale and outfit when it starts, so all of them must be in place after
    // the load and before the first frame below.
    Settings().SetPlayGameMode(mode);
    Settings().SetScaleTorus(scale);
    // Each load makes a new texture and keeps it here, so a test can check that the ring shows
    // this very object and not merely an equal one.
    icon = std::make_shared<Texture>(2, 2, Color::White());
    Player().GetSkins()->Skins()[1].texture = icon;
    StepFrames(1);
  }
  TorusObstacle& Ring() { return Get<TorusObstacle>("/Ring"); }
  Color Tint(const char* path) {
    return Get<MeshRenderer>(std::string("/Ring/Visual/") + path).GetMaterial()->GetColor("_Color");
  }
  std::shared_ptr<Texture> icon;
};

TEST_F(TorusObstacleTest, InPickupModeTheRingWearsItsOutfitHasNoSolidPartsAndPassingItGivesTheOutfitQuietly) {
  Load(1, 1.5f);
  // The scale setting widens the ring in x and z only: 1.5 gives (1.5, 1, 1.5).
  EXPECT_TRUE(test::VecNear(Get<Transform>("/Ring").LocalScale(), Vec3(1.5f, 1.0f, 1.5f), 0.0f));
  EXPECT_EQ(Tint("Torus"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(Tint("Disc"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(Get<MeshRenderer>("/Ring/Visual/Icon").GetMaterial()->GetTexture("_MainTex"), icon);
  EXPECT_FALSE(Object("/Ring/Frame").ActiveSelf());
  EXPECT_EQ(Get<MeshFilter>("/Ring/Visual/Torus").GetMesh()->AssetPath(), "meshes/ring_torus.json");
  EXPECT_FALSE(Get<ParticleSystem>("/Ring/TrueFX").IsPlaying()) << "stopped at the start";
  EXPECT_FALSE(Get<ParticleSystem>("/Ring/DamageFX").IsPlaying());

  // A later change of the scale does not reach a started ring.
  Settings().SetScaleTorus(3.0f);
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Ring().IsPassed(); }, 2.0));
  EXPECT_FALSE(Get<BoxCollider>("/Ring").IsEnabled());
  EXPECT_FALSE(Get<ParticleSystem>("/Ring/TrueFX").IsPlaying());
  // The outfit's green on her sparkle is the sign that she was given outfit 1; obstacle mode
  // checks the same.
  EXPECT_EQ(Get<ParticleSystemRenderer>("/Girl/Player/Sparkle").GetMaterial()->GetColor("_Color"), (Color{0, 1, 0, 1}));
  // The run stops on the frame that reports the pass, when the trigger may still be waiting or the
  // animator may already have taken it and entered the spin state. Either counts.
  EXPECT_TRUE(Get<Animator>("/Ring").IsTriggerSet("Play") || Get<Animator>("/Ring").CurrentStateName() == "spin");
  EXPECT_TRUE(test::VecNear(Get<Transform>("/Ring").LocalScale(), Vec3(1.5f, 1.0f, 1.5f), 0.0f));
}

TEST_F(TorusObstacleTest, InObstacleModeTheRingKeepsItsDefaultColoursAndSolidPartsUntilPassedWithTheSuccessEffect) {
  Load(0);
  EXPECT_EQ(Tint("Torus"), (Color{0.9f, 0.9f, 0.9f, 1}));
  EXPECT_EQ(Tint("Disc"), (Color{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_EQ(Get<MeshRenderer>("/Ring/Visual/Icon").GetMaterial()->GetTexture("_MainTex"), icon);
  EXPECT_TRUE(Object("/Ring/Frame").ActiveSelf());
  EXPECT_EQ(Get<MeshFilter>("/Ring/Visual/Torus").GetMesh()->AssetPath(), "meshes/unit_box.json");
  StartGame();
  ASSERT_TRUE(RunUntilFor([&] { return Ring().IsPassed(); }, 2.0));
  EXPECT_TRUE(Get<ParticleSystem>("/Ring/TrueFX").IsPlaying());
  EXPECT_FALSE(Object("/Ring/Frame").ActiveSelf()) << "no hit once passed";
  EXPECT_EQ(Get<ParticleSystemRenderer>("/Girl/Player/Sparkle").GetMaterial()->GetColor("_Color"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(Player().GetState(), StatePlayer::Run);
}

TEST_F(TorusObstacleTest, APartOfARingNeitherScalesNorTintsNorSetsAnIcon) {
  Load(0, 2.0f);  // obstacle mode: the parts are active and start
  auto& part = Get<TorusObstacle>("/Ring/Frame/Top");
  // The scale setting of 2 would have shown here as (2, 1, 2).
  EXPECT_TRUE(test::VecNear(part.GetTransform().LocalScale(), Vec3(1.0f), 0.0f));
  EXPECT_EQ(part.AnimatorTorus(), &Get<Animator>("/Ring")) << "the nearest parent's controller";
  // A part with renderers of its own leaves them alone.
  LevelBuilder level;
  level.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), "", "", kSkins).Add(R"({"name": "Part", "components": [
      {"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}},
      {"TorusObstacle": {"_playerSkin": 1, "_materialTorus": ["."], "_materialIcon": "."}}]})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(1);
  // Asking for a material instance, rather than comparing colours, also catches a tint that
  // happens to equal the material's own colour.
  EXPECT_FALSE(Get<MeshRenderer>("/Part").HasMaterialInstance());
}

TEST_F(TorusObstacleTest, TheDamageReactionPlaysOnceFlashesTheScreenAndPutsTheTimeScaleBack) {
  Load(0);
  StepFrames(5);
  // A scale other than 1 is needed, or the reset checked below would pass without anything
  // happening.
  Time::SetTimeScale(0.5f);
  auto& damage = Get<ParticleSystem>("/Ring/DamageFX");
  auto& fade = *GameManager::Instance->FadeImage();
  // Other routines may already be running, so the flash is counted as one more than this number.
  const std::size_t routines = GetEngine().Routines().RunningCount();
  Ring().DamageAnimation();
  EXPECT_TRUE(Ring().IsDamaged());
  EXPECT_TRUE(damage.IsPlaying());
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(GetEngine().Routines().RunningCount(), routines + 1) << "the flash runs on the ring";
  // These frames let the flash become visible and the effect move on from its beginning, so that a
  // restart by the second call would change the playback time.
  StepFrames(6);
  EXPECT_GT(fade.GetColor().a, 0.0f);
  const float age = damage.PlaybackTime();
  // No frame runs between reading the age and comparing it, which is why the two times must be
  // exactly equal.
  Ring().DamageAnimation();
  EXPECT_EQ(damage.PlaybackTime(), age) << "no second damage effect";
  EXPECT_EQ(GetEngine().Routines().RunningCount(), routines + 1) << "no second flash";
  RunFor(1.0);
  EXPECT_EQ(fade.GetColor(), (Color{1, 1, 1, 0})) << "the flash is over";

  Ring().ToCloseTorus();
  // Checked before another frame runs, while the animator has not yet had a chance to use up the
  // trigger.
  EXPECT_TRUE(Get<Animator>("/Ring").IsTriggerSet("Hit"));
}

}  // namespace
}  // namespace salto::game
