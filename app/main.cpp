// salto: the game. With a display it opens a window and plays; with --headless (or
// without a display) it runs the same loop at a fixed frame step, drawing nothing.

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "registration/Registration.h"
#include "app/LoadRecovery.h"
#include "app/RunOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PlatformModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "engine/io/AssetCache.h"
#include "engine/io/FileSceneSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/FrameClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/render/platform/MainLoop.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "game/level/PlayerSettings.h"
#include "game/player/PlayerHandler.h"
#include "modules/saves/FrameSaves.h"
#include "modules/saves/Saves.h"
#include "game/screens/SoundToggle.h"
#include "tools/autopilot/Autopilot.h"

namespace {

/// When the process began; the windowed loop reports how long the first frame took.
std::chrono::steady_clock::time_point g_processStart;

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
#ifdef __EMSCRIPTEN__
  // A page always has its canvas; Node.js has none.
  return EM_ASM_INT({ return typeof document !== 'undefined' ? 1 : 0; }) != 0;
#endif
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

/// Where the pointer comes from: the window (or nothing, headless), the autopilot or a
/// replay, optionally recorded to a file on the way.
struct InputChain {
  std::unique_ptr<salto::autopilot::Autopilot> pilot;
  std::unique_ptr<salto::InputReplay> replay;
  std::unique_ptr<salto::InputRecorder> recorder;
  salto::InputSource* source = nullptr;
};

std::optional<InputChain> MakeInput(salto::InputSource* window, const salto::app::RunOptions& options, int levels,
                                    float frameStep) {
  using namespace salto;
  InputChain chain;
  chain.source = window;
  if (!options.replay.empty()) {
    Result<std::unique_ptr<InputReplay>> replay = InputReplay::Open(options.replay);
    if (!replay) {
      std::fprintf(stderr, "salto: %s\n", replay.GetError().ToString().c_str());
      return std::nullopt;
    }
    chain.replay = std::move(replay).Value();
    chain.source = chain.replay.get();
  }
  if (!options.autoplay.empty()) {
    const auto mode = options.autoplay == "idle" ? autopilot::Mode::Idle : autopilot::Mode::Play;
    chain.pilot = std::make_unique<autopilot::Autopilot>(mode, levels);
    chain.pilot->verbose = std::getenv("SALTO_AUTOPILOT_VERBOSE") != nullptr;
    chain.pilot->onLevel = [](const autopilot::LevelResult& result) {
      std::printf("%s\n", autopilot::Autopilot::Describe(result).c_str());
      std::fflush(stdout);
    };
    chain.source = chain.pilot.get();
  }
  if (!options.record.empty()) {
    Result<std::unique_ptr<InputRecorder>> recorder = InputRecorder::Open(options.record, chain.source, frameStep);
    if (!recorder) {
      std::fprintf(stderr, "salto: %s\n", recorder.GetError().ToString().c_str());
      return std::nullopt;
    }
    chain.recorder = std::move(recorder).Value();
    chain.source = chain.recorder.get();
  }
  return chain;
}

/// The autopilot's summary, and (for recordings and replays) where the run ended, to the
/// last bit, so two runs can be compared.
void PrintRunEnd(const salto::Engine& engine, const InputChain& input) {
  using namespace salto;
  if (input.pilot) {
    int won = 0;
    std::int64_t coins = 0;
    double seconds = 0.0;
    for (const auto& result : input.pilot->Results()) {
      won += result.won ? 1 : 0;
      coins += result.coins;
      seconds += result.seconds;
    }
    const int played = static_cast<int>(input.pilot->Results().size());
    std::printf("autoplay: %d levels, %d won, %d lost, coins +%lld, %.1f s of play\n", played, won, played - won,
                static_cast<long long>(coins), seconds);
  }
  if (input.recorder || input.replay) {
    if (auto* player = engine.FindComponent<game::PlayerHandler>(true)) {
      const Vec3 p = player->GetTransform().Position();
      std::printf("end: frame %lld, state %d, position %a %a %a\n", static_cast<long long>(engine.GetTime().frameCount),
                  static_cast<int>(player->GetState()), static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    } else {
      std::printf("end: frame %lld, no player\n", static_cast<long long>(engine.GetTime().frameCount));
    }
  }
}

/// Closes the recording (if any); a recording that could not be written whole fails the run.
bool FinishRecording(InputChain& input) {
  if (!input.recorder) return true;
  const salto::Status closed = input.recorder->Close();
  if (!closed) std::fprintf(stderr, "salto: %s\n", closed.GetError().ToString().c_str());
  return closed.Ok();
}

/// The stored progress: what a restart of the process starts from, or, when the store
/// could not write it, the values of this run and that they were not saved.
void PrintProgress(const char* prefix) {
  using salto::modules::saves::Saves;
  const salto::PreferenceStore& store = salto::PreferenceStore::Default();
  const bool unsaved = store.HasUnsavedChanges();
  std::printf("%sprogress: level counter %d, coins %d%s\n", prefix, Saves::LevelComplete().Value(),
              Saves::SoftCurrency().Value(),
              !store.FileRead()    ? (unsaved ? " (not saved: the preference store could not be read)"
                                              : " (the preference store could not be read)")
              : !unsaved           ? ""
              : store.IsReadOnly() ? " (not saved: another copy of the game holds the data folder)"
                                   : " (not saved: the preference store could not be written)");
}

/// Writes the preference changes still pending (values set without a save, such as the
/// debug overlay's position). Called when the window is hidden or sent to the background,
/// since a phone may end a hidden app without another word, and when the loop stops, so
/// that a quit never depends on what runs after the loop. A failure is logged by the store.
void SavePendingPreferences() {
  salto::PreferenceStore& store = salto::PreferenceStore::Default();
  if (store.HasUnsavedChanges()) static_cast<void>(store.Save());
}

int LevelsToPlay(const salto::FileSceneSource& source, const salto::app::RunOptions& options) {
  return options.levels >= 0 ? options.levels : std::max(0, source.SceneCount() - 1);
}

bool LoadFirstScene(salto::Engine& engine, const salto::app::RunOptions& options) {
  using namespace salto;
  const SceneKey key = options.scene.empty() ? SceneKey::ByIndex(0) : app::SceneKeyFromText(options.scene);
  Result<Scene*> scene = engine.LoadSceneNow(key, LoadMode::Single);
  if (!scene) {
    std::fprintf(stderr, "salto: cannot load %s: %s\n", key.Describe().c_str(), scene.GetError().ToString().c_str());
    return false;
  }
  PrintLoaded(engine);
  return true;
}

/// The windowed game: measured frame steps (the engine clamps them), paced to the target
/// frame rate; no frames while the window is hidden or in the background, and no burst
/// of catch-up steps after it returns. With a screenshot, fixed steps make the picture
/// repeatable. One call of Frame() is one frame: natively a loop calls it, in the browser
/// the page's animation frames do (platform::RunMainLoop).
class WindowedRun final : public salto::platform::MainLoop {
 public:
  WindowedRun(std::unique_ptr<salto::Window> window, std::unique_ptr<salto::FileSceneSource> source,
              const salto::app::RunOptions& options)
      : _window(std::move(window)), _source(std::move(source)), _options(options) {}

  /// Builds the device, the input chain and the engine and loads the first scene; false
  /// (with the reason printed) when the game cannot start.
  bool Start() {
    using namespace salto;
    Result<std::unique_ptr<GraphicsDevice>> device = _window->CreateDevice();
    if (!device) {
      std::fprintf(stderr, "salto: cannot draw: %s\n", device.GetError().ToString().c_str());
      return false;
    }
    _input = MakeInput(&_window->Input(), _options, LevelsToPlay(*_source, _options), _options.frameStep);
    if (!_input) return false;
    _engine = std::make_unique<Engine>();
    _engine->SetSceneSource(_source.get());
    _inputSystem = &_engine->AddSubsystem<Input>();
    _inputSystem->SetSource(_input->source);
    _renderer = &_engine->AddSubsystem<RenderSystem>(std::move(device.Value()));
    _engine->AddSubsystem<AudioSystem>(true);
    _engine->AddSubsystem<modules::saves::FrameSaves>();  // last: one save at the end of each frame
    game::SoundToggle::ApplyStoredSetting();
    _recovery = std::make_unique<app::LoadRecovery>(*_engine, true);
#ifdef __EMSCRIPTEN__
    // The store's file lives in the page's memory; each completed save is copied to the
    // browser's storage (one IndexedDB transaction), so a closed tab keeps the last one.
    PreferenceStore::SetSavedListener([] { EM_ASM({ if (Module.saltoPersist) Module.saltoPersist(); }); });
#endif
    if (!LoadFirstScene(*_engine, _options)) return false;
    _screenshot = !_options.screenshot.empty();
    _frames = _screenshot && _options.frames < 0 ? 1 : _options.frames;
    return true;
  }

  bool Frame() override {
    using namespace salto;
    if (Application::QuitRequested()) return false;
    const WindowEvents events = _window->PollEvents();
    if (events.quit) {
      Application::Quit();
      return false;
    }
    if (events.suspended) SavePendingPreferences();
    if (_window->IsSuspended() && !_screenshot) {
      _clock.Suspend();
      _window->WaitForEvents(100);
      return true;
    }
    if (events.resumed) _clock.Suspend();
    const double frameStart = _window->Now();
    const float measured = _clock.Tick(frameStart);
    const float step = _screenshot ? _options.frameStep : measured;

    const int w = _window->Width(), h = _window->Height();
    Screen::SetSize(w, h, w > 0 ? static_cast<float>(_window->DrawableWidth()) / static_cast<float>(w) : 1.0f);
    _renderer->SetDrawableSize(_window->DrawableWidth(), _window->DrawableHeight());
    if (_screenshot && _drawn + 1 == _frames) _renderer->RequestScreenshot(_options.screenshot);
    _engine->RunFrame(step);
    _window->Present();
    const InputSample& sample = _inputSystem->CurrentSample();
    _held = sample.pointerHeld;
    _presses += sample.pointerPressed ? 1 : 0;
    _releases += sample.pointerReleased ? 1 : 0;
    ++_drawn;
    if (_drawn == 1) {
      const auto elapsed = std::chrono::steady_clock::now() - g_processStart;
      std::printf("first frame after %.1f ms\n", std::chrono::duration<double, std::milli>(elapsed).count());
      std::fflush(stdout);
    }
    if (_frames >= 0 && _drawn >= _frames) return false;
    if (_input->replay && _input->replay->Finished()) return false;

    const int target = _engine->GetTime().targetFrameRate;
    if (target > 0 && !_screenshot) {
      const double wait = frameStart + 1.0 / target - _window->Now();
      // Sleep a little short of the goal: the swap's vsync wait does the fine pacing.
      if (wait > 0.002) _window->Sleep(wait - (_window->HasVsync() ? 0.002 : 0.0005));
    }
    return true;
  }

  int Finish() override {
    using namespace salto;
    SavePendingPreferences();
    std::printf("ran %d frames (%.2f s of game time)\n", static_cast<int>(_engine->GetTime().frameCount),
                _engine->GetTime().gameTime);
    PrintRunEnd(*_engine, *_input);
    PrintProgress("");
    int status = 0;
    if (_input && !FinishRecording(*_input)) status = 1;
    if (_recovery && _recovery->Failed()) status = 1;
    if (_screenshot) {
      if (!_renderer->ScreenshotTaken() || !_renderer->ScreenshotStatus()) {
        std::fprintf(stderr, "salto: no screenshot was written to %s\n", _options.screenshot.c_str());
        status = 1;
      } else {
        std::printf("wrote %s\n", _options.screenshot.c_str());
      }
    }
    std::fflush(stdout);
    // The engine draws through the window's context: it goes first (after what watches it).
    _recovery.reset();
    _engine.reset();
    _window.reset();
    PreferenceStore::ResetDefault();
    return status;
  }

  /// The page is going away or out of sight: what is pending is written now.
  void OnPageHidden() override { SavePendingPreferences(); }

  /// What the page's tests read (`Module.saltoState()`): the clocks, the scene, the
  /// player's state, and the presses and releases the game has seen.
  std::string DescribeState() const {
    using namespace salto;
    const TimeState& time = _engine->GetTime();
    std::string scene;
    if (!_engine->LoadedScenes().empty()) scene = _engine->LoadedScenes().back()->Name();
    int player = -1;
    if (auto* handler = _engine->FindComponent<game::PlayerHandler>(true)) player = static_cast<int>(handler->GetState());
    using modules::saves::Saves;
    return fmt::format(
        R"({{"frames":{},"gameTime":{},"scene":"{}","playerState":{},"held":{},"presses":{},"releases":{},)"
        R"("levelCounter":{},"coins":{},"sound":{}}})",
        time.frameCount, time.gameTime, scene, player, _held ? "true" : "false", _presses, _releases,
        Saves::LevelComplete().Value(), Saves::SoftCurrency().Value(), Saves::SoundSetting().Value());
  }

 private:
  std::unique_ptr<salto::Window> _window;
  std::unique_ptr<salto::FileSceneSource> _source;
  salto::app::RunOptions _options;
  std::optional<InputChain> _input;
  std::unique_ptr<salto::Engine> _engine;
  std::unique_ptr<salto::app::LoadRecovery> _recovery;
  salto::Input* _inputSystem = nullptr;
  salto::RenderSystem* _renderer = nullptr;
  salto::FrameClock _clock;
  bool _screenshot = false;
  int _frames = -1;
  int _drawn = 0;
  bool _held = false;
  int _presses = 0;
  int _releases = 0;
};

int RunHeadless(salto::FileSceneSource& source, const salto::app::RunOptions& options) {
  using namespace salto;
  const int levels = LevelsToPlay(source, options);
  std::optional<InputChain> input = MakeInput(nullptr, options, levels, options.frameStep);
  if (!input) return 1;
  // A replay runs at the frame step it was recorded with, for as many frames.
  const float step = input->replay ? input->replay->FrameStep() : options.frameStep;
  Engine engine;
  engine.SetSceneSource(&source);
  engine.AddSubsystem<Input>().SetSource(input->source);
  // The null device: every component behaves as with a window, nothing is drawn (so
  // nothing is gathered to draw either).
  engine.AddSubsystem<RenderSystem>().SetGatherWithoutDevice(false);
  engine.AddSubsystem<AudioSystem>(false);
  engine.AddSubsystem<modules::saves::FrameSaves>();  // last: one save at the end of each frame
  PrintProgress("stored ");
  app::LoadRecovery recovery(engine, false);
  if (!LoadFirstScene(engine, options)) return 1;
  long long frames = options.frames >= 0 ? options.frames : 180;
  if (options.frames < 0 && input->replay) frames = input->replay->TotalFrames();
  // The autopilot quits when its levels are done; the cap only stops a run that cannot end.
  if (options.frames < 0 && input->pilot) frames = static_cast<long long>((levels + 1.0) * 240.0 / step);
  const auto loopStart = std::chrono::steady_clock::now();
  for (long long i = 0; i < frames && !Application::QuitRequested(); ++i) engine.RunFrame(step);
  const double loopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loopStart).count();
  SavePendingPreferences();
  std::printf("ran %lld frames (%.2f s of game time) in %.1f ms\n", static_cast<long long>(engine.GetTime().frameCount),
              engine.GetTime().gameTime, loopMs);
  PrintRunEnd(engine, *input);
  PrintProgress("");
  return FinishRecording(*input) && !recovery.Failed() ? 0 : 1;
}

}  // namespace

