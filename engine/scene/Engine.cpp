/*
 * Runs the frame loop and carries components through their lifecycle, from creation to
 * destruction. Loading a scene creates its objects, then activates them; an activated component
 * waits in the start queue until RunStarts calls OnStart and enters it in the call lists that the
 * frame passes walk. Deactivation takes it out of those lists again. Destruction and asynchronous
 * scene changes are only queued when asked for and applied at one point late in the frame. Since
 * nearly every callback may change the tree, walks hold handles and look objects up again after
 * each call.
 */
#include "engine/scene/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/core/Text.h"

namespace salto {
namespace {

// The single running engine, set by the constructor and cleared at the end of the destructor.
Engine* g_current = nullptr;

/// Objects of a subtree in pre-order (parents before children), as handles, so that a
/// callback that changes the tree cannot leave us with dangling pointers.
void CollectPreOrder(SceneObject& root, std::vector<Handle<SceneObject>>& out) {
  // The parent goes in before its children, so walking the result backwards visits every child
  // before its parent.
  out.emplace_back(&root);
  for (SceneObject* child : root.Children()) CollectPreOrder(*child, out);
}

}  // namespace

Engine::Engine() {
  SALTO_ASSERT(g_current == nullptr, "only one Engine may exist at a time");
  g_current = this;
}

Engine::~Engine() {
  _shuttingDown = true;
  // Scenes go first, with their lifecycle calls, while the subsystems still exist.
  while (!_scenes.empty()) UnloadScene(*_scenes.back());
  // The persistent scene goes after the ordinary ones. UnloadScene empties it but leaves its
  // ownership alone, so it has to be freed here.
  if (_persistent) {
    UnloadScene(*_persistent);
    _persistent.reset();
  }
  // Routines and deferred calls are dropped only after the scenes, because OnDeactivate and
  // OnDestroy callbacks may still reach both services.
  _routines.StopAll();
  _deferred.Clear();
  // Subsystems are destroyed in reverse order of their addition, so a later one can still use an
  // earlier one while it goes.
  while (!_subsystems.empty()) {
    // Out of the list and the cache before it goes, so no lookup finds it while it does.
    std::unique_ptr<Subsystem> last = std::move(_subsystems.back());
    _subsystems.pop_back();
    _subsystemCache.clear();
    last.reset();
  }
  // Cleared last, so that code run by the teardown above can still call Engine::Get().
  g_current = nullptr;
}

Engine& Engine::Get() {
  SALTO_ASSERT(g_current != nullptr, "no Engine is running");
  return *g_current;
}

Engine* Engine::Current() { return g_current; }

// -----------------------------------------------------------------------------------------
// The frame.

void Engine::RunFrame(float unscaledDelta) {
  SALTO_ASSERT(!_inFrame, "RunFrame called from inside a frame");
  _inFrame = true;

  // Negative or non-finite steps (a clock going backwards) count as zero.
  if (!(unscaledDelta > 0.0f)) unscaledDelta = 0.0f;
  // Only game time is clamped and scaled; unscaledTime takes the full step. With a maximum of 0.1
  // and a time scale of 0.5, a stall of 0.5 s adds 0.5 to unscaledTime but only 0.05 to gameTime.
  const float clamped = std::min(unscaledDelta, _time.maximumDeltaTime);
  ++_time.frameCount;
  _time.unscaledDeltaTime = unscaledDelta;
  _time.unscaledTime += unscaledDelta;
  _time.deltaTime = clamped * _time.timeScale;
  _time.gameTime += _time.deltaTime;
  _routines.BeginFrame(_time.frameCount);

  _drawnPoses.BeginFrame();
  for (auto& s : _subsystems) s->OnFrameBegin();   // 1
  RunStarts();                                     // 2
  RunList(_earlyList, &Component::OnEarlyUpdate);
  RunPhysicsSteps();                               // 3
  // Must follow the physics steps, since the fraction comes from what they leave in the
  // accumulator, and precede OnUpdate, so that updates see this frame's value.
  _drawnPoses.SetFraction(Time::StepFraction());
  RunList(_updateList, &Component::OnUpdate);      // 4
  _deferred.Tick(_time.deltaTime);                 // 5
  _routines.ResumeFrameWaits(_time.deltaTime);     // 6
  RunList(_lateList, &Component::OnLateUpdate);    // 7
  // Runs before the load requests, so objects destroyed during this frame are gone before a scene
  // is loaded or unloaded, and before anything is drawn.
  FlushDestroyed();                                // 8
  ApplyLoadRequests();
  for (auto& s : _subsystems) s->OnDraw();         // 9
  _routines.ResumeEndOfFrame();                    // 10
  for (auto& s : _subsystems) s->OnFrameEnd();

  _inFrame = false;
}

void Engine::RunFrames(int count, float unscaledDelta) {
  for (int i = 0; i < count; ++i) RunFrame(unscaledDelta);
}

void Engine::RunStarts() {
  // Components activated by another's OnStart start in this same pass, so they never
  // miss their first per-step or per-frame call.
  for (int guard = 0; !_startQueue.empty() && guard < 64; ++guard) {
    // The queue is swapped out because OnStart may activate components, which appends to
    // _startQueue. Those form the next round of the outer loop. After 64 rounds the rest stay
    // queued for the next frame, so components that keep spawning others cannot hang this one.
    std::vector<Handle<Component>> queue;
    queue.swap(_startQueue);
    for (const Handle<Component>& handle : queue) {
      Component* c = handle.Get();
      if (c == nullptr) continue;
      // Cleared even when the start is skipped below; otherwise a component deactivated before its
      // start could never be queued again.
      c->_startQueued = false;
      if (!c->_active || c->_started) continue;  // deactivated again before its start
      c->_started = true;
      c->OnStart();
      // OnStart may have deactivated its own component, and an inactive one must not enter the
      // lists.
      if (c->_active) AddToLists(*c);
    }
  }
}

void Engine::RunPhysicsSteps() {
  const double step = _time.fixedDeltaTime;
  if (!(step > 0.0)) return;
  // Scaled time is saved up and spent in whole steps. With a step of 0.02, 0.005 left over and a
  // delta of 0.05, the accumulator holds 0.055: two steps run and 0.015 stays for the next frame.
  _time.physicsAccumulator += _time.deltaTime;
  int steps = 0;
  while (_time.physicsAccumulator >= step && steps < _time.maxPhysicsStepsPerFrame) {
    _time.physicsAccumulator -= step;
    ++steps;
    // Set around the whole step, so components and subsystems alike read the physics step as their
    // delta time.
    _time.inPhysicsStep = true;
    _drawnPoses.BeginStep();
    for (auto& s : _subsystems) s->OnPhysicsStepBegin();
    RunList(_physicsList, &Component::OnPhysicsStep);
    for (auto& s : _subsystems) s->OnPhysicsStep(_time.fixedDeltaTime);
    _time.inPhysicsStep = false;
  }
  // Time the cap did not simulate is dropped, not owed to later frames.
  if (_time.physicsAccumulator >= step) _time.physicsAccumulator = 0.0;
}

void Engine::RunList(std::vector<Component*>& list, void (Component::*call)()) {
  ++_iterating;
  // Components added during the pass (list grows) start getting calls next pass.
  const std::size_t count = list.size();
  // Goes by index and rereads the slot each time: a callback can grow the vector and move its
  // storage, or turn a later entry into a hole.
  for (std::size_t i = 0; i < count; ++i) {
    if (Component* c = list[i]) (c->*call)();
  }
  --_iterating;
  // Passes can nest, and compacting moves entries, so only the outermost pass may do it; an outer
  // loop would otherwise skip components.
  if (_iterating == 0 && _holes > 0) CompactLists();
}

// Closes the holes in all four lists and keeps the order of the rest. From A, hole, B it makes A,
// B and changes B's slot from 2 to 1. Each slot must match its component's index, because
// RemoveFromLists clears the entry by that number. Must not run while a pass is walking a list.
void Engine::CompactLists() {
  auto compact = [](std::vector<Component*>& list, std::int32_t Component::*slot) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (Component* c = list[i]) {
        c->*slot = static_cast<std::int32_t>(out);
        list[out++] = c;
      }
    }
    list.resize(out);
  };
  compact(_earlyList, &Component::_earlySlot);
  compact(_updateList, &Component::_updateSlot);
  compact(_physicsList, &Component::_physicsSlot);
  compact(_lateList, &Component::_lateSlot);
  _holes = 0;
}

