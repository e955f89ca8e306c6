// The game's members of the console's options container: their ranges and steps, the
// tuning record they read and write, what they do without a level, and the wipe of
// every stored preference.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/GameplayOptions.h"
#include "devtools/PanelWidget.h"
#include "engine/console/DebugOptions.h"
#include "engine/core/Application.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerSettings.h"
#include "modules/saves/Saves.h"
#include "tests/devtools/DevtoolsFixture.h"

namespace salto::devtools {
namespace {

using console::DebugOptions;
using console::OptionKind;
using game::GameManager;
using game::PlayerSettings;
using modules::saves::Saves;

constexpr std::string_view kGameplay = GameplayOptions::kCategory;

// Tests of the options as a debug build has them. LoadLevel supplies the live manager and record
// that the number options work on; tests that leave it out see the options without a level.
class GameplayOptionsTest : public test::DevtoolsFixture {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the bodies can dereference the
    // results of GetFloat and GetInt without asking about the build.
    if (!DebugOptions::kEnabled) GTEST_SKIP() << "release builds have no console options";
  }
  /// A level scene's game manager with the shipped tuning record.
  PlayerSettings& LoadLevel() {
    LoadScene(R"({"objects": [{"name": "GameManager", "components": [{"GameManager": {"_playerSettings": "settings/player_settings.json"}}]}]})");
    StepFrames(1);
    // An ASSERT would not compile here, because it returns void from a function that returns a
    // reference.
    EXPECT_TRUE(IsAlive(GameManager::Instance));
    // The reference owns nothing. It stays valid while something else holds the record, so a test
    // that drops the level and reads the record later takes a shared_ptr too.
    return *GameManager::Instance->PlayerSettings();
  }
};

// What DebugOptions should report for one number option, with a read function that goes straight
// to the record. A test can thus check a write without relying on the option's own getter.
struct NumberOption {
  const char* name;
  OptionKind kind;
  double min, max, step;
  // Takes a captureless lambda. The int mode is converted to float so that all the rows share one
  // signature.
  float (*read)(const PlayerSettings&);
};

// The names are lookup keys and must match the registered spelling letter for letter.
const NumberOption kNumberOptions[] = {
    {"SclaeTorus", OptionKind::Float, 0, 100, 0.1, [](const PlayerSettings& s) { return s.ScaleTorus(); }},
    {"TapSecondDelay", OptionKind::Float, 0, 10, 0.1, [](const PlayerSettings& s) { return s.TapDelay(); }},
    {"DefaultRotate", OptionKind::Float, 0, 100, 0.1, [](const PlayerSettings& s) { return s.DefaultSpeedRotate(); }},
    {"PlayGameMode", OptionKind::Int, 0, 1, 1, [](const PlayerSettings& s) { return static_cast<float>(s.PlayGameMode()); }},
};

TEST_F(GameplayOptionsTest, SixMembersUnderGameplayWithTheirRangesAndSteps) {
  std::vector<std::string> names;
  for (const console::DebugOption& option : DebugOptions::All()) {
    if (option.category == kGameplay) names.push_back(option.name);
  }
  // The whole list is compared, so a missing or extra member fails, and so does a change in the
  // order that All returns.
  EXPECT_EQ(names, (std::vector<std::string>{"SclaeTorus", "TapSecondDelay", "DefaultRotate", "PlayGameMode", "DeletePrefs",
                                             "ShowReview"}));
  for (const NumberOption& o : kNumberOptions) {
    SCOPED_TRACE(o.name);
    const console::DebugOption* option = DebugOptions::Find(kGameplay, o.name);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->kind, o.kind);
    EXPECT_DOUBLE_EQ(option->min, o.min);
    EXPECT_DOUBLE_EQ(option->max, o.max);
    // A step of 0.1 that has passed through a float is off by about 1.5e-9, more than
    // EXPECT_DOUBLE_EQ accepts. The limits are whole numbers and have no such error.
    EXPECT_NEAR(option->step, o.step, 1e-7);
  }
  for (const char* button : {"DeletePrefs", "ShowReview"}) {
    const console::DebugOption* option = DebugOptions::Find(kGameplay, button);
    ASSERT_NE(option, nullptr) << button;
    EXPECT_EQ(option->kind, OptionKind::Button) << button;
  }
}

