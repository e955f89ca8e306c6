// The game's screens: coin payout and the reward button, the lose screen's reset, the
// level label, the restart button and the self-hiding button, driven through real scenes.

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistration.h"
#include "game/level/GameEvents.h"
#include "game/level/LevelRegistration.h"
#include "game/screens/CoinScreens.h"
#include "game/screens/Panel.h"
#include "game/screens/ScreenButtons.h"
#include "game/screens/ScreenRegistration.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/Recorder.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::game {
namespace {

using modules::saves::Saves;

// Each test loads a small scene from JSON and drives it by switching objects on or pressing
// buttons, then reads the labels, the active flags and the saved counters.
class ScreenTest : public test::SavesFixture {
 protected:
  // The component types must be registered before a test calls LoadScene, since the scenes name
  // them as JSON keys such as "WinGameLogic" or "Recorder".
  ScreenTest() {
    ui::RegisterUiComponents();
    modules::ui::RegisterUiModuleComponents();
    RegisterGameLevelComponents();
    RegisterScreenComponents();
    test::Recorder::Register();
  }
  // The path has to name an existing object, because the result of Find is used without a check.
  ui::Text* Label(const char* path) { return Find(path)->GetComponent<ui::Text>(); }
};

// A win screen as the screen files lay it out: the payout, the reward button with its
// caption, the no-thanks text, and the continue text and button.
std::string WinScreen(int coins, int rewardIncrease) {
  // Win starts inactive so that the test itself triggers the payout by switching it on.
  // ContinueText and Continue start inactive so that the reward press has something to reveal.
  // References are relative to the object that holds the component: "./Money" is a child of Win,
  // while "../NoThanks" is a sibling of Reward.
  return R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Win", "active": false, "components": [{"RectTransform": {}},
       {"WinGameLogic": {"_moneyCount": "./Money", "_coins": )" + std::to_string(coins) +
         R"(, "_rewardIncrease": )" + std::to_string(rewardIncrease) + R"(, "_addRewardedCoinsButton": "./Reward"}}],
     "children": [
       {"name": "Money", "components": [{"RectTransform": {}}, {"Text": {}}]},
       {"name": "Reward", "components": [{"RectTransform": {}}, {"Image": {}}, {"Button": {}},
          {"AddRewardedCoinsButton": {"_buttonText": "./Caption", "_noThanksText": "../NoThanks",
                                      "_continueText": "../ContinueText", "_continueButton": "../Continue"}}],
        "children": [{"name": "Caption", "components": [{"RectTransform": {}}, {"Text": {}}]}]},
       {"name": "NoThanks", "components": [{"RectTransform": {}}, {"Text": {}}]},
       {"name": "ContinueText", "active": false, "components": [{"RectTransform": {}}, {"Text": {}}]},
       {"name": "Continue", "active": false, "components": [{"RectTransform": {}}, {"Image": {}}, {"Button": {}}]}
     ]}]}]})";
}

