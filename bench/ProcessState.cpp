/*
 * Reads the process-wide settings into a ProcessState, puts them back from one, and describes how
 * two such states differ. Take copies the values; Restore writes them back after closing the
 * default preference store and before emptying the asset cache. Difference only compares, so a
 * forgotten setting can be named without being changed.
 */
#include "bench/ProcessState.h"

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/AssetCache.h"
#include "engine/prefs/PreferenceStore.h"

namespace salto::bench {

ProcessState ProcessState::Take() {
  ProcessState state;
  state.assetsFolder = Application::AssetsFolder();
  state.dataFolder = Application::DataFolder();
  state.logEcho = Log::EchoToStderr();
  state.quitRequested = Application::QuitRequested();
  return state;
}

void ProcessState::Restore() const {
  PreferenceStore::ResetDefault();  // saved to, and closed in, the folder it was opened in
  Application::SetAssetsFolder(assetsFolder);
  Application::SetDataFolder(dataFolder);
  Log::SetEchoToStderr(logEcho);
  // Both branches are needed: a quit request made since Take has to be cleared too.
  if (quitRequested) {
    Application::Quit();
  } else {
    Application::ClearQuitRequest();
  }
  AssetCache::Clear();
}

// This object is the earlier state, printed after "was"; several differences are joined by
// semicolons.
std::string ProcessState::Difference(const ProcessState& now) const {
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (now.assetsFolder != assetsFolder) {
    add(fmt::format("assets folder {} (was {})", now.assetsFolder.string(), assetsFolder.string()));
  }
  if (now.dataFolder != dataFolder) {
    add(fmt::format("data folder {} (was {})", now.dataFolder.string(), dataFolder.string()));
  }
  if (now.logEcho != logEcho) add(fmt::format("log echo {} (was {})", now.logEcho, logEcho));
  if (now.quitRequested != quitRequested) add(fmt::format("quit request {} (was {})", now.quitRequested, quitRequested));
  return text;
}

}  // namespace salto::bench
