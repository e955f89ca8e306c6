#include "game/screens/ScreenRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/ui/ComponentMethods.h"
#include "game/screens/CoinScreens.h"
#include "game/screens/Panel.h"
#include "game/screens/ScreenButtons.h"

namespace salto::game {

void RegisterScreenComponents() {
  ComponentRegistry::Register<Panel>();
  ComponentRegistry::Register<WinGameLogic>();
  ComponentRegistry::Register<AddRewardedCoinsButton>();
  ComponentRegistry::Register<SetGameLoseData>();
  ComponentRegistry::Register<LevelCount>();
  ComponentRegistry::Register<RestartButton>();
  ComponentRegistry::Register<CheckActiveButton>();
  ComponentRegistry::Register<GameStartPanel>();
  ComponentRegistry::Register<StartGameLogic>();
  ComponentRegistry::Register<GameplayWinPanel>();
  ComponentRegistry::Register<GameplayLosePanel>();
  ComponentRegistry::Register<LoseGameLogic>();

  ui::ComponentMethods::Register("OnClick", &GameStartPanel::OnClick);
  ui::ComponentMethods::Register("OnTapToPlay", &StartGameLogic::OnTapToPlay);
  ui::ComponentMethods::Register("OnClick", &GameplayWinPanel::OnClick);
  ui::ComponentMethods::Register("OnClick", &GameplayLosePanel::OnClick);
  ui::ComponentMethods::Register("OnClickRestartGame", &LoseGameLogic::OnClickRestartGame);
  ui::ComponentMethods::Register("OnClick", &AddRewardedCoinsButton::OnClick);
}

}  // namespace salto::game
