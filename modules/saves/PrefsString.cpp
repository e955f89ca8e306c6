#include "modules/saves/PrefsString.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsString::PrefsString(std::string key) : PrefsString(std::move(key), std::string()) {}

PrefsString::PrefsString(std::string key, std::string valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  if (store.HasKey(_key)) {
    SetValue(store.GetString(_key));
    return;
  }
  // As a write from the absent start value would, without a save: nobody listens yet,
  // and the key exists from now on.
  store.SetDefaultString(_key, valueIfNone);
  _valueCached = std::move(valueIfNone);
}

void PrefsString::SetValue(std::optional<std::string> value) {
  std::optional<std::string> old = std::move(_valueCached);
  _valueCached = std::move(value);
  if (old == _valueCached) return;
  PreferenceStore& store = PreferenceStore::Default();
  if (_valueCached) {
    store.SetString(_key, *_valueCached);
  } else {
    store.DeleteKey(_key);  // the store has no absent text; an absent key reads as one
  }
  store.Flush();  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(_valueCached);
}

void PrefsString::Reread() {
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.KindOf(_key) != PreferenceKind::String) return;
  std::string stored = store.GetString(_key);
  if (_valueCached == stored) return;
  _valueCached = std::move(stored);
  OnChanged.Raise(_valueCached);
}

}  // namespace salto::modules::saves
