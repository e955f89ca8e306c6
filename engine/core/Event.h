#pragma once
// Multicast notification without results. Handlers run synchronously in subscription
// order. A handler is identified by its owner and its member function, so removing a
// freshly made handler of the same owner and method removes the earlier registration.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace salto {

template <typename... Args>
class Event {
 public:
  /// Token for handlers added as plain callables.
  using SubscriptionId = std::uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  /// Adds owner->method. The same pair may be added more than once; each raise then
  /// calls it once per registration.
  template <typename Owner>
  void Add(Owner* owner, void (Owner::*method)(Args...)) {
    SALTO_ASSERT(owner != nullptr, "an event handler needs an owner");
    Entry entry;
    entry.serial = _nextSerial++;
    entry.owner = owner;
    entry.ownerType = &typeid(Owner);
    entry.method = MethodKey(method);
    if constexpr (std::is_base_of_v<Object, Owner>) entry.ownerId = owner->Id();
    entry.call = [owner, method](Args... args) { (owner->*method)(args...); };
    _entries.push_back(std::move(entry));
  }

  /// Removes the most recent registration of owner->method; does nothing when there is
  /// none. Safe during a raise: a removed handler is not called later in that raise.
  template <typename Owner>
  void Remove(Owner* owner, void (Owner::*method)(Args...)) {
    const MethodBytes key = MethodKey(method);
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
      if (it->owner == owner && it->ownerType == &typeid(Owner) && it->method == key) {
        _entries.erase(std::next(it).base());
        return;
      }
    }
  }

  /// Adds a plain callable; remove it with the returned id.
  SubscriptionId Subscribe(std::function<void(Args...)> callback) {
    Entry entry;
    entry.serial = _nextSerial++;
    entry.call = std::move(callback);
    const SubscriptionId id = entry.serial;
    _entries.push_back(std::move(entry));
    return id;
  }
  void Unsubscribe(SubscriptionId id) {
    std::erase_if(_entries, [id](const Entry& e) { return e.owner == nullptr && e.serial == id; });
  }

  /// Calls every handler in subscription order. Handlers added during the raise are
  /// not called until the next raise. Raising an event without handlers does nothing.
  void Raise(Args... args) {
    if (_entries.empty()) return;
    std::vector<std::uint64_t> serials;
    serials.reserve(_entries.size());
    for (const Entry& e : _entries) serials.push_back(e.serial);
    for (std::uint64_t serial : serials) {
      const Entry* entry = FindEntry(serial);
      if (entry == nullptr) continue;  // removed by an earlier handler
      if (!entry->ownerId.IsNull() && Object::Find(entry->ownerId) == nullptr) continue;  // owner gone
      std::function<void(Args...)> call = entry->call;  // the list may change inside the call
      call(args...);
    }
  }

  bool HasHandlers() const { return !_entries.empty(); }
  std::size_t HandlerCount() const { return _entries.size(); }
  /// Number of registrations of owner->method.
  template <typename Owner>
  std::size_t CountOf(Owner* owner, void (Owner::*method)(Args...)) const {
    const MethodBytes key = MethodKey(method);
    std::size_t n = 0;
    for (const Entry& e : _entries) n += (e.owner == owner && e.method == key) ? 1 : 0;
    return n;
  }
  /// Removes every handler (used when a test resets process-wide events).
  void Clear() { _entries.clear(); }

 private:
  using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

  template <typename M>
  static MethodBytes MethodKey(M method) {
    static_assert(sizeof(M) <= sizeof(MethodBytes), "unexpected member function pointer size");
    MethodBytes bytes{};
    std::memcpy(bytes.data(), &method, sizeof(M));
    return bytes;
  }

  struct Entry {
    std::uint64_t serial = 0;
    const void* owner = nullptr;
    const std::type_info* ownerType = nullptr;
    MethodBytes method{};
    ObjectId ownerId;
    std::function<void(Args...)> call;
  };

  const Entry* FindEntry(std::uint64_t serial) const {
    for (const Entry& e : _entries) {
      if (e.serial == serial) return &e;
    }
    return nullptr;
  }

  std::vector<Entry> _entries;
  std::uint64_t _nextSerial = 1;
};

}  // namespace salto
