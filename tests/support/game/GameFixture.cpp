/*
 * Sets up and tears down the process-wide state that game tests share, and offers helpers to find
 * objects, start a level and steer the player. The constructor registers components, clears what
 * an earlier test may have left, then adds the physics world and subscribes to the win and lose
 * events. Lookups go through Object and Fail, so a missing object ends the test with its path in
 * the message.
 */
#include "tests/support/game/GameFixture.h"

#include <fstream>
#include <sstream>

#include <stdexcept>

#include "engine/camera/CameraComponents.h"
#include "engine/character/CharacterComponents.h"
#include "engine/io/AssetCache.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/core/Application.h"
#include "engine/scene/Time.h"
#include "engine/ui/UiRegistration.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/level/LevelRegistration.h"
#include "game/player/PlayerRegistration.h"
#include "game/track/TrackRegistration.h"
#include "modules/ui/UiModuleRegistration.h"
#include "tests/support/game/LevelBuilder.h"
#include "tests/support/modules/PanelDoubles.h"

namespace salto::test {
GameFixture::GameFixture() {
  RegisterPhysicsComponents();
  RegisterRenderComponents();
  RegisterCameraComponents();
  RegisterCharacterComponents();
  ui::RegisterUiComponents();
  modules::ui::RegisterUiModuleComponents();
  game::RegisterGameLevelComponents();
  game::RegisterGamePlayerComponents();
  game::RegisterGameTrackComponents();
  RegisterPanelDoubles();
  PanelJournal().clear();
  game::GameEvents::ClearAllHandlers();
  // The tuning record is shared process-wide; every test starts from the file's values.
  AssetCache::Clear();
  game::GameManager::Instance.Reset();
  game::CameraShake::Instance.Reset();

  _world = &GetEngine().AddSubsystem<PhysicsWorld>();
  GetEngine().GetTime().fixedDeltaTime = kStep;
  // Frames are shorter than physics steps: six frames last 0.1 s, the time of five steps.
  SetFrameStep(1.0f / 60.0f);
  // Subscribing must come after ClearAllHandlers above, which would drop these handlers. They
  // capture `this`, so the destructor clears them before the fixture is gone.
  _winSubscription = game::GameEvents::OnGameWin.Subscribe([this] { _wins.push_back(Time::GameTime()); });
  _loseSubscription = game::GameEvents::OnGameLose.Subscribe([this] { _losses.push_back(Time::GameTime()); });
}

GameFixture::~GameFixture() {
  Engine& engine = GetEngine();
  // Scenes are unloaded while the handlers and the asset cache are still in place; the persistent
  // scene is unloaded by a call of its own.
  for (Scene* scene : engine.LoadedScenes()) engine.UnloadSceneNow(scene);
  engine.UnloadSceneNow(&engine.PersistentScene());
  game::GameEvents::ClearAllHandlers();
  AssetCache::Clear();
}

game::PlayerSettings& GameFixture::Settings() {
  game::GameManager* manager = game::GameManager::Instance.Get();
  if (manager == nullptr || !manager->PlayerSettings()) Fail("(game manager)", "is missing or holds no tuning record");
  return *manager->PlayerSettings();
}

// An unreadable file and an empty one both give "", so a caller that needs the content should
// check for that.
std::string GameFixture::ReadAsset(std::string_view path) {
  std::ifstream in(Application::AssetsFolder() / path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void GameFixture::LaunchIntoALongFlight(float frameStep) {
  LevelBuilder level;
  level.Floor(-5, 10).Girl().Ramp("Ramp", {0, 0, 4},
                                  R"({"JumpObstacle": {"_speedJump": 5}, "Destination": {"position": [0, 0.9, 40]},
                                      "High": {"position": [0, 30, 20]}})");
  ASSERT_NE(LoadScene(level.Json()), nullptr);
  SetFrameStep(frameStep);
  StepFrames(1);
  StartGame();
  // The wait ends on the state change itself, so the three frames after it are counted from the
  // launch whatever the frame step.
  ASSERT_TRUE(RunUntilFor([&] { return Player().GetState() == game::StatePlayer::Jump; }, 3.0));
  StepFrames(3);
}

void GameFixture::TapOnBarWhenFacingUp(bool& tapped) {
  game::PlayerHandler& player = Player();
  const Vec3 f = player.GetTransform().Forward();
  // Both bounds matter. For a pure pitch, y > 0.3 already holds at 18 degrees, but z < 0.6 holds
  // the tap back until about 53: at 45 degrees z is 0.71 and nothing happens, at 60 it is 0.5 and
  // she lets go. `tapped` must start false and limits this to one tap.
  if (!tapped && player.GetState() == game::StatePlayer::RotateHorizontal && f.y > 0.3f && f.z < 0.6f) {
    Pointer().Tap();
    tapped = true;
  }
}

void GameFixture::StartGame() { game::GameEvents::OnGameStart.Raise(); }

SceneObject& GameFixture::Object(std::string_view path) {
  SceneObject* object = Find(path);
  if (object == nullptr) Fail(path, "is not in any loaded scene");
  return *object;
}

int GameFixture::CountLog(std::string_view text) const {
  int count = 0;
  // Whole lines are compared, not parts of them. The cast is there because this method is const,
  // and the log is only read.
  for (const std::string& line : const_cast<GameFixture*>(this)->GetLog().PlainTexts()) count += line == text ? 1 : 0;
  return count;
}

void GameFixture::Fail(std::string_view path, std::string_view what) {
  const std::string text = "the object " + std::string(path) + " " + std::string(what);
  ADD_FAILURE() << text;
  // Recording the failure does not stop the test by itself; the throw does, and it spares callers
  // that return references from having to return one to nothing.
  throw std::runtime_error(text);
}

}  // namespace salto::test
