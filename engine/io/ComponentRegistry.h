#pragma once
// Names of the component types that scene files may use. Each library registers its
// types once at start-up (see RegisterEngineComponents and the game's own function).

#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace salto {

class ComponentRegistry {
 public:
  /// Makes T nameable in files by its type name.
  template <typename T>
  static void Register() {
    Register(T::StaticType());
  }
  static void Register(const ComponentType& type);
  /// The type of that name, or nullptr.
  static const ComponentType* Find(std::string_view name);
  static const std::vector<const ComponentType*>& All();
};

/// Registers the component types of the engine's scene layer (Transform).
void RegisterEngineComponents();

}  // namespace salto
