#pragma once
// The named collision layers and which pairs of them collide, read from
// assets/physics/layers.json:
//
//   {"layers": ["Default", "Player", "Ragdoll", "Track", "Trigger"],
//    "ignore": [["Player", "Ragdoll"]]}
//
// Every pair of layers collides unless it is listed under "ignore" (in either order).
// A layer may be listed with itself (["Ragdoll", "Ragdoll"]). At most 32 layers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace salto {

class CollisionLayers final : public Asset {
 public:
  static constexpr std::size_t kMaxLayers = 32;
  /// Where the game's layer table lives, relative to the assets folder.
  static constexpr const char* kAssetPath = "physics/layers.json";

  /// The fallback table: every name is accepted (as layer 0) and everything collides.
  CollisionLayers();

  /// Reads a table from parsed JSON; `file` names the source in errors, which also name
  /// the JSON place ("/ignore/1/0").
  static Result<CollisionLayers> FromJson(const Json& json, const std::string& file);
  /// Parses JSON text and reads the table from it.
  static Result<CollisionLayers> FromText(std::string_view text, const std::string& file);
  /// The asset type, so that the table loads once per process through AssetCache.
  static const AssetType& StaticAssetType();

  /// True for the fallback table.
  bool IsPermissive() const { return _permissive; }
  const std::vector<std::string>& Names() const { return _names; }
  /// Index of a layer by name; nullopt when the table has no such layer. The fallback
  /// table maps every name to 0.
  std::optional<int> Find(std::string_view name) const;
  /// True when colliders on layers a and b collide (and raise contacts).
  bool Collides(int a, int b) const;
  /// Bit i is set when layer `layer` collides with layer i.
  std::uint32_t MaskOf(int layer) const;

 private:
  std::vector<std::string> _names;
  std::vector<std::uint32_t> _masks;
  bool _permissive = true;
};

}  // namespace salto
