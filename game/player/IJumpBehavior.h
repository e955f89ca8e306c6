#pragma once
// The jump arc contract: the player's contacts and bar input start arcs through it;
// JumpPhysics implements it on the player's own object.

namespace salto {
class Transform;
}

namespace salto::game {

class IJumpBehavior {
 public:
  virtual ~IJumpBehavior() = default;

  /// Takes the initial horizontal speed (m/s) and finds the player on the same object.
  virtual void Init(float force) = 0;
  /// Starts an arc from `source` over the height of `high` to `destination` at `force`
  /// m/s horizontally. With `isXoffset` the destination marker is first moved to the
  /// player's x, so the arc runs along world z. The transforms belong to the scene; a
  /// missing one (or a destination straight above or below the start) is logged with the
  /// object's name and no arc starts.
  virtual void Jump(float force, Transform* source, Transform* destination, Transform* high, bool isXoffset) = 0;
  /// Ends any arc and gives the player's root body gravity again.
  virtual void Deactivate() = 0;
};

}  // namespace salto::game
