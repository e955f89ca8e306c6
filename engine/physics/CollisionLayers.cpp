/*
 * Turns a JSON layer table into one 32-bit mask per layer and answers which layers collide.
 * FromText and the asset loader both parse first and then go through FromJson, which checks
 * everything, so a caller gets a complete table or an error naming the place. A layer's index is
 * its position in the list; it selects both its name and its mask, so the two vectors must stay
 * the same length.
 */
#include "engine/physics/CollisionLayers.h"

#include <fmt/format.h>

#include "engine/io/JsonText.h"

namespace salto {

// The single mask has all bits set, so layer 0, the index Find gives for any name here, collides
// with every layer.
CollisionLayers::CollisionLayers() : _names{"Default"}, _masks{~0u} {}

Result<CollisionLayers> CollisionLayers::FromJson(const Json& json, const std::string& file) {
  auto fail = [&file](std::string place, std::string message) {
    return Error{file, std::move(place), std::move(message)};
  };
  if (!json.is_object())
    return fail("", "expected an object with \"layers\" and \"ignore\", got " + detail::DescribeJson(json));
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it.key() != "layers" && it.key() != "ignore") {
      return fail("/" + it.key(), "unknown key; expected \"layers\" or \"ignore\"");
    }
  }
  const auto layers = json.find("layers");
  if (layers == json.end()) return fail("", "missing \"layers\", the list of layer names");
  if (!layers->is_array() || layers->empty()) {
    return fail("/layers", "expected a non-empty array of layer names, got " + detail::DescribeJson(*layers));
  }
  if (layers->size() > kMaxLayers) return fail("/layers", fmt::format("at most {} layers are supported", kMaxLayers));

  CollisionLayers table;
  // This must come before the first Find below: a permissive table finds every name, so the first
  // layer would be reported as named twice.
  table._permissive = false;
  // Drops the constructor's "Default"; left in, it would shift every index by one and clash with a
  // file that names that layer itself.
  table._names.clear();
  for (std::size_t i = 0; i < layers->size(); ++i) {
    const Json& name = (*layers)[i];
    const std::string place = fmt::format("/layers/{}", i);
    if (!name.is_string() || name.get<std::string>().empty()) {
      return fail(place, "expected a layer name, got " + detail::DescribeJson(name));
    }
    if (table.Find(name.get<std::string>()))
      return fail(place, "the layer \"" + name.get<std::string>() + "\" is named twice");
    table._names.push_back(name.get<std::string>());
  }
  // One bit per named layer: 5 layers give (1 << 5) - 1 = 31. A full table of 32 needs its own
  // case because shifting a 32-bit value by 32 is undefined.
  const std::uint32_t all = table._names.size() == 32 ? ~0u : (1u << table._names.size()) - 1u;
  table._masks.assign(table._names.size(), all);

  if (const auto ignore = json.find("ignore"); ignore != json.end()) {
    if (!ignore->is_array())
      return fail("/ignore", "expected an array of layer pairs, got " + detail::DescribeJson(*ignore));
    for (std::size_t i = 0; i < ignore->size(); ++i) {
      const Json& pair = (*ignore)[i];
      const std::string place = fmt::format("/ignore/{}", i);
      if (!pair.is_array() || pair.size() != 2) {
        return fail(place, "expected a pair of layer names [\"A\", \"B\"], got " + detail::DescribeJson(pair));
      }
      int index[2] = {0, 0};
      for (std::size_t k = 0; k < 2; ++k) {
        const std::string itemPlace = fmt::format("{}/{}", place, k);
        if (!pair[k].is_string()) return fail(itemPlace, "expected a layer name, got " + detail::DescribeJson(pair[k]));
        const std::optional<int> found = table.Find(pair[k].get<std::string>());
        if (!found)
          return fail(itemPlace, "unknown layer \"" + pair[k].get<std::string>() + "\"; it is not in /layers");
        index[k] = *found;
      }
      // Both masks lose a bit so that the order of a and b never matters. With five layers,
      // ignoring 1 and 2 turns mask 1 from 31 into 27 and mask 2 from 31 into 29. A layer paired
      // with itself clears the same bit twice, which changes nothing more.
      table._masks[static_cast<std::size_t>(index[0])] &= ~(1u << index[1]);
      table._masks[static_cast<std::size_t>(index[1])] &= ~(1u << index[0]);
    }
  }
  return table;
}

Result<CollisionLayers> CollisionLayers::FromText(std::string_view text, const std::string& file) {
  Result<Json> json = ParseJson(text, file);
  if (!json) return json.GetError();
  return FromJson(json.Value(), file);
}

const AssetType& CollisionLayers::StaticAssetType() {
  static const AssetType type{
      "CollisionLayers",
      [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<CollisionLayers> table = FromJson(json.Value(), assetPath);
        if (!table) return table.GetError();
        return std::shared_ptr<Asset>(std::make_shared<CollisionLayers>(std::move(table).Value()));
      }};
  return type;
}

std::optional<int> CollisionLayers::Find(std::string_view name) const {
  if (_permissive) return 0;
  for (std::size_t i = 0; i < _names.size(); ++i) {
    if (_names[i] == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool CollisionLayers::Collides(int a, int b) const { return (MaskOf(a) & (1u << b)) != 0; }

std::uint32_t CollisionLayers::MaskOf(int layer) const {
  // An index outside the table gets an empty mask, so it collides with nothing.
  if (layer < 0 || static_cast<std::size_t>(layer) >= _masks.size()) return 0;
  return _masks[static_cast<std::size_t>(layer)];
}

}  // namespace salto
