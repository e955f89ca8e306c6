#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/Engine.h"

namespace salto {
namespace {
std::uint64_t NextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}
}  // namespace

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex), _serial(NextSerial()) {}

Scene::~Scene() {
  // An attached scene is emptied by the engine with its lifecycle calls; a detached one
  // (a build that failed or was never attached) just frees its objects.
  _rootList.clear();
  _roots.clear();
}

SceneObject* Scene::CreateObject(std::string name) { return AddRoot(std::make_unique<SceneObject>(std::move(name))); }

SceneObject* Scene::AddRoot(std::unique_ptr<SceneObject> root) {
  SceneObject* raw = root.get();
  InsertRoot(std::move(root), _roots.size());
  if (IsAttached()) {
    Engine& engine = *_engine;
    engine.CreateAll(*raw);  // created first, then activated, like a loaded scene
    if (IsAlive(raw)) engine.SyncActivity(*raw);
  }
  return IsAlive(raw) ? raw : nullptr;
}

void Scene::RebuildRootList() {
  _rootList.clear();
  for (const auto& root : _roots) _rootList.push_back(root.get());
}

std::unique_ptr<SceneObject> Scene::DetachRoot(SceneObject* root) {
  // From the back: an unloading scene detaches its roots last first, so each is found at
  // once and erased without moving the others.
  auto it = std::find_if(_roots.rbegin(), _roots.rend(), [root](const auto& r) { return r.get() == root; });
  SALTO_ASSERT(it != _roots.rend(), "the object is not a root of this scene");
  const auto index = static_cast<std::ptrdiff_t>(std::distance(it, _roots.rend()) - 1);
  std::unique_ptr<SceneObject> owned = std::move(*it);
  _roots.erase(_roots.begin() + index);
  _rootList.erase(_rootList.begin() + index);
  owned->_scene = nullptr;
  return owned;
}

void Scene::InsertRoot(std::unique_ptr<SceneObject> root, std::size_t index) {
  root->_scene = this;
  root->_parent = nullptr;
  // Loading appends root after root: the list grows by one, it is not rebuilt each time.
  index = std::min(index, _roots.size());
  _rootList.insert(_rootList.begin() + static_cast<std::ptrdiff_t>(index), root.get());
  _roots.insert(_roots.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
}

SceneObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (SceneObject* root : _rootList) {
    if (root->Name() == first) {
      return slash == std::string_view::npos ? root : root->FindPath(path.substr(slash + 1));
    }
  }
  return nullptr;
}

}  // namespace salto
