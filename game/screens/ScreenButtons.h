#pragma once
// The small components of the game's screens: the tap, continue and restart handlers
// (bound to buttons in the screen files), the level label, the restart button that
// opens the gameplay screen, and a button that hides itself when another object shows.

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace salto::game {

/// The start screen's tap: raises OnGameStart.
class GameStartPanel final : public Component {
  SALTO_COMPONENT(GameStartPanel)
 public:
  void OnClick();
};

/// The start screen's tap-to-play: raises OnGameStart.
class StartGameLogic final : public Component {
  SALTO_COMPONENT(StartGameLogic)
 public:
  void OnTapToPlay();
};

/// The win screen's continue: raises OnRestartGame.
class GameplayWinPanel final : public Component {
  SALTO_COMPONENT(GameplayWinPanel)
 public:
  void OnClick();
};

/// The lose screen's restart: raises OnRestartGame.
class GameplayLosePanel final : public Component {
  SALTO_COMPONENT(GameplayLosePanel)
 public:
  void OnClick();
};

/// The lose screen's restart: raises OnRestartGame.
class LoseGameLogic final : public Component {
  SALTO_COMPONENT(LoseGameLogic)
 public:
  void OnClickRestartGame();
};

/// "LEVEL n": the stored level counter plus one, kept up to date while active.
class LevelCount final : public Component {
  SALTO_COMPONENT(LevelCount)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;
  void OnDeactivate() override;
  void LevelComplete_OnChanged(std::int32_t value);

 private:
  Handle<ui::Text> _textLevel;
};

/// Base of clickable-button components: binds the button's click to ClickHandler() on
/// creation (the listener lives as long as the component).
class ButtonClickHandler : public Component {
 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnCreate() override;

 protected:
  /// Called after the click is bound; does nothing unless overridden.
  virtual void AwakeAdditional() {}
  virtual void ClickHandler() = 0;

 private:
  void HandleClick() { ClickHandler(); }

  Handle<ui::Button> _button;
};

/// Opens the gameplay screen through the navigator; does not reload the level.
class RestartButton final : public ButtonClickHandler {
  SALTO_COMPONENT(RestartButton)

 public:
  static void Reflect(FieldBuilder<Component>& f) { ButtonClickHandler::Reflect(f); }

 protected:
  void ClickHandler() override;
};

/// Hides its own object on activation when the watched object is active itself.
class CheckActiveButton final : public Component {
  SALTO_COMPONENT(CheckActiveButton)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

 private:
  Handle<SceneObject> _watchedObject;
};

}  // namespace salto::game
