/*
 * Runs the start of a level and its camera changes. OnCreate publishes the instance and OnStart
 * subscribes GameStart, which opens the play screen and sets the clock once the start event is
 * raised. OnUpdate watches the player's state and hands the camera to her ragdoll when it finds
 * her dead. The presets share RequireCamera for the check and mostly SetAimPreset for the aim,
 * while DoColor works apart from them on the fade image.
 */
#include "game/level/GameManager.h"

#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "game/level/PanelId.h"
#include "game/level/SingleInstance.h"
#include "game/player/PlayerHandler.h"
#include "modules/ui/UI.h"

namespace salto::game {
namespace {

/// An aim preset: dead and soft zones of `zone` in both directions, and the look-ahead.
void SetAimPreset(FollowAim& aim, float zone, float lookAheadTime, float lookAheadSmoothing) {
  aim.deadZoneWidth = zone;
  aim.deadZoneHeight = zone;
  aim.softZoneWidth = zone;
  aim.softZoneHeight = zone;
  aim.lookAheadTime = lookAheadTime;
  aim.lookAheadSmoothing = lookAheadSmoothing;
}

/// The death camera's aim: dead and soft zones (screen fractions).
constexpr float kDeathDeadZone = 0.3f;
constexpr float kDeathSoftZone = 0.85f;

}  // namespace

void GameManager::Reflect(FieldBuilder<Component>& f) {
  f.Add("TIME_DURATION_COUNT", &GameManager::TIME_DURATION_COUNT);
  f.Add("_playerSettings", &GameManager::_playerSettings);
  f.Add("_playerHandler", &GameManager::_playerHandler);
  f.Add("_winFX", &GameManager::_winFX);
  f.Add("_fadeImage", &GameManager::_fadeImage);
  f.Add("_followCamera", &GameManager::_followCamera);
}

game::PlayerHandler* GameManager::PlayerHandler() const { return _playerHandler.Get(); }

// Inside the class the accessor PlayerHandler hides the type of that name, so the parameter needs
// the game:: prefix.
void GameManager::SetPlayerHandler(game::PlayerHandler* player) { _playerHandler = player; }

void GameManager::OnCreate() {
  // A second manager of the level leaves the first in place (and is left out in OnStart).
  if (EarlierInstance(*this) == nullptr) Instance = this;
}

void GameManager::OnStart() {
  // Returning before the subscription keeps a second manager from answering the start event too.
  if (LeftOutAsSecondInstance(*this, "GameManager")) return;
  Time::SetTargetFrameRate(60);
  _isGameStart = false;
  GameEvents::OnGameStart.Add(this, &GameManager::GameStart);
}

void GameManager::OnUpdate() {
  if (_deathFollowed || !IsAlive(_playerHandler) || _playerHandler->GetState() != StatePlayer::Dead) return;
  // Set before the call, so a preset that finds no camera or no ragdoll logs its error once
  // instead of every frame.
  _deathFollowed = true;
  OnDeathCamera();
}

void GameManager::OnDestroy() { GameEvents::OnGameStart.Remove(this, &GameManager::GameStart); }

void GameManager::GameStart() {
  if (IsAlive(modules::ui::UI::Instance)) {
    modules::ui::UI::Instance->Open(static_cast<std::int32_t>(PanelId::GamePlayPanel), nullptr);
  } else {
    LogError("GameManager on {}: no panel navigator (UI::Instance) to open the gameplay screen; the level starts without it",
             GetSceneObject().Path());
  }
  // Reached with or without a panel navigator, so a missing screen does not hold the player back.
  _isGameStart = true;
  Time::SetTimeScale(1.0f);
  Time::SetFixedDeltaTime(0.02f);
}

bool GameManager::RequireCamera(const char* preset) const {
  if (IsAlive(_followCamera)) return true;
  LogError("GameManager on {}: {} needs _followCamera, which is not set", GetSceneObject().Path(), preset);
  return false;
}

void GameManager::OnStopCamera() {
  if (!RequireCamera("OnStopCamera")) return;
  _followCamera->Body().damping = Vec3(9.0f, 9.0f, 9.0f);
  // The delayed call holds a handle and resolves it again when it runs, because the camera may be
  // gone by then.
  const Handle<FollowCamera> camera = _followCamera;
  DeferredCall::After(0.05f, *this, [camera] {
    if (FollowCamera* rig = camera.Get()) rig->Body().damping = Vec3(1.0f, 3.0f, 1.0f);
  });
}

void GameManager::OnPipeCamera() {
  if (!RequireCamera("OnPipeCamera")) return;
  SetAimPreset(_followCamera->Aim(), 0.7f, 0.0f, 0.0f);
}

void GameManager::OnDefaultCamera() {
  if (!RequireCamera("OnDefaultCamera")) return;
  SetAimPreset(_followCamera->Aim(), 1.0f, 0.2f, 7.0f);
}

void GameManager::OnDeathCamera() {
  if (!RequireCamera("OnDeathCamera")) return;
  const game::PlayerHandler* player = _playerHandler.Get();
  const ActiveRagdoll* ragdoll = player != nullptr ? player->GetRagdoll() : nullptr;
  if (RigidBody* pelvis = ragdoll != nullptr ? ragdoll->RootBody() : nullptr) {
    // A ragdoll tumbles where no run or flight would take her: the camera aims at the
    // pelvis itself and turns to keep it near the middle (her lean no longer needs
    // reading), without look-ahead.
    FollowAim& aim = _followCamera->Aim();
    SetAimPreset(aim, kDeathDeadZone, 0.0f, 0.0f);
    // SetAimPreset has just made the soft zones as small as the dead zones (0.3); this widens them
    // to 0.85 and leaves the dead zones alone.
    aim.softZoneWidth = aim.softZoneHeight = kDeathSoftZone;
    aim.screenX = 0.5f;
    aim.screenY = 0.5f;
    _followCamera->Retarget(&pelvis->GetTransform(), Vec3(0.0f));
    return;
  }
  LogError("GameManager on {}: OnDeathCamera found no ragdoll root limb on the player; the camera stays on her capsule",
           GetSceneObject().Path());
}

Routine GameManager::DoColor(Color startColor, Color endColor) {
  const Handle<ui::Image> image = _fadeImage;
  // Read once, so a change to TIME_DURATION_COUNT during a fade does not alter the halves already
  // under way. At zero both loops are skipped and nothing is divided by it.
  const float duration = TIME_DURATION_COUNT;
  if (!IsAlive(image)) {
    LogError("GameManager on {}: DoColor needs _fadeImage, which is not set", GetSceneObject().Path());
    co_return;
  }
  float t = 0.0f;
  image->SetColor(startColor);
  while (t < duration) {
    // The image is looked up again each frame because it can be destroyed while the routine waits.
    // With a duration of 0.5 s and frames of 0.125 s the blend factors are 0, 0.25, 0.5 and 0.75,
    // which leave 100, 75, 37.5 and about 9.4 percent of the way to endColor.
    if (ui::Image* i = image.Get()) i->SetColor(Lerp(i->GetColor(), endColor, t / duration));
    t += Time::DeltaTime();
    co_await EndOfFrame{};
  }
  // The loop stops short of its target, so the remaining difference is closed here before the way
  // back begins.
  if (ui::Image* i = image.Get()) i->SetColor(endColor);
  t = 0.0f;
  while (t < duration) {
    if (ui::Image* i = image.Get()) i->SetColor(Lerp(i->GetColor(), startColor, t / duration));
    t += Time::DeltaTime();
    co_await EndOfFrame{};
  }
  if (ui::Image* i = image.Get()) i->SetColor(startColor);
}

}  // namespace salto::game
