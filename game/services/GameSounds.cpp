/*
 * Turns game happenings into sounds along two paths. Coins, taps, the win event and some state
 * changes call Play() as they arrive, while the jump arc, the rings and the finish are settled
 * once a frame in OnLateUpdate(). There WatchArc() has to run first, because the finish sound
 * depends on whether a landing was already played. OnActivate() takes the starting values and
 * subscribes, and OnDeactivate() undoes each subscription.
 */
#include "game/services/GameSounds.h"

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Engine.h"
#include "game/level/GameEvents.h"
#include "game/player/JumpPhysics.h"
#include "game/track/FinishWaterLogic.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"

namespace salto::game {

const char* ToString(GameSound sound) {
  switch (sound) {
    case GameSound::TakeOff: return "TakeOff";
    case GameSound::Landing: return "Landing";
    case GameSound::Ring: return "Ring";
    case GameSound::Coin: return "Coin";
    case GameSound::Splash: return "Splash";
    case GameSound::Fall: return "Fall";
    case GameSound::Tap: return "Tap";
    case GameSound::Win: return "Win";
  }
  return "?";
}

void GameSounds::Reflect(FieldBuilder<Component>& f) {
  f.Add("_player", &GameSounds::_player);
  f.Add("_takeOff", &GameSounds::_takeOff);
  f.Add("_landing", &GameSounds::_landing);
  f.Add("_ring", &GameSounds::_ring);
  f.Add("_coin", &GameSounds::_coin);
  f.Add("_splash", &GameSounds::_splash);
  f.Add("_fall", &GameSounds::_fall);
  f.Add("_tap", &GameSounds::_tap);
  f.Add("_win", &GameSounds::_win);
  f.Add("_volume", &GameSounds::_volume);
}

// Returns a reference to the member itself, so a clip left out comes back as a null pointer. A
// value that names no sound falls through to the win clip.
const std::shared_ptr<SoundClip>& GameSounds::ClipFor(GameSound sound) const {
  switch (sound) {
    case GameSound::TakeOff: return _takeOff;
    case GameSound::Landing: return _landing;
    case GameSound::Ring: return _ring;
    case GameSound::Coin: return _coin;
    case GameSound::Splash: return _splash;
    case GameSound::Fall: return _fall;
    case GameSound::Tap: return _tap;
    case GameSound::Win: break;
  }
  return _win;
}

void GameSounds::OnCreate() {
  // A player set in the file is kept; the lookup only fills a missing or dead reference.
  if (!IsAlive(_player)) _player = GetComponent<PlayerHandler>();
}

void GameSounds::OnActivate() {
  if (PlayerHandler* player = _player.Get()) {
    player->OnStateChanged.Add(this, &GameSounds::OnPlayerState);
    // Start from the current state, so the first change is compared with what she was really
    // doing.
    _state = player->GetState();
  }
  GameEvents::OnGameWin.Add(this, &GameSounds::OnGameWin);
  modules::saves::PrefsInt& coins = modules::saves::Saves::SoftCurrency();
  // Taking the balance before listening keeps coins already owned from sounding as a gain.
  _coins = coins.Value();
  coins.OnChanged.Add(this, &GameSounds::OnCoins);

  if (const Engine* engine = Engine::Current()) {
    for (TorusObstacle* ring : engine->FindComponents<TorusObstacle>(true)) {
      // Rings passed before activation are left out, otherwise each would chime in the first late
      // update.
      if (!ring->IsPassed()) _ringsWaiting.emplace_back(ring);
    }
  }

  // The screens outlive the level: every level's sounds listen to the live ones.
  if (const modules::ui::UI* screens = modules::ui::UI::Instance.Get()) {
    for (ui::Button* button : screens->GetSceneObject().GetComponentsInChildren<ui::Button>(true)) {
      button->OnClick().Add(this, &GameSounds::OnTapped);
      _buttons.emplace_back(button);
    }
    for (ui::Toggle* toggle : screens->GetSceneObject().GetComponentsInChildren<ui::Toggle>(true)) {
      toggle->OnValueChanged().Add(this, &GameSounds::OnToggled);
      _toggles.emplace_back(toggle);
    }
  }
}

void GameSounds::OnDeactivate() {
  // The player, buttons and toggles may be gone by now, so each handle is resolved again before
  // its listener is removed.
  if (PlayerHandler* player = _player.Get()) player->OnStateChanged.Remove(this, &GameSounds::OnPlayerState);
  GameEvents::OnGameWin.Remove(this, &GameSounds::OnGameWin);
  modules::saves::Saves::SoftCurrency().OnChanged.Remove(this, &GameSounds::OnCoins);
  for (const Handle<ui::Button>& handle : _buttons) {
    if (ui::Button* button = handle.Get()) button->OnClick().Remove(this, &GameSounds::OnTapped);
  }
  for (const Handle<ui::Toggle>& handle : _toggles) {
    if (ui::Toggle* toggle = handle.Get()) toggle->OnValueChanged().Remove(this, &GameSounds::OnToggled);
  }
  _buttons.clear();
  _toggles.clear();
  _ringsWaiting.clear();
}

void GameSounds::Play(GameSound sound) {
  // Raised before the clip and device checks, so listeners hear of sounds that cannot be played.
  OnSound.Raise(sound);
  const std::shared_ptr<SoundClip>& clip = ClipFor(sound);
  if (AudioSystem* audio = AudioSystem::Current(); audio != nullptr && clip != nullptr) audio->Play(clip, _volume);
}

void GameSounds::OnPlayerState(StatePlayer state) {
  // Keep the old state before overwriting it: the Jump case needs to know whether she came from a
  // slide.
  const StatePlayer previous = _state;
  _state = state;
  switch (state) {
    case StatePlayer::Dead:
      Play(GameSound::Fall);
      break;
    case StatePlayer::Win:
      _wonThisFrame = true;  // a splash or a landing: the late update knows which zone took her
      break;
    case StatePlayer::RotateHorizontal:
    case StatePlayer::Slide:
      Play(GameSound::Landing);
      break;
    case StatePlayer::Jump:
      // Off the end of a slide; launches from ramps and bars are heard through the arc.
      if (previous == StatePlayer::Slide) Play(GameSound::TakeOff);
      break;
    default:
      break;
  }
}

void GameSounds::OnCoins(std::int32_t coins) {
  // Going from 10 to 13 plays one sound, not three. Spending down to 8 is silent but still moves
  // the baseline, so a later 9 is heard.
  if (coins > _coins) Play(GameSound::Coin);
  _coins = coins;
}

void GameSounds::OnTriggerEnter(Collider& other) {
  if (other.GetSceneObject().GetComponent<FinishWaterLogic>() != nullptr) _enteredPool = true;
}

// Detects edges by comparing the arc's flags and start point with those stored last frame, so it
// should run once per frame. A second call in the same frame would find no change and report no
// landing.
bool GameSounds::WatchArc() {
  const PlayerHandler* player = _player.Get();
  const auto* arc = player != nullptr ? player->GetJumpPhysics() : nullptr;
  if (arc == nullptr) return false;
  const bool flying = arc->IsJump();
  const bool grounded = arc->IsGrounding();
  // A new arc starts from its ramp's (or bar's) own launch point, so a changed start is a
  // new launch even when the last arc was still being flown.
  if (flying && (!_wasFlying || arc->StartPos() != _arcStart)) Play(GameSound::TakeOff);
  // Only an arc that ends with her still in the air state lands; a grip, a pipe or a
  // finish zone that took her first has its own sound.
  const bool landed = grounded && !_wasGrounded && player->GetState() == StatePlayer::Jump;
  if (landed) Play(GameSound::Landing);
  // Stored after both comparisons; updating earlier would hide the changes they look for.
  _wasFlying = flying;
  _wasGrounded = grounded;
  _arcStart = arc->StartPos();
  return landed;
}

void GameSounds::OnLateUpdate() {
  const bool landed = WatchArc();
  // Each ring chimes at most once, because the pass that plays it also removes it. Handles of
  // destroyed rings are dropped silently.
  std::erase_if(_ringsWaiting, [this](const Handle<TorusObstacle>& handle) {
    const TorusObstacle* ring = handle.Get();
    if (ring != nullptr && ring->IsPassed()) Play(GameSound::Ring);
    return ring == nullptr || ring->IsPassed();
  });
  // In the pool this plays a splash. Elsewhere it plays a landing, unless WatchArc() has just
  // played one, which would double it.
  if (_wonThisFrame && (_enteredPool || !landed)) Play(_enteredPool ? GameSound::Splash : GameSound::Landing);
  // Both notes last one frame, so a pool contact without a win in that frame is forgotten.
  _wonThisFrame = false;
  _enteredPool = false;
}

}  // namespace salto::game
