#include "modules/saves/PrefsDouble.h"

#include <optional>

#include "engine/prefs/PreferenceStore.h"
#include "modules/saves/DoubleText.h"

namespace salto::modules::saves {

PrefsDouble::PrefsDouble(std::string key) : _key(std::move(key)) { ReadStored(); }

PrefsDouble::PrefsDouble(std::string key, double valueIfNone) : _key(std::move(key)) {
  if (PreferenceStore::Default().HasKey(_key)) {
    ReadStored();
    return;
  }
  // As a write would, without a save: nobody listens yet, and a default reaches the
  // file only once it is changed.
  _valueCached = valueIfNone;
  PreferenceStore::Default().SetDefaultString(_key, FormatDoubleText(valueIfNone));
}

void PrefsDouble::ReadStored() {
  const std::optional<double> parsed = ParseDoubleText(PreferenceStore::Default().GetString(_key, ""));
  if (parsed) SetValue(*parsed);
}

void PrefsDouble::SetValue(double value) {
  _valueCached = value;
  PreferenceStore& store = PreferenceStore::Default();
  store.SetString(_key, FormatDoubleText(value));
  store.Flush();  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(_valueCached);  // (the flush may have read a late file and merged onto it)
}

void PrefsDouble::Reread() {
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.KindOf(_key) != PreferenceKind::String) return;
  const std::string stored = store.GetString(_key);
  // The text of the value held is the text this value wrote: nothing new.
  if (stored == FormatDoubleText(_valueCached)) return;
  const std::optional<double> parsed = ParseDoubleText(stored);
  if (!parsed) return;
  _valueCached = *parsed;
  OnChanged.Raise(*parsed);
}

void PrefsDouble::Add(double delta) { SetValue(_valueCached + delta); }

}  // namespace salto::modules::saves
