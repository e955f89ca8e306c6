// salto: the game. With a display it opens a window and plays; with --headless (or
// without a display) it runs the same loop at a fixed frame step.

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "app/Registration.h"
#include "app/RunOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"

namespace {

/// Counts the objects below and including `object`.
std::size_t CountObjects(const salto::SceneObject& object) {
  std::size_t count = 1;
  for (const salto::SceneObject* child : object.Children()) count += CountObjects(*child);
  return count;
}

void PrintLoaded(const salto::Engine& engine) {
  for (salto::Scene* scene : engine.LoadedScenes()) {
    std::size_t objects = 0;
    for (const salto::SceneObject* root : scene->Roots()) objects += CountObjects(*root);
    std::printf("loaded scene \"%s\" (build index %d): %zu objects\n", scene->Name().c_str(), scene->BuildIndex(),
                objects);
  }
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  using namespace salto;
  int exitCode = 0;
  std::optional<app::RunOptions> options = app::ParseCommandLine(argc, argv, exitCode);
  if (!options) return exitCode;

  if (!options->dataDir.empty()) Application::SetDataFolder(options->dataDir);
  if (!options->assetsDir.empty()) Application::SetAssetsFolder(options->assetsDir);
  app::RegisterAllComponents();

  if (!options->headless && !HasDisplay()) {
    std::printf("no display found: running headless\n");
    options->headless = true;
  }
  if (!options->headless) {
    // The window arrives with the renderer; until then a display changes nothing.
    std::printf("windowed mode is not built yet: running headless\n");
    options->headless = true;
  }

  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  if (!source) {
    std::fprintf(stderr, "salto: %s\n", source.GetError().ToString().c_str());
    return 1;
  }

  int status = 0;
  {
    Engine engine;
    engine.SetSceneSource(source.Value().get());
    engine.AddSubsystem<Input>();
    const SceneKey key = options->scene.empty() ? SceneKey::ByIndex(0) : app::SceneKeyFromText(options->scene);
    Result<Scene*> scene = engine.LoadSceneNow(key, LoadMode::Single);
    if (!scene) {
      std::fprintf(stderr, "salto: cannot load %s: %s\n", key.Describe().c_str(), scene.GetError().ToString().c_str());
      status = 1;
    } else {
      PrintLoaded(engine);
      const int frames = options->frames >= 0 ? options->frames : 180;
      for (int i = 0; i < frames && !Application::QuitRequested(); ++i) engine.RunFrame(options->frameStep);
      std::printf("ran %d frames (%.2f s of game time)\n", static_cast<int>(engine.GetTime().frameCount),
                  engine.GetTime().gameTime);
    }
  }
  PreferenceStore::ResetDefault();
  return status;
}
