#pragma once
// The lose screen's reason line: says in a few words why she died ("Bad grip!"), from the
// death rule that took her (PlayerHandler::GetDeathCause). The words are editor fields so
// a screen file can reword or translate them.

#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"
#include "game/player/DeathCause.h"

namespace salto::game {

/// On the lose panel, next to (or pointing at) the reason Text. Each time the panel is
/// shown it writes the words of the level player's death cause into `_text`, followed by
/// how far along the track she got in whole per cent ("Bad grip! 64%") unless
/// `_showProgress` is off; with no player, or a player who has not died, the text is left
/// empty.
class LoseReasonLabel final : public Component {
  SALTO_COMPONENT(LoseReasonLabel)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

  /// The words shown for a cause (empty for None).
  const std::string& WordsFor(DeathCause cause) const;

 private:
  Handle<ui::Text> _text;
  std::string _facingBackwards = "Facing backwards!";
  std::string _badGrip = "Bad grip!";
  std::string _badLanding = "Bad landing!";
  std::string _releasedTooEarly = "Let go too early!";
  std::string _releasedTooLate = "Let go too late!";
  std::string _ringHit = "Hit a ring!";
  std::string _fellOffTrack = "Fell off the track!";
  bool _showProgress = true;
};

}  // namespace salto::game
