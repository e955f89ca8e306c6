/*
 * Keeps the object tree: a scene owns its roots, an object owns its children and components.
 * Beside the owning list of children or roots runs a list of raw pointers in the same order, and a
 * change to one must be made to the other. The tree is changed first and the engine told
 * afterwards, if the scene is attached, so that it works on the finished structure. An object or
 * component may be gone after those engine calls, so its raw pointer is tested with IsAlive before
 * it is returned.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace salto {
namespace {

/// The engine to notify about changes to `object`, or nullptr while it is detached.
Engine* EngineOf(const SceneObject& object) {
  // A scene that is built but not yet attached also gives nullptr, so changes to its objects cause
  // no engine calls.
  Scene* scene = object.GetScene();
  if (scene == nullptr || !scene->IsAttached()) return nullptr;
  return Engine::Current();
}

}  // namespace

SceneObject::SceneObject(std::string name) : _name(std::move(name)) {
  auto transform = std::make_unique<Transform>();
  _transform = transform.get();
  transform->_owner = this;
  // The Transform is put in directly as the first component, since AddComponent refuses that type.
  _components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
  // Children and components go with the object; they had their lifecycle calls already
  // (or never had any, for a tree that was never attached).
  _children.clear();
  _childList.clear();
  _components.clear();
}

// Only a root stores its scene; in a child `_scene` is null, so the answer comes from the top of
// the tree.
Scene* SceneObject::GetScene() const {
  const SceneObject* root = this;
  while (root->_parent != nullptr) root = root->_parent;
  return root->_scene;
}

// The loop tests everything below the root and the return tests the root itself. In a detached
// scene the result is false whatever the flags say.
bool SceneObject::ActiveInHierarchy() const {
  const SceneObject* o = this;
  for (; o->_parent != nullptr; o = o->_parent) {
    if (!o->_activeSelf) return false;
  }
  return o->_activeSelf && o->_scene != nullptr && o->_scene->IsAttached();
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  if (Engine* engine = EngineOf(*this)) engine->SyncActivity(*this);
}

Component* SceneObject::AddComponent(const ComponentType& type) {
  SALTO_ASSERT(type.create != nullptr, "cannot add the abstract component type " + type.name);
  SALTO_ASSERT(&type != &Transform::StaticType(), "every object already has its Transform");
  std::unique_ptr<Component> component = type.create();
  Component* raw = component.get();
  AttachComponent(std::move(component));
  if (Engine* engine = EngineOf(*this)) engine->SyncAddedComponent(*raw);
  return IsAlive(raw) ? raw : nullptr;
}

// Only links the component; telling the engine is left to the caller, as in AddComponent.
void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  component->_owner = this;
  _components.push_back(std::move(component));
}

SceneObject* SceneObject::CreateChild(std::string name) {
  return AdoptChild(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject* SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
  SALTO_ASSERT(child != nullptr && child->_parent == nullptr && child->_scene == nullptr,
               "AdoptChild takes a detached object tree");
  SceneObject* raw = child.get();
  raw->_parent = this;
  _children.push_back(std::move(child));
  _childList.push_back(raw);
  // The world transform now depends on the new parent, so values worked out before are stale.
  raw->_transform->MarkWorldDirty();
  if (Engine* engine = EngineOf(*this)) {
    engine->CreateAll(*raw);
    if (IsAlive(raw)) engine->SyncActivity(*raw);
  }
  return IsAlive(raw) ? raw : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : _children) {
    if (child->_name == name) return child.get();
  }
  return nullptr;
}

// Empty parts and "." are skipped, so "../Door//Lock" goes to the parent, then its child Door,
// then Lock. A leading slash does not lead to the root, an empty path gives this object, and ".."
// above a root gives nullptr.
SceneObject* SceneObject::FindPath(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current != nullptr) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      current = part == ".." ? current->_parent : current->FindChild(part);
    }
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const {
  std::string path;
  for (const SceneObject* o = this; o != nullptr; o = o->_parent) path = "/" + o->_name + path;
  return path;
}

// An object counts as a child of itself, which SetParent relies on to refuse cycles.
bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
    if (o == ancestor) return true;
  }
  return false;
}

void SceneObject::RebuildChildList() {
  _childList.clear();
  _childList.reserve(_children.size());
  for (const auto& child : _children) _childList.push_back(child.get());
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  SALTO_ASSERT(_parent != nullptr, "DetachFromParent on a root");
  SceneObject* parent = _parent;
  // From the back: destruction detaches the last children first.
  auto it = std::find_if(parent->_children.rbegin(), parent->_children.rend(),
                         [this](const auto& c) { return c.get() == this; });
  SALTO_ASSERT(it != parent->_children.rend(), "an object is missing from its parent's children");
  // Turns the reverse position into a forward index: for the last of 5 children the distance is 5
  // and the index 4. Both lists are erased at that index, which holds only while their order
  // agrees.
  const auto index = static_cast<std::ptrdiff_t>(std::distance(it, parent->_children.rend()) - 1);
  // Ownership is taken out before the erase, which would otherwise destroy this object.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  parent->_children.erase(parent->_children.begin() + index);
  parent->_childList.erase(parent->_childList.begin() + index);
  _parent = nullptr;
  return owned;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == _parent) return;
  SALTO_ASSERT(parent == nullptr || !parent->IsChildOf(this), "an object cannot become a child of itself");
  // Read before any relinking, because these values depend on the current chain of parents.
  const Vec3 worldPosition = _transform->Position();
  const Quat worldRotation = _transform->Rotation();
  const Vec3 worldScale = _transform->LossyScale();

  // Fetched while still linked: once detached, the object no longer leads to its scene, which is
  // needed if it becomes a root.
  Scene* scene = GetScene();
  std::unique_ptr<SceneObject> owned;
  if (_parent != nullptr) {
    owned = DetachFromParent();
  } else {
    SALTO_ASSERT(scene != nullptr, "SetParent on an object that belongs to no scene");
    owned = scene->DetachRoot(this);
  }
  if (parent != nullptr) {
    _parent = parent;
    _scene = nullptr;
    parent->_children.push_back(std::move(owned));
    parent->_childList.push_back(this);
  } else {
    scene->InsertRoot(std::move(owned), scene->_roots.size());
  }

  if (keepWorld) {
    _transform->SetPosition(worldPosition);
    _transform->SetRotation(worldRotation);
    if (Transform* p = _transform->Parent()) {
      const Vec3 parentScale = p->LossyScale();
      // A world scale of 6 under a parent scale of 2 gives a local 3. The lower bound keeps a
      // parent scale of 0 out of the division.
      _transform->SetLocalScale(worldScale / glm::max(parentScale, Vec3(1e-9f)));
    } else {
      _transform->SetLocalScale(worldScale);
    }
  } else {
    _transform->MarkWorldDirty();
  }
  // The new ancestors may differ in their active flags, so activity is worked out again.
  if (Engine* engine = EngineOf(*this)) engine->SyncActivity(*this);
}

std::size_t SceneObject::SiblingIndex() const {
  const std::vector<SceneObject*>& siblings = _parent != nullptr ? _parent->_childList : GetScene()->Roots();
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
  auto move = [this, index](std::vector<std::unique_ptr<SceneObject>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    // The gap closes before the insert, so the index means the place in the final list: moving A
    // to 2 in A, B, C, D gives B, C, A, D. Larger indices are cut to the end.
    list.erase(it);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), std::move(owned));
  };
  if (_parent != nullptr) {
    move(_parent->_children);
    _parent->RebuildChildList();
  } else if (Scene* scene = GetScene()) {
    move(scene->_roots);
    scene->RebuildRootList();
  }
}

void SceneObject::SetAsLastSibling() {
  // The full count is one past the last place once the object is taken out; SetSiblingIndex cuts
  // it back.
  SetSiblingIndex(_parent != nullptr ? _parent->_children.size() : GetScene()->_roots.size());
}

void SceneObject::Destroy(SceneObject* object) {
  if (object == nullptr) return;
  Engine::Get().QueueDestroy(*object);
}

// Looks upwards too, since a descendant of a marked object need not carry the flag itself.
bool SceneObject::IsPendingDestroy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->_parent) {
    if (o->_pendingDestroy) return true;
  }
  return false;
}

void SceneObject::MarkPersistent() {
  SceneObject* root = this;
  while (root->_parent != nullptr) root = root->_parent;
  if (root != this) {
    LogWarning("\"{}\" is not a root object: its root \"{}\" persists across scene loads instead", _name, root->_name);
  }
  Scene* scene = root->GetScene();
  Engine* engine = Engine::Current();
  if (scene == nullptr || engine == nullptr || scene->IsPersistent()) return;
  Scene& persistent = engine->PersistentScene();
  // The whole tree changes scene as it stands, with no create or activity calls made here.
  persistent.InsertRoot(scene->DetachRoot(root), persistent._roots.size());
}

}  // namespace salto