void Engine::AddToLists(Component& c) {
  const ComponentType& type = c.Type();
  auto add = [&c](std::vector<Component*>& list, std::int32_t& slot) {
    // A slot of 0 or more means the component is already listed; adding it twice would call it
    // twice per pass and lose track of the first entry.
    if (slot >= 0) return;
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
  };
  if (type.Calls(kCallsEarlyUpdate)) add(_earlyList, c._earlySlot);
  if (type.Calls(kCallsUpdate)) add(_updateList, c._updateSlot);
  if (type.Calls(kCallsPhysicsStep)) add(_physicsList, c._physicsSlot);
  if (type.Calls(kCallsLateUpdate)) add(_lateList, c._lateSlot);
}

void Engine::RemoveFromLists(Component& c) {
  auto remove = [this](std::vector<Component*>& list, std::int32_t& slot) {
    if (slot < 0) return;
    // Leaves a hole instead of erasing, so the indices of other components and of a running pass
    // stay valid.
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    ++_holes;
  };
  remove(_earlyList, c._earlySlot);
  remove(_updateList, c._updateSlot);
  remove(_physicsList, c._physicsSlot);
  remove(_lateList, c._lateSlot);
  // Compacting walks the whole lists: after each removal it would make unloading a scene
  // quadratic in its components. Holes are skipped by the passes, and the next pass
  // compacts; here only once they are the larger part.
  const std::size_t total = _updateList.size() + _physicsList.size() + _lateList.size();
  if (_iterating == 0 && _holes > 0 && 2 * _holes > total) CompactLists();
}

