/*
 * Keeps one process-wide table that maps a name and a component type to a callable. Has, TakesBool
 * and Invoke go through the same Find, so a check and a later call choose by the same rule. Table
 * order matters: Find reads it backwards, NamesFor forwards.
 */
#include "engine/ui/ComponentMethods.h"

#include <algorithm>

namespace salto::ui {

// Built on the first call, so registering from another file's static initialiser also works.
std::vector<ComponentMethods::Entry>& ComponentMethods::Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void ComponentMethods::Add(std::string name, const std::type_info* type, std::function<bool(Component&)> matches,
                           std::function<void(Component&, bool)> call, bool takesBool) {
  for (Entry& e : Entries()) {
    // Compares the type_info objects, not their addresses, which may differ for one type. A
    // replaced entry keeps its place, so re-registering a base's method does not move it ahead of
    // a derived class's.
    if (e.name == name && *e.type == *type) {
      e.matches = std::move(matches);
      e.call = std::move(call);
      e.takesBool = takesBool;
      return;
    }
  }
  Entries().push_back({std::move(name), type, std::move(matches), std::move(call), takesBool});
}

const ComponentMethods::Entry* ComponentMethods::Find(Component& component, std::string_view name) {
  // The most recently registered class wins, so a derived class can register a method
  // under the same name as its base's.
  const auto& entries = Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->name == name && it->matches(component)) return &*it;
  }
  return nullptr;
}

bool ComponentMethods::Has(Component& component, std::string_view name) { return Find(component, name) != nullptr; }

bool ComponentMethods::TakesBool(Component& component, std::string_view name) {
  const Entry* entry = Find(component, name);
  return entry != nullptr && entry->takesBool;
}

bool ComponentMethods::Invoke(Component& component, std::string_view name, bool value) {
  const Entry* entry = Find(component, name);
  if (entry == nullptr) return false;
  // Copy: the call may register methods and move the table.
  const std::function<void(Component&, bool)> call = entry->call;
  call(component, value);
  return true;
}

std::vector<std::string> ComponentMethods::NamesFor(Component& component) {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) {
    // A name registered for both base and derived class matches twice but is listed once.
    if (e.matches(component) && std::find(names.begin(), names.end(), e.name) == names.end()) names.push_back(e.name);
  }
  return names;
}

}  // namespace salto::ui
