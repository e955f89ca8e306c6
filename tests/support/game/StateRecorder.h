#pragma once
// Writes down every state change of a player, with the frame and the game time at which
// it happened, so a test can compare the road of a run with the one it expects.

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/PlayerHandler.h"

namespace salto::test {

class StateRecorder {
 public:
  struct Entry {
    game::StatePlayer state = game::StatePlayer::Idle;
    std::int64_t frame = 0;  ///< Time::FrameCount() when it changed
    double gameTime = 0.0;   ///< Time::GameTime() of that frame
  };

  /// Starts listening; the player's current state is the first entry.
  explicit StateRecorder(game::PlayerHandler& player);
  /// Stops listening (if the player still exists).
  ~StateRecorder();
  StateRecorder(const StateRecorder&) = delete;
  StateRecorder& operator=(const StateRecorder&) = delete;

  const std::vector<Entry>& Entries() const { return _entries; }
  /// The states in the order they were entered.
  std::vector<game::StatePlayer> States() const;
  /// "Idle Run Jump ..." for failure messages.
  std::string Text() const;
  /// The game time at which `state` was first entered, or -1.
  double TimeOf(game::StatePlayer state) const;

 private:
  Handle<game::PlayerHandler> _player;
  Event<game::StatePlayer>::SubscriptionId _subscription = 0;
  std::vector<Entry> _entries;
};

}  // namespace salto::test
