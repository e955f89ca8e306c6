#pragma once
// A text kept in the preference store under one key (a string entry). The text may be
// absent, which is distinct from the empty text.

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "modules/saves/LateRead.h"

namespace salto::modules::saves {

/// A text bound to one store key; reads its entry once, when constructed, and serves
/// reads from memory. A write that changes the text (ordinal comparison; two absent
/// texts are equal, an absent text differs from an empty one) writes the entry, flushes
/// the store and raises OnChanged. Not copyable.
class PrefsString {
 public:
  /// Binds to `key` and takes its text, or the empty text when the key is absent. Since
  /// the start value is absent, the key always exists afterwards: an absent one holds
  /// the empty text as a default (PreferenceStore::SetDefaultString), which reaches the
  /// file only once changed.
  explicit PrefsString(std::string key);
  /// As above, but an absent key takes `valueIfNone` (a default even when it is empty).
  PrefsString(std::string key, std::string valueIfNone);

  const std::string& Key() const { return _key; }
  /// The text in memory (nullopt: absent); never touches the store.
  const std::optional<std::string>& Value() const { return _valueCached; }
  /// Stores the text; when it differs from the previous one, writes the entry (an
  /// absent text removes the key), flushes the store and raises OnChanged.
  void SetValue(std::optional<std::string> value);

  /// Raised after a changing write, with the new text.
  Event<std::optional<std::string>> OnChanged;

 private:
  void Reread();

  std::string _key;
  std::optional<std::string> _valueCached;
  LateRead _lateRead{[this] { Reread(); }};
};

}  // namespace salto::modules::saves