TEST_F(ScreenTest, WinScreenPaysTheCoinsAndTheRewardButtonPaysTheMultiple) {
  struct Case {
    int coins;
    int rewardIncrease;
    const char* shown;
    const char* caption;
    int afterShow;
    int afterPress;
  };
  // With c coins and an increase of r, showing the screen pays c and the press adds c·r, so the
  // caption announces the total c·(1 + r). For 7 and 3 that is 7 at first, then 7 + 21 = 28. With
  // r = 0 the press adds nothing.
  const Case cases[] = {
      {50, 2, "50", "150", 50, 150},
      {50, 0, "50", "50", 50, 50},  // the button still gives way to continue
      {7, 3, "7", "28", 7, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coins << " coins ×" << c.rewardIncrease);
    // The balance is a saved counter and outlives the scene, so each case has to start it from
    // zero.
    Saves::SoftCurrency().SetValue(0);
    LoadScene(WinScreen(c.coins, c.rewardIncrease));
    Find("/Canvas/Win")->SetActive(true);
    EXPECT_EQ(Label("/Canvas/Win/Money")->GetText(), c.shown);
    EXPECT_EQ(Label("/Canvas/Win/Reward/Caption")->GetText(), c.caption);
    EXPECT_EQ(Saves::SoftCurrency().Value(), c.afterShow);
    // This calls the component's handler directly, since the Button in this scene has no binding
    // in its data. EveryWinOfARunOffersTheRewardAgain goes through the Button's own click.
    Find("/Canvas/Win/Reward")->GetComponent<AddRewardedCoinsButton>()->OnClick();
    EXPECT_EQ(Saves::SoftCurrency().Value(), c.afterPress);
    // The press swaps the offer for the way on: the no-thanks text and the reward button go, the
    // continue text and button come. This holds for r = 0 too, so the player is never left without
    // a button.
    EXPECT_FALSE(Find("/Canvas/Win/NoThanks")->ActiveSelf());
    EXPECT_TRUE(Find("/Canvas/Win/ContinueText")->ActiveSelf());
    EXPECT_TRUE(Find("/Canvas/Win/Continue")->ActiveSelf());
    EXPECT_FALSE(Find("/Canvas/Win/Reward")->ActiveSelf());
  }
}

TEST_F(ScreenTest, ShowingTheWinScreenTwicePaysTwiceAndArithmeticWraps) {
  LoadScene(WinScreen(50, 2));
  SceneObject* win = Find("/Canvas/Win");
  win->SetActive(true);
  win->SetActive(false);
  win->SetActive(true);
  // The payout belongs to the activation, not to the load, so showing the same screen twice gives
  // 50 + 50 and hiding it in between takes nothing back.
  EXPECT_EQ(Saves::SoftCurrency().Value(), 100);

  Saves::SoftCurrency().SetValue(0);
  LoadScene(WinScreen(1 << 30, 2));  // c + c·r overflows 32 bits: wraps, never undefined
  Find("/Canvas/Win")->SetActive(true);
  // With c = 2^30 and r = 2 the total is 3·2^30 = 0xC0000000, which is too large for a signed
  // 32-bit value and reads as -1073741824.
  EXPECT_EQ(Label("/Canvas/Win/Reward/Caption")->GetText(), std::to_string(static_cast<std::int32_t>(0xC0000000u)));
}

TEST_F(ScreenTest, EveryWinOfARunOffersTheRewardAgain) {
  // The shipped screens live for the whole run: each level's LevelScreens finds the live
  // navigator, and every win opens the same win screen.
  const std::string level = R"({"objects": [{"name": "Level", "components": [{"GameEvents": {}},
      {"LevelScreens": {"_screens": "prefabs/screens/screens.json"}}]}]})";
  // The events are static and keep their handlers from one scene to the next, so handlers left by
  // another test would answer the win raised here. They are cleared again at the end for the tests
  // that follow.
  GameEvents::ClearAllHandlers();
  Saves::SoftCurrency().SetValue(0);
  // The balance expected from all wins so far; it is not reset between wins, so a missing or
  // double payment in either one shows up.
  std::int32_t paid = 0;
  for (int win = 1; win <= 2; ++win) {
    SCOPED_TRACE(testing::Message() << "win " << win);
    // The level is loaded afresh for each win while the screens stay, so the second pass meets the
    // win screen as the first press left it.
    LoadScene(level);
    StepFrames(1);
    GameEvents::OnGameWin.Raise();
    ASSERT_TRUE(IsAlive(modules::ui::UI::Instance));
    SceneObject& screens = modules::ui::UI::Instance->GetSceneObject();
    SceneObject* reward = screens.FindPath("Win/Card/Reward");
    ASSERT_NE(reward, nullptr);
    // Being active in the hierarchy needs every parent to be active too, so this also proves that
    // the win screen is open; the button's own flag could be set under a closed screen.
    ASSERT_TRUE(reward->ActiveInHierarchy());
    // The first win's press hid the no-thanks text and the reward button and showed the continue
    // pair. On the second pass these checks prove that opening the screen puts all of that back.
    EXPECT_TRUE(screens.FindPath("Win/Card/NoThanks")->ActiveSelf());
    EXPECT_FALSE(screens.FindPath("Win/Card/ContinueText")->ActiveSelf());
    EXPECT_FALSE(screens.FindPath("Win/Card/Continue")->ActiveSelf());
    // c is shown on the screen and paid at once; the button shows and pays up to c·(1 + r).
    const std::int32_t c = std::stoi(screens.FindPath("Win/Card/Coins/Amount")->GetComponent<ui::Text>()->GetText());
    const std::int32_t withReward =
        std::stoi(screens.FindPath("Win/Card/Reward/Caption")->GetComponent<ui::Text>()->GetText());
    // The reward must exceed the plain payout, or the balance checks could not tell whether the
    // press paid anything.
    ASSERT_GT(withReward, c);
    EXPECT_EQ(Saves::SoftCurrency().Value(), paid + c);
    // The press has to pay only the difference, since c is already in the balance. For c = 50 and
    // r = 2 the balance rises by 50 on showing and by 100 here, which is 150 a win.
    reward->GetComponent<ui::Button>()->Click();
    paid += withReward;
    EXPECT_EQ(Saves::SoftCurrency().Value(), paid);
    EXPECT_FALSE(reward->ActiveSelf());
    EXPECT_TRUE(screens.FindPath("Win/Card/Continue")->ActiveSelf());
  }
  EXPECT_EQ(paid, 300);  // two wins of c = 50 with r = 2
  GameEvents::ClearAllHandlers();
}

