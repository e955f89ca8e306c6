#pragma once
// Loads shared assets once per process, by path relative to the assets folder.

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/scene/Asset.h"

namespace salto {

class AssetCache {
 public:
  /// The asset at `path` (relative to Application::AssetsFolder()), loaded on first use.
  static Result<std::shared_ptr<Asset>> Load(const AssetType& type, const std::string& path);
  template <typename T>
  static Result<std::shared_ptr<T>> Load(const std::string& path) {
    Result<std::shared_ptr<Asset>> loaded = Load(T::StaticAssetType(), path);
    if (!loaded) return loaded.GetError();
    auto typed = std::dynamic_pointer_cast<T>(loaded.Value());
    if (!typed) return Error{path, "", "the asset is not a " + T::StaticAssetType().name};
    return typed;
  }
  /// Drops the assets that nothing else references; returns how many were dropped.
  static std::size_t UnloadUnused();
  /// Drops every cached asset (tests that change files between loads).
  static void Clear();
  static std::size_t Count();
};

}  // namespace salto
