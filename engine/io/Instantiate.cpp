/*
 * Copies a live object tree in two passes. The first clones objects, transforms and bare
 * components while recording which copy stands for which original; the second copies the
 * components' listed fields through that record. The finished tree is then attached under the
 * given parent, or as a root of the original's scene.
 */
#include "engine/io/Instantiate.h"

#include <unordered_map>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace salto {
namespace {

class CloneMap final : public CopyContext {
 public:
  // Gives null for an object outside the copied tree, which tells a field's copy function that
  // there is no copy to point at.
  Object* Map(const Object* original) const override {
    auto it = copies.find(original);
    return it != copies.end() ? it->second : nullptr;
  }
  std::unordered_map<const Object*, Object*> copies;
};

std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CloneMap& map,
                                      std::vector<std::pair<const Component*, Component*>>& components) {
  auto copy = std::make_unique<SceneObject>(original.Name());
  copy->SetActive(original.ActiveSelf());
  const Transform& from = original.GetTransform();
  Transform& to = copy->GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  map.copies[&original] = copy.get();
  map.copies[&from] = &to;
  for (const auto& component : original.Components()) {
    // The new object already has its Transform, copied and mapped above, so adding this one would
    // repeat it.
    if (component.get() == &from) continue;
    Component* c = copy->AddComponent(component->Type());
    map.copies[component.get()] = c;
    components.emplace_back(component.get(), c);
  }
  for (SceneObject* child : original.Children()) copy->AdoptChild(CopyTree(*child, map, components));
  return copy;
}

}  // namespace

SceneObject* Instantiate(const SceneObject& original, SceneObject* parent) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> components;
  std::unique_ptr<SceneObject> copy = CopyTree(original, map, components);
  // Fields are copied once every copy exists, so references inside the tree can be mapped.
  for (const auto& [from, to] : components) {
    for (const FieldInfo& field : from->Type().fields.All()) {
      field.copy(static_cast<Component*>(to), static_cast<const Component*>(from), map);
    }
  }
  // The tree stays unattached until its fields are set, since attaching activates it.
  if (parent != nullptr) return parent->AdoptChild(std::move(copy));
  Scene* scene = original.GetScene();
  SALTO_ASSERT(scene != nullptr, "Instantiate needs a parent or an original that lies in a scene");
  return scene->AddRoot(std::move(copy));
}

}  // namespace salto
