/*
 * Turns button clicks into game-wide events, leaving the restart or the win to the handlers
 * registered at that moment.
 */
#include "devtools/DebugRestarLevel.h"

#include "game/level/GameEvents.h"

namespace salto::devtools {

using game::GameEvents;

void DebugRestarLevel::OnClick() {
  if (GameEvents::OnRestartGame.HasHandlers()) GameEvents::OnRestartGame.Raise();
}

void DebugRestarLevel::OnClickWin() {
  if (GameEvents::OnGameWin.HasHandlers()) GameEvents::OnGameWin.Raise();
}

}  // namespace salto::devtools
