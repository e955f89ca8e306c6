/*
 * Turns button presses into game events or a screen change, and keeps the level label in step with
 * the saved counter. The tap, continue and restart handlers only raise an event.
 * ButtonClickHandler subscribes itself to its button at creation and passes clicks on to the
 * subclass's ClickHandler.
 */
#include "game/screens/ScreenButtons.h"

#include <string>

#include "engine/core/Log.h"
#include "game/level/GameEvents.h"
#include "game/level/PanelId.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"

namespace salto::game {

void GameStartPanel::OnClick() { GameEvents::OnGameStart.Raise(); }
void StartGameLogic::OnTapToPlay() { GameEvents::OnGameStart.Raise(); }
void GameplayWinPanel::OnClick() { GameEvents::OnRestartGame.Raise(); }
void GameplayLosePanel::OnClick() { GameEvents::OnRestartGame.Raise(); }
void LoseGameLogic::OnClickRestartGame() { GameEvents::OnRestartGame.Raise(); }

void LevelCount::Reflect(FieldBuilder<Component>& f) { f.Add("_textLevel", &LevelCount::_textLevel); }

void LevelCount::OnActivate() {
  auto& counter = modules::saves::Saves::LevelComplete();
  counter.OnChanged.Add(this, &LevelCount::LevelComplete_OnChanged);
  // OnChanged reports later changes only through a call, so the present value is pushed by hand to
  // fill the label at once.
  LevelComplete_OnChanged(counter.Value());
}

void LevelCount::OnDeactivate() {
  // Pairs with the Add in OnActivate, so repeated showing does not pile up listeners.
  modules::saves::Saves::LevelComplete().OnChanged.Remove(this, &LevelCount::LevelComplete_OnChanged);
}

// The addition is done unsigned because adding 1 to the largest signed value would be undefined
// behaviour; a stored 4 shows as "LEVEL 5".
void LevelCount::LevelComplete_OnChanged(std::int32_t value) {
  // The counter counts completed levels from 0; the label numbers them from 1.
  const auto shown = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
  if (ui::Text* text = _textLevel.Get()) text->SetText("LEVEL " + std::to_string(shown));
}

void ButtonClickHandler::Reflect(FieldBuilder<Component>& f) { f.Add("_button", &ButtonClickHandler::_button); }

void ButtonClickHandler::OnCreate() {
  if (ui::Button* button = _button.Get()) {
    button->OnClick().Add(this, &ButtonClickHandler::HandleClick);
  } else {
    LogError("{} on {}: no button is set", Type().name, GetSceneObject().Path());
  }
  // Runs even when no button is set, so an override cannot take a bound click for granted.
  AwakeAdditional();
}

void RestartButton::ClickHandler() {
  if (!IsAlive(modules::ui::UI::Instance)) {
    LogError("RestartButton on {}: no screen navigator", GetSceneObject().Path());
    return;
  }
  modules::ui::UI::Instance->Open(static_cast<std::int32_t>(PanelId::GamePlayPanel), nullptr);
}

void CheckActiveButton::Reflect(FieldBuilder<Component>& f) {
  f.Add("_watchedObject", &CheckActiveButton::_watchedObject);
}

void CheckActiveButton::OnActivate() {
  const SceneObject* watched = _watchedObject.Get();
  // Tested at activation only; the watched object appearing later does not hide this one.
  if (watched != nullptr && watched->ActiveSelf()) GetSceneObject().SetActive(false);
}

}  // namespace salto::game
