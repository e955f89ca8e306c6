// Outfits: the start outfit, the delayed mesh swap, the tinted and restarted effects, the
// shuffle bag of random outfits, rings and the table's preview.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"

namespace salto::game {
namespace {

using test::LevelBuilder;

// Four outfits with meshes and colours that tell them apart; outfit 0's mesh is not the
// one the body starts with.
constexpr const char* kFourOutfits = R"("SwitchSkins": {"skins": [
    {"mesh": "meshes/girl_head.json", "col": [1, 0, 0, 1]},
    {"mesh": "meshes/unit_box.json", "col": [0, 1, 0, 1]},
    {"mesh": "meshes/ring_torus.json", "col": [0, 0, 1, 1]},
    {"mesh": "meshes/jump_ramp.json", "col": [1, 1, 0, 1]}]})";
constexpr const char* kOneOutfit = R"("SwitchSkins": {"skins": [{"mesh": "meshes/girl_head.json", "col": [1, 0, 1, 1]}]})";

// The helpers reach her through fixed scene paths under /Girl/Player. The tests tell a change by
// three traces: the body's mesh, the effect's colour and the effect's playback time.
class SkinsTest : public test::GameFixture {
 protected:
  // The skins argument is a JSON fragment for the table and playerFields one for the player
  // component. The function returns void because ASSERT_NE may only stand in such a function. The
  // default step of 1/60 s is longer than the 0.01 s swap delay, so one frame is enough for a
  // swap; tests that look inside the delay pass a smaller step or a longer delay.
  void Load(const char* skins, const std::string& playerFields = "", float frameStep = 1.0f / 60.0f) {
    LevelBuilder level;
    level.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), playerFields, "", skins);
    ASSERT_NE(LoadScene(level.Json()), nullptr);
    SetFrameStep(frameStep);
  }
  // The index is not checked here, so it must lie inside the loaded table, which is 0 to 3 for the
  // four outfits.
  std::shared_ptr<Mesh> OutfitMesh(int i) { return Player().GetSkins()->Skins()[static_cast<std::size_t>(i)].mesh; }
  // This is a reference to what the renderer holds now. A test that wants to compare with an
  // earlier mesh has to copy the pointer first.
  const std::shared_ptr<Mesh>& BodyMesh() { return Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh").SharedMesh(); }
  ParticleSystemRenderer& Effect(const char* name) { return Get<ParticleSystemRenderer>(std::string("/Girl/Player/") + name); }
  ParticleSystem& FirstEffect() { return Get<ParticleSystem>("/Girl/Player/Sparkle"); }
  /// The outfit whose colour the first effect wears.
  int TintedOutfit() {
    // The colours are compared exactly and the first match wins, so this only works while each
    // outfit in the table has a colour of its own. A colour that no outfit has gives -1.
    const Color c = Effect("Sparkle").GetMaterial()->GetColor("_Color");
    const auto& skins = Player().GetSkins()->Skins();
    for (std::size_t i = 0; i < skins.size(); ++i) {
      if (skins[i].col == c) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(SkinsTest, SheStartsInOutfitZeroAfterTheSwapDelayWithoutAnEffectAndTheOtherOutfitsInThePool) {
  // At 0.005 s a frame the delay spans two frames, so the first frame can show the old mesh and
  // the second the new one.
  Load(kFourOutfits, "", 0.005f);
  const std::shared_ptr<Mesh> before = BodyMesh();
  StepFrames(1);
  // Outfit 0 is on already, so the pool holds just the others. It is in table order here, which
  // lets the test compare it as a plain vector.
  EXPECT_EQ(Player().OutfitPool(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(BodyMesh(), before) << "0.005 s in, the 0.01 s delay has not run out";
  StepFrames(1);
  EXPECT_EQ(BodyMesh(), OutfitMesh(0));
  EXPECT_FALSE(Effect("Sparkle").HasMaterialInstance()) << "the start tints nothing";
  EXPECT_FALSE(Effect("Sparkle2").HasMaterialInstance());
}

TEST_F(SkinsTest, RandomOutfitsDrawEachOtherOutfitOnceThenOutfitZeroThenShuffleAgain) {
  Load(kFourOutfits);
  StepFrames(2);
  std::vector<int> drawn;
  // Eight draws make two full rounds of four: the three other outfits in some order, then outfit
  // 0, then the same again.
  for (int i = 0; i < 8; ++i) {
    // The effect has to age before each draw, here by 3/60 s. A restart is seen as a drop in
    // playback time, and there would be nothing to drop from if the effect still stood at zero.
    StepFrames(3);
    const float effectAge = FirstEffect().PlaybackTime();
    Player().RandomSelectedSkins();
    EXPECT_LT(FirstEffect().PlaybackTime(), effectAge) << "draw " << i << " restarts the effect";
    drawn.push_back(TintedOutfit());
    StepFrames(2);
    EXPECT_EQ(BodyMesh(), OutfitMesh(drawn.back())) << "draw " << i;
    EXPECT_EQ(Effect("Sparkle2").GetMaterial()->GetColor("_Color"), Effect("Sparkle").GetMaterial()->GetColor("_Color"));
  }
  const std::set<int> others{1, 2, 3};
  // The order within a round is random, so sets are compared. They also rule out repeats: draws of
  // 1, 1, 2 would leave a set of two, which cannot equal the three expected.
  EXPECT_EQ(std::set<int>(drawn.begin(), drawn.begin() + 3), others);
  EXPECT_EQ(drawn[3], 0);
  EXPECT_EQ(std::set<int>(drawn.begin() + 4, drawn.begin() + 7), others);
  EXPECT_EQ(drawn[7], 0);
  // Drawing outfit 0 ends the round, and the pool is already full again then, not only at the next
  // draw.
  EXPECT_EQ(Player().OutfitPool(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(SkinsTest, WithOneOutfitThePoolStaysEmptyAndEveryRandomChoicePutsOutfitZeroOnWithTheEffects) {
  Load(kOneOutfit);
  StepFrames(2);
  EXPECT_TRUE(Player().OutfitPool().empty());
  for (int i = 0; i < 3; ++i) {
    StepFrames(3);
    // With a single outfit the body already wears the right mesh, so a swap would change nothing
    // visible. Taking the mesh off first makes the check below prove that it was put on again.
    Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh").SetSharedMesh(nullptr);
    const float effectAge = FirstEffect().PlaybackTime();
    Player().RandomSelectedSkins();
    EXPECT_EQ(TintedOutfit(), 0);
    EXPECT_LT(FirstEffect().PlaybackTime(), effectAge);
    StepFrames(1);
    EXPECT_EQ(BodyMesh(), OutfitMesh(0));
    EXPECT_TRUE(Player().OutfitPool().empty());
  }
}

TEST_F(SkinsTest, TwoChangesWithinTheSwapDelaySwapTheMeshTwiceInTheirOrder) {
  // At 0.02 s a frame the 0.1 s delay lasts five frames. The ten frames first let the start
  // outfit's own swap finish (0.2 s). The second change then comes 0.04 s after the first, so the
  // swaps fall due at 0.10 s and 0.14 s.
  Load(kFourOutfits, R"("_duartionMesh": 0.1)", 0.02f);
  StepFrames(10);
  Player().RandomSelectedSkins();
  const int first = TintedOutfit();
  StepFrames(2);
  Player().RandomSelectedSkins();
  const int second = TintedOutfit();
  // Both draws come from the same round of the pool and so must differ; with equal outfits the
  // mesh checks could not tell the two swaps apart.
  ASSERT_NE(first, second);
  StepFrames(3);  // 0.1 s after the first change
  // The first swap still happens although a newer change is waiting: the second neither cancels it
  // nor pushes it back.
  EXPECT_EQ(BodyMesh(), OutfitMesh(first));
  StepFrames(2);
  EXPECT_EQ(BodyMesh(), OutfitMesh(second));
}

TEST_F(SkinsTest, ARingOfTheOutfitSheWearsStillRestartsTheEffectAndSwapsTheMesh) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), "", "", kFourOutfits).Ring("Ring", {0, 1.2f, 3},
                                                                             R"({"TorusObstacle": {"_playerSkin": 0}})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(2);
  StartGame();
  StepFrames(20);
  // She wears outfit 0 and the ring gives outfit 0, so the mesh is removed to make the swap
  // visible. The 20 frames before have aged the effect for the same reason.
  Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh").SetSharedMesh(nullptr);
  const float effectAge = FirstEffect().PlaybackTime();
  // The ring's collider going off is the sign that she has taken it.
  ASSERT_TRUE(RunUntilFor([&] { return !Get<BoxCollider>("/Ring").IsEnabled(); }, 2.0));
  EXPECT_LT(FirstEffect().PlaybackTime(), effectAge);
  EXPECT_EQ(TintedOutfit(), 0);
  StepFrames(1);
  EXPECT_EQ(BodyMesh(), OutfitMesh(0));
  EXPECT_EQ(Player().OutfitPool(), (std::vector<std::int32_t>{1, 2, 3})) << "a ring leaves the pool alone";
}

TEST_F(SkinsTest, ThePreviewClampsItsIndexWritesItBackAndDressesTheModel) {
  Load(kFourOutfits);
  StepFrames(2);
  SwitchSkins& table = *Player().GetSkins();
  struct Case {
    std::int32_t set;
    std::int32_t shown;
  };
  // The order of the cases matters, because an unchanged index does nothing. The shown outfits 3,
  // 0 and 2 each differ from the one before, so every case is a real change: 7 is cut to the last
  // index 3, and -2 is raised to 0.
  for (const Case c : {Case{7, 3}, Case{-2, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.set);
    Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh").SetSharedMesh(nullptr);
    StepFrames(3);
    const float effectAge = FirstEffect().PlaybackTime();
    table.n = c.set;
    StepFrames(1);
    // The table's own field holds the clamped value after the frame, not the one that was set.
    EXPECT_EQ(table.n, c.shown);
    if (c.shown == 0) {
      // The preview last showed outfit 3; 0 differs, so it dresses again.
      EXPECT_EQ(BodyMesh(), OutfitMesh(0));
    } else {
      EXPECT_EQ(BodyMesh(), OutfitMesh(c.shown));
    }
    EXPECT_EQ(TintedOutfit(), c.shown);
    EXPECT_EQ(Effect("Sparkle2").GetMaterial()->GetColor("_Color"), Player().GetSkins()->Skins()[c.shown].col);
    EXPECT_LT(FirstEffect().PlaybackTime(), effectAge);
  }
  // An unchanged index does nothing.
  Get<SkinnedMeshRenderer>("/Girl/Player/Body/Mesh").SetSharedMesh(nullptr);
  StepFrames(2);
  EXPECT_EQ(BodyMesh(), nullptr);
}

TEST_F(SkinsTest, AnEmptyTableOrAnOutfitBeyondItIsLoggedAndSkipped) {
  LevelBuilder level;
  level.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), "", "", R"("SwitchSkins": {"skins": []})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  StepFrames(5);
  EXPECT_TRUE(GetLog().Contains("the skin table is empty", LogLevel::Error));
  // Five frames have run, so a count of exactly two also shows that the preview does not log its
  // error again on every frame.
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 2) << "once at the start, once by the preview";
  // A random choice from an empty table has to return without an outfit and leave the pool empty.
  Player().RandomSelectedSkins();
  EXPECT_TRUE(Player().OutfitPool().empty());

  LevelBuilder ringLevel;
  // The table has outfits 0 to 3, so 9 lies beyond it. The error is reported twice: when the level
  // loads and when she takes the ring.
  ringLevel.Floor(-5, 40).Girl(Vec3(0.0f), Vec3(0.0f), "", "", kFourOutfits)
      .Ring("Ring", {0, 1.2f, 3}, R"({"TorusObstacle": {"_playerSkin": 9}})");
  ASSERT_NE(LoadScene(ringLevel.Json()), nullptr);
  StepFrames(2);
  EXPECT_TRUE(GetLog().Contains("ring /Ring: outfit 9 is not in the player's skin table", LogLevel::Error));
  StartGame();
  // The load has already logged an error about this ring. Clearing the log makes sure that the
  // next check finds the one from taking it.
  GetLog().Clear();
  ASSERT_TRUE(RunUntilFor([&] { return !Get<BoxCollider>("/Ring").IsEnabled(); }, 2.0));
  EXPECT_TRUE(GetLog().Contains("ring /Ring gives outfit 9", LogLevel::Error));
  // The start outfit tints nothing, so an effect still without a material instance shows that the
  // ring's outfit was not applied.
  EXPECT_FALSE(Effect("Sparkle").HasMaterialInstance()) << "the outfit stays";
}

}  // namespace
}  // namespace salto::game
