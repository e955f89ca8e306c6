#include "modules/saves/PrefsDouble.h"

#include <optional>

#include "engine/prefs/PreferenceStore.h"
#include "modules/saves/DoubleText.h"

namespace salto::modules::saves {

PrefsDouble::PrefsDouble(std::string key) : _key(std::move(key)) { ReadStored(); }

PrefsDouble::PrefsDouble(std::string key, double valueIfNone) : _key(std::move(key)) {
  if (PreferenceStore::Default().HasKey(_key)) {
    ReadStored();
  } else {
    SetValue(valueIfNone);
  }
}

void PrefsDouble::ReadStored() {
  const std::optional<double> parsed = ParseDoubleText(PreferenceStore::Default().GetString(_key, ""));
  if (parsed) SetValue(*parsed);
}

void PrefsDouble::SetValue(double value) {
  _valueCached = value;
  PreferenceStore& store = PreferenceStore::Default();
  store.SetString(_key, FormatDoubleText(value));
  static_cast<void>(store.Save());  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(value);
}

void PrefsDouble::Add(double delta) { SetValue(_valueCached + delta); }

}  // namespace salto::modules::saves
