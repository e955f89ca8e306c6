#pragma once
// The level's access point: publishes itself as the single instance, keeps the
// game-started flag that releases the player, sets the frame rate and the time settings
// when play begins, hands out the tuning record, the player, the win-effects object and
// the follow camera, and offers the three camera presets and the colour fade.

#include <memory>

#include "engine/camera/FollowCamera.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/level/PlayerSettings.h"

namespace salto::game {

class PlayerHandler;

/// One per level scene. Before its first frame it sets 60 frames per second, clears the
/// game-started flag and adds GameStart to GameEvents::OnGameStart (removed again when it
/// is destroyed). GameStart opens the gameplay screen, sets the flag, the time scale 1
/// and the physics step 0.02 s.
///
/// The presets write only these follow camera settings:
///   OnStopCamera     body damping (9, 9, 9) now, (1, 3, 1) after 0.05 s of scaled time
///   OnPipeCamera     aim dead and soft zones 0.7 × 0.7, look-ahead time and smoothing 0
///   OnDefaultCamera  aim dead and soft zones 1 × 1, look-ahead time 0.2, smoothing 7
///   OnDeathCamera    the follow target handed over (FollowCamera::Retarget) from her capsule
///                    to her ragdoll's root limb (the pelvis), which is what is drawn of her
///                    once the ragdoll has taken over (same damping, no jump); aim at the
///                    screen's middle, dead zones 0.3 × 0.3, soft zones 0.85 × 0.85, no
///                    look-ahead, so the camera turns with a ragdoll that falls or is thrown
/// Without a follow camera a preset logs an error with the manager's path and does nothing.
/// The manager calls OnDeathCamera itself in the first update that finds its player dead
/// (every death rule ends in that state), once per level.
class GameManager final : public Component {
  SALTO_COMPONENT(GameManager)

 public:
  /// The manager of the current level scene: set when a manager is created, never cleared.
  inline static Handle<GameManager> Instance;

  static void Reflect(FieldBuilder<Component>& f);

  /// True once the game-start event has been handled in this scene.
  bool IsGameStart() const { return _isGameStart; }
  void SetIsGameStart(bool started) { _isGameStart = started; }
  /// The tuning record (shared with the player).
  const std::shared_ptr<game::PlayerSettings>& PlayerSettings() const { return _playerSettings; }
  void SetPlayerSettings(std::shared_ptr<game::PlayerSettings> settings) { _playerSettings = std::move(settings); }
  /// The player of this level, or nullptr.
  game::PlayerHandler* PlayerHandler() const;
  void SetPlayerHandler(game::PlayerHandler* player);
  /// The win-effects object that finish zones switch on, or nullptr.
  SceneObject* WinFX() const { return _winFX.Get(); }
  void SetWinFX(SceneObject* winFX) { _winFX = winFX; }
  /// The level's follow camera, or nullptr.
  FollowCamera* GetFollowCamera() const { return _followCamera.Get(); }

  /// A launch: the camera lags heavily for a moment, then follows closely.
  void OnStopCamera();
  /// Entering a pipe: a tighter frame without look-ahead.
  void OnPipeCamera();
  /// Entering any ramp: the default frame with look-ahead.
  void OnDefaultCamera();
  /// She died: the camera follows what is drawn of her (the ragdoll's pelvis) until the
  /// lose card, so a fall after a bad grip or off the track stays in view.
  void OnDeathCamera();

  /// The colour fade of `_fadeImage`, started by the caller on its own component: the
  /// image takes `startColor`, then each frame for TIME_DURATION_COUNT seconds blends from
  /// its current colour toward `endColor` by t / TIME_DURATION_COUNT, takes `endColor`,
  /// blends back toward `startColor` the same way, and ends exactly at `startColor`.
  /// Each frame's step blends from the previous frame's colour, so the colour closes in
  /// quickly; the first pass of each half (t = 0) leaves it unchanged. Without a fade
  /// image the routine logs an error and ends.
  Routine DoColor(Color startColor, Color endColor);
  /// The image the fade drives, or nullptr.
  ui::Image* FadeImage() const { return _fadeImage.Get(); }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  /// Seconds of each half of the colour fade.
  float TIME_DURATION_COUNT = 0.4f;

 private:
  /// Handler of GameEvents::OnGameStart.
  void GameStart();
  bool RequireCamera(const char* preset) const;

  bool _isGameStart = false;
  bool _deathFollowed = false;  ///< OnDeathCamera has run for this level's death
  std::shared_ptr<game::PlayerSettings> _playerSettings;
  Handle<game::PlayerHandler> _playerHandler;
  Handle<SceneObject> _winFX;
  Handle<ui::Image> _fadeImage;
  Handle<FollowCamera> _followCamera;
};

}  // namespace salto::game
