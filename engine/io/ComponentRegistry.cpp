/*
 * Keeps one process-wide list of component types and finds them by name with a linear search. It
 * stores pointers, so a registered type must outlive its use here.
 */
#include "engine/io/ComponentRegistry.h"

#include "engine/scene/Transform.h"

namespace salto {
namespace {
// Built on first use, so registration does not depend on the order of static initialisation.
std::vector<const ComponentType*>& Types() {
  static std::vector<const ComponentType*> types;
  return types;
}
}  // namespace

void ComponentRegistry::Register(const ComponentType& type) {
  for (const ComponentType* t : Types()) {
    // Registering the same object again does nothing.
    if (t == &type) return;
    SALTO_ASSERT(t->name != type.name, "two component types share the name " + type.name);
  }
  Types().push_back(&type);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  for (const ComponentType* t : Types()) {
    if (t->name == name) return t;
  }
  return nullptr;
}

const std::vector<const ComponentType*>& ComponentRegistry::All() { return Types(); }

void RegisterEngineComponents() { ComponentRegistry::Register<Transform>(); }

}  // namespace salto
