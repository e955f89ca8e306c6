/*
 * Feeds the level player's count of perfect landings to two displays. The popup compares the count
 * with the last one it saw on every update and flashes on a rise, while the label writes it once
 * per activation.
 */
#include "game/screens/PerfectLandings.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/player/PlayerHandler.h"
#include "game/screens/TrackProgressBar.h"

namespace salto::game {

int LevelPerfectLandings() {
  const PlayerHandler* player = LevelPlayer();
  return player != nullptr ? player->PerfectLandings() : 0;
}

void PerfectLandingPopup::Reflect(FieldBuilder<Component>& f) {
  f.Add("_group", &PerfectLandingPopup::_group);
  f.Add("_seconds", &PerfectLandingPopup::_seconds);
}

void PerfectLandingPopup::OnActivate() {
  // A new level's player starts from nothing; what she had before is not news.
  _seen = LevelPerfectLandings();
  SetAlpha(0.0f);
}

void PerfectLandingPopup::OnUpdate() {
  const int count = LevelPerfectLandings();
  // If the last level ended at 3, the new player's 0 pulls _seen down, so her first perfect
  // landing is a rise again.
  if (count < _seen) _seen = count;  // a new level
  if (count > _seen) {
    _seen = count;
    SetAlpha(1.0f);
    // Leaving here keeps full alpha for this update; the fade starts with the next one.
    return;
  }
  if (_alpha > 0.0f) SetAlpha(_seconds > 0.0f ? std::max(0.0f, _alpha - Time::UnscaledDeltaTime() / _seconds) : 0.0f);
}

void PerfectLandingPopup::SetAlpha(float alpha) {
  _alpha = alpha;
  // _alpha is kept even without a group, so the fade runs the same either way.
  if (ui::CanvasGroup* group = _group.Get()) group->SetAlpha(alpha);
}

void PerfectLandingCount::Reflect(FieldBuilder<Component>& f) {
  f.Add("_text", &PerfectLandingCount::_text);
  f.Add("_format", &PerfectLandingCount::_format);
}

void PerfectLandingCount::OnActivate() {
  ui::Text* text = _text.Get();
  if (text == nullptr) {
    LogError("PerfectLandingCount on {}: _text is not set; the count is not shown", GetSceneObject().Path());
    return;
  }
  std::string line = _format;
  const std::size_t at = line.find("{}");
  const std::string count = std::to_string(LevelPerfectLandings());
  // A format without the placeholder still shows the number, added at its end.
  if (at == std::string::npos) {
    line += count;
  } else {
    line.replace(at, 2, count);
  }
  text->SetText(line);
}

}  // namespace salto::game
