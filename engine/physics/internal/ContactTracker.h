#pragma once
// Turns the overlapping collider pairs of each step into enter, stay, exit and begin
// events, by comparing them with the pairs of the step before. Pairs are keyed by the
// two colliders' serials, so every order is fixed and no pointer decides anything.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/ContactHandler.h"

namespace salto::detail {

struct ColliderRecord;

enum class ContactKind : std::uint8_t { TriggerExit, TriggerEnter, TriggerStay, CollisionBegin };

/// One event, seen from its pair: `a` has the lower serial. Records are not kept; the
/// colliders are named by handle and serial, so that a collider that left the world
/// during delivery is noticed.
struct ContactEvent {
  ContactKind kind = ContactKind::TriggerEnter;
  Handle<Collider> a;
  Handle<Collider> b;
  std::uint32_t serialA = 0;
  std::uint32_t serialB = 0;
  // Collision begins only, seen from a: the velocity of b minus a's, and points with
  // normals toward a.
  Vec3 relativeVelocity{0.0f};
  std::vector<ContactPoint> contacts;
};

class ContactTracker {
 public:
  /// A pair found in this step. `manifold` is the index of the Bullet manifold it came
  /// from (-1 for a pair found by a sweep); `aIsBody0` tells which side of it `x` is.
  struct Found {
    std::uint64_t key = 0;
    ColliderRecord* a = nullptr;
    ColliderRecord* b = nullptr;
    bool trigger = false;
    int manifold = -1;
    bool aIsBody0 = true;
  };

  /// Starts the pairs of a new step.
  void BeginStep() { _current.clear(); }
  /// Adds an overlapping pair (either order; duplicates are fine).
  void Add(ColliderRecord* x, ColliderRecord* y, bool trigger, int manifold, bool xIsBody0);
  /// Compares this step's pairs with the last step's and appends the events, grouped by
  /// kind (exits, enters, stays, begins) and ordered by pair within each kind. For each
  /// begin, `begins` receives the pair it came from (same order as the begin events).
  void FinishStep(std::vector<ContactEvent>& events, std::vector<Found>& begins);
  /// Drops every pair of a collider that left the world, without events.
  void Forget(std::uint32_t serial);
  /// Drops everything (the layer table changed).
  void Clear() {
    _previous.clear();
    _current.clear();
  }
  std::size_t PairCount() const { return _previous.size(); }

 private:
  struct Kept {
    std::uint64_t key = 0;
    bool trigger = false;
    Handle<Collider> a;
    Handle<Collider> b;
  };

  std::vector<Found> _current;
  std::vector<Kept> _previous;  ///< sorted by key
  std::vector<Kept> _next;
  std::vector<ContactEvent> _exits, _enters, _stays, _begins;
};

}  // namespace salto::detail
