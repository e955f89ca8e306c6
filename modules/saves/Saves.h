#pragma once
// The game's stored values: one object per save key, created together on first use and
// kept for the life of the process.

#include <memory>
#include <string_view>

#include "modules/saves/PrefsInt.h"
#include "modules/saves/PrefsString.h"

namespace salto::modules::saves {

/// The registry of the game's save keys. The first read of any property constructs all
/// nine values, in the order they are declared here, each reading its entry once; they
/// are never re-read afterwards (see ResetForTests). Main thread only.
class Saves {
 public:
  Saves() = delete;

  /// "PrivacyPolicy": 1 once the player accepted the privacy policy; 0 until then.
  static PrefsInt& PrivacyPolicy();
  /// "SoundSetting", 1 when absent.
  static PrefsInt& SoundSetting();
  /// "VibrationSetting", 1 when absent.
  static PrefsInt& VibrationSetting();
  /// "SoftCurrency": the coin balance.
  static PrefsInt& SoftCurrency();
  /// "HardCurrency".
  static PrefsInt& HardCurrency();
  /// "Level": the number of levels won so far; picks the next level scene.
  static PrefsInt& LevelComplete();
  /// "ChestKeys".
  static PrefsInt& ChestKeys();
  /// "ChestPremiumItemOpenedKeys".
  static PrefsInt& ChestPremiumItemOpened();
  /// "CurrentApplicationVersion".
  static PrefsString& ApplicationVersion();

  /// True exactly once per installation: the first call writes the integer 1 under
  /// "FirstApplicationStart" (without flushing the store; the next flush keeps it).
  static bool IsFirstApplicationStart();

  /// For tests only: drops the nine values (with their listeners), so that the next
  /// read constructs them again from the store in force then. Tests that switch the data
  /// folder or reopen the store call it; the game never does.
  static void ResetForTests();

 private:
  static constexpr std::string_view PrivacyPolicyKey = "PrivacyPolicy";
  static constexpr std::string_view SoundSettingKey = "SoundSetting";
  static constexpr std::string_view VibrationSettingKey = "VibrationSetting";
  static constexpr std::string_view SoftCurrencyKey = "SoftCurrency";
  static constexpr std::string_view HardCurrencyKey = "HardCurrency";
  static constexpr std::string_view LevelCompleteKey = "Level";
  static constexpr std::string_view ChestKey = "ChestKeys";
  static constexpr std::string_view ChestPremiumItemOpenedKeys = "ChestPremiumItemOpenedKeys";
  static constexpr std::string_view ApplicationVersionKey = "CurrentApplicationVersion";
  static constexpr std::string_view FirstApplicationStartKey = "FirstApplicationStart";

  struct Values;
  static Values& Get();
  static std::unique_ptr<Values>& Slot();
};

}  // namespace salto::modules::saves
