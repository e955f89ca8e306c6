/*
 * Turns the command line into a RunOptions and a scene argument into a SceneKey. ParseCommandLine
 * binds each flag to a field, so a flag left out keeps that field's default, and the validators
 * built by WholeNumber and FiniteNumber reject bad text before it is stored. Two checks the parser
 * does not make follow: paths given but empty, and two sources of input at once. The scene text is
 * stored as typed; SceneKeyFromText later decides which kind of key it is.
 */
#include "app/RunOptions.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Text.h"

namespace salto::app {
namespace {

/// A whole number from `low` to `high`. The message names the range, not the limit of
/// the type behind it, and says when the text is no number at all.
CLI::Validator WholeNumber(long long low, long long high) {
  // A validator reports success with an empty string; other text becomes the usage error.
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const std::string quoted = "\"" + Excerpt(text) + "\"";
        if (stop == text.data()) return quoted + " is not a number";
        // The digits ended before the text did. "1.5" still reads whole as a double and gets the
        // range message, while "12abc" does not and is called no number.
        if (error == std::errc() && stop != end) {
          double ignored = 0;
          const auto parsed = ReadDouble(text.data(), end, ignored);
          if (parsed.ec == std::errc() && parsed.ptr == end) {
            return fmt::format("expects a whole number from {} to {}, got {}", low, high, quoted);
          }
          return quoted + " is not a number";
        }
        // Digits too many for a long long arrive here with an error set and value still 0, so the
        // error has to be tested as well as the range.
        if (error != std::errc() || value < low || value > high) {
          return fmt::format("expects a whole number from {} to {}, got {}", low, high, quoted);
        }
        return {};
      },
      fmt::format("INT in {}..{}", low, high));
}

/// A finite number from `low` to `high` (NaN and infinities are not in any range).
CLI::Validator FiniteNumber(double low, double high, const char* unit) {
  return CLI::Validator(
      [low, high, unit](std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = ReadDouble(text.data(), end, value);
        const std::string quoted = "\"" + Excerpt(text) + "\"";
        if (stop == text.data() || stop != end) return quoted + " is not a number";
        // NaN compares false with both limits, so the range test alone would let it through.
        if (error != std::errc() || !std::isfinite(value) || value < low || value > high) {
          return fmt::format("expects a number of {} from {} to {}, got {}", unit, low, high, quoted);
        }
        return {};
      },
      fmt::format("NUMBER in {}..{}", low, high));
}

}  // namespace

std::optional<RunOptions> ParseCommandLine(int argc, char** argv, int& exitCode) {
  RunOptions options;
  CLI::App cli{"Salto: hold to tuck into a somersault, land facing forward."};
  cli.add_flag("--headless", options.headless, "run without a window, at a fixed frame step");
  // The default of -1 is not checked, so it can mean "not given", and typing -1 is refused.
  cli.add_option("--frames", options.frames, "number of frames to run, then exit")
      ->check(WholeNumber(0, std::numeric_limits<int>::max()));
  cli.add_option("--frame-step", options.frameStep, "seconds per frame in headless mode")
      ->check(FiniteNumber(0.001, 0.5, "seconds"));
  cli.add_option("--scene", options.scene, "scene to start in: build index, scene name or scene file (.json)");
  cli.add_option("--data-dir", options.dataDir, "folder for the saved progress (default: the user's data folder)");
  cli.add_option("--assets", options.assetsDir, "folder of the game's data files");
  cli.add_option("--screenshot", options.screenshot,
                 "write the last drawn frame (see --frames) as a PNG file; needs a display");
  cli.add_flag("--autoplay{play}", options.autoplay,
               "let the autopilot play (--autoplay=idle: a player who taps through the screens but never holds)")
      ->check(CLI::IsMember({"play", "idle"}));
  // The upper limit keeps the headless frame cap small enough for a long long: (1000000 + 1) * 240
  // / 0.001 is about 2.4e11 frames.
  cli.add_option("--levels", options.levels,
                 "levels the autopilot plays before it quits, at least 1 (default: each level once)")
      ->check(WholeNumber(1, kMaxLevels));
  cli.add_option("--record", options.record, "write the pointer input of every frame to FILE");
  cli.add_option("--replay", options.replay, "play the pointer input recorded in FILE back (the identical run)");
  cli.add_option("--game-mode", options.gameMode,
                 "0: rings are obstacles whose frames knock her down; 1: rings are pickups (default: the tuning "
                 "record's)")
      ->check(CLI::IsMember({0, 1}));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help also arrives as a ParseError; exit() prints the help or the error and returns the
    // matching status, 0 for help.
    exitCode = cli.exit(e);
    return std::nullopt;
  }
  // An empty path is what an unset shell variable gives ("--data-dir $DIR"): taken as
  // "the default", it would quietly use the player's own data folder.
  for (const char* flag : {"--data-dir", "--assets", "--scene", "--record", "--replay", "--screenshot"}) {
    // The count tells a flag given with an empty value from one left out; both leave the field
    // empty.
    if (cli.count(flag) > 0 && cli.get_option(flag)->as<std::string>().empty()) {
      std::fprintf(stderr, "salto: %s was given an empty value; give a path (or leave the flag out)\n", flag);
      exitCode = 2;
      return std::nullopt;
    }
  }
  // MakeInput would let the autopilot replace the replay as the source.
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
  // The number must fill the whole text: "3" is an index, but "3a" stops early and becomes a name,
  // as does a number too large for an int.
  if (error == std::errc() && end == text.data() + text.size()) return SceneKey::ByIndex(index);
  if (text.ends_with(".json") || text.find('/') != std::string::npos) return SceneKey::ByFile(text);
  return SceneKey::ByName(text);
}

}  // namespace salto::app
