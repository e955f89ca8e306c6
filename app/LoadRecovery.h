#pragma once
// What the game does when a scene it asked for cannot load (a missing or damaged file
// the level needs): the error is logged once by the engine; with a window the game goes
// back to the last level that loaded (its start screen), so the player has a screen that
// works; headless, when there is no such level (only the boot scene, which would ask for
// the same level again), or when the same scene fails again, the run ends with a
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

 private:
  void OnLoadFailed(const SceneKey& key, const std::string& error);

  Engine& _engine;
  bool _goBack;
  bool _failed = false;
  /// The scene that failed last, while the way back to the last good scene is tried; a
  /// second failure of it means the way back leads to it again (the boot scene loading
  /// the broken level), and the run ends.
  std::optional<SceneKey> _failing;
};

}  // namespace salto::app
