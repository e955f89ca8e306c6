/*
 * Sets up the folders, log and engine before each test and takes the engine down first afterwards.
 * Tests then load JSON scenes and advance frames by hand.
 */
#include "tests/support/SceneFixture.h"

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"

namespace salto::test {

SceneFixture::SceneFixture() : _dataDir("salto-data") {
  Application::SetDataFolder(_dataDir.Path());
  if (const char* assets = std::getenv("SALTO_ASSETS"); assets != nullptr && *assets != '\0') {
    Application::SetAssetsFolder(assets);
  }
  Application::ClearQuitRequest();
  RegisterEngineComponents();
  // The log capture is created before the engine and released after it, so it spans the engine's
  // whole life.
  _log = std::make_unique<LogCapture>();
  _engine = std::make_unique<Engine>();
  _engine->AddSubsystem<Input>().SetSource(&_pointer);
}

SceneFixture::~SceneFixture() {
  _engine.reset();
  _log.reset();
}

Scene* SceneFixture::LoadScene(std::string_view json, LoadMode mode, const std::string& name) {
  Result<Scene*> scene = LoadSceneFromText(json, name, mode);
  if (!scene) {
    ADD_FAILURE() << "scene did not load: " << scene.GetError().ToString();
    return nullptr;
  }
  return scene.Value();
}

void SceneFixture::StepFrames(int n) { _engine->RunFrames(n, _frameStep); }

void SceneFixture::RunFor(double seconds) {
  // The small slack keeps rounding in the summed frame times from costing an extra frame. The loop
  // needs a positive frame step to end.
  const double end = _engine->GetTime().unscaledTime + seconds - 1e-9;
  while (_engine->GetTime().unscaledTime < end) _engine->RunFrame(_frameStep);
}

SceneObject* SceneFixture::Find(std::string_view path) const {
  for (Scene* scene : _engine->LoadedScenes()) {
    if (SceneObject* found = scene->Find(path)) return found;
  }
  // The persistent scene is searched last, so a loaded scene wins when both hold the path.
  return _engine->PersistentScene().Find(path);
}

}  // namespace salto::test
