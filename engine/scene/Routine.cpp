/*
 * Drives coroutines across frames through one table of states keyed by a 64-bit id. Start files a
 * state and runs it up to its first wait; a co_await notes the kind of wait in the state, and once
 * the coroutine has suspended, FileWait puts its id in a frame queue or in the waiter list of
 * another routine. The two Resume calls swap a queue out and run what is ready, and Finish removes
 * a state and wakes its waiters. Queues and waiter lists hold ids, not pointers, so an entry whose
 * routine has gone is skipped at lookup.
 */
#include "engine/scene/Routine.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"

namespace salto {
namespace {

// Index in the high half, generation in the low half: index 3 with generation 2 gives 0x300000002,
// so a later object in the same slot has another key.
std::uint64_t OwnerKey(ObjectId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (_coroutine) _coroutine.destroy();
    _coroutine = std::exchange(other._coroutine, {});
  }
  return *this;
}

Routine::~Routine() {
  // A routine that was never started still owns its coroutine frame.
  if (_coroutine) _coroutine.destroy();
}

// Returning normally lets the coroutine go on to its final suspend, so Run sees done() and resumes
// the waiters just as after a normal end.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Exception, fmt::format("routine stopped by an exception: {}", e.what()));
  } catch (...) {
    Log::Write(LogLevel::Exception, "routine stopped by an exception");
  }
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  state->wait = RoutineWait::NextFrame;
  return {this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
  state->wait = RoutineWait::EndOfFrame;
  return {this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitSeconds& wait) {
  state->wait = RoutineWait::Seconds;
  state->remaining = wait.seconds;
  return {this};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& wait) {
  state->wait = RoutineWait::Until;
  state->condition = wait;
  return {this};
}

// Start runs the child up to its first wait before this returns. If the child ended by then, or
// was refused, the handle is not running and the parent goes on without suspending.
RoutineHandle Routine::promise_type::await_transform(Routine&& child) {
  auto* owner = static_cast<Component*>(Object::Find(state->owner));
  SALTO_ASSERT(owner != nullptr, "a running routine lost its owner");
  return RoutineScheduler::Current().Start(std::move(child), *owner);
}

bool RoutineHandle::IsRunning() const {
  // Id 0 marks an empty handle; the scheduler counts ids from 1.
  if (_id == 0) return false;
  Engine* engine = Engine::Current();
  return engine != nullptr && engine->Routines().IsRunning(_id);
}

void RoutineHandle::Stop() const {
  if (Engine* engine = Engine::Current()) engine->Routines().Stop(_id);
}

// Only notes the target. Run calls FileWait after the suspension, and that adds this routine to
// the target's waiters.
void RoutineHandle::await_suspend(coro::coroutine_handle<Routine::promise_type> waiter) const {
  RoutineState* state = waiter.promise().state;
  state->wait = RoutineWait::Routine;
  state->awaited = _id;
}

// ---------------------------------------------------------------------------------------

RoutineScheduler& RoutineScheduler::Current() { return Engine::Get().Routines(); }

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component& owner) {
  if (!owner.IsActive()) {
    LogWarning("a routine cannot start on {} of \"{}\": the component is not active", owner.Type().name,
               owner.GetSceneObject().Name());
    return RoutineHandle();  // the routine's frame is destroyed with `routine`
  }
  auto state = std::make_unique<RoutineState>();
  state->id = _nextId++;
  state->coroutine = routine.Release();
  state->owner = owner.Id();
  // Must be set before the first resume, because await_transform writes through it.
  state->coroutine.promise().state = state.get();
  // Kept apart because the pointer is moved into the table, and Run may already erase the state.
  const std::uint64_t id = state->id;
  _states.emplace(id, std::move(state));
  ++_ownedCount[OwnerKey(owner.Id())];
  Run(id);
  return RoutineHandle(id);
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
  auto it = _states.find(id);
  return it != _states.end() && !it->second->cancelled;
}

void RoutineScheduler::Run(std::uint64_t id) {
  auto it = _states.find(id);
  if (it == _states.end()) return;
  // The coroutine may start others and so rehash the table, which invalidates `it` but not this
  // reference: the state lives on the heap.
  RoutineState& state = *it->second;
  if (state.cancelled) return;
  state.wait = RoutineWait::None;
  state.running = true;
  state.coroutine.resume();
  // `state` is still valid: only Finish erases states, and it never erases a running one.
  state.running = false;
  // Tested before done(), so a routine that stops itself and then returns still counts as stopped.
  if (state.cancelled) {
    Finish(id, false);
  } else if (state.coroutine.done()) {
    Finish(id, true);
  } else {
    FileWait(state);
  }
}

