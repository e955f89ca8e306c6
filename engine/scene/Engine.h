#pragma once
// The running engine: loaded scenes, the frame loop, time, routines, deferred calls,
// scene loading and the subsystems (input, physics, drawing) that hook into the frame.
//
// One frame, in this order (RunFrame):
//   1. subsystems read input
//   2. OnStart for components that have not had theirs, then OnEarlyUpdate: what must
//      act on this frame's input in this frame's physics steps (the player's steering,
//      her tap off a bar)
//   3. zero or more physics steps from the accumulated scaled time: the subsystems'
//      OnPhysicsStepBegin, OnPhysicsStep of the components, then the physics subsystems
//      (simulation, contacts); inside a step Time::DeltaTime() reads as the physics step.
//      Then Time::StepFraction() is the accumulator's remainder over the step: stepped
//      objects are drawn that far between their last two steps (DrawnPoses)
//   4. OnUpdate
//   5. deferred calls that are due
//   6. routines waiting for the next frame, seconds or a condition resume
//   7. OnLateUpdate
//   8. deferred destructions; requested scene loads and unloads are applied
//   9. subsystems draw
//  10. routines waiting for the end of the frame resume
//
// Exactly one Engine exists at a time; Engine::Get() returns it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"
#include "engine/scene/Subsystem.h"
#include "engine/scene/Time.h"

namespace salto {

class Component;
class Scene;
class SceneObject;

class Engine {
 public:
  Engine();
  /// Destroys every scene (with the lifecycle calls), then the subsystems.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; a checked error when there is none.
  static Engine& Get();
  /// The running engine or nullptr.
  static Engine* Current();

  // Frames -----------------------------------------------------------------------------
  /// Runs one frame after `unscaledDelta` real seconds (clamped to maximumDeltaTime).
  void RunFrame(float unscaledDelta);
  /// Runs `count` frames of `unscaledDelta` each.
  void RunFrames(int count, float unscaledDelta);
  TimeState& GetTime() { return _time; }
  const TimeState& GetTime() const { return _time; }
  /// True while a frame is running (scene changes must then be requested, not done).
  bool InFrame() const { return _inFrame; }

  // Subsystems ---------------------------------------------------------------------------
  /// Adds a subsystem; it is called from the next frame on, after those added earlier.
  template <typename T, typename... Args>
  T& AddSubsystem(Args&&... args) {
    auto subsystem = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *subsystem;
    _subsystems.push_back(std::move(subsystem));
    _subsystemCache.clear();
    return ref;
  }
  /// The first subsystem of type T, or nullptr. Looked up once per type (components ask
  /// every frame), then remembered until the subsystems change.
  template <typename T>
  T* GetSubsystem() const {
    const void* key = &kSubsystemKey<T>;
    for (const auto& [k, found] : _subsystemCache) {
      if (k == key) return static_cast<T*>(found);
    }
    T* match = nullptr;
    for (const auto& s : _subsystems) {
      if ((match = dynamic_cast<T*>(s.get())) != nullptr) break;
    }
    _subsystemCache.emplace_back(key, match);
    return match;
  }

  // Scenes -------------------------------------------------------------------------------
  /// Where scenes come from (the build list); the engine does not own it.
  void SetSceneSource(SceneSource* source) { _sceneSource = source; }
  SceneSource* GetSceneSource() const { return _sceneSource; }
  /// Number of scenes in the build list (0 without a source).
  int SceneCountInBuild() const;

  /// Requests a load; it is applied in step 8 of the current (or next) frame, and the
  /// handle reports done from then on.
  AsyncOperation LoadSceneAsync(const SceneKey& key, LoadMode mode);
  /// Requests unloading a loaded scene by name (with all its objects), in step 8.
  AsyncOperation UnloadSceneAsync(const std::string& name);
  /// Loads at once; only outside a frame (tools and tests). Returns the scene or the error.
  Result<Scene*> LoadSceneNow(const SceneKey& key, LoadMode mode);
  /// Takes a detached scene and makes it part of the engine: every object is created,
  /// then activated, in file order. Single mode first unloads the other scenes.
  Scene* AttachScene(std::unique_ptr<Scene> scene, LoadMode mode);
  /// Destroys a loaded scene and its objects now; only outside a frame.
  void UnloadSceneNow(Scene* scene);
  /// Called in step 8 when a requested load fails (after the error is logged), with the
  /// scene asked for and the error; the loaded scenes stay as they were. The application
  /// decides what a player who waits for that scene sees next.
  std::function<void(const SceneKey& key, const std::string& error)> onLoadFailed;
  /// For a scene that loaded but cannot be played (a component found a piece it needs
  /// missing): logs the error and tells onLoadFailed, as a failed load does.
  void ReportUnplayableScene(const Scene& scene, const std::string& error);
  /// The last scene loaded in single mode that loaded (nullopt before any).
  const std::optional<SceneKey>& LastSingleLoad() const { return _lastSingleLoad; }

