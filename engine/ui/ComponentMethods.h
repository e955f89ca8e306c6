#pragma once
// Public handler methods of component types that data files may call by name: a
// button's "_onClick" list says which handler of which component a click runs.
//
//   ComponentMethods::Register<GameStartPanel>("OnClick", &GameStartPanel::OnClick);
//
// A method registered for a class is found on every component of that class or of a
// class derived from it. Methods take no argument, or one bool (a toggle's new value).
// Register every method before the scene files that bind it are loaded: the loader
// checks each binding against this registry.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace salto::ui {

class ComponentMethods {
 public:
  /// Makes `method` of T callable by `name`. Registering the same name for the same
  /// class again replaces the earlier method.
  template <typename T>
  static void Register(std::string name, void (T::*method)()) {
    Add(std::move(name), &typeid(T), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
        [method](Component& c, bool) { (dynamic_cast<T&>(c).*method)(); }, false);
  }
  template <typename T>
  static void Register(std::string name, void (T::*method)(bool)) {
    Add(std::move(name), &typeid(T), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; },
        [method](Component& c, bool value) { (dynamic_cast<T&>(c).*method)(value); }, true);
  }

  /// True when `component` has a method registered under `name`.
  static bool Has(Component& component, std::string_view name);
  /// True when that method takes the bool argument.
  static bool TakesBool(Component& component, std::string_view name);
  /// Calls the method; `value` is passed to methods that take a bool and ignored by
  /// the others. Returns false (and calls nothing) when there is no such method.
  static bool Invoke(Component& component, std::string_view name, bool value = false);
  /// Names callable on `component`, in registration order (for error messages).
  static std::vector<std::string> NamesFor(Component& component);

 private:
  struct Entry {
    std::string name;
    const std::type_info* type;
    std::function<bool(Component&)> matches;
    std::function<void(Component&, bool)> call;
    bool takesBool;
  };
  static void Add(std::string name, const std::type_info* type, std::function<bool(Component&)> matches,
                  std::function<void(Component&, bool)> call, bool takesBool);
  static const Entry* Find(Component& component, std::string_view name);
  static std::vector<Entry>& Entries();
};

}  // namespace salto::ui
