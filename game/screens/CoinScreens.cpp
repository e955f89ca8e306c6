/*
 * Pays out coins when a level is won and fills the progress bar when it is lost. On activation the
 * win logic pays the base coins, works out the extra reward, gives the button its label and its
 * amount, and opens the offer. AddCoins later pays the extra and swaps the refusal text for the
 * continue controls. Unset labels and objects are skipped silently.
 */
#include "game/screens/CoinScreens.h"

#include <string>

#include "engine/core/Log.h"
#include "game/screens/TrackProgressBar.h"
#include "modules/saves/Saves.h"

namespace salto::game {
namespace {

/// 32-bit two's-complement arithmetic, which wraps instead of being undefined.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  // Unsigned overflow is defined, signed is not: 2147483647 + 1 comes out as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrapMultiply(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

void SetLabel(const Handle<ui::Text>& label, std::int32_t value) {
  if (ui::Text* text = label.Get()) text->SetText(std::to_string(value));
}

void SetObjectActive(const Handle<SceneObject>& object, bool active) {
  if (SceneObject* target = object.Get()) target->SetActive(active);
}

}  // namespace

void AddRewardedCoinsButton::Reflect(FieldBuilder<Component>& f) {
  f.Add("_buttonText", &AddRewardedCoinsButton::_buttonText);
  f.Add("_noThanksText", &AddRewardedCoinsButton::_noThanksText);
  f.Add("_continueText", &AddRewardedCoinsButton::_continueText);
  f.Add("_continueButton", &AddRewardedCoinsButton::_continueButton);
  f.Add("_rewardedCoinsForButton", &AddRewardedCoinsButton::_rewardedCoinsForButton);
  f.Add("RewardedCoins", &AddRewardedCoinsButton::_rewardedCoins);
}

void AddRewardedCoinsButton::SetRewardedCoinsForButton(std::int32_t coins) {
  _rewardedCoinsForButton = coins;
  SetLabel(_buttonText, coins);
}

void AddRewardedCoinsButton::OnActivate() { SetLabel(_buttonText, _rewardedCoinsForButton); }

// Pays only the extra reward, although the label shows the total, because the base coins were paid
// when the win logic activated. Hiding its own object closes the offer until Offer runs again.
void AddRewardedCoinsButton::AddCoins() {
  modules::saves::Saves::SoftCurrency().Add(_rewardedCoins);
  SetObjectActive(_noThanksText, false);
  SetObjectActive(_continueText, true);
  SetObjectActive(_continueButton, true);
  GetSceneObject().SetActive(false);
}

void AddRewardedCoinsButton::Offer() {
  SetObjectActive(_noThanksText, true);
  SetObjectActive(_continueText, false);
  SetObjectActive(_continueButton, false);
  GetSceneObject().SetActive(true);
}

void WinGameLogic::Reflect(FieldBuilder<Component>& f) {
  f.Add("_moneyCount", &WinGameLogic::_moneyCount);
  f.Add("_coins", &WinGameLogic::_coins);
  f.Add("_rewardIncrease", &WinGameLogic::_rewardIncrease);
  f.Add("_addRewardedCoinsButton", &WinGameLogic::_addRewardedCoinsButton);
}

void WinGameLogic::OnActivate() {
  SetLabel(_moneyCount, _coins);
  // The base coins are paid on each activation and before the button is looked up, so a missing
  // button costs only the extra offer.
  modules::saves::Saves::SoftCurrency().Add(_coins);
  AddRewardedCoinsButton* button = _addRewardedCoinsButton.Get();
  if (button == nullptr) {
    LogError("WinGameLogic on {}: no reward button is set", GetSceneObject().Path());
    return;
  }
  // With 50 coins and an increase of 2 the reward is 100: the button shows 150 and pays 100.
  const std::int32_t reward = WrapMultiply(_coins, _rewardIncrease);
  button->SetRewardedCoinsForButton(WrapAdd(_coins, reward));
  button->SetRewardedCoins(reward);
  // Comes last because it activates the button's object, whose OnActivate writes the label from
  // the stored figure.
  button->Offer();
}

void SetGameLoseData::Reflect(FieldBuilder<Component>& f) {
  f.Add("_progressBarOrange", &SetGameLoseData::_progressBarOrange);
  f.Add("_fullRewardGO", &SetGameLoseData::_fullRewardGO);
  f.Add("_healthGO", &SetGameLoseData::_healthGO);
}

void SetGameLoseData::OnActivate() {
  // The progress is read once, on activation, so the bar does not follow later changes.
  if (ui::Image* bar = _progressBarOrange.Get()) bar->SetFillAmount(LevelPlayerProgress());
  SetObjectActive(_fullRewardGO, true);
  SetObjectActive(_healthGO, true);
  SetObjectActive(_fullRewardGO, false);
  SetObjectActive(_healthGO, false);
}

}  // namespace salto::game
