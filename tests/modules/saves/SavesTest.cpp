// The registry of save keys: what a first start leaves in the store, the keys the
// values live under, the first-start flag and values that survive a restart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/saves/Saves.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::modules::saves {
namespace {

using SavesTest = test::SavesFixture;

// Keeps the received values in order, so a test can check how often it was told as well as what.
// It is registered by address, so a test must remove it before the local goes out of scope.
struct Listener {
  std::vector<std::int32_t> seen;
  void OnLevel(std::int32_t value) { seen.push_back(value); }
};

TEST_F(SavesTest, AFirstStartStoresOnlyTheValuesThatDifferFromTheirStart) {
  ASSERT_TRUE(Store().Keys().empty());
  // Any one property creates all nine.
  EXPECT_EQ(Saves::ChestKeys().Value(), 0);
  // The whole list is compared, so one more key fails here. LevelComplete and the currencies start
  // at 0 and leave no key behind.
  EXPECT_EQ(Store().Keys(), (std::vector<std::string>{"CurrentApplicationVersion", "SoundSetting", "VibrationSetting"}));
  EXPECT_EQ(Store().GetInt("SoundSetting"), 1);
  EXPECT_EQ(Store().GetInt("VibrationSetting"), 1);
  EXPECT_EQ(Store().KindOf("CurrentApplicationVersion"), PreferenceKind::String);
  EXPECT_EQ(Store().GetString("CurrentApplicationVersion", "<none>"), "");
  EXPECT_FALSE(Store().HasUnsavedChanges());

  struct Case {
    const char* name;
    PrefsInt& value;
    std::int32_t expected;
  };
  // The values start at 0 except sound and vibration, which start at 1. Those two are also the
  // integer keys in the list above.
  const Case cases[] = {{"PrivacyPolicy", Saves::PrivacyPolicy(), 0},   {"SoundSetting", Saves::SoundSetting(), 1},
                        {"VibrationSetting", Saves::VibrationSetting(), 1}, {"SoftCurrency", Saves::SoftCurrency(), 0},
                        {"HardCurrency", Saves::HardCurrency(), 0},     {"LevelComplete", Saves::LevelComplete(), 0},
                        {"ChestKeys", Saves::ChestKeys(), 0},
                        {"ChestPremiumItemOpened", Saves::ChestPremiumItemOpened(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Value(), c.expected);
  }
  // The optional must hold an empty string; an optional without a value would not compare equal.
  EXPECT_EQ(Saves::ApplicationVersion().Value(), std::optional<std::string>(""));
}

TEST_F(SavesTest, EachValueLivesUnderItsOwnKey) {
  struct Case {
    PrefsInt& value;
    const char* key;
  };
  // Two keys are not the property's name: LevelComplete lives under "Level" and
  // ChestPremiumItemOpened under "ChestPremiumItemOpenedKeys". Changing a key string would leave
  // progress that is already stored under the old one unread.
  const Case cases[] = {{Saves::PrivacyPolicy(), "PrivacyPolicy"},
                        {Saves::SoundSetting(), "SoundSetting"},
                        {Saves::VibrationSetting(), "VibrationSetting"},
                        {Saves::SoftCurrency(), "SoftCurrency"},
                        {Saves::HardCurrency(), "HardCurrency"},
                        {Saves::LevelComplete(), "Level"},
                        {Saves::ChestKeys(), "ChestKeys"},
                        {Saves::ChestPremiumItemOpened(), "ChestPremiumItemOpenedKeys"}};
  // The values run from 11 for PrivacyPolicy to 18 for the last case, with 16 for "Level". None
  // repeats or equals a starting value, so a write that landed under another key would show.
  std::int32_t written = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.value.Key(), c.key);
    c.value.SetValue(++written);
    EXPECT_EQ(Store().GetInt(c.key), written);
  }
  Saves::ApplicationVersion().SetValue("1.2.0");
  EXPECT_EQ(Store().GetString("CurrentApplicationVersion"), "1.2.0");
}

