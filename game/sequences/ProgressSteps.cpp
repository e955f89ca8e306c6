/*
 * Turns the stored level counter into a build index, starts that load and keeps the sequence
 * waiting until the load reports that it is done.
 */
#include "game/sequences/ProgressSteps.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "game/level/GameEvents.h"
#include "modules/saves/Saves.h"

namespace salto::game {

Routine LoadProgressLevel::Do() {
  const int count = Engine::Get().SceneCountInBuild();
  if (count < 2) {
    LogError("LoadProgressLevel: the build holds {} scene(s); there is no level to load", count);
    co_return;
  }
  // With 4 scenes and a counter of 5, this is 5 mod 3 + 1 = 3.
  const std::int32_t index = GameEvents::LevelSceneIndex(modules::saves::Saves::LevelComplete().Value(), count);
  _asyncOperation = Engine::Get().LoadSceneAsync(SceneKey::ByIndex(index), LoadMode::Single);
  co_await WaitUntil{[this] { return _asyncOperation.IsDone(); }};
}

}  // namespace salto::game