// -----------------------------------------------------------------------------------------
// Lifecycle. Every OnCreate/OnActivate/OnDeactivate/OnDestroy call is made from here.

bool Engine::WantsActive(const Component& c) const {
  // Creation is part of the condition, so OnActivate can never come before OnCreate. A dying owner
  // rules activation out even while its tree still counts as active.
  return c._created && !c._destroyed && c._enabled && !c._owner->_dying && c._owner->ActiveInHierarchy();
}

void Engine::CreateComponent(Component& c) {
  if (c._created) return;
  // Marked before the call, so a nested sync triggered from inside OnCreate does not create the
  // component a second time.
  c._created = true;
  c.OnCreate();
}

void Engine::SetComponentActive(Component& c, bool active) {
  if (c._active == active) return;
  // The flag changes before any callback runs, so a nested request for the same state returns at
  // once.
  c._active = active;
  if (active) {
    // A component that has had its OnStart gets its frame calls back immediately. One that has not
    // must wait for RunStarts, and _startQueued keeps it to a single queue entry however often it
    // is toggled before then.
    if (c._started) {
      AddToLists(c);
    } else if (!c._startQueued) {
      c._startQueued = true;
      _startQueue.emplace_back(&c);
    }
    c.OnActivate();
  } else {
    // Frame calls and routines stop before OnDeactivate, so nothing it does can be followed by
    // another update from this activation.
    RemoveFromLists(c);
    _routines.StopOwnedBy(c.Id());
    c.OnDeactivate();
  }
}

void Engine::SyncActivity(SceneObject& root) {
  Scene* scene = root.GetScene();
  if (scene == nullptr || !scene->IsAttached()) return;  // detached trees wait for AttachScene
  std::vector<Handle<SceneObject>> objects;
  CollectPreOrder(root, objects);

  // Deactivations first, children before parents; then activations, parents first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    SceneObject* object = it->Get();
    if (object == nullptr) continue;
    // Counts down and checks the index again, because OnDeactivate may remove components and
    // shrink the vector under the loop.
    for (std::size_t i = object->_components.size(); i-- > 0;) {
      if (i >= object->_components.size()) continue;
      Component& c = *object->_components[i];
      if (c._active && !WantsActive(c)) SetComponentActive(c, false);
    }
  }
  for (const Handle<SceneObject>& handle : objects) {
    SceneObject* object = handle.Get();
    if (object == nullptr) continue;
    // The size is read anew each round, so components added by a callback to this object are
    // created and activated in the same walk.
    for (std::size_t i = 0; i < object->_components.size(); ++i) {
      Component& c = *object->_components[i];
      if (c._destroyed || c._pendingDestroy || object->_dying) continue;
      if (!c._created) CreateComponent(c);
      // Asked only after OnCreate, which may have disabled the component or deactivated its
      // object.
      if (!c._active && WantsActive(c)) SetComponentActive(c, true);
    }
  }
}

