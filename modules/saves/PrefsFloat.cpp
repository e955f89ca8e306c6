#include "modules/saves/PrefsFloat.h"

#include <cstring>

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsFloat::PrefsFloat(std::string key) : _key(std::move(key)) {
  SetValue(PreferenceStore::Default().GetFloat(_key, 0.0f));
}

PrefsFloat::PrefsFloat(std::string key, float valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  if (store.HasKey(_key)) {
    SetValue(store.GetFloat(_key));
    return;
  }
  _valueCached = valueIfNone;
  if (valueIfNone != 0.0f) store.SetDefaultFloat(_key, valueIfNone);  // as a write from 0.0 would, without a save
}

void PrefsFloat::SetValue(float value) {
  const float old = _valueCached;
  _valueCached = value;
  if (old == value) return;  // float equality on purpose: -0.0 == 0.0, NaN != NaN
  PreferenceStore& store = PreferenceStore::Default();
  store.SetFloat(_key, value);
  store.Flush();  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(_valueCached);  // (the flush may have read a late file and merged onto it)
}

void PrefsFloat::Reread() {
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.KindOf(_key) != PreferenceKind::Float) return;
  const float stored = store.GetFloat(_key);
  if (std::memcmp(&stored, &_valueCached, sizeof stored) == 0) return;  // bits, not ==: NaN, -0.0
  _valueCached = stored;
  OnChanged.Raise(stored);
}

void PrefsFloat::Add(float delta) { SetValue(_valueCached + delta); }

}  // namespace salto::modules::saves
