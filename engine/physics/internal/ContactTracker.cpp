/*
 * Turns the collider pairs found in a step into enter, stay, exit and begin events by comparing
 * them with the pairs kept from the step before. Add collects pairs, FinishStep sorts and merges
 * them against the previous list, and Forget removes a collider's pairs from that list. Both lists
 * must be sorted by key for the merge to work.
 */
#include "engine/physics/internal/ContactTracker.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/internal/Records.h"

namespace salto::detail {
namespace {

std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

ContactEvent MakeEvent(ContactKind kind, const ContactTracker::Found& f) {
  ContactEvent e;
  e.kind = kind;
  e.a = Handle<Collider>(f.a->component);
  e.b = Handle<Collider>(f.b->component);
  e.serialA = f.a->serial;
  e.serialB = f.b->serial;
  return e;
}

}  // namespace

// Orders the pair by serial, so that (x, y) and (y, x) share one key. Serials 7 and 3 with x as
// body 0 give a = 3, b = 7 and aIsBody0 = false.
void ContactTracker::Add(ColliderRecord* x, ColliderRecord* y, bool trigger, int manifold, bool xIsBody0) {
  Found f;
  f.trigger = trigger;
  f.manifold = manifold;
  if (x->serial < y->serial) {
    f.a = x;
    f.b = y;
    f.aIsBody0 = xIsBody0;
  } else {
    f.a = y;
    f.b = x;
    f.aIsBody0 = !xIsBody0;
  }
  f.key = KeyOf(f.a->serial, f.b->serial);
  _current.push_back(f);
}

void ContactTracker::FinishStep(std::vector<ContactEvent>& events, std::vector<Found>& begins) {
  // Manifold pairs come first for a key (they carry contact points), then sweep pairs.
  std::stable_sort(_current.begin(), _current.end(), [](const Found& l, const Found& r) {
    if (l.key != r.key) return l.key < r.key;
    return (l.manifold >= 0) > (r.manifold >= 0);
  });
  _current.erase(
      std::unique(_current.begin(), _current.end(), [](const Found& l, const Found& r) { return l.key == r.key; }),
      _current.end());

  _exits.clear();
  _enters.clear();
  _stays.clear();
  _begins.clear();
  _next.clear();
  std::size_t ci = 0;
  std::size_t pi = 0;
  while (ci < _current.size() || pi < _previous.size()) {
    // Walks both sorted lists together. With current keys 2, 5 and previous keys 3, 5, key 2 is
    // new, 3 has ended and 5 continues.
    const bool takeCurrent = pi == _previous.size() || (ci < _current.size() && _current[ci].key <= _previous[pi].key);
    const bool takePrevious = ci == _current.size() || (pi < _previous.size() && _previous[pi].key <= _current[ci].key);
    if (takeCurrent && takePrevious) {
      const Found& f = _current[ci];
      if (f.trigger) _stays.push_back(MakeEvent(ContactKind::TriggerStay, f));
      _next.push_back({f.key, f.trigger, Handle<Collider>(f.a->component), Handle<Collider>(f.b->component)});
      ++ci;
      ++pi;
    } else if (takeCurrent) {
      const Found& f = _current[ci];
      if (f.trigger) {
        _enters.push_back(MakeEvent(ContactKind::TriggerEnter, f));
      } else {
        _begins.push_back(MakeEvent(ContactKind::CollisionBegin, f));
        // The caller also gets the full record, since the event carries neither the manifold index
        // nor the body order.
        begins.push_back(f);
      }
      _next.push_back({f.key, f.trigger, Handle<Collider>(f.a->component), Handle<Collider>(f.b->component)});
      ++ci;
    } else {
      const Kept& k = _previous[pi];
      if (k.trigger) {
        // Both colliders are still in the world: pairs of colliders that left were forgotten.
        ContactEvent e;
        e.kind = ContactKind::TriggerExit;
        e.serialA = static_cast<std::uint32_t>(k.key >> 32);
        e.serialB = static_cast<std::uint32_t>(k.key & 0xffffffffu);
        e.a = k.a;
        e.b = k.b;
        _exits.push_back(std::move(e));
      }
      ++pi;
    }
  }
  _previous.swap(_next);
  // Exits go out before enters, stays and begins; within each list the events follow key order,
  // whatever the order of the Add calls.
  for (auto* list : {&_exits, &_enters, &_stays, &_begins}) {
    for (ContactEvent& e : *list) events.push_back(std::move(e));
  }
}

// A forgotten pair produces no exit event, and counts as new if found again. Erasing keeps the
// remaining keys sorted.
void ContactTracker::Forget(std::uint32_t serial) {
  std::erase_if(_previous, [serial](const Kept& k) {
    return static_cast<std::uint32_t>(k.key >> 32) == serial ||
           static_cast<std::uint32_t>(k.key & 0xffffffffu) == serial;
  });
}

}  // namespace salto::detail
