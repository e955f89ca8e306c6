#include "modules/saves/PrefsInt.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsInt::PrefsInt(std::string key) : _key(std::move(key)) {
  SetValue(PreferenceStore::Default().GetInt(_key, 0));
}

PrefsInt::PrefsInt(std::string key, std::int32_t valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  SetValue(store.HasKey(_key) ? store.GetInt(_key) : valueIfNone);
}

void PrefsInt::SetValue(std::int32_t value) {
  const std::int32_t old = _valueCached;
  _valueCached = value;
  if (old == value) return;
  PreferenceStore& store = PreferenceStore::Default();
  store.SetInt(_key, value);
  static_cast<void>(store.Save());  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(value);
}

void PrefsInt::Add(std::int32_t delta) {
  // Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular in C++20.
  SetValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(_valueCached) + static_cast<std::uint32_t>(delta)));
}

}  // namespace salto::modules::saves
