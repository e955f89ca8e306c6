#pragma once
// Base of every component, and the per-type facts the engine keeps about it: its
// name, its factory, which lifecycle calls it overrides and its field list.
//
// Lifecycle, fixed for every component (see Engine.cpp, which runs it):
//   OnCreate       once, right after the component exists (and its fields are set);
//                  always before its first OnActivate
//   OnActivate     each time it becomes active: its object is active in the hierarchy
//                  and the component is enabled
//   OnStart        once, before its first OnUpdate/OnPhysicsStep, at the start of the
//                  first frame in which it is active
//   OnEarlyUpdate  every frame while active and started, after input is read and before
//                  the physics steps (what must act on this frame's input in its steps)
//   OnPhysicsStep  every physics step while active and started
//   OnUpdate       every frame while active and started
//   OnLateUpdate   every frame, after routines, while active and started
//   OnDeactivate   each time it stops being active (also before OnDestroy)
//   OnDestroy      once, when its object or the component is destroyed
//
// The engine only calls the per-frame and per-step functions a type overrides. The
// override must be public so that SALTO_COMPONENT can see it.
//
// A component's editor fields are listed once, in
//   static void Reflect(salto::FieldBuilder<salto::Component>& f);
// which a derived type starts by calling its base's Reflect.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Fields.h"

namespace salto {

class Component;
class SceneObject;
class Transform;
class Routine;
class RoutineHandle;

/// Which per-frame calls a component type overrides.
enum CallbackFlags : std::uint8_t {
  kCallsUpdate = 1 << 0,
  kCallsPhysicsStep = 1 << 1,
  kCallsLateUpdate = 1 << 2,
  kCallsEarlyUpdate = 1 << 3,
};

/// Facts about one component type. Made once per type (see SALTO_COMPONENT).
struct ComponentType {
  std::string name;                          ///< The name scene files use.
  const std::type_info* typeInfo = nullptr;  ///< For checks only.
  std::function<std::unique_ptr<Component>()> create;
  std::uint8_t callbacks = 0;  ///< CallbackFlags
  FieldList fields;  ///< Editor fields (base classes' first); `self` is the Component*.
  /// A rule on the built objects that no single field can check (where the points a
  /// path names lie): why the component could never work, or empty. The scene loader
  /// asks it once a file's references are resolved and refuses the file when it answers.
  /// Set for a type that has `std::string LoadProblem() const`.
  std::function<std::string(const Component&)> loadProblem;

  bool Calls(CallbackFlags flag) const { return (callbacks & flag) != 0; }
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  /// The type record of the dynamic type.
  virtual const ComponentType& Type() const = 0;

  /// The object this component is attached to; valid for the component's whole life.
  SceneObject& GetSceneObject() const { return *_owner; }
  Transform& GetTransform() const;

  /// The component's own switch. A disabled component gets no per-frame calls.
  bool IsEnabled() const { return _enabled; }
  /// Enables or disables; OnActivate/OnDeactivate follow when that changes activity.
  void SetEnabled(bool enabled);
  /// True between OnActivate and OnDeactivate.
  bool IsActive() const { return _active; }
  /// True once OnStart has run.
  bool HasStarted() const { return _started; }

  /// First component of kind T on the same object (T may be an interface), or nullptr.
  template <typename T>
  T* GetComponent() const;

  /// Starts a routine owned by this component; its first part runs before this returns.
  /// A routine started on an inactive component does not run (a warning is logged).
  RoutineHandle StartRoutine(Routine routine);
  /// Stops every routine this component owns.
  void StopAllRoutines();

  /// Marks the component for destruction at the end of the current update pass.
  static void Destroy(Component* component);

  // Lifecycle calls; see the top of this file. Overrides must be public.
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnStart() {}
  virtual void OnEarlyUpdate() {}
  virtual void OnUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateUpdate() {}
  virtual void OnDeactivate() {}
  virtual void OnDestroy() {}

  /// Fields every component has ("enabled").
  static void ReflectBase(FieldList& fields);

 private:
  friend class SceneObject;
  friend class Engine;

  SceneObject* _owner = nullptr;
  bool _enabled = true;
  bool _created = false;
  bool _active = false;
  bool _started = false;
  bool _destroyed = false;   ///< OnDestroy has run
  bool _pendingDestroy = false;
  // Slots in the engine's call lists, or -1.
  std::int32_t _earlySlot = -1;
  std::int32_t _updateSlot = -1;
  std::int32_t _physicsSlot = -1;
  std::int32_t _lateSlot = -1;
  bool _startQueued = false;
};

namespace detail {

template <typename T>
constexpr std::uint8_t CallbackMaskOf() {
  std::uint8_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnEarlyUpdate), void (Component::*)()>) mask |= kCallsEarlyUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) mask |= kCallsUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) mask |= kCallsPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) mask |= kCallsLateUpdate;
  return mask;
}

template <typename T>
concept HasReflect = requires(FieldBuilder<Component>& fields) { T::Reflect(fields); };

template <typename T>
concept HasLoadProblem = requires(const T& component) {
  { component.LoadProblem() } -> std::convertible_to<std::string>;
};

template <typename T>
ComponentType MakeComponentType(std::string name) {
  ComponentType type;
  type.name = std::move(name);
  type.typeInfo = &typeid(T);
  if constexpr (!std::is_abstract_v<T>) {
    type.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  type.callbacks = CallbackMaskOf<T>();
  Component::ReflectBase(type.fields);
  if constexpr (HasReflect<T>) {
    FieldBuilder<Component> builder(type.fields);
    T::Reflect(builder);
  }
  if constexpr (HasLoadProblem<T>) {
    type.loadProblem = [](const Component& component) -> std::string {
      return static_cast<const T&>(component).LoadProblem();
    };
  }
  return type;
}

}  // namespace detail
}  // namespace salto

/// Declares the type record of a component class; put it first in the class body.
#define SALTO_COMPONENT(Class)                                                          \
 public:                                                                                \
  static const ::salto::ComponentType& StaticType() {                                   \
    static const ::salto::ComponentType type = ::salto::detail::MakeComponentType<Class>(#Class); \
    return type;                                                                        \
  }                                                                                     \
  const ::salto::ComponentType& Type() const override { return StaticType(); }          \
                                                                                        \
 private:
