#pragma once
// The win screen's coin payout and reward button, and the lose screen's reset.

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace salto::game {

/// The reward button: its caption shows the coins it stands for; a press adds them and
/// gives way to the continue text and button.
class AddRewardedCoinsButton final : public Component {
  SALTO_COMPONENT(AddRewardedCoinsButton)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The number shown on the button; setting it also sets the caption.
  std::int32_t RewardedCoinsForButton() const { return _rewardedCoinsForButton; }
  void SetRewardedCoinsForButton(std::int32_t coins);
  /// The coins that a press adds.
  std::int32_t RewardedCoins() const { return _rewardedCoins; }
  void SetRewardedCoins(std::int32_t coins) { _rewardedCoins = coins; }

  /// Bound to the button's click.
  void OnClick() { AddCoins(); }
  void OnActivate() override;
  /// Offers the reward again, as a freshly made win screen does: shows the button and the
  /// no-thanks object, hides the continue text and button. The win screen calls it each
  /// time it is shown, since the screens live for the whole run.
  void Offer();

 private:
  void AddCoins();

  Handle<ui::Text> _buttonText;
  Handle<SceneObject> _noThanksText;
  Handle<SceneObject> _continueText;
  Handle<SceneObject> _continueButton;
  std::int32_t _rewardedCoinsForButton = 0;
  std::int32_t _rewardedCoins = 0;
};

/// On the win screen: each time it is shown, pays the level's coins and offers the reward
/// button again (coins × the multiplier, shown as coins + coins × multiplier).
class WinGameLogic final : public Component {
  SALTO_COMPONENT(WinGameLogic)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

 private:
  Handle<ui::Text> _moneyCount;
  std::int32_t _coins = 0;
  std::int32_t _rewardIncrease = 2;
  Handle<AddRewardedCoinsButton> _addRewardedCoinsButton;
};

/// On the lose screen: fills the progress bar to how far along the track she got
/// (LevelPlayerProgress) and leaves the two offer objects hidden
/// (each sees an activation immediately followed by a deactivation).
class SetGameLoseData final : public Component {
  SALTO_COMPONENT(SetGameLoseData)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

 private:
  Handle<ui::Image> _progressBarOrange;
  Handle<SceneObject> _fullRewardGO;
  Handle<SceneObject> _healthGO;
};

}  // namespace salto::game
