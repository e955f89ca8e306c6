#pragma once
// An array of 32-bit signed integers kept in the preference store under one key, as a
// string entry holding compact JSON: {"Array":[3,1,2]}.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "modules/saves/LateRead.h"

namespace salto::modules::saves {

/// An integer array bound to one store key. The array is shared, not copied: a write
/// keeps the caller's array itself, and Value returns it. Reads come from memory; every
/// write (even of the same array) writes the entry, flushes the store and raises
/// OnChanged. Not copyable.
class PrefsIntArray {
 public:
  /// The array type; a null pointer is an absent array.
  using IntArray = std::shared_ptr<std::vector<std::int32_t>>;

  /// The record that gives the stored JSON its shape: one member, "Array".
  struct ArrayWrapper {
    std::optional<std::vector<std::int32_t>> Array;  ///< nullopt: the member is absent or null

    /// Compact JSON without white space: {"Array":[3,1,2]}; an absent array as {"Array":[]}.
    std::string ToJson() const;
    /// Parses the stored text. A JSON object gives a record (members other than "Array"
    /// are ignored); anything else, or an "Array" that is not a list of 32-bit integers,
    /// gives nullopt.
    static std::optional<ArrayWrapper> FromJson(std::string_view text);
  };

  /// Binds to `key`. A present key is parsed: a record gives its Array (possibly
  /// absent), an unreadable text leaves the array absent (with a warning). An absent key
  /// gives a new empty array. Writes nothing either way.
  explicit PrefsIntArray(std::string key);

  const std::string& Key() const { return _key; }
  /// The array in memory; an absent one is replaced by a new empty array, which is kept.
  const IntArray& Value();
  /// Keeps `value` (a new empty array when null), writes it as ArrayWrapper JSON,
  /// flushes the store and raises OnChanged with the kept array.
  void SetValue(IntArray value);

  /// Raised after every write, with the array now held.
  Event<IntArray> OnChanged;

 private:
  void Reread();

  std::string _key;
  IntArray valueCached;  ///< the array in memory; null while absent
  LateRead _lateRead{[this] { Reread(); }};
};

}  // namespace salto::modules::saves
