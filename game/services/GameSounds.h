#pragma once
// The game's sound effects. GameSounds listens to what the game does and plays a short
// sound for it; it never changes what happens. The clips are made in code from the
// descriptions in assets/sounds/ (engine/audio); muting is the AudioSystem's
// (Saves.SoundSetting, applied by SoundToggle).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/ContactHandler.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/player/PlayerHandler.h"
#include "game/player/StatePlayer.h"
#include "game/track/TorusObstacle.h"

namespace salto::game {

/// The moments that have a sound.
enum class GameSound : std::uint8_t {
  TakeOff,  ///< a jump arc starts (a ramp, a bar let-go) or she leaves a slide
  Landing,  ///< an arc ends on the ground, she grips a bar, lands in a slide or on the finish line
  Ring,     ///< she passed a ring (its outfit is hers)
  Coin,     ///< the coin balance grew
  Splash,   ///< she reached the pool
  Fall,     ///< she died
  Tap,      ///< a button or a switch of the screens was tapped
  Win,      ///< the level is won (the win event)
};

/// The sound's name ("TakeOff"), for logs and test messages.
const char* ToString(GameSound sound);

/// On the player's object, after PlayerHandler (assets/prefabs/player.json). While active
/// it listens to the player's state changes and her contacts (as a second ContactHandler
/// of her body), her jump arc, the win event, the coin balance and the buttons and
/// toggles of the live screens (UI::Instance's canvas, as they are when it activates).
/// Each moment plays its clip on the current AudioSystem, if there is one, at `_volume`.
///
/// Her contacts are only noted when they arrive and judged in the late update, after
/// the player has handled them, so the order of the two handlers does not matter: a
/// finish zone splashes or lands only once she wins there. Rings are watched instead
/// (every ring of the loaded scenes as it activates): a ring chimes in the frame it is
/// taken, since taking it switches off its trigger before a later handler would hear it.
class GameSounds final : public Component, public ContactHandler {
  SALTO_COMPONENT(GameSounds)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// Raised for every sound asked for, whether or not a device or the mute lets it be
  /// heard (for tools and tests).
  Event<GameSound> OnSound;
  /// The clip of a moment (null when the scene left it out).
  const std::shared_ptr<SoundClip>& ClipFor(GameSound sound) const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnLateUpdate() override;

  void OnTriggerEnter(Collider& other) override;

 private:
  void Play(GameSound sound);
  void OnPlayerState(StatePlayer state);
  void OnGameWin() { Play(GameSound::Win); }
  void OnCoins(std::int32_t coins);
  void OnTapped() { Play(GameSound::Tap); }
  void OnToggled(bool) { Play(GameSound::Tap); }
  /// Take-off and landing from the player's jump arc, compared with the last frame;
  /// true when it played a landing.
  bool WatchArc();

  Handle<PlayerHandler> _player;  ///< default: the PlayerHandler on this object
  std::shared_ptr<SoundClip> _takeOff;
  std::shared_ptr<SoundClip> _landing;
  std::shared_ptr<SoundClip> _ring;
  std::shared_ptr<SoundClip> _coin;
  std::shared_ptr<SoundClip> _splash;
  std::shared_ptr<SoundClip> _fall;
  std::shared_ptr<SoundClip> _tap;
  std::shared_ptr<SoundClip> _win;
  float _volume = 0.8f;

  // What the frame brought, judged in the late update.
  std::vector<Handle<TorusObstacle>> _ringsWaiting;  ///< rings not yet taken
  bool _enteredPool = false;
  bool _wonThisFrame = false;
  StatePlayer _state = StatePlayer::Idle;

  // The arc as last seen.
  bool _wasFlying = false;
  bool _wasGrounded = false;
  Vec3 _arcStart{0.0f};

  std::int32_t _coins = 0;
  std::vector<Handle<ui::Button>> _buttons;
  std::vector<Handle<ui::Toggle>> _toggles;
};

}  // namespace salto::game