TEST_F(GameplayOptionsTest, TheNumberOptionsReadAndWriteTheLevelsTuningRecordWithinTheirRangeAndStep) {
  PlayerSettings& settings = LoadLevel();
  // The shipped record's values come through.
  EXPECT_FLOAT_EQ(*DebugOptions::GetFloat(kGameplay, "SclaeTorus"), settings.ScaleTorus());
  // The getters return something that is dereferenced without a check here, since the ranges test
  // already covers that these options exist.
  EXPECT_FLOAT_EQ(*DebugOptions::GetFloat(kGameplay, "TapSecondDelay"), settings.TapDelay());
  EXPECT_FLOAT_EQ(*DebugOptions::GetFloat(kGameplay, "DefaultRotate"), settings.DefaultSpeedRotate());
  EXPECT_EQ(*DebugOptions::GetInt(kGameplay, "PlayGameMode"), settings.PlayGameMode());

  struct Case {
    const char* option;
    float written;
    float stored;  // what the record holds afterwards
  };
  // A written value is rounded to the 0.1 step and held within the range: 1.26 becomes 1.3, 0.04
  // becomes 0, 250 stops at 100 and -3 at 0. 100.04 gives 100 whether it is rounded or limited.
  const Case cases[] = {
      {"SclaeTorus", 2.5f, 2.5f},     {"SclaeTorus", 1.26f, 1.3f},    {"SclaeTorus", 250.0f, 100.0f},
      {"SclaeTorus", -3.0f, 0.0f},    {"TapSecondDelay", 0.3f, 0.3f}, {"TapSecondDelay", 12.0f, 10.0f},
      {"TapSecondDelay", 0.04f, 0.0f}, {"DefaultRotate", 33.3f, 33.3f}, {"DefaultRotate", 100.04f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " ← " + std::to_string(c.written));
    // SetFloat returns true even when rounding or the range changes the number, so the result says
    // that the write was accepted, not that this exact value is stored.
    ASSERT_TRUE(DebugOptions::SetFloat(kGameplay, c.option, c.written));
    // Comparing through string_view compares the text and not the addresses of the literals. The
    // search finds a row for each case, as the three names used above are all in the table.
    const NumberOption& o = *std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                          [&](const NumberOption& n) { return std::string_view(n.name) == c.option; });
    EXPECT_NEAR(o.read(settings), c.stored, 1e-5);
    EXPECT_NEAR(*DebugOptions::GetFloat(kGameplay, c.option), c.stored, 1e-5) << "the option reads the record back";
  }
  // Each option touches its own value only.
  EXPECT_NEAR(settings.ScaleTorus(), 0.0f, 1e-6);
  // What remains is the result of each option's last case: 0.04 was rounded to 0 for the delay,
  // and 100.04 ended at 100 for the rotation.
  EXPECT_NEAR(settings.TapDelay(), 0.0f, 1e-6);
  EXPECT_NEAR(settings.DefaultSpeedRotate(), 100.0f, 1e-5);

  // A change made to the record elsewhere shows at once: the options keep no value.
  settings.SetScaleTorus(7.0f);
  EXPECT_FLOAT_EQ(*DebugOptions::GetFloat(kGameplay, "SclaeTorus"), 7.0f);
}

TEST_F(GameplayOptionsTest, PlayGameModeCanOnlyBeZeroOrOne) {
  PlayerSettings& settings = LoadLevel();
  struct Case {
    int written;
    int stored;
  };
  // Values outside the range go to the nearer end, so 2 and 7 give 1 while -1 and -100 give 0. The
  // last case leaves 0 in the record for the check after the loop.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 0}, {7, 1}, {-100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_TRUE(DebugOptions::SetInt(kGameplay, "PlayGameMode", c.written));
    EXPECT_EQ(settings.PlayGameMode(), c.stored);
  }
  // The false return is what shows the refusal; the record goes on holding the 0 from the last
  // case.
  EXPECT_FALSE(DebugOptions::SetFloat(kGameplay, "PlayGameMode", 0.4f)) << "an int option takes no fractions";
  EXPECT_EQ(settings.PlayGameMode(), 0);
}