void Engine::SyncAddedComponent(Component& c) {
  if (c._destroyed || c._pendingDestroy || c._owner->_dying) return;
  // OnCreate may destroy the component, so the handle is checked before c is touched again.
  const Handle<Component> handle(&c);
  CreateComponent(c);
  if (IsAlive(handle) && !c._active && WantsActive(c)) SetComponentActive(c, true);
}

void Engine::CreateAll(SceneObject& root) {
  std::vector<Handle<SceneObject>> objects;
  CollectPreOrder(root, objects);
  for (const Handle<SceneObject>& handle : objects) {
    SceneObject* object = handle.Get();
    if (object == nullptr) continue;
    for (std::size_t i = 0; i < object->_components.size(); ++i) CreateComponent(*object->_components[i]);
  }
}

void Engine::QueueDestroy(SceneObject& object) {
  // The flag keeps an object to one queue entry. Until the flush it stays in the tree.
  if (object._pendingDestroy) return;
  object._pendingDestroy = true;
  _destroyObjects.emplace_back(&object);
}

void Engine::QueueDestroy(Component& component) {
  if (component._pendingDestroy) return;
  component._pendingDestroy = true;
  _destroyComponents.emplace_back(&component);
}

void Engine::FlushDestroyed() {
  // Destruction may queue more destruction; keep going until nothing is left.
  while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
    std::vector<Handle<Component>> components;
    // Swapped out so that callbacks can queue more while this batch is processed. Components go
    // before objects; a handle whose target was freed in the meantime yields null and is skipped.
    components.swap(_destroyComponents);
    for (const Handle<Component>& h : components) {
      if (Component* c = h.Get()) DestroyComponentNow(*c);
    }
    std::vector<Handle<SceneObject>> objects;
    objects.swap(_destroyObjects);
    for (const Handle<SceneObject>& h : objects) {
      if (SceneObject* o = h.Get()) DestroyObjectNow(*o);
    }
  }
}

void Engine::DestroyComponentNow(Component& c) {
  SALTO_ASSERT(&c != c._owner->_transform, "a Transform is destroyed only with its object");
  const Handle<Component> handle(&c);
  if (c._active) SetComponentActive(c, false);
  if (!IsAlive(handle)) return;
  if (c._created && !c._destroyed) {
    // Set before the call, so OnDestroy runs once even if it leads back here. A component that was
    // never created gets no OnDestroy.
    c._destroyed = true;
    c.OnDestroy();
  }
  if (!IsAlive(handle)) return;
  SceneObject& owner = *c._owner;
  auto it = std::find_if(owner._components.begin(), owner._components.end(),
                         [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  // Erasing the owning pointer frees the component, so c is dangling from here on.
  if (it != owner._components.end()) owner._components.erase(it);
}

// Works in separate passes over the subtree: mark everything dying, deactivate, call OnDestroy,
// then free. No OnDestroy therefore runs while a component of the subtree is still active.
void Engine::DestroyObjectNow(SceneObject& object) {
  const Handle<SceneObject> handle(&object);
  std::vector<Handle<SceneObject>> objects;
  CollectPreOrder(object, objects);
  for (const auto& h : objects) {
    if (SceneObject* o = h.Get()) {
      o->_pendingDestroy = true;
      o->_dying = true;  // nothing below may become active again
    }
  }
  // Deactivate (children first), then OnDestroy (children first), then free.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    SceneObject* o = it->Get();
    if (o == nullptr) continue;
    for (std::size_t i = o->_components.size(); i-- > 0;) {
      if (i >= o->_components.size()) continue;
      Component& c = *o->_components[i];
      if (c._active) SetComponentActive(c, false);
    }
  }
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    SceneObject* o = it->Get();
    if (o == nullptr) continue;
    for (std::size_t i = o->_components.size(); i-- > 0;) {
      if (i >= o->_components.size()) continue;
      Component& c = *o->_components[i];
      if (c._created && !c._destroyed) {
        c._destroyed = true;
        // Deactivation stopped the routines of active components; this also catches those started
        // since then, or owned by a component that was not active.
        _routines.StopOwnedBy(c.Id());
        c.OnDestroy();
      }
    }
  }
  // The callbacks may already have freed the object, so it is looked up again before its parent or
  // scene lets go of it.
  SceneObject* target = handle.Get();
  if (target == nullptr) return;
  if (target->_parent != nullptr) {
    target->DetachFromParent();  // the returned owner goes out of scope: freed here
  } else if (Scene* scene = target->GetScene()) {
    scene->DetachRoot(target);
  }
}

