/*
 * Finds the current level's player through the game manager and copies her progress into an
 * image's fill. The two free lookups also serve other screens and fall back to nullptr and 0.
 */
#include "game/screens/TrackProgressBar.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

const PlayerHandler* LevelPlayer() {
  const GameManager* manager = GameManager::Instance.Get();
  return manager != nullptr ? manager->PlayerHandler() : nullptr;
}

float LevelPlayerProgress() {
  const PlayerHandler* player = LevelPlayer();
  return player != nullptr ? player->TrackProgress() : 0.0f;
}

void TrackProgressBar::Reflect(FieldBuilder<Component>& f) { f.Add("_fill", &TrackProgressBar::_fill); }

// Fills the bar on activation too, so it need not wait for its first update.
void TrackProgressBar::OnActivate() { Show(); }

void TrackProgressBar::OnUpdate() { Show(); }

void TrackProgressBar::Show() {
  ui::Image* fill = _fill.Get();
  if (fill == nullptr) {
    // Show runs every frame, so the flag limits the error to one report per component.
    if (!_reported) LogError("TrackProgressBar on {}: _fill is not set; no progress is shown", GetSceneObject().Path());
    _reported = true;
    return;
  }
  fill->SetFillAmount(LevelPlayerProgress());
}

}  // namespace salto::game
