#include "modules/saves/PrefsFloat.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsFloat::PrefsFloat(std::string key) : _key(std::move(key)) {
  SetValue(PreferenceStore::Default().GetFloat(_key, 0.0f));
}

PrefsFloat::PrefsFloat(std::string key, float valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  SetValue(store.HasKey(_key) ? store.GetFloat(_key) : valueIfNone);
}

void PrefsFloat::SetValue(float value) {
  const float old = _valueCached;
  _valueCached = value;
  if (old == value) return;  // float equality on purpose: -0.0 == 0.0, NaN != NaN
  PreferenceStore& store = PreferenceStore::Default();
  store.SetFloat(_key, value);
  static_cast<void>(store.Save());  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(value);
}

void PrefsFloat::Add(float delta) { SetValue(_valueCached + delta); }

}  // namespace salto::modules::saves
