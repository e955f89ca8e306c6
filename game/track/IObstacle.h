#pragma once
// The obstacle contract: every track element the player can touch, apart from the finish
// zones, carries a trigger and a component implementing this. The player's contacts look
// for it on the object whose trigger she touched.

namespace salto::game {

class IObstacle {
 public:
  virtual ~IObstacle() = default;

  /// The player has touched the obstacle's trigger.
  virtual void ActivationObstacle() = 0;
  /// The player has left the obstacle's trigger (or, on a bar, let go of it).
  virtual void DeactivationObstacle() = 0;
  /// Whether touching the obstacle is fatal; every kind answers false and nothing asks.
  virtual bool IsCriticalObstacle() const = 0;
};

}  // namespace salto::game
