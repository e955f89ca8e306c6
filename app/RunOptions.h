#pragma once
// The command line of the salto binary.

#include <optional>
#include <string>

#include "engine/scene/SceneLoading.h"

namespace salto::app {

/// Most levels one run may be asked to play (--levels); the frame cap of a run follows from it.
inline constexpr int kMaxLevels = 1'000'000;

struct RunOptions {
  bool headless = false;
  int frames = -1;          ///< frames to run; -1: until quit (headless: a default)
  float frameStep = 1.0f / 60.0f;
  std::string scene;        ///< build index, scene name or file; empty: the boot scene
  std::string dataDir;      ///< empty: the user's data folder
  std::string assetsDir;    ///< empty: the assets folder the binary was built with
  std::string screenshot;   ///< empty: none; else the PNG file that receives the last frame
  std::string autoplay;     ///< empty: a person plays; "play": the autopilot; "idle": a player who never holds
  int levels = -1;          ///< levels the autopilot plays before quitting (1…kMaxLevels); -1: each level of the build once
  std::string record;       ///< empty: none; else the file that receives every frame's pointer input
  std::string replay;       ///< empty: none; else a recording whose input replaces the player's
  int gameMode = -1;        ///< -1: the tuning record's; 0: rings are obstacles; 1: rings are pickups
};

/// Parses the command line. Returns nullopt with `exitCode` set when the program should
/// stop at once (help shown, or a usage error printed).
std::optional<RunOptions> ParseCommandLine(int argc, char** argv, int& exitCode);

/// "3" → build index 3, "level2" → by name, a path ending in .json → by file.
SceneKey SceneKeyFromText(const std::string& text);

}  // namespace salto::app
