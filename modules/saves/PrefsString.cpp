#include "modules/saves/PrefsString.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsString::PrefsString(std::string key) : _key(std::move(key)) {
  SetValue(PreferenceStore::Default().GetString(_key, ""));
}

PrefsString::PrefsString(std::string key, std::string valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  if (store.HasKey(_key)) {
    SetValue(store.GetString(_key));
    return;
  }
  SetValue(valueIfNone);
  // The entry is written once more, so an absent key is always created.
  store.SetString(_key, valueIfNone);
  static_cast<void>(store.Save());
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
  static_cast<void>(store.Save());  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(_valueCached);
}

}  // namespace salto::modules::saves
