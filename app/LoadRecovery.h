#pragma once
// What the game does when a scene it asked for cannot load (a missing or damaged file
// the level needs): the error is logged once by the engine; with a window the game goes
// back to the last level that loaded (its start screen), so the player has a screen that
// works, and again each time she asks for the broken scene once more (a restart after a
// loss on the level she was sent back to asks for the same one); headless, when there is
// no such level (only the boot scene, which would ask for the same level again), or when
// the way back leads straight to the failing scene by itself, the run ends with a
// non-zero status.

#include <optional>
#include <string>

#include "engine/scene/SceneLoading.h"

namespace salto {
class Engine;
}

namespace salto::app {

class LoadRecovery {
 public:
  /// Watches `engine`'s loads until destroyed. `goBack`: with a window (return to the
  /// last good scene); false: headless (end the run).
  LoadRecovery(Engine& engine, bool goBack);
  ~LoadRecovery();
  LoadRecovery(const LoadRecovery&) = delete;
  LoadRecovery& operator=(const LoadRecovery&) = delete;

  /// True once a failed load has ended the run; the run's status must then be non-zero.
  bool Failed() const { return _failed; }

  /// Less than the shortest way a player can ask for a level again (a tap to play, a
  /// loss and its delay of seconds, a tap on restart), more than a scene's own start.
  static constexpr double kStraightBackSeconds = 1.0;

 private:
  void OnLoadFailed(const SceneKey& key, const std::string& error);

  Engine& _engine;
  bool _goBack;
  bool _failed = false;
  /// The scene that failed last and when the way back was asked for (unscaled seconds).
  /// A second failure of it within kStraightBackSeconds means the scene gone back to asks
  /// for it again by itself, and the run ends; later, it is the player asking again.
  std::optional<SceneKey> _failing;
  double _wentBackAt = 0.0;
};

}  // namespace salto::app