TEST_F(ScreenTest, LoseScreenWithoutAPlayerEmptiesTheBarAndFlashesBothOffersOff) {
  // The bar shows how far she got (LoseReasonTest); with no level player that is nothing.
  test::Recorder::Journal().clear();
  // The bar starts at 0.7 so that the zero below has to be written by the screen. Both offers
  // start inactive and carry a Recorder, which notes each switch in the shared journal.
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Lose", "active": false, "components": [{"RectTransform": {}},
       {"SetGameLoseData": {"_progressBarOrange": "./Bar", "_fullRewardGO": "./Full", "_healthGO": "./Health"}}],
     "children": [
       {"name": "Bar", "components": [{"RectTransform": {}}, {"Image": {"_fillAmount": 0.7}}]},
       {"name": "Full", "active": false, "components": [{"Recorder": {"label": "full"}}]},
       {"name": "Health", "active": false, "components": [{"Recorder": {"label": "health"}}]}]}]}]})");
  // The journal is emptied again after the load so that it holds only what showing the screen
  // causes.
  test::Recorder::Journal().clear();
  Find("/Canvas/Lose")->SetActive(true);
  EXPECT_FLOAT_EQ(Find("/Canvas/Lose/Bar")->GetComponent<ui::Image>()->FillAmount(), 0.0f);
  EXPECT_FALSE(Find("/Canvas/Lose/Full")->ActiveSelf());
  EXPECT_FALSE(Find("/Canvas/Lose/Health")->ActiveSelf());
  // The flags above read the same as before the screen opened, so only the journal proves the
  // flash. Its order is fixed: both offers go on before either goes off.
  EXPECT_EQ(test::Recorder::Journal(), (std::vector<std::string>{"full.OnActivate", "health.OnActivate",
                                                                 "full.OnDeactivate", "health.OnDeactivate"}));
}

TEST_F(ScreenTest, LevelLabelFollowsTheCounterWhileActive) {
  // The counter holds completed levels and the label shows the one being played, so the caption is
  // the value plus one: 0 gives LEVEL 1 and 6 gives LEVEL 7.
  Saves::LevelComplete().SetValue(0);
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Label", "components": [{"RectTransform": {}}, {"Text": {}}, {"LevelCount": {"_textLevel": "."}}]}]}]})");
  ui::Text* label = Label("/Canvas/Label");
  EXPECT_EQ(label->GetText(), "LEVEL 1");
  Saves::LevelComplete().Add(1);  // a win while the label shows
  EXPECT_EQ(label->GetText(), "LEVEL 2");
  Find("/Canvas/Label")->SetActive(false);
  Saves::LevelComplete().SetValue(6);
  EXPECT_EQ(label->GetText(), "LEVEL 2");  // unsubscribed while hidden
  Find("/Canvas/Label")->SetActive(true);
  // The change to 6 was missed while the label was hidden, so switching it on has to read the
  // counter anew and not just subscribe again.
  EXPECT_EQ(label->GetText(), "LEVEL 7");
  Saves::LevelComplete().SetValue(7);
  EXPECT_EQ(label->GetText(), "LEVEL 8");  // the caption keeps counting past the scenes
  // The label has been shown twice, yet one handler remains: each activation's subscription is
  // matched by its removal on hiding. Without that the handlers would pile up.
  EXPECT_EQ(Saves::LevelComplete().OnChanged.HandlerCount(), 1u);
}

TEST_F(ScreenTest, CheckActiveButtonHidesItselfWhileTheWatchedObjectShows) {
  // The button starts inactive because it looks at the watched object when it is switched on, and
  // the test wants to make that moment itself.
  LoadScene(R"({"objects": [{"name": "Watched"}, {"name": "Button", "active": false,
     "components": [{"CheckActiveButton": {"_watchedObject": "/Watched"}}]}]})");
  SceneObject* button = Find("/Button");
  button->SetActive(true);
  // The button switches itself off inside the SetActive call; no frame has to pass.
  EXPECT_FALSE(button->ActiveSelf());
  Find("/Watched")->SetActive(false);
  button->SetActive(true);
  EXPECT_TRUE(button->ActiveSelf());
}

TEST_F(ScreenTest, TapAndRestartButtonsDoWhatTheyAreBoundTo) {
  // The two buttons are wired in different ways. Tap names its target and method in the Button's
  // own data, while RestartButton finds the Button through its "_button" reference, where "." is
  // its own object.
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}},
       {"UI": {"_initPanelId": 0, "_canvasPanels": ["./Start", "./Play"]}}], "children": [
    {"name": "Start", "components": [{"RectTransform": {}}, {"Panel": {"_id": "StartPanel"}}, {"GameStartPanel": {}}],
     "children": [{"name": "Tap", "components": [{"RectTransform": {}}, {"Image": {}},
        {"Button": {"_onClick": [{"target": "/Canvas/Start:GameStartPanel", "method": "OnClick"}]}}]}]},
    {"name": "Play", "active": false, "components": [{"RectTransform": {}}, {"Panel": {"_id": "GamePlayPanel"}}],
     "children": [{"name": "Again", "components": [{"RectTransform": {}}, {"Image": {}}, {"Button": {}},
        {"RestartButton": {"_button": "."}}]}]}]}]})");
  int starts = 0;
  int restarts = 0;
  // The handlers capture the local counters by reference, so they have to be unsubscribed before
  // the test returns; a later raise would otherwise write to variables that no longer exist.
  const auto startId = GameEvents::OnGameStart.Subscribe([&] { ++starts; });
  const auto restartId = GameEvents::OnRestartGame.Subscribe([&] { ++restarts; });
  Find("/Canvas/Start/Tap")->GetComponent<ui::Button>()->Click();
  EXPECT_EQ(starts, 1);
  Find("/Canvas/Play")->SetActive(true);
  Find("/Canvas/Play/Again")->GetComponent<ui::Button>()->Click();
  EXPECT_EQ(modules::ui::UI::Instance->CurrentPanelId(), static_cast<std::int32_t>(PanelId::GamePlayPanel));
  EXPECT_FALSE(Find("/Canvas/Start")->ActiveSelf());  // the navigator hid the start screen
  EXPECT_EQ(restarts, 0);                              // it does not reload the level
  GameEvents::OnGameStart.Unsubscribe(startId);
  GameEvents::OnRestartGame.Unsubscribe(restartId);
  GameEvents::OnGameStart.Raise();  // no handlers left: nothing happens
}

}  // namespace
}  // namespace salto::game
