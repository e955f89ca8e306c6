#pragma once
// The finish contract: a zone at the end of a level that takes a winning player over.

namespace salto::game {

class PlayerHandler;

class IFinish {
 public:
  virtual ~IFinish() = default;

  /// The player has reached the zone and is already in state Win, upright with her
  /// rotation frozen; the zone owns her position and rotation from now on.
  virtual void OnFinishGame(PlayerHandler& playerHandler) = 0;
  /// Whether a player who arrives facing badly dies here (line: yes; pool: no).
  virtual bool IsDead() const = 0;
};

}  // namespace salto::game
