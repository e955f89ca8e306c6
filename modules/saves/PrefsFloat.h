#pragma once
// A 32-bit float kept in the preference store under one key (a float entry).

#include <string>

#include "engine/core/Event.h"
#include "modules/saves/LateRead.h"

namespace salto::modules::saves {

/// A float bound to one store key; reads its entry once, when constructed, and serves
/// reads from memory. A write writes the entry, flushes the store and raises OnChanged
/// unless the new value compares equal (as floats) to the one in memory: so 0.0 and
/// -0.0 count as equal, and a NaN never equals anything and is always written.
/// Not copyable.
class PrefsFloat {
 public:
  /// Binds to `key` and takes its stored value (0.0 when absent) as an ordinary write would.
  explicit PrefsFloat(std::string key);
  /// As above, but an absent key takes `valueIfNone`, which the store holds as a default
  /// (it reaches the file only once changed).
  PrefsFloat(std::string key, float valueIfNone);

  const std::string& Key() const { return _key; }
  /// The value in memory; never touches the store.
  float Value() const { return _valueCached; }
  /// Stores the value in memory; when it differs from the previous one, writes the
  /// entry, flushes the store and raises OnChanged.
  void SetValue(float value);
  /// SetValue(Value() + delta).
  void Add(float delta);

  /// Raised after a changing write, with the new value.
  Event<float> OnChanged;

 private:
  void Reread();

  std::string _key;
  float _valueCached = 0.0f;
  LateRead _lateRead{[this] { Reread(); }};
};

}  // namespace salto::modules::saves
