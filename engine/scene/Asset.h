#pragma once
// Shared data assets: records loaded once per process from data files (the tuning
// record, animation controllers, clips, meshes, prefabs) and shared by reference.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace salto {

class Asset;

/// How to load one kind of asset from its file. Loaders live with the asset type.
struct AssetType {
  std::string name;
  std::function<Result<std::shared_ptr<Asset>>(const std::filesystem::path& file, const std::string& assetPath)> load;
};

/// Base of every shared asset. Assets are immutable once loaded unless their type says
/// otherwise (the tuning record is changed by the developer options on purpose).
class Asset {
 public:
  virtual ~Asset() = default;
  /// The path the asset was loaded from, relative to the assets folder.
  const std::string& AssetPath() const { return _assetPath; }
  void SetAssetPath(std::string path) { _assetPath = std::move(path); }

 private:
  std::string _assetPath;
};

}  // namespace salto