TEST_F(SavesTest, AWinAddsOneUnderLevelFlushesAndTellsEachListenerOnce) {
  Listener a;
  Listener b;
  Saves::LevelComplete().OnChanged.Add(&a, &Listener::OnLevel);
  Saves::LevelComplete().OnChanged.Add(&b, &Listener::OnLevel);
  // From 0 this gives 1. Store, flush and both listeners are checked right after the call, with no
  // frame in between, so all of it has to happen inside Add.
  Saves::LevelComplete().Add(1);
  EXPECT_EQ(Store().GetInt("Level"), 1);
  EXPECT_FALSE(Store().HasUnsavedChanges());
  EXPECT_EQ(a.seen, std::vector<std::int32_t>{1});
  EXPECT_EQ(b.seen, std::vector<std::int32_t>{1});
  // The event was given the addresses of two locals, so both are taken off before the test
  // returns; a later change would otherwise call into dead objects.
  Saves::LevelComplete().OnChanged.Remove(&a, &Listener::OnLevel);
  Saves::LevelComplete().OnChanged.Remove(&b, &Listener::OnLevel);
}

TEST_F(SavesTest, ValuesSurviveARestartAndAreReadOnlyOnce) {
  Saves::LevelComplete().SetValue(7);
  Saves::SoftCurrency().Add(150);
  Saves::SoundSetting().SetValue(0);
  Saves::ApplicationVersion().SetValue("0.9");
  // Read once: a change behind the registry's back is not seen until the next start.
  Store().SetInt("Level", 2);
  // The store says 2 at this point, yet the property still answers the 7 it holds itself.
  EXPECT_EQ(Saves::LevelComplete().Value(), 7);
  // Puts the stored number back to 7, since the restart below reads it from the store again.
  Store().SetInt("Level", 7);

  Restart();
  EXPECT_EQ(Saves::LevelComplete().Value(), 7);
  EXPECT_EQ(Saves::SoftCurrency().Value(), 150);
  EXPECT_EQ(Saves::SoundSetting().Value(), 0);  // a stored 0 is not replaced by the default 1
  EXPECT_EQ(Saves::ApplicationVersion().Value(), std::optional<std::string>("0.9"));
}

TEST_F(SavesTest, TheFirstApplicationStartIsReportedOnce) {
  // The call that answers true also writes the flag, so asking has a side effect: the next two
  // calls answer false.
  EXPECT_TRUE(Saves::IsFirstApplicationStart());
  EXPECT_EQ(Store().GetInt("FirstApplicationStart"), 1);
  EXPECT_TRUE(Store().HasUnsavedChanges());  // written, not flushed by itself
  EXPECT_FALSE(Saves::IsFirstApplicationStart());
  EXPECT_FALSE(Saves::IsFirstApplicationStart());

  Saves::SoftCurrency().Add(5);  // any changing write flushes the store
  EXPECT_FALSE(Store().HasUnsavedChanges());
  Restart();
  // The flag reached the disk with the flush that the currency change caused, so a new start still
  // finds it.
  EXPECT_FALSE(Saves::IsFirstApplicationStart());
}

TEST_F(SavesTest, ClearingTheStoreMakesTheNextStartAFirstStartAgain) {
  EXPECT_TRUE(Saves::IsFirstApplicationStart());
  Saves::LevelComplete().SetValue(3);
  // This empties the store, first-start flag included, but not the registry, which goes on holding
  // its own values until the restart.
  Store().DeleteAll();
  // The deletion has to be on the disk before the restart, or the old keys could be read again.
  ASSERT_TRUE(Store().Save().Ok());
  Restart();
  EXPECT_TRUE(Saves::IsFirstApplicationStart());
  // The 3 set before the clearing is gone, and sound is back at its starting 1 rather than 0.
  EXPECT_EQ(Saves::LevelComplete().Value(), 0);
  EXPECT_EQ(Store().GetInt("SoundSetting"), 1);
}

}  // namespace
}  // namespace salto::modules::saves
