/*
 * Turns the level player's death cause into a line of text whenever the object is activated. The
 * words come from reflected fields, and the player is looked up anew on each activation through
 * LevelPlayer.
 */
#include "game/screens/LoseReasonLabel.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/player/PlayerHandler.h"
#include "game/screens/TrackProgressBar.h"

namespace salto::game {

void LoseReasonLabel::Reflect(FieldBuilder<Component>& f) {
  f.Add("_text", &LoseReasonLabel::_text);
  f.Add("_facingBackwards", &LoseReasonLabel::_facingBackwards);
  f.Add("_badGrip", &LoseReasonLabel::_badGrip);
  f.Add("_badLanding", &LoseReasonLabel::_badLanding);
  f.Add("_releasedTooEarly", &LoseReasonLabel::_releasedTooEarly);
  f.Add("_releasedTooLate", &LoseReasonLabel::_releasedTooLate);
  f.Add("_ringHit", &LoseReasonLabel::_ringHit);
  f.Add("_fellOffTrack", &LoseReasonLabel::_fellOffTrack);
  f.Add("_showProgress", &LoseReasonLabel::_showProgress);
}

const std::string& LoseReasonLabel::WordsFor(DeathCause cause) const {
  // Static, so the reference returned for a cause without words stays valid after the call.
  static const std::string kNone;
  switch (cause) {
    case DeathCause::FacingBackwards: return _facingBackwards;
    case DeathCause::BadGrip: return _badGrip;
    case DeathCause::BadLanding: return _badLanding;
    case DeathCause::ReleasedTooEarly: return _releasedTooEarly;
    case DeathCause::ReleasedTooLate: return _releasedTooLate;
    case DeathCause::RingHit: return _ringHit;
    case DeathCause::FellOffTrack: return _fellOffTrack;
    // Listed instead of a default label, so a compiler that checks switches can point out a new
    // cause that has no words yet.
    case DeathCause::None: break;
  }
  return kNone;
}

void LoseReasonLabel::OnActivate() {
  ui::Text* text = _text.Get();
  if (text == nullptr) {
    LogError("LoseReasonLabel on {}: _text is not set; the reason is not shown", GetSceneObject().Path());
    return;
  }
  const PlayerHandler* player = LevelPlayer();
  const DeathCause cause = player != nullptr ? player->GetDeathCause() : DeathCause::None;
  // A missing player yields None and leaves here, so the progress read below can use the pointer
  // without a check of its own.
  if (cause == DeathCause::None || !_showProgress) {
    text->SetText(WordsFor(cause));
    return;
  }
  // Whole per cent, rounded down: 100% is only ever a win.
  const int percent = static_cast<int>(std::floor(player->TrackProgress() * 100.0f));
  // A progress of 0.649 becomes 64.9, is floored to 64, and reads "Bad grip! 64%".
  text->SetText(fmt::format("{} {}%", WordsFor(cause), percent));
}

}  // namespace salto::game