  /// The scene runtime-created objects go into, and to which deferred calls belong.
  Scene* ActiveScene() const { return _activeScene; }
  void SetActiveScene(Scene* scene);
  /// Loaded scenes in load order, not counting the persistent scene.
  std::vector<Scene*> LoadedScenes() const;
  /// The loaded scene with that name, or nullptr.
  Scene* FindScene(std::string_view name) const;
  /// The scene of the objects that persist across loads (made on first use).
  Scene& PersistentScene();

  /// The first component of kind T in any loaded scene (persistent scene last).
  template <typename T>
  T* FindComponent(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindComponents(bool includeInactive = false) const;

  // Services ------------------------------------------------------------------------------
  RoutineScheduler& Routines() { return _routines; }
  DeferredCalls& Deferred() { return _deferred; }
  Random& GetRandom() { return _random; }
  /// Where stepped objects are drawn in this frame (see DrawnPoses.h).
  DrawnPoses& GetDrawnPoses() { return _drawnPoses; }
  const DrawnPoses& GetDrawnPoses() const { return _drawnPoses; }

  /// Runs the deferred destructions now (between frames; tests and tools).
  void FlushDestroyed();

  // Internal: lifecycle, used by SceneObject, Component and Scene. ------------------------
  /// Brings every component below `root` in line with its activity (calls OnCreate,
  /// OnActivate, OnDeactivate as needed).
  void SyncActivity(SceneObject& root);
  /// SyncActivity for one component just added to an attached object (creates it, and
  /// activates it if its object is active): adding n components costs n, not n².
  void SyncAddedComponent(Component& component);
  void CreateComponent(Component& component);
  /// OnCreate for every component below `root` that has not had it, in file order.
  void CreateAll(SceneObject& root);
  void QueueDestroy(SceneObject& object);
  void QueueDestroy(Component& component);

 private:
  struct LoadRequest {
    enum class Kind { Load, Unload } kind = Kind::Load;
    SceneKey key;
    std::string unloadName;
    LoadMode mode = LoadMode::Single;
    std::shared_ptr<AsyncOperation::State> state;
  };

  void RunStarts();
  void RunPhysicsSteps();
  void RunList(std::vector<Component*>& list, void (Component::*call)());
  void CompactLists();
  void ApplyLoadRequests();
  Status ApplyLoad(const LoadRequest& request, Scene** loaded);
  void SetComponentActive(Component& component, bool active);
  void AddToLists(Component& component);
  void RemoveFromLists(Component& component);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void UnloadScene(Scene& scene);
  bool WantsActive(const Component& component) const;

  TimeState _time;
  RoutineScheduler _routines;
  DeferredCalls _deferred;
  Random _random;
  DrawnPoses _drawnPoses;
  std::vector<std::unique_ptr<Subsystem>> _subsystems;
  /// One address per subsystem type, the key of its entry in the cache.
  template <typename T>
  static constexpr char kSubsystemKey = 0;
  mutable std::vector<std::pair<const void*, void*>> _subsystemCache;  // type key → subsystem (or nullptr)
  SceneSource* _sceneSource = nullptr;

  std::vector<std::unique_ptr<Scene>> _scenes;
  std::unique_ptr<Scene> _persistent;
  Scene* _activeScene = nullptr;

  // Components that receive per-frame or per-step calls; null entries are holes left by
  // components that stopped being active, closed after each pass.
  std::vector<Component*> _earlyList;
  std::vector<Component*> _updateList;
  std::vector<Component*> _physicsList;
  std::vector<Component*> _lateList;
  std::size_t _holes = 0;
  int _iterating = 0;

  std::vector<Handle<Component>> _startQueue;
  std::vector<Handle<SceneObject>> _destroyObjects;
  std::vector<Handle<Component>> _destroyComponents;
  std::vector<LoadRequest> _loadRequests;
  std::optional<SceneKey> _lastSingleLoad;
  bool _inFrame = false;
  bool _shuttingDown = false;
};

template <typename T>
T* Engine::FindComponent(bool includeInactive) const {
  for (const auto& scene : _scenes) {
    if (T* found = scene->template FindComponent<T>(includeInactive)) return found;
  }
  if (_persistent) return _persistent->template FindComponent<T>(includeInactive);
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindComponents(bool includeInactive) const {
  std::vector<T*> found;
  for (const auto& scene : _scenes) {
    for (T* f : scene->template FindComponents<T>(includeInactive)) found.push_back(f);
  }
  if (_persistent) {
    for (T* f : _persistent->template FindComponents<T>(includeInactive)) found.push_back(f);
  }
  return found;
}

}  // namespace salto
