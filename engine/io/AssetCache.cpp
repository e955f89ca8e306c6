#include "engine/io/AssetCache.h"

#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"

namespace salto {
namespace {

struct CacheState {
  using Assets = std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>>;
  Assets assets;
  std::vector<std::string> loading;  ///< paths being loaded, to catch an asset that includes itself
  /// The entries found before, by type and by the path as the caller wrote it: a scene
  /// asks for the same few assets hundreds of times, and a hit then skips normalising
  /// the path and building the map's key. Emptied whenever an entry leaves `assets`.
  std::unordered_map<const AssetType*, std::unordered_map<std::string, Assets::iterator>> found;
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
  std::unordered_map<std::string, CacheState::Assets::iterator>& found = state.found[&type];
  if (auto hit = found.find(path); hit != found.end()) return hit->second->second;
  const std::string key = Normalise(path);
  if (key.empty() || key.starts_with("..") || std::filesystem::path(key).is_absolute()) {
    return Error{path, "", "an asset path must lie inside the assets folder"};
  }
  if (auto it = state.assets.find({type.name, key}); it != state.assets.end()) {
    found.emplace(path, it);
    return it->second;
  }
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
  const auto [entry, added] = state.assets.insert_or_assign({type.name, key}, loaded.Value());
  (void)added;
  state.found[&type].emplace(path, entry);
  return loaded;
}

std::size_t AssetCache::UnloadUnused() {
  std::size_t dropped = 0;
  State().found.clear();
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

void AssetCache::Clear() {
  State().found.clear();
  State().assets.clear();
}
std::size_t AssetCache::Count() { return State().assets.size(); }

}  // namespace salto