void RoutineScheduler::FileWait(RoutineState& state) {
  // ResumeFrameWaits needs a later frame than this: a wait begun in frame 7 is first looked at in
  // frame 8.
  state.waitFrame = _frame;
  switch (state.wait) {
    case RoutineWait::NextFrame:
    case RoutineWait::Seconds:
    case RoutineWait::Until:
      _frameWaits.push_back(state.id);
      break;
    case RoutineWait::EndOfFrame:
      _endOfFrameWaits.push_back(state.id);
      break;
    case RoutineWait::Routine:
      if (IsRunning(state.awaited)) {
        AddWaiter(state.awaited, state.id);
      } else {
        // The awaited routine ended while this one was being set up: go on next frame.
        state.wait = RoutineWait::NextFrame;
        _frameWaits.push_back(state.id);
      }
      break;
    case RoutineWait::None:
      // co_await of something that did not suspend through us; treat as next frame.
      state.wait = RoutineWait::NextFrame;
      _frameWaits.push_back(state.id);
      break;
  }
}

void RoutineScheduler::AddWaiter(std::uint64_t awaited, std::uint64_t waiter) {
  auto it = _states.find(awaited);
  if (it != _states.end()) it->second->waiters.push_back(waiter);
}

void RoutineScheduler::Finish(std::uint64_t id, bool resumeWaiters) {
  auto it = _states.find(id);
  if (it == _states.end()) return;
  // Taken out of the table before the coroutine frame is destroyed, so destructors of its locals
  // that call the scheduler no longer find this id.
  std::unique_ptr<RoutineState> state = std::move(it->second);
  _states.erase(it);
  if (auto owned = _ownedCount.find(OwnerKey(state->owner)); owned != _ownedCount.end()) {
    if (--owned->second == 0) _ownedCount.erase(owned);
  }
  state->coroutine.destroy();
  for (std::uint64_t waiter : state->waiters) {
    auto w = _states.find(waiter);
    // The waiter may have been stopped meanwhile; only one still waiting for this very id may go
    // on.
    if (w == _states.end() || w->second->cancelled || w->second->wait != RoutineWait::Routine ||
        w->second->awaited != id) {
      continue;
    }
    if (resumeWaiters) {
      Run(waiter);
    } else {
      // Stopped, not ended: the waiter goes on in the next frame rather than inside
      // whatever call stopped this routine.
      w->second->wait = RoutineWait::NextFrame;
      w->second->waitFrame = _frame;
      _frameWaits.push_back(waiter);
    }
  }
}

void RoutineScheduler::Stop(std::uint64_t id) {
  auto it = _states.find(id);
  if (it == _states.end()) return;
  RoutineState& state = *it->second;
  state.cancelled = true;
  // Destroying a coroutine that is not suspended is undefined, so a running one is only marked.
  if (!state.running) Finish(id, false);
  // A running routine is finished by Run() once it suspends.
}

void RoutineScheduler::StopOwnedBy(ObjectId owner) {
  if (_ownedCount.find(OwnerKey(owner)) == _ownedCount.end()) return;
  // Stop erases from the table, so the ids are gathered first. Sorting them gives start order,
  // which the hash map does not keep.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, state] : _states) {
    if (state->owner == owner) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (std::uint64_t id : ids) Stop(id);
}

void RoutineScheduler::ResumeFrameWaits(float deltaTime) {
  std::vector<std::uint64_t> waiting;
  // Waits filed during the pass land in the emptied member list and are not visited until the next
  // pass.
  waiting.swap(_frameWaits);
  for (std::uint64_t id : waiting) {
    auto it = _states.find(id);
    if (it == _states.end()) continue;
    RoutineState& state = *it->second;
    if (state.cancelled) continue;
    bool ready = false;
    if (state.waitFrame < _frame) {
      switch (state.wait) {
        case RoutineWait::NextFrame:
          ready = true;
          break;
        case RoutineWait::Seconds:
          // WaitSeconds{0.05} begun in frame 10 with steps of 0.02 leaves 0.03, 0.01 and -0.01, so
          // it resumes in frame 13. The overshoot is dropped.
          state.remaining -= deltaTime;
          ready = state.remaining <= 0.0f;
          break;
        case RoutineWait::Until:
          ready = state.condition();
          break;
        default:
          ready = true;
          break;
      }
    }
    if (ready) {
      Run(id);
    } else {
      _frameWaits.push_back(id);
    }
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  std::vector<std::uint64_t> waiting;
  // No frame check is needed here: a routine that awaits EndOfFrame again joins the new list, so
  // the loop cannot run it twice.
  waiting.swap(_endOfFrameWaits);
  for (std::uint64_t id : waiting) Run(id);
}

std::vector<ObjectId> RoutineScheduler::Owners() const {
  std::vector<std::pair<std::uint64_t, ObjectId>> byId;
  for (const auto& [id, state] : _states) byId.emplace_back(id, state->owner);
  std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ObjectId> owners;
  for (const auto& entry : byId) owners.push_back(entry.second);
  return owners;
}

void RoutineScheduler::StopAll() {
  std::vector<std::uint64_t> ids;
  for (const auto& [id, state] : _states) ids.push_back(id);
  for (std::uint64_t id : ids) {
    auto it = _states.find(id);
    if (it != _states.end()) {
      it->second->cancelled = true;
      // Otherwise Finish would queue waiters that this loop is about to stop as well.
      it->second->waiters.clear();
      if (!it->second->running) Finish(id, false);
    }
  }
  _frameWaits.clear();
  _endOfFrameWaits.clear();
}

}  // namespace salto
