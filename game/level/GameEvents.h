#pragma once
// The four process-wide game events, and the level scene's component that answers three
// of them: a win advances the level counter and opens the win screen, a loss opens the
// lose screen, a restart loads the level scene the counter picks.

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneLoading.h"

namespace salto::game {

/// One per level scene. Before its first frame it adds its handlers to OnGameLose,
/// OnGameWin and OnRestartGame (in that order); when destroyed it removes them, so the
/// handlers of a replaced scene never stay on the events.
///
/// A restart picks build index (counter mod (count − 1)) + 1 of the `count` scenes in
/// the build (the remainder truncates toward zero), so the level scenes 1 … count − 1
/// follow one another and index 0, the boot scene, is never chosen. With fewer than two
/// scenes in the build there is no level to load: the restart logs an error and loads
/// nothing. A restart raised while the scene load of an earlier one is still running is
/// ignored (with a warning), so a double tap cannot load twice.
class GameEvents final : public Component {
  SALTO_COMPONENT(GameEvents)

 public:
  /// Raised by the start screen's tap; the level starts.
  inline static Event<> OnGameStart;
  /// Raised when the player has won the level.
  inline static Event<> OnGameWin;
  /// Raised when the player has lost the level (after her death's delay).
  inline static Event<> OnGameLose;
  /// Raised by the restart and continue buttons: load the level the counter picks.
  inline static Event<> OnRestartGame;
  /// Removes every handler of the four events; tests start from none.
  static void ClearAllHandlers() {
    OnGameStart.Clear();
    OnGameWin.Clear();
    OnGameLose.Clear();
    OnRestartGame.Clear();
  }

  void OnStart() override;
  void OnDestroy() override;

  /// The build index a restart loads for a level counter, with `sceneCount` scenes in
  /// the build (at least 2): (counter mod (count − 1)) + 1.
  static std::int32_t LevelSceneIndex(std::int32_t levelCounter, int sceneCount);

 private:
  /// Adds 1 to the stored level counter, then opens the win screen.
  void GameWin();
  /// Opens the lose screen; the counter stays.
  void GameLose();
  /// Logs the picked build index (the number alone) and starts DoScene on this component.
  void RestartGame();
  /// Starts the single-mode load of build index n and waits until it is done. The load
  /// replaces this component's scene, which ends the routine.
  Routine DoScene(std::int32_t n);

  AsyncOperation _asyncOperation;  ///< the load of the last restart; empty until then
};

}  // namespace salto::game
