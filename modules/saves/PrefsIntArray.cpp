/*
 * Keeps one integer array in memory and mirrors it to a string entry as JSON. The constructor
 * loads through FromJson, SetValue writes through ToJson, and Reread, run by the late-read
 * subscription, takes in stored text that differs from the array held. A null valueCached marks an
 * absent array until Value replaces it with an empty one.
 */
#include "modules/saves/PrefsIntArray.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

std::string PrefsIntArray::ArrayWrapper::ToJson() const {
  nlohmann::json array = nlohmann::json::array();
  if (Array) {
    for (std::int32_t v : *Array) array.push_back(v);
  }
  nlohmann::json record = nlohmann::json::object();
  record["Array"] = std::move(array);
  return record.dump();  // dump() without an indent is compact: no white space at all
}

std::optional<PrefsIntArray::ArrayWrapper> PrefsIntArray::ArrayWrapper::FromJson(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  ArrayWrapper wrapper;
  const auto member = json.find("Array");
  if (member == json.end() || member->is_null()) return wrapper;
  if (!member->is_array()) return std::nullopt;
  std::vector<std::int32_t> values;
  values.reserve(member->size());
  for (const nlohmann::json& item : *member) {
    // One bad item rejects the whole record, so no partial array results; 3.0 counts as bad, being
    // parsed as a float.
    if (!item.is_number_integer()) return std::nullopt;
    // The parser holds non-negative numbers as unsigned, so 2147483648 is rejected here and
    // -2147483649 in the signed branch.
    if (item.is_number_unsigned()) {
      const auto v = item.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
      values.push_back(static_cast<std::int32_t>(v));
    } else {
      const auto v = item.get<std::int64_t>();
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      values.push_back(static_cast<std::int32_t>(v));
    }
  }
  wrapper.Array = std::move(values);
  return wrapper;
}

PrefsIntArray::PrefsIntArray(std::string key) : _key(std::move(key)) {
  PreferenceStore& store = PreferenceStore::Default();
  if (!store.HasKey(_key)) {
    valueCached = std::make_shared<std::vector<std::int32_t>>();
    return;
  }
  const std::string text = store.GetString(_key);
  const std::optional<ArrayWrapper> wrapper = ArrayWrapper::FromJson(text);
  if (!wrapper) {
    LogWarning("{}: the entry \"{}\" is not an integer array record; it reads as an empty array", store.Path().string(),
               _key);
    // valueCached stays null, and the unreadable text stays in the store until SetValue overwrites
    // it.
    return;
  }
  if (wrapper->Array) valueCached = std::make_shared<std::vector<std::int32_t>>(*wrapper->Array);
}

const PrefsIntArray::IntArray& PrefsIntArray::Value() {
  if (!valueCached) valueCached = std::make_shared<std::vector<std::int32_t>>();
  return valueCached;
}

void PrefsIntArray::SetValue(IntArray value) {
  if (!value) value = std::make_shared<std::vector<std::int32_t>>();
  valueCached = std::move(value);
  PreferenceStore& store = PreferenceStore::Default();
  // The text is a snapshot: later changes made through the shared pointer reach the entry only
  // with another SetValue.
  store.SetString(_key, ArrayWrapper{*valueCached}.ToJson());
  store.Flush();  // a failed save is logged by the store and retried by the next one
  OnChanged.Raise(valueCached);
}

void PrefsIntArray::Reread() {
  const PreferenceStore& store = PreferenceStore::Default();
  if (store.KindOf(_key) != PreferenceKind::String) return;
  const std::string stored = store.GetString(_key);
  // Compares text, not numbers: an entry with the same items but extra spaces is parsed again and
  // raises OnChanged.
  if (valueCached && stored == ArrayWrapper{*valueCached}.ToJson()) return;
  const std::optional<ArrayWrapper> wrapper = ArrayWrapper::FromJson(stored);
  if (!wrapper) return;
  valueCached = wrapper->Array ? std::make_shared<std::vector<std::int32_t>>(*wrapper->Array) : nullptr;
  // Value() turns a null array into an empty one that is kept, so listeners get no null pointer.
  OnChanged.Raise(Value());
}

}  // namespace salto::modules::saves
