#pragma once
// Routines: C++20 coroutines that run across frames, owned by a component.
//
//   Routine GameManager::DoColor(Color from, Color to) {
//     ...
//     co_await EndOfFrame{};
//   }
//   owner->StartRoutine(DoColor(a, b));
//
// Starting a routine runs it at once up to its first wait. Waits: NextFrame{} (resumes
// in the next frame), EndOfFrame{} (after this frame is drawn), WaitSeconds{s} (scaled
// time, counted down from the next frame on), WaitUntil{condition} (tested once per
// frame from the next frame on), and another routine: `co_await handle` or
// `co_await SomeRoutine()` (started on the same owner). A routine stops when its owner is
// deactivated or destroyed; a routine that waits for a stopped one resumes in the next frame.

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library (libc++ 13) has the coroutine types under their
// pre-standard name only; the compiler finds them there.
#include <experimental/coroutine>
#endif
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace salto {

namespace coro {
#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
#endif
}  // namespace coro

class Component;
class RoutineScheduler;
struct RoutineState;

/// The return type of a routine function. Owns the coroutine until it is started.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using CoroutineHandle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : _coroutine(std::exchange(other._coroutine, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

 private:
  friend class RoutineScheduler;
  explicit Routine(CoroutineHandle handle) : _coroutine(handle) {}
  CoroutineHandle Release() { return std::exchange(_coroutine, {}); }

  CoroutineHandle _coroutine;
};

/// Refers to a started routine; tells whether it still runs. Awaitable: waits until
/// the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : _id(id) {}
  /// True while the routine runs (has neither ended nor been stopped).
  bool IsRunning() const;
  /// Stops the routine; does nothing when it has ended.
  void Stop() const;
  std::uint64_t Id() const { return _id; }

  bool await_ready() const { return !IsRunning(); }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> waiter) const;
  void await_resume() const {}

 private:
  std::uint64_t _id = 0;
};

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  float seconds = 0.0f;
};

/// Waits until a condition holds, tested once per frame from the next frame on. The
/// condition is kept inline and must capture only trivially copyable values (pointers,
/// `this`, numbers): GCC 12 destroys the temporaries of a co_await expression twice, so
/// an awaitable must have nothing to free. Keep other state in the routine or its owner.
class WaitUntil {
 public:
  static constexpr std::size_t kCapacity = 4 * sizeof(void*);

  template <typename F>
  WaitUntil(F condition) {  // NOLINT(google-explicit-constructor): co_await WaitUntil{[...] {...}}
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "a WaitUntil condition may capture only pointers, numbers and `this`");
    static_assert(sizeof(F) <= kCapacity && alignof(F) <= alignof(std::max_align_t),
                  "a WaitUntil condition may capture at most four pointers");
    new (_storage) F(condition);
    _invoke = [](const void* storage) -> bool { return (*static_cast<const F*>(storage))(); };
  }
  WaitUntil() = default;

  /// Tests the condition; an empty wait holds at once.
  bool operator()() const { return _invoke == nullptr || _invoke(_storage); }

 private:
  alignas(std::max_align_t) unsigned char _storage[kCapacity]{};
  bool (*_invoke)(const void*) = nullptr;
};

struct Routine::promise_type {
  RoutineState* state = nullptr;  ///< set by the scheduler when the routine starts

  Routine get_return_object() { return Routine(CoroutineHandle::from_promise(*this)); }
  coro::suspend_always initial_suspend() noexcept { return {}; }
  coro::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  // Every co_await inside a routine goes through one of these.
  struct WaitAwaiter {
    promise_type* promise;
    bool await_ready() const { return false; }
    void await_suspend(CoroutineHandle) const {}
    void await_resume() const {}
  };
  WaitAwaiter await_transform(NextFrame);
  WaitAwaiter await_transform(EndOfFrame);
  // Operands are taken by reference: passing class types by value into a coroutine's
  // await_transform is miscompiled by some compilers (the operand is destroyed twice).
  WaitAwaiter await_transform(const WaitSeconds& wait);
  WaitAwaiter await_transform(const WaitUntil& wait);
  RoutineHandle await_transform(const RoutineHandle& handle) { return handle; }
  /// Starts a child routine on the same owner and waits for it.
  RoutineHandle await_transform(Routine&& child);
};

enum class RoutineWait : std::uint8_t { None, NextFrame, EndOfFrame, Seconds, Until, Routine };

/// Scheduler-side record of one running routine.
struct RoutineState {
  std::uint64_t id = 0;
  Routine::CoroutineHandle coroutine;
  ObjectId owner;
  RoutineWait wait = RoutineWait::None;
  float remaining = 0.0f;
  WaitUntil condition;
  std::uint64_t awaited = 0;
  std::int64_t waitFrame = 0;  ///< frame in which the current wait began
  bool running = false;
  bool cancelled = false;
  std::vector<std::uint64_t> waiters;  ///< routines waiting for this one
};

/// Runs the routines of one engine. Main thread only.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Starts `routine` owned by `owner`, running it up to its first wait.
  RoutineHandle Start(Routine routine, Component& owner);
  /// Tells the scheduler which frame has begun.
  void BeginFrame(std::int64_t frame) { _frame = frame; }
  bool IsRunning(std::uint64_t id) const;
  void Stop(std::uint64_t id);
  /// Stops every routine owned by that object.
  void StopOwnedBy(ObjectId owner);
  /// Step 6 of the frame: next-frame, seconds and condition waits.
  void ResumeFrameWaits(float deltaTime);
  /// Step 10: end-of-frame waits begun before this step.
  void ResumeEndOfFrame();
  /// Stops everything (engine shutdown).
  void StopAll();
  std::size_t RunningCount() const { return _states.size(); }
  /// The owners of the running routines, one entry per routine (tools and tests).
  std::vector<ObjectId> Owners() const;

  /// The scheduler of the current engine (used by awaiters).
  static RoutineScheduler& Current();

 private:
  friend struct Routine::promise_type;
  friend class RoutineHandle;

  void Run(std::uint64_t id);
  void Finish(std::uint64_t id, bool resumeWaiters);
  void FileWait(RoutineState& state);
  void AddWaiter(std::uint64_t awaited, std::uint64_t waiter);

  std::unordered_map<std::uint64_t, std::unique_ptr<RoutineState>> _states;
  std::unordered_map<std::uint64_t, std::uint32_t> _ownedCount;  ///< by owner index+gen
  std::vector<std::uint64_t> _frameWaits;
  std::vector<std::uint64_t> _endOfFrameWaits;
  std::uint64_t _nextId = 1;
  std::int64_t _frame = 0;
};

}  // namespace salto
