#include "engine/io/AssetCache.h"

#include <map>
#include <vector>

#include "engine/core/Application.h"

namespace salto {
namespace {

struct CacheState {
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> assets;
  std::vector<std::string> loading;  ///< paths being loaded, to catch an asset that includes itself
};

CacheState& State() {
  static CacheState state;
  return state;
}

std::string Normalise(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

}  // namespace

Result<std::shared_ptr<Asset>> AssetCache::Load(const AssetType& type, const std::string& path) {
  CacheState& state = State();
  const std::string key = Normalise(path);
  if (key.empty() || key.starts_with("..") || std::filesystem::path(key).is_absolute()) {
    return Error{path, "", "an asset path must lie inside the assets folder"};
  }
  if (auto it = state.assets.find({type.name, key}); it != state.assets.end()) return it->second;
  for (const std::string& loading : state.loading) {
    if (loading == key) {
      std::string chain;
      for (const std::string& p : state.loading) chain += p + " → ";
      return Error{path, "", "the file includes itself (" + chain + key + ")"};
    }
  }
  state.loading.push_back(key);
  Result<std::shared_ptr<Asset>> loaded = type.load(Application::AssetsFolder() / key, key);
  state.loading.pop_back();
  if (!loaded) return loaded;
  loaded.Value()->SetAssetPath(key);
  state.assets[{type.name, key}] = loaded.Value();
  return loaded;
}

std::size_t AssetCache::UnloadUnused() {
  std::size_t dropped = 0;
  auto& assets = State().assets;
  // Dropping one asset can release others it held, so repeat until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = assets.begin(); it != assets.end();) {
      if (it->second.use_count() == 1) {
        it = assets.erase(it);
        ++dropped;
        changed = true;
      } else {
        ++it;
      }
    }
  }
  return dropped;
}

void AssetCache::Clear() { State().assets.clear(); }
std::size_t AssetCache::Count() { return State().assets.size(); }

}  // namespace salto
