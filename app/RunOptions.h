#pragma once
// The command line of the salto binary.

#include <optional>
#include <string>

#include "engine/scene/SceneLoading.h"

namespace salto::app {

struct RunOptions {
  bool headless = false;
  int frames = -1;          ///< frames to run; -1: until quit (headless: a default)
  float frameStep = 1.0f / 60.0f;
  std::string scene;        ///< build index, scene name or file; empty: the boot scene
  std::string dataDir;      ///< empty: the user's data folder
  std::string assetsDir;    ///< empty: the assets folder the binary was built with
  std::string screenshot;   ///< empty: none; else the PNG file that receives the last frame
};

/// Parses the command line. Returns nullopt with `exitCode` set when the program should
/// stop at once (help shown, or a usage error printed).
std::optional<RunOptions> ParseCommandLine(int argc, char** argv, int& exitCode);

/// "3" → build index 3, "level2" → by name, a path ending in .json → by file.
SceneKey SceneKeyFromText(const std::string& text);

}  // namespace salto::app
