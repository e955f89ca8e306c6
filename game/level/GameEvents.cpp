/*
 * Turns the win, loss and restart events into a counter change, a screen or a scene load. The
 * stored level counter links them: GameWin raises it and RestartGame reads it to pick the scene,
 * so a restart after a loss works from the unchanged counter. RestartGame does the checks, DoScene
 * the load, and _asyncOperation lets the next restart see whether that load is still running.
 */
#include "game/level/GameEvents.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "game/level/PanelId.h"
#include "game/level/SingleInstance.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"

namespace salto::game {
namespace {

void OpenScreen(PanelId id) {
  SALTO_ASSERT(IsAlive(modules::ui::UI::Instance), "the level flow needs the panel navigator (UI::Instance) to open a screen");
  modules::ui::UI::Instance->Open(static_cast<std::int32_t>(id), nullptr);
}

}  // namespace

void GameEvents::OnStart() {
  if (LeftOutAsSecondInstance(*this, "GameEvents")) return;
  OnGameLose.Add(this, &GameEvents::GameLose);
  OnGameWin.Add(this, &GameEvents::GameWin);
  OnRestartGame.Add(this, &GameEvents::RestartGame);
}

void GameEvents::OnDestroy() {
  OnGameLose.Remove(this, &GameEvents::GameLose);
  OnGameWin.Remove(this, &GameEvents::GameWin);
  OnRestartGame.Remove(this, &GameEvents::RestartGame);
}

void GameEvents::GameWin() {
  // The win is counted before the screen opens, so whatever the screen triggers already sees the
  // new counter.
  modules::saves::Saves::LevelComplete().Add(1);
  OpenScreen(PanelId::WinPanel);
}

void GameEvents::GameLose() { OpenScreen(PanelId::LosePanel); }

void GameEvents::RestartGame() {
  const int count = Engine::Get().SceneCountInBuild();
  if (count < 2) {
    LogError("cannot restart the level: the build holds {} scene(s), but needs the boot scene and at least one level",
             count);
    return;
  }
  // IsSet is asked first because no load exists before the first restart.
  if (_asyncOperation.IsSet() && !_asyncOperation.IsDone()) {
    LogWarning("restart ignored: the scene load of the previous restart is still running");
    return;
  }
  const std::int32_t n = LevelSceneIndex(modules::saves::Saves::LevelComplete().Value(), count);
  LogInfo("{}", n);
  StartRoutine(DoScene(n));
}

std::int32_t GameEvents::LevelSceneIndex(std::int32_t levelCounter, int sceneCount) {
  // With 4 scenes the divisor is 3: counters 0, 1, 2 give 1, 2, 3, and counter 3 wraps to 1. A
  // single scene would divide by zero, so RestartGame turns away counts below 2 first.
  return levelCounter % (sceneCount - 1) + 1;
}

Routine GameEvents::DoScene(std::int32_t n) {
  _asyncOperation = Engine::Get().LoadSceneAsync(SceneKey::ByIndex(n), LoadMode::Single);
  // The routine stops with this component, so the condition may read through `this`.
  co_await WaitUntil{[this] { return _asyncOperation.IsDone(); }};
}

}  // namespace salto::game
