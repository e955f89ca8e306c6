#pragma once
// Facts about the running application: build type, version, where its data lives,
// and the requests to quit or to crash on purpose.

#include <filesystem>
#include <string>

namespace salto {

class Application {
 public:
  /// True in builds made without NDEBUG (the developer tools show only there).
  static constexpr bool IsDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
  }

  /// The version text, for example "0.1.0".
  static const std::string& Version();

  /// The persistent data folder: the --data-dir override, else $XDG_DATA_HOME/salto,
  /// else ~/.local/share/salto. Created on first use.
  static const std::filesystem::path& DataFolder();
  /// Overrides the data folder (the --data-dir flag; tests always set one).
  static void SetDataFolder(std::filesystem::path folder);
  /// The folder that holds the shipped assets (build.json, scenes, prefabs, ...).
  static const std::filesystem::path& AssetsFolder();
  static void SetAssetsFolder(std::filesystem::path folder);

  /// Asks the main loop to stop after the current frame.
  static void Quit();
  static bool QuitRequested();
  static void ClearQuitRequest();

#ifndef NDEBUG
  /// Ends the process at once with a fatal-error report (the developer crash button).
  /// Debug builds only: a release build has no way to crash on purpose.
  [[noreturn]] static void ForceCrash(const std::string& reason);
#endif
};

}  // namespace salto
