#pragma once
// Base of everything a handle can point at (scene objects and components), and the
// process-wide table that turns a handle into a live object or tells it is gone.

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Assert.h"

namespace salto {

/// Identity of a live object: a slot in the object table and the generation of its
/// occupant. A slot is reused only with a new generation, so an old id never finds a
/// new object.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 is never used: a default id is always dead.

  bool IsNull() const { return generation == 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

/// An object that handles can refer to. Registers itself in the object table when
/// constructed and leaves it when destroyed. Neither copyable nor movable.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return _id; }

  /// Looks an id up; nullptr when its object has been destroyed. Inline: handles look
  /// their targets up many thousands of times a frame.
  static Object* Find(ObjectId id);
  /// Number of live objects in the process (for leak checks in tests).
  static std::size_t LiveCount();

 private:
  ObjectId _id;
};

namespace detail {
/// One slot of the object table: its occupant (nullptr while free) and the generation
/// of the last one.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};
/// The object table's slots as Object::Find reads them (kept by Object.cpp, which owns
/// the table; constant-initialised, so valid before any object exists).
inline const ObjectSlot* objectSlots = nullptr;
inline std::size_t objectSlotCount = 0;
}  // namespace detail

inline Object* Object::Find(ObjectId id) {
  if (id.generation == 0 || id.index >= detail::objectSlotCount) return nullptr;
  const detail::ObjectSlot& slot = detail::objectSlots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

/// A non-owning reference that can tell whether its target still exists. T is an
/// Object type or an interface implemented by one.
template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Handle(T* target) {        // NOLINT(google-explicit-constructor)
    if (target != nullptr) _id = AsObject(target)->Id();
  }
  template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Handle(const Handle<U>& other) : Handle(other.Get()) {}  // NOLINT(google-explicit-constructor)

  /// The target, or nullptr when it was destroyed or never set.
  T* Get() const {
    Object* object = Object::Find(_id);
    if (object == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(object);
    } else {
      return dynamic_cast<T*>(object);
    }
  }
  /// The target; reading through a dead handle is a checked error.
  T* operator->() const {
    T* target = Get();
    SALTO_ASSERT(target != nullptr, "read through a handle whose target is destroyed or unset");
    return target;
  }
  T& operator*() const { return *operator->(); }

  /// A handle to whatever object has this id (no type check: the caller knows the id is
  /// of a T, for instance because it was read from a Handle<T>).
  static Handle FromId(ObjectId id) {
    Handle handle;
    handle._id = id;
    return handle;
  }

  bool IsSet() const { return !_id.IsNull(); }
  ObjectId Id() const { return _id; }
  void Reset() { _id = {}; }

  friend bool operator==(const Handle& a, const Handle& b) { return a._id == b._id; }

 private:
  static Object* AsObject(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return target;
    } else {
      Object* object = dynamic_cast<Object*>(target);
      SALTO_ASSERT(object != nullptr, "a handle can only refer to an Object");
      return object;
    }
  }

  ObjectId _id;
};

/// True while the handle's target exists.
template <typename T>
bool IsAlive(const Handle<T>& handle) {
  return handle.Get() != nullptr;
}

/// True when the pointer is set and its object still exists (for raw pointers kept
/// only within one call).
inline bool IsAlive(const Object* object) { return object != nullptr && Object::Find(object->Id()) == object; }

}  // namespace salto