TEST_F(GameplayOptionsTest, ChangesLastAcrossLevelScenesAndAreNeverStored) {
  PlayerSettings& settings = LoadLevel();
  ASSERT_TRUE(DebugOptions::SetFloat(kGameplay, "TapSecondDelay", 0.7f));
  // The next level scene's manager holds the same shared record.
  PlayerSettings& next = LoadLevel();
  // The same address means the second load reused the record in memory instead of building a new
  // one from the file, which is why 0.7 outlives the scene change.
  EXPECT_EQ(&next, &settings);
  EXPECT_NEAR(*DebugOptions::GetFloat(kGameplay, "TapSecondDelay"), 0.7f, 1e-6);
  EXPECT_TRUE(Store().Keys().empty()) << "options write nothing to the preference store";
}

TEST_F(GameplayOptionsTest, WithoutALiveGameManagerTheyReadZeroAndIgnoreWrites) {
  // Run in three states: no manager yet, a handle whose manager is gone, and a live manager
  // without a record. The setters return true in each, so true does not promise that anything was
  // stored.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const NumberOption& o : kNumberOptions) {
      SCOPED_TRACE(o.name);
      if (o.kind == OptionKind::Float) {
        EXPECT_EQ(*DebugOptions::GetFloat(kGameplay, o.name), 0.0f);
        // 5 lies within the range of all three float options and is not zero, so a value that had
        // been kept would show in the next read.
        EXPECT_TRUE(DebugOptions::SetFloat(kGameplay, o.name, 5.0f));
        EXPECT_EQ(*DebugOptions::GetFloat(kGameplay, o.name), 0.0f);
      } else {
        EXPECT_EQ(*DebugOptions::GetInt(kGameplay, o.name), 0);
        EXPECT_TRUE(DebugOptions::SetInt(kGameplay, o.name, 1));
        EXPECT_EQ(*DebugOptions::GetInt(kGameplay, o.name), 0);
      }
    }
  };
  check("no level scene was ever loaded");

  // A level whose manager is gone: the handle is dead, the record untouched.
  PlayerSettings& settings = LoadLevel();
  const float scale = settings.ScaleTorus();
  // Shares ownership of the record so that it can still be read after the manager has been
  // destroyed and check has tried to write to it.
  std::shared_ptr<PlayerSettings> keep = GameManager::Instance->PlayerSettings();
  LoadScene(R"({"objects": [{"name": "Boot"}]})");
  StepFrames(1);
  ASSERT_FALSE(IsAlive(GameManager::Instance));
  check("the level was unloaded");
  EXPECT_EQ(keep->ScaleTorus(), scale);

  // A manager without a tuning record.
  LoadScene(R"({"objects": [{"name": "GameManager", "components": [{"GameManager": {}}]}]})");
  StepFrames(1);
  ASSERT_TRUE(IsAlive(GameManager::Instance));
  check("the manager has no record");
}

TEST_F(GameplayOptionsTest, ShowReviewDoesNothing) {
  PlayerSettings& settings = LoadLevel();
  const float scale = settings.ScaleTorus();
  // A stored key gives a wipe like that of DeletePrefs something to remove, so it would be noticed
  // here.
  Store().SetInt("Level", 4);
  ASSERT_TRUE(DebugOptions::Press(kGameplay, "ShowReview"));
  StepFrames(1);
  EXPECT_FALSE(Application::QuitRequested());
  EXPECT_EQ(Store().GetInt("Level"), 4);
  EXPECT_EQ(settings.ScaleTorus(), scale);
}

