#pragma once
// A 32-bit signed integer kept in the preference store under one key (an integer entry).

#include <cstdint>
#include <string>

#include "engine/core/Event.h"

namespace salto::modules::saves {

/// An integer bound to one store key. It reads its entry once, when it is constructed,
/// and answers every later read from memory. A write that changes the value writes the
/// entry, flushes the store to disk and raises OnChanged; an equal write does nothing.
/// Not copyable: whoever constructs one owns it, everybody else holds a reference.
class PrefsInt {
 public:
  /// Binds to `key` and takes its stored value (0 when absent) as an ordinary write
  /// would, so a non-zero stored value is written back and flushed.
  explicit PrefsInt(std::string key);
  /// As above, but an absent key takes `valueIfNone` (written and flushed unless 0).
  PrefsInt(std::string key, std::int32_t valueIfNone);

  /// The store key, fixed at construction.
  const std::string& Key() const { return _key; }
  /// The value in memory; never touches the store.
  std::int32_t Value() const { return _valueCached; }
  /// Sets the value; when it differs from the one in memory, writes the entry, flushes
  /// the store and raises OnChanged with the new value.
  void SetValue(std::int32_t value);
  /// SetValue(Value() + delta) with 32-bit two's-complement wrap-around.
  void Add(std::int32_t delta);

  /// Raised after a changing write, with the new value; listeners run in subscription order.
  Event<std::int32_t> OnChanged;

 private:
  std::string _key;
  std::int32_t _valueCached = 0;
};

}  // namespace salto::modules::saves