// -----------------------------------------------------------------------------------------
// Scenes.

int Engine::SceneCountInBuild() const { return _sceneSource != nullptr ? _sceneSource->SceneCount() : 0; }

AsyncOperation Engine::LoadSceneAsync(const SceneKey& key, LoadMode mode) {
  LoadRequest request;
  request.kind = LoadRequest::Kind::Load;
  request.key = key;
  request.mode = mode;
  // The request and the returned operation share this state, which is how the caller sees the
  // outcome after the request itself is gone.
  request.state = std::make_shared<AsyncOperation::State>();
  _loadRequests.push_back(request);
  return AsyncOperation(request.state);
}

AsyncOperation Engine::UnloadSceneAsync(const std::string& name) {
  LoadRequest request;
  request.kind = LoadRequest::Kind::Unload;
  request.unloadName = name;
  request.state = std::make_shared<AsyncOperation::State>();
  _loadRequests.push_back(request);
  return AsyncOperation(request.state);
}

void Engine::ApplyLoadRequests() {
  std::vector<LoadRequest> requests;
  // Requests made by callbacks during this loop land in the emptied member and wait for the next
  // frame.
  requests.swap(_loadRequests);
  for (const LoadRequest& request : requests) {
    if (request.kind == LoadRequest::Kind::Unload) {
      Scene* scene = FindScene(request.unloadName);
      if (scene == nullptr) {
        request.state->error = "no loaded scene is named \"" + Excerpt(request.unloadName) + "\"";
        LogError("cannot unload: {}", request.state->error);
      } else {
        UnloadScene(*scene);
        request.state->succeeded = true;
      }
      request.state->done = true;
      continue;
    }
    Scene* loaded = nullptr;
    const Status status = ApplyLoad(request, &loaded);
    if (!status) {
      request.state->error = status.GetError().ToString();
      LogError("scene load failed: {}", request.state->error);
    }
    request.state->succeeded = status.Ok();
    request.state->done = true;
    // Called after the state is final, so a handler that looks at the operation finds it done,
    // with its error.
    if (!status && onLoadFailed) onLoadFailed(request.key, request.state->error);
  }
  // Lifecycle callbacks of the scenes just changed may have queued destruction; it is carried out
  // before the frame draws.
  FlushDestroyed();
}

void Engine::ReportUnplayableScene(const Scene& scene, const std::string& error) {
  LogError("scene cannot be played: {}", error);
  // A scene without a build index is identified by its name instead. The scene stays loaded.
  const SceneKey key = scene.BuildIndex() >= 0 ? SceneKey::ByIndex(scene.BuildIndex()) : SceneKey::ByName(scene.Name());
  if (onLoadFailed) onLoadFailed(key, error);
}

Status Engine::ApplyLoad(const LoadRequest& request, Scene** loaded) {
  if (_sceneSource == nullptr) return Error{"", "", "no scene source is set: cannot load " + request.key.Describe()};
  // The scene is built completely before AttachScene unloads anything, so a failed build leaves
  // the loaded scenes untouched.
  Result<std::unique_ptr<Scene>> built = _sceneSource->BuildScene(request.key);
  if (!built) return built.GetError();
  *loaded = AttachScene(std::move(built).Value(), request.mode);
  if (request.mode == LoadMode::Single) _lastSingleLoad = request.key;
  return {};
}

