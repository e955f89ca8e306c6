/*
 * Keeps a log of a player's states: the constructor logs the present one and subscribes, the
 * callback appends each change, and the queries read the log. The callback holds `this`, so the
 * recorder must stay in place until its destructor unsubscribes.
 */
#include "tests/support/game/StateRecorder.h"

#include "engine/scene/Time.h"

namespace salto::test {

StateRecorder::StateRecorder(game::PlayerHandler& player) : _player(&player) {
  _entries.push_back({player.GetState(), Time::FrameCount(), Time::GameTime()});
  _subscription = player.OnStateChanged.Subscribe(
      [this](game::StatePlayer state) { _entries.push_back({state, Time::FrameCount(), Time::GameTime()}); });
}

StateRecorder::~StateRecorder() {
  if (game::PlayerHandler* player = _player.Get()) player->OnStateChanged.Unsubscribe(_subscription);
}

std::vector<game::StatePlayer> StateRecorder::States() const {
  std::vector<game::StatePlayer> states;
  for (const Entry& e : _entries) states.push_back(e.state);
  return states;
}

std::string StateRecorder::Text() const {
  std::string text;
  for (const Entry& e : _entries) text += (text.empty() ? "" : " ") + std::string(game::ToString(e.state));
  return text;
}

// The constructor's entry counts too: for the initial state this gives the time recording began.
double StateRecorder::TimeOf(game::StatePlayer state) const {
  for (const Entry& e : _entries) {
    if (e.state == state) return e.gameTime;
  }
  return -1.0;
}

}  // namespace salto::test
