#pragma once
// The deferred-call timer: runs an action once, on the first frame at which its
// remaining time, reduced by each frame's scaled time step, is zero or less.
//
// Calls are counted down in step 5 of every frame, including the frame in which they
// were scheduled when that happens before step 5. A call belongs to a scene (its
// owner's, or the active scene) and is dropped when that scene is unloaded or replaced;
// a call with an owner is also dropped when the owner is destroyed.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace salto {

class Scene;

class DeferredCalls {
 public:
  /// Schedules `action` after `seconds` of scaled time. `owner` may be null.
  std::uint64_t Schedule(float seconds, std::function<void()> action, ObjectId owner, std::uint64_t sceneSerial);
  /// Cancels a pending call; unknown ids are ignored.
  void Cancel(std::uint64_t id);
  /// Step 5 of the frame: count every pending call down by `deltaTime` and run those due,
  /// in the order they were scheduled. Calls scheduled while this runs wait for the next frame.
  void Tick(float deltaTime);
  /// Drops the calls that belong to a scene.
  void DropScene(std::uint64_t sceneSerial);
  void Clear() { _calls.clear(); }
  std::size_t PendingCount() const;

 private:
  struct Call {
    std::uint64_t id;
    float remaining;
    std::function<void()> action;
    ObjectId owner;
    std::uint64_t scene;
    bool done = false;
  };
  std::vector<Call> _calls;
  std::uint64_t _nextId = 1;
};

/// Schedules on the current engine.
class DeferredCall {
 public:
  /// Runs `action` once after `seconds` of scaled time; it belongs to the active scene.
  static std::uint64_t After(float seconds, std::function<void()> action);
  /// As above, but belongs to the owner's scene and is dropped if the owner is destroyed.
  static std::uint64_t After(float seconds, const Object& owner, std::function<void()> action);
  static void Cancel(std::uint64_t id);
};

}  // namespace salto
