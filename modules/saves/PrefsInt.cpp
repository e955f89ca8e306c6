#include "modules/saves/PrefsInt.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

PrefsInt::PrefsInt(std::string key) : _key(std::move(key)) {
  SetValue(PreferenceStore::Default().GetInt(_key, 0));
}

PrefsInt::PrefsInt(std::string key, std::int32_t valueIfNone) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  if (store.HasKey(_key)) {
    SetValue(store.GetInt(_key));
    return;
  }
  // As a write from the start value 0 would, without a save: nobody listens yet, and a
  // default reaches the file only once it is changed.
  _valueCached = valueIfNone;
  if (valueIfNone != 0) store.SetDefaultInt(_key, valueIfNone);
}

void PrefsInt::SetValue(std::int32_t value) {
  const std::int32_t old = _valueCached;
  _valueCached = value;
  if (old == value) return;
  PreferenceStore& store = PreferenceStore::Default();
  store.SetInt(_key, value);
  store.Flush();  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(_valueCached);  // (the flush may have read a late file and merged onto it)
}

void PrefsInt::Add(std::int32_t delta) {
  // Unsigned arithmetic wraps without undefined behaviour; the conversion back is modular in C++20.
  const auto value =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(_valueCached) + static_cast<std::uint32_t>(delta));
  if (value == _valueCached) return;
  _valueCached = value;
  PreferenceStore& store = PreferenceStore::Default();
  store.AddInt(_key, delta);
  // Written behind this value's back (a test, the console), the store holds another
  // number: this value's write wins, as any write does.
  if (store.GetInt(_key) != value || store.KindOf(_key) != PreferenceKind::Int) store.SetInt(_key, value);
  store.Flush();
  OnChanged.Raise(_valueCached);
}

void PrefsInt::Reread() {
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.KindOf(_key) != PreferenceKind::Int || store.GetInt(_key) == _valueCached) return;
  _valueCached = store.GetInt(_key);
  OnChanged.Raise(_valueCached);
}

}  // namespace salto::modules::saves
