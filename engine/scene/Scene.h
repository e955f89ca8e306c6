#pragma once
// A scene: the root objects loaded together from one scene file (or made at run time),
// owned by the scene and destroyed with it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace salto {

class Engine;

class Scene {
 public:
  /// A scene that is not yet part of the engine. Objects added to it get no lifecycle
  /// calls until Engine::AttachScene.
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return _name; }
  /// Index in the build list, or -1 for a scene not in it.
  int BuildIndex() const { return _buildIndex; }
  /// Unique for the life of the process; never reused.
  std::uint64_t Serial() const { return _serial; }
  /// True while the scene is part of the running engine.
  bool IsAttached() const { return _engine != nullptr; }
  /// The scene that holds the objects that persist across scene loads.
  bool IsPersistent() const { return _persistent; }

  /// Creates an empty root object at the end of the roots; in an attached scene it is
  /// created and activated before this returns.
  SceneObject* CreateObject(std::string name);
  /// Takes a detached object tree as a new root (at the end), with its lifecycle calls.
  SceneObject* AddRoot(std::unique_ptr<SceneObject> root);

  const std::vector<SceneObject*>& Roots() const { return _rootList; }
  /// "/Root/Child": follows names from the roots; the first match at each level wins.
  SceneObject* Find(std::string_view path) const;

  /// The first component of kind T in the scene, depth first in file order.
  template <typename T>
  T* FindComponent(bool includeInactive = false) const {
    for (SceneObject* root : _rootList) {
      if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> found;
    for (SceneObject* root : _rootList) {
      for (T* f : root->GetComponentsInChildren<T>(includeInactive)) found.push_back(f);
    }
    return found;
  }

 private:
  friend class Engine;
  friend class SceneObject;

  void RebuildRootList();
  std::unique_ptr<SceneObject> DetachRoot(SceneObject* root);
  void InsertRoot(std::unique_ptr<SceneObject> root, std::size_t index);

  std::string _name;
  int _buildIndex;
  std::uint64_t _serial;
  Engine* _engine = nullptr;
  bool _persistent = false;
  std::vector<std::unique_ptr<SceneObject>> _roots;
  std::vector<SceneObject*> _rootList;
};

}  // namespace salto
