#include "app/RunOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <cmath>

namespace salto::app {

std::optional<RunOptions> ParseCommandLine(int argc, char** argv, int& exitCode) {
  RunOptions options;
  CLI::App cli{"Salto: hold to tuck into a somersault, land facing forward."};
  cli.add_flag("--headless", options.headless, "run without a window, at a fixed frame step");
  cli.add_option("--frames", options.frames, "number of frames to run, then exit")->check(CLI::NonNegativeNumber);
  cli.add_option("--frame-step", options.frameStep, "seconds per frame in headless mode")
      ->check(CLI::Range(0.001f, 0.5f));
  cli.add_option("--scene", options.scene, "scene to start in: build index, scene name or scene file (.json)");
  cli.add_option("--data-dir", options.dataDir, "folder for the saved progress (default: the user's data folder)");
  cli.add_option("--assets", options.assetsDir, "folder of the game's data files");
  cli.add_option("--screenshot", options.screenshot,
                 "write the last drawn frame (see --frames) as a PNG file; needs a display");
  cli.add_flag("--autoplay{play}", options.autoplay,
               "let the autopilot play (--autoplay=idle: a player who taps through the screens but never holds)")
      ->check(CLI::IsMember({"play", "idle"}));
  cli.add_option("--levels", options.levels, "levels the autopilot plays before it quits (default: each level once)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--record", options.record, "write the pointer input of every frame to FILE");
  cli.add_option("--replay", options.replay, "play the pointer input recorded in FILE back (the identical run)");
  cli.add_option("--game-mode", options.gameMode,
                 "0: rings are obstacles whose frames knock her down; 1: rings are pickups (default: the tuning "
                 "record's)")
      ->check(CLI::IsMember({0, 1}));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exitCode = cli.exit(e);
    return std::nullopt;
  }
  if (!options.replay.empty() && !options.autoplay.empty()) {
    std::fprintf(stderr, "salto: --replay and --autoplay both give the input; choose one\n");
    exitCode = 2;
    return std::nullopt;
  }
  return options;
}

SceneKey SceneKeyFromText(const std::string& text) {
  int index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error == std::errc() && end == text.data() + text.size()) return SceneKey::ByIndex(index);
  if (text.ends_with(".json") || text.find('/') != std::string::npos) return SceneKey::ByFile(text);
  return SceneKey::ByName(text);
}

}  // namespace salto::app
