#include "app/LoadRecovery.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace salto::app {
namespace {

bool SameKey(const SceneKey& a, const SceneKey& b) {
  return a.kind == b.kind && a.index == b.index && a.text == b.text;
}

}  // namespace

LoadRecovery::LoadRecovery(Engine& engine, bool goBack) : _engine(engine), _goBack(goBack) {
  _engine.onLoadFailed = [this](const SceneKey& key, const std::string& error) { OnLoadFailed(key, error); };
}

LoadRecovery::~LoadRecovery() { _engine.onLoadFailed = nullptr; }

void LoadRecovery::OnLoadFailed(const SceneKey& key, const std::string& error) {
  static_cast<void>(error);  // logged by the engine
  const std::optional<SceneKey>& good = _engine.LastSingleLoad();
  const double now = _engine.GetTime().unscaledTime;
  const bool again = _failing && SameKey(*_failing, key) && now - _wentBackAt < kStraightBackSeconds;
  // The boot scene goes straight on to the level the progress is at: back there is the
  // same failure again.
  const bool boot = good && good->kind == SceneKey::Kind::Index && good->index == 0;
  if (!_goBack || !good || boot || SameKey(*good, key) || again) {
    LogError("{} cannot be loaded: the run ends", key.Describe());
    _failed = true;
    Application::Quit();
    return;
  }
  _failing = key;
  _wentBackAt = now;
  LogWarning("{} cannot be loaded: back to {}", key.Describe(), good->Describe());
  _engine.LoadSceneAsync(*good, LoadMode::Single);
}

}  // namespace salto::app
