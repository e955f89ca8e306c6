#pragma once
// A 32-bit signed integer kept in the preference store under one key (an integer entry).

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "modules/saves/LateRead.h"

namespace salto::modules::saves {

/// An integer bound to one store key. It reads its entry once, when it is constructed,
/// and answers every later read from memory. A write that changes the value writes the
/// entry, flushes the store to disk (PreferenceStore::Flush: at the end of the frame in
/// the game loop) and raises OnChanged; an equal write does nothing. When the store
/// could not read its file at first and reads it later, the value is read again (and
/// OnChanged raised if it changed). Not copyable: whoever constructs one owns it,
/// everybody else holds a reference.
class PrefsInt {
 public:
  /// Binds to `key` and takes its stored value (0 when absent) as an ordinary write
  /// would, so a non-zero stored value is written back and flushed.
  explicit PrefsInt(std::string key);
  /// As above, but an absent key takes `valueIfNone`; unless 0, the store holds it as a
  /// default (PreferenceStore::SetDefaultInt), which reaches the file only once changed.
  PrefsInt(std::string key, std::int32_t valueIfNone);

  /// The store key, fixed at construction.
  const std::string& Key() const { return _key; }
  /// The value in memory; never touches the store.
  std::int32_t Value() const { return _valueCached; }
  /// Sets the value; when it differs from the one in memory, writes the entry, flushes
  /// the store and raises OnChanged with the new value.
  void SetValue(std::int32_t value);
  /// SetValue(Value() + delta) with 32-bit two's-complement wrap-around, written as an
  /// addition (PreferenceStore::AddInt), so that it adds to the stored count even when
  /// the store reads its file only later.
  void Add(std::int32_t delta);

  /// Raised after a changing write, with the new value; listeners run in subscription order.
  Event<std::int32_t> OnChanged;

 private:
  void Reread();

  std::string _key;
  std::int32_t _valueCached = 0;
  LateRead _lateRead{[this] { Reread(); }};
};

}  // namespace salto::modules::saves
