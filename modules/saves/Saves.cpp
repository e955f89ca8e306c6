/*
 * Keeps the game's persisted settings and progress in one lazily built set of preference objects.
 * Accessors go through Get, which fills the pointer owned by Slot on first use.
 * IsFirstApplicationStart bypasses that set and asks the default PreferenceStore directly.
 */
#include "modules/saves/Saves.h"

#include <string>

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

// Members are constructed in declaration order: that is the registry's construction order.
struct Saves::Values {
  PrefsInt privacyPolicy{std::string(PrivacyPolicyKey)};
  PrefsInt soundSetting{std::string(SoundSettingKey), 1};
  PrefsInt vibrationSetting{std::string(VibrationSettingKey), 1};
  PrefsInt softCurrency{std::string(SoftCurrencyKey), 0};
  PrefsInt hardCurrency{std::string(HardCurrencyKey), 0};
  PrefsInt levelComplete{std::string(LevelCompleteKey), 0};
  PrefsInt chestKeys{std::string(ChestKey), 0};
  PrefsInt chestPremiumItemOpened{std::string(ChestPremiumItemOpenedKeys), 0};
  PrefsString applicationVersion{std::string(ApplicationVersionKey)};
};

// Returned by reference so that Get can fill the pointer and ResetForTests can empty it.
std::unique_ptr<Saves::Values>& Saves::Slot() {
  static std::unique_ptr<Values> values;
  return values;
}

Saves::Values& Saves::Get() {
  std::unique_ptr<Values>& values = Slot();
  // The test and the assignment take no lock, so concurrent first calls could each build a set.
  if (!values) values = std::make_unique<Values>();
  return *values;
}

PrefsInt& Saves::PrivacyPolicy() { return Get().privacyPolicy; }
PrefsInt& Saves::SoundSetting() { return Get().soundSetting; }
PrefsInt& Saves::VibrationSetting() { return Get().vibrationSetting; }
PrefsInt& Saves::SoftCurrency() { return Get().softCurrency; }
PrefsInt& Saves::HardCurrency() { return Get().hardCurrency; }
PrefsInt& Saves::LevelComplete() { return Get().levelComplete; }
PrefsInt& Saves::ChestKeys() { return Get().chestKeys; }
PrefsInt& Saves::ChestPremiumItemOpened() { return Get().chestPremiumItemOpened; }
PrefsString& Saves::ApplicationVersion() { return Get().applicationVersion; }

bool Saves::IsFirstApplicationStart() {
  PreferenceStore& store = PreferenceStore::Default();
  // Presence alone decides; the stored number is not looked at.
  if (store.HasKey(FirstApplicationStartKey)) return false;
  store.SetInt(FirstApplicationStartKey, 1);
  return true;
}

// References handed out earlier dangle after this and must be fetched again through the accessors.
void Saves::ResetForTests() { Slot().reset(); }

}  // namespace salto::modules::saves
