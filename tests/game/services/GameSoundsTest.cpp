// The game's sounds: which moments of a run sound, the screens' taps and the coins, and
// the stored sound setting muting them all.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/screens/ScreenRegistration.h"
#include "game/screens/SoundToggle.h"
#include "game/services/GameSounds.h"
#include "game/services/ServiceRegistration.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "tests/game/services/ContentRun.h"
#include "tests/support/game/GameFixture.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/game/StateRecorder.h"

namespace salto::game {
namespace {

using modules::saves::Saves;

class GameSoundsTest : public test::GameFixture {
 protected:
  GameSoundsTest() : audio(GetEngine().AddSubsystem<AudioSystem>(false)) {
    RegisterScreenComponents();
    RegisterServiceComponents();
  }

  /// Loads a level and journals every sound its player's GameSounds asks for.
  void Load(const std::string& level) {
    ASSERT_NE(LoadScene(level), nullptr);
    GameSounds* sounds = Player().GetSceneObject().GetComponent<GameSounds>();
    ASSERT_NE(sounds, nullptr) << "the playable girl carries the sounds";
    sounds->OnSound.Subscribe([this](GameSound s) {
      heard += (heard.empty() ? "" : " ") + std::string(ToString(s));
    });
  }

  /// A floor, the playable girl at z 0 and the shipped ramp at z 3.
  static std::string RampLevel(const std::string& girlOverride = "{}") {
    test::LevelBuilder level;
    level.Floor(-5, 30)
        .Add(R"({"prefab": "prefabs/player.json", "name": "Girl", "override": )" + girlOverride + "}")
        .Prefab("prefabs/track/jump_ramp.json", "Ramp", {0, 0, 3});
    return level.Json();
  }

  AudioSystem& audio;
  std::string heard;
};

TEST_F(GameSoundsTest, ARunThroughTheShippedElementsSoundsEachMomentOnce) {
  Load(test::ContentRunLevel());
  StepFrames(1);
  PlayerHandler& player = Player();
  test::StateRecorder states(player);
  StartGame();
  bool tapped = false;
  const bool won = RunUntilFor([&] {
    TapOnBarWhenFacingUp(tapped);  // on the bar she lets go once she faces up and ahead
    return !Wins().empty();
  }, 20.0);
  ASSERT_TRUE(won) << states.Text();
  EXPECT_EQ(states.Text(), "Idle Run Jump RotateHorizontal Jump Pipe Slide Jump Win");
  // The ramp's launch, the grip, the let-go, the ring, into the slide and off it, the
  // pool, the win event.
  EXPECT_EQ(heard, "TakeOff Landing TakeOff Ring Landing TakeOff Splash Win");
  EXPECT_EQ(audio.PlayedCount(), 8u) << "every moment has its clip";
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 0);
}

TEST_F(GameSoundsTest, ABackwardRampEntryFallsAndAForwardOneTakesOff) {
  struct Case {
    const char* name;
    float yaw;
    const char* heard;
  };
  const Case cases[] = {{"forward", 0.0f, "TakeOff"}, {"backward", 180.0f, "Fall"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    Load(RampLevel());
    Player().GetTransform().SetRotation(math::Euler(0.0f, c.yaw, 0.0f));
    StepFrames(1);
    StartGame();
    RunUntilFor([&] { return Player().GetState() == StatePlayer::Jump || Player().GetState() == StatePlayer::Dead; }, 3.0);
    StepFrames(2);
    EXPECT_EQ(heard, c.heard);
  }
}

TEST_F(GameSoundsTest, TheStoredSoundSettingMutesTheClipsNotTheMoments) {
  struct Case {
    int setting;
    std::uint64_t played;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.setting);
    heard.clear();
    const std::uint64_t before = audio.PlayedCount();
    Saves::SoundSetting().SetValue(c.setting);
    SoundToggle::ApplyStoredSetting();
    Load(RampLevel());
    StepFrames(1);
    StartGame();
    RunUntilFor([&] { return Player().GetState() == StatePlayer::Jump; }, 3.0);
    StepFrames(2);
    EXPECT_EQ(heard, "TakeOff");
    EXPECT_EQ(audio.PlayedCount() - before, c.played);
  }
}

TEST_F(GameSoundsTest, TheScreensTapAndGrowingCoinsChink) {
  test::LevelBuilder level(test::LevelBuilder::Parts{.screens = false});
  level.Floor(-5, 10)
      .Add(R"({"prefab": "prefabs/player.json", "name": "Girl"})")
      .Add(R"({"name": "Level screens", "components": [{"LevelScreens": {"_screens": "prefabs/screens/screens.json"}}]})");
  Load(level.Json());
  StepFrames(1);
  ASSERT_TRUE(IsAlive(modules::ui::UI::Instance));
  SceneObject* screens = &modules::ui::UI::Instance->GetSceneObject();
  auto* sound = screens->FindPath("Start/Sound") ? screens->FindPath("Start/Sound")->GetComponent<ui::Toggle>() : nullptr;
  ASSERT_NE(sound, nullptr) << "the start screen's sound switch";
  sound->SetIsOn(false);
  sound->SetIsOn(true);
  EXPECT_EQ(heard, "Tap Tap");

  heard.clear();
  const std::int32_t coins = Saves::SoftCurrency().Value();
  Saves::SoftCurrency().SetValue(coins + 25);
  Saves::SoftCurrency().SetValue(coins + 5);  // spent: no sound
  EXPECT_EQ(heard, "Coin");

  // The start button raises the game start and taps.
  heard.clear();
  ui::Button* play = screens->FindPath("Start/TapAnywhere")->GetComponent<ui::Button>();
  ASSERT_NE(play, nullptr);
  play->Click();
  EXPECT_EQ(heard, "Tap");
}

}  // namespace
}  // namespace salto::game
