#pragma once
// A 64-bit float kept in the preference store under one key, as a string entry in the
// language-independent text form of DoubleText.h (at most 15 significant digits).

#include <string>

#include "engine/core/Event.h"
#include "modules/saves/LateRead.h"

namespace salto::modules::saves {

/// A double bound to one store key; reads its entry once, when constructed, and serves
/// reads from memory. Every write, even of the value already held, keeps the exact
/// value in memory, writes the entry (rounded to 15 significant digits), flushes the
/// store and raises OnChanged. So the exact value lasts for the rest of the run and
/// the rounded one comes back after a restart. Not copyable.
class PrefsDouble {
 public:
  /// Binds to `key` and reads its text. Only a text that parses sets the value (and is
  /// written back); an absent or unreadable one leaves 0.0 and writes nothing.
  explicit PrefsDouble(std::string key);
  /// As above, but an absent key takes `valueIfNone`. A present text that does not
  /// parse still leaves 0.0 and is kept as it is; `valueIfNone` is then not used.
  PrefsDouble(std::string key, double valueIfNone);

  const std::string& Key() const { return _key; }
  /// The value in memory; never touches the store.
  double Value() const { return _valueCached; }
  /// Stores the value, writes and flushes the entry and raises OnChanged, always.
  void SetValue(double value);
  /// SetValue(Value() + delta).
  void Add(double delta);

  /// Raised after every write, with the new value.
  Event<double> OnChanged;

 private:
  void ReadStored();
  void Reread();

  std::string _key;
  double _valueCached = 0.0;
  LateRead _lateRead{[this] { Reread(); }};
};

}  // namespace salto::modules::saves
