/*
 * Fills two tables at start: component types that scene files can name, and the methods that
 * buttons in those files can call by name. A component driven by a button through a file needs an
 * entry in both, while one that subscribes in its own code needs only the first. The strings are
 * part of the file format in effect, so renaming one breaks the files that use it.
 */
#include "game/screens/ScreenRegistration.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/ui/ComponentMethods.h"
#include "game/screens/CoinScreens.h"
#include "game/screens/ConsentPanel.h"
#include "game/screens/HoldHint.h"
#include "game/screens/LevelScreens.h"
#include "game/screens/LoseReasonLabel.h"
#include "game/screens/Panel.h"
#include "game/screens/PerfectLandings.h"
#include "game/screens/ScreenButtons.h"
#include "game/screens/SoundToggle.h"
#include "game/screens/TrackProgressBar.h"

namespace salto::game {

void RegisterScreenComponents() {
  ComponentRegistry::Register<Panel>();
  ComponentRegistry::Register<WinGameLogic>();
  ComponentRegistry::Register<AddRewardedCoinsButton>();
  ComponentRegistry::Register<SetGameLoseData>();
  ComponentRegistry::Register<LevelCount>();
  // No click method is registered for this type below, since its base class binds the click itself
  // in OnCreate; the abstract base has no entry of its own.
  ComponentRegistry::Register<RestartButton>();
  ComponentRegistry::Register<CheckActiveButton>();
  ComponentRegistry::Register<GameStartPanel>();
  ComponentRegistry::Register<StartGameLogic>();
  ComponentRegistry::Register<GameplayWinPanel>();
  ComponentRegistry::Register<GameplayLosePanel>();
  ComponentRegistry::Register<LoseGameLogic>();
  ComponentRegistry::Register<LevelScreens>();
  ComponentRegistry::Register<ConsentPanel>();
  // Also without a method entry: it listens to its toggle while active.
  ComponentRegistry::Register<SoundToggle>();
  ComponentRegistry::Register<HoldHint>();
  ComponentRegistry::Register<LoseReasonLabel>();
  ComponentRegistry::Register<TrackProgressBar>();
  ComponentRegistry::Register<PerfectLandingPopup>();
  ComponentRegistry::Register<PerfectLandingCount>();

  // Four classes register the name "OnClick"; the member pointer passed along tells which class
  // each entry belongs to.
  ui::ComponentMethods::Register("OnClick", &GameStartPanel::OnClick);
  ui::ComponentMethods::Register("OnTapToPlay", &StartGameLogic::OnTapToPlay);
  ui::ComponentMethods::Register("OnClick", &GameplayWinPanel::OnClick);
  ui::ComponentMethods::Register("OnClick", &GameplayLosePanel::OnClick);
  ui::ComponentMethods::Register("OnClickRestartGame", &LoseGameLogic::OnClickRestartGame);
  ui::ComponentMethods::Register("OnClick", &AddRewardedCoinsButton::OnClick);
  ui::ComponentMethods::Register("OnAccept", &ConsentPanel::OnAccept);
}

}  // namespace salto::game