Result<Scene*> Engine::LoadSceneNow(const SceneKey& key, LoadMode mode) {
  SALTO_ASSERT(!_inFrame, "LoadSceneNow inside a frame; use LoadSceneAsync");
  Scene* loaded = nullptr;
  LoadRequest request;
  request.key = key;
  request.mode = mode;
  request.state = std::make_shared<AsyncOperation::State>();
  // Bypasses the queue and hands the error to the caller; onLoadFailed is not called on this path.
  if (Status status = ApplyLoad(request, &loaded); !status) return status.GetError();
  return loaded;
}

Scene* Engine::AttachScene(std::unique_ptr<Scene> scene, LoadMode mode) {
  if (mode == LoadMode::Single) {
    while (!_scenes.empty()) UnloadScene(*_scenes.back());
  }
  Scene* raw = scene.get();
  raw->_engine = this;
  _scenes.push_back(std::move(scene));
  // An additive load leaves the active scene as it is unless there is none.
  if (mode == LoadMode::Single || _activeScene == nullptr) _activeScene = raw;
  // Every object is created first, then activated, in file order.
  const std::vector<SceneObject*> roots = raw->Roots();
  // Handles, because a root's OnCreate may destroy other roots. Finishing creation for all roots
  // first lets OnActivate rely on every object having had its OnCreate.
  std::vector<Handle<SceneObject>> handles(roots.begin(), roots.end());
  for (const auto& h : handles) {
    if (SceneObject* root = h.Get()) CreateAll(*root);
  }
  for (const auto& h : handles) {
    if (SceneObject* root = h.Get()) SyncActivity(*root);
  }
  return raw;
}

void Engine::UnloadSceneNow(Scene* scene) {
  SALTO_ASSERT(!_inFrame, "UnloadSceneNow inside a frame; use UnloadSceneAsync");
  if (scene != nullptr) UnloadScene(*scene);
}

void Engine::UnloadScene(Scene& scene) {
  // Subsystems are told first, while the scene's objects still exist.
  for (auto& s : _subsystems) s->OnSceneUnloading(scene);
  _deferred.DropScene(scene.Serial());
  // Destroy the roots, last first, with the full lifecycle.
  while (!scene._rootList.empty()) {
    SceneObject* root = scene._rootList.back();
    DestroyObjectNow(*root);
    if (!scene._rootList.empty() && scene._rootList.back() == root) scene.DetachRoot(root);  // never loop forever
  }
  // The persistent scene is emptied but stays attached and usable; it is not held in _scenes.
  if (&scene == _persistent.get()) return;
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [&scene](const auto& p) { return p.get() == &scene; });
  if (it == _scenes.end()) return;
  // Ownership moves to a local before the erase, so the scene outlives its list entry and the
  // lines below can still use it.
  std::unique_ptr<Scene> owned = std::move(*it);
  _scenes.erase(it);
  owned->_engine = nullptr;
  // The oldest scene still loaded takes over, or none.
  if (_activeScene == owned.get()) _activeScene = _scenes.empty() ? nullptr : _scenes.front().get();
}

void Engine::SetActiveScene(Scene* scene) {
  SALTO_ASSERT(scene == nullptr || scene->IsAttached(), "only a loaded scene can be the active scene");
  _activeScene = scene;
}

std::vector<Scene*> Engine::LoadedScenes() const {
  std::vector<Scene*> scenes;
  for (const auto& s : _scenes) scenes.push_back(s.get());
  return scenes;
}

Scene* Engine::FindScene(std::string_view name) const {
  // The first match in load order wins. The persistent scene is not searched, so it cannot be
  // unloaded by name.
  for (const auto& s : _scenes) {
    if (s->Name() == name) return s.get();
  }
  return nullptr;
}

Scene& Engine::PersistentScene() {
  if (!_persistent) {
    // Kept apart from _scenes, which is why a single-mode load does not unload it.
    _persistent = std::make_unique<Scene>("persistent", -1);
    _persistent->_persistent = true;
    _persistent->_engine = this;
  }
  return *_persistent;
}

}  // namespace salto
