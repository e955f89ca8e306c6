/*
 * Keeps the data folder, the assets folder and the quit flag in one process-wide state. An empty
 * path means not set yet: the getter then fills in a default, which stays until a setter replaces
 * it. The quit flag is only recorded here and holds until it is cleared.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

#ifndef SALTO_VERSION
#define SALTO_VERSION "0.0.0"
#endif
#ifndef SALTO_ASSETS_DIR
#define SALTO_ASSETS_DIR "assets"
#endif

namespace salto {
namespace {

struct AppState {
  std::filesystem::path dataFolder;
  std::filesystem::path assetsFolder;
  bool quit = false;
};

AppState& State() {
  static AppState state;
  return state;
}

std::filesystem::path DefaultDataFolder() {
#ifdef __EMSCRIPTEN__
  // The page mounts the browser's storage (IndexedDB) here before the game starts.
  return "/salto";
#endif
  // An unset and an empty variable are treated alike and fall through to the next choice;
  // XDG_DATA_HOME=/data gives /data/salto.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "salto";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "salto";
  }
  return std::filesystem::current_path() / "salto-data";
}

}  // namespace

const std::string& Application::Version() {
  static const std::string version = SALTO_VERSION;
  return version;
}

const std::filesystem::path& Application::DataFolder() {
  AppState& state = State();
  if (state.dataFolder.empty()) state.dataFolder = DefaultDataFolder();
  // With an error code, create_directories reports failure instead of throwing, and an existing
  // folder is no error. It runs on each call, so a folder deleted meanwhile is made again; on
  // failure the path is still returned.
  std::error_code ec;
  std::filesystem::create_directories(state.dataFolder, ec);
  if (ec) LogError("cannot create the data folder {}: {}", state.dataFolder.string(), ec.message());
  return state.dataFolder;
}

// An empty folder brings the default back at the next DataFolder call.
void Application::SetDataFolder(std::filesystem::path folder) { State().dataFolder = std::move(folder); }

const std::filesystem::path& Application::AssetsFolder() {
  AppState& state = State();
  if (state.assetsFolder.empty()) state.assetsFolder = SALTO_ASSETS_DIR;
  return state.assetsFolder;
}

void Application::SetAssetsFolder(std::filesystem::path folder) { State().assetsFolder = std::move(folder); }

void Application::Quit() { State().quit = true; }
bool Application::QuitRequested() { return State().quit; }
void Application::ClearQuitRequest() { State().quit = false; }

#ifndef NDEBUG
void Application::ForceCrash(const std::string& reason) {
  Log::Write(LogLevel::Exception, "fatal error (forced crash): " + reason);
  std::abort();
}
#endif

}  // namespace salto