TEST_F(GameplayOptionsTest, DeletePrefsWipesTheStoreOnDiskAndQuitsSoTheNextStartIsAFreshInstallation) {
  // A player who has played a while and moved the overlay.
  ASSERT_TRUE(Saves::IsFirstApplicationStart());
  Saves::LevelComplete().SetValue(5);
  Saves::SoftCurrency().SetValue(340);
  Saves::SoundSetting().SetValue(0);
  Store().SetFloat(PanelWidget::kPositionXKey, 120.0f);
  Store().SetFloat(PanelWidget::kPositionYKey, -40.0f);
  // Restart would save while closing the store; saving explicitly first turns a write error into a
  // test failure at this point.
  ASSERT_TRUE(Store().Save().Ok());
  Restart();
  // The answer flips from true to false across the restart, which shows that the data written
  // above was read back from the file.
  ASSERT_FALSE(Saves::IsFirstApplicationStart());
  ASSERT_EQ(Saves::LevelComplete().Value(), 5);

  ASSERT_TRUE(DebugOptions::Press(kGameplay, "DeletePrefs"));
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_TRUE(Store().Keys().empty());
  {
    // The file is empty already, not only the store in memory: a killed process keeps it so.
    PreferenceStore onDisk(Store().Path());
    EXPECT_TRUE(onDisk.Keys().empty());
  }

  // The next start.
  Restart();
  // Restart resets only the saves registry and the preference store. The quit request lives in
  // Application and has to be cleared separately.
  Application::ClearQuitRequest();
  EXPECT_EQ(Saves::LevelComplete().Value(), 0);
  EXPECT_EQ(Saves::SoftCurrency().Value(), 0);
  // Sound falls back to 1 and not to 0, so the 0 stored earlier is really gone.
  EXPECT_EQ(Saves::SoundSetting().Value(), 1);
  EXPECT_EQ(Saves::PrivacyPolicy().Value(), 0);
  EXPECT_TRUE(Saves::IsFirstApplicationStart());
  // Using the saves again writes four keys. Level, currency and privacy policy were read just
  // above and are not among them, so reading a value does not store it.
  EXPECT_EQ(Store().Keys(),
            (std::vector<std::string>{"CurrentApplicationVersion", "FirstApplicationStart", "SoundSetting", "VibrationSetting"}));

  // The overlay widget is back at its default place.
  LoadCanvas(test::Element("Widget", R"({"Image": {}}, {"PanelWidget": {"_panel": ".", "_defaultPosition": [-200, 300, 0]}})"));
  // With the stored 120 and -40 wiped, the widget takes the first two numbers of _defaultPosition.
  EXPECT_EQ(Get<ui::RectTransform>("/Canvas/Widget").AnchoredPosition(), Vec2(-200.0f, 300.0f));
}

// Not skipped in release builds: there the container must hold none of them.
class GameplayOptionsPresenceTest : public test::DevtoolsFixture {};

TEST_F(GameplayOptionsPresenceTest, TheOptionsExistInDebugBuildsOnly) {
  for (const char* name : {"SclaeTorus", "TapSecondDelay", "DefaultRotate", "PlayGameMode", "DeletePrefs", "ShowReview"}) {
    EXPECT_EQ(DebugOptions::Find(kGameplay, name) != nullptr, Application::IsDebugBuild()) << name;
  }
  // Press returns false when there is no such option, so the same call covers both builds: it
  // wipes and asks to quit in one and does nothing in the other.
  EXPECT_EQ(DebugOptions::Press(kGameplay, "DeletePrefs"), Application::IsDebugBuild());
  if (!Application::IsDebugBuild()) {
    EXPECT_FALSE(Application::QuitRequested());
  }
  // Registering again replaces them rather than adding copies; Unregister takes them away.
  GameplayOptions::Register();
  std::size_t count = 0;
  for (const console::DebugOption& option : DebugOptions::All()) count += option.category == kGameplay ? 1 : 0;
  // The fixture has already registered the six once, so keeping the old set would make the count
  // 12.
  EXPECT_EQ(count, Application::IsDebugBuild() ? 6u : 0u);
  GameplayOptions::Unregister();
  EXPECT_EQ(DebugOptions::Find(kGameplay, "SclaeTorus"), nullptr);
}

}  // namespace
}  // namespace salto::devtools