#ifdef __EMSCRIPTEN__
/// The state of the running game as JSON, for the page's tests; "{}" when none runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* salto_web_state() {
  static std::string text;
  auto* run = dynamic_cast<WindowedRun*>(salto::platform::CurrentMainLoop());
  text = run != nullptr ? run->DescribeState() : "{}";
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  using namespace salto;
  g_processStart = std::chrono::steady_clock::now();
  int exitCode = 0;
  std::optional<app::RunOptions> options = app::ParseCommandLine(argc, argv, exitCode);
  if (!options) return exitCode;

  if (!options->dataDir.empty()) Application::SetDataFolder(options->dataDir);
  if (!options->assetsDir.empty()) Application::SetAssetsFolder(options->assetsDir);
  // One copy of the game per data folder: a second one would save over the first's
  // progress. The lock goes with the process, so a crash leaves none behind.
  if (Status claimed = PreferenceStore::ClaimDataFolder(); !claimed) {
    std::fprintf(stderr, "salto: %s\n", claimed.GetError().message.c_str());
    return 3;
  }
  // A store that another program holds locked, or that a failing disk will not give, is
  // waited for a little before the boot scene; after that the game runs without saving
  // (said once in the log) and each save tries again.
  PreferenceStore::Default().RetryRead(std::chrono::seconds(2));
  registration::RegisterAllComponents();
  // The autopilot reports each level itself; the game's own chatter (every trigger, every
  // landing) stays in the log for listeners unless asked for.
  if (!options->autoplay.empty() && std::getenv("SALTO_AUTOPILOT_VERBOSE") == nullptr) Log::SetEchoPlainMessages(false);
  // The tuning record is shared by every level of the process, so setting it once here
  // holds for the whole run; the reference kept keeps it cached.
  std::shared_ptr<game::PlayerSettings> tuning;
  if (options->gameMode >= 0) {
    Result<std::shared_ptr<game::PlayerSettings>> loaded =
        AssetCache::Load<game::PlayerSettings>("settings/player_settings.json");
    if (!loaded) {
      std::fprintf(stderr, "salto: %s\n", loaded.GetError().ToString().c_str());
      return 1;
    }
    tuning = std::move(loaded).Value();
    tuning->SetPlayGameMode(options->gameMode);
  }

  const bool screenshot = !options->screenshot.empty();
  if (!options->headless && !HasDisplay()) {
    if (screenshot) {
      std::fprintf(
          stderr,
          "salto: --screenshot needs a display (for example: xvfb-run -s \"-screen 0 540x960x24\" salto ...)\n");
      return 2;
    }
    std::printf("no display found: running headless\n");
    options->headless = true;
  }
  if (options->headless && screenshot) {
    std::fprintf(stderr, "salto: --screenshot draws a frame, which --headless does not\n");
    return 2;
  }

  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  if (!source) {
    std::fprintf(stderr, "salto: %s\n", source.GetError().ToString().c_str());
    return 1;
  }

  std::unique_ptr<Window> window;
  if (!options->headless) {
    // The window and sound platform is loaded now, not before: a headless run never
    // loads it. A game that cannot load it cannot open a window at all.
    if (Status loaded = platform::Load(); !loaded) {
      std::fprintf(stderr, "salto: %s\n", loaded.GetError().ToString().c_str());
      return 1;
    }
    Result<std::unique_ptr<Window>> opened = Window::Create(WindowSettings{});
    if (opened) {
      window = std::move(opened.Value());
    } else if (screenshot) {
      std::fprintf(stderr, "salto: no window for the screenshot: %s\n", opened.GetError().ToString().c_str());
      return 1;
    } else {
      std::printf("no window (%s): running headless\n", opened.GetError().ToString().c_str());
    }
  }
  if (window) {
    auto run = std::make_unique<WindowedRun>(std::move(window), std::move(source.Value()), *options);
    if (!run->Start()) {
      run->Finish();
      return 1;
    }
    // Natively this returns when the run ends; in the browser it returns at once and the
    // page's animation frames drive the run from then on.
    return platform::RunMainLoop(std::move(run));
  }
  const int status = RunHeadless(*source.Value(), *options);
  PreferenceStore::ResetDefault();
  return status;
}
