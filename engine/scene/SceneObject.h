#pragma once
// A scene object: a named node of a scene with a transform, components and children.
// It owns its components and its children; everything else refers to it by handle.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace salto {

class Scene;
class Engine;

class SceneObject final : public Object {
 public:
  /// Use Scene::CreateObject, SceneObject::CreateChild or the loaders; a new object is
  /// active, has a Transform and no parent.
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  Transform& GetTransform() const { return *_transform; }
  /// The scene this object (or its root) belongs to; nullptr while it is being built.
  Scene* GetScene() const;

  // Activity ---------------------------------------------------------------------
  /// The object's own flag.
  bool ActiveSelf() const { return _activeSelf; }
  /// True when this object and all its parents are active and it lies in a live scene.
  bool ActiveInHierarchy() const;
  /// Sets the own flag; components that become (in)active hear about it at once.
  void SetActive(bool active);

  // Components -----------------------------------------------------------------------
  /// Adds a component of type T; it is created (and activated, if the object is active)
  /// before this returns. The object must be part of a scene.
  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  Component* AddComponent(const ComponentType& type);

  /// First component of kind T (a component class or an interface), or nullptr.
  template <typename T>
  T* GetComponent() const;
  /// Every component of kind T on this object, in order.
  template <typename T>
  std::vector<T*> GetComponents() const;
  /// First component of kind T on this object or below it (depth first). Inactive
  /// objects are searched only when includeInactive is true.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// First component of kind T on this object or one of its parents.
  template <typename T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // Hierarchy -----------------------------------------------------------------------
  SceneObject* Parent() const { return _parent; }
  const std::vector<SceneObject*>& Children() const { return _childList; }
  std::size_t ChildCount() const { return _children.size(); }
  SceneObject* Child(std::size_t index) const { return _children[index].get(); }
  /// Creates an empty child object at the end of the children.
  SceneObject* CreateChild(std::string name);
  /// Takes a detached object tree as the last child, keeping its local placement; in an
  /// attached scene the tree is created and activated before this returns.
  SceneObject* AdoptChild(std::unique_ptr<SceneObject> child);
  /// The first direct child with that name, or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  /// Follows a relative path of child names separated by '/' ("Body/Hips").
  SceneObject* FindPath(std::string_view path) const;
  /// "/Root/Child/Grandchild".
  std::string Path() const;
  /// True when `ancestor` is this object or one of its parents.
  bool IsChildOf(const SceneObject* ancestor) const;

  /// Moves this object under `parent` (nullptr: a root of its scene). With keepWorld
  /// the world placement stays; otherwise the local values stay and now count relative
  /// to the new parent. Activity follows the new parent at once.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  /// Position among the siblings (0 is first).
  std::size_t SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Life ------------------------------------------------------------------------------
  /// Marks this object (and so its children) for destruction at the end of the current
  /// update pass; its components then get OnDeactivate and OnDestroy.
  static void Destroy(SceneObject* object);
  /// True once Destroy was called; the object still exists until the end of the pass.
  bool IsPendingDestroy() const;
  /// Keeps this object (moved to the root of the persistent scene) across scene loads.
  void MarkPersistent();

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  void AttachComponent(std::unique_ptr<Component> component);
  void RebuildChildList();
  std::unique_ptr<SceneObject> DetachFromParent();

  std::string _name;
  Scene* _scene = nullptr;          ///< set on roots only; children ask their root
  SceneObject* _parent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> _children;
  std::vector<SceneObject*> _childList;  ///< the same children as plain pointers
  std::vector<std::unique_ptr<Component>> _components;
  Transform* _transform = nullptr;
  bool _activeSelf = true;
  bool _pendingDestroy = false;
  bool _dying = false;  ///< being destroyed right now
};

// ---------------------------------------------------------------------------------------

template <typename T>
T* SceneObject::GetComponent() const {
  for (const auto& c : _components) {
    if (c->_pendingDestroy) continue;
    if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
      if (&c->Type() == &T::StaticType()) return static_cast<T*>(c.get());
    } else {
      if (T* match = dynamic_cast<T*>(c.get())) return match;
    }
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  for (const auto& c : _components) {
    if (c->_pendingDestroy) continue;
    if constexpr (std::is_base_of_v<Component, T> && std::is_final_v<T>) {
      if (&c->Type() == &T::StaticType()) found.push_back(static_cast<T*>(c.get()));
    } else {
      if (T* match = dynamic_cast<T*>(c.get())) found.push_back(match);
    }
  }
  return found;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : _children) {
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (!includeInactive && !ActiveInHierarchy()) return found;
  for (T* own : GetComponents<T>()) found.push_back(own);
  for (const auto& child : _children) {
    for (T* f : child->GetComponentsInChildren<T>(includeInactive)) found.push_back(f);
  }
  return found;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
    if (T* found = o->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
  return _owner->GetComponent<T>();
}

inline Transform& Component::GetTransform() const { return _owner->GetTransform(); }

}  // namespace salto
