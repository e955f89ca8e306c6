#pragma once
// The fairness sweep: how much slack a person has on each jump of a level. It records the
// autopilot's winning run of the level, then for each of its inputs (a hold in the air, a
// tap on a bar) shifts the input's start and changes its length frame by frame and plays
// the level again:
//   (A) with every other input replayed as recorded;
//   (B) with the autopilot playing on from the next element she reaches.
// For each input it finds the widest continuous window of starts (and of lengths) around
// the recorded one that still wins, by searching for the window's edges (doubling steps,
// then halving) rather than replaying every frame, and names the death just past each edge.
//
// Every run is a fresh headless engine playing the level from its load, at a fixed frame
// step, so every replay is exact. A run ends as soon as she wins (reaches a finish zone in
// state Win) or dies.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/FileSceneSource.h"

namespace salto::levelcheck {

struct FairnessOptions {
  float frameStep = 1.0f / 60.0f;
  /// Frames searched on each side of the recorded input (the window is reported as open,
  /// "≥", when it reaches this far).
  int maxShift = 36;
  /// Writes every replay and its end to stderr.
  bool verbose = false;
};

/// One edge of a window: how far from the recorded input the last winning change lies,
/// and what happens one frame further.
struct WindowEdge {
  int frames = 0;      ///< signed: negative for the early or shorter side
  bool open = false;   ///< still winning at maxShift
  std::string death;   ///< the death one frame past the edge ("" when open)
};

struct Window {
  WindowEdge low, high;
  bool applies = true;  ///< false for the length of a tap (a tap has none)
  int Frames() const { return high.frames - low.frames + 1; }
};

/// The windows of one jump of the recorded run: the presses in one stretch of her state
/// (a flight, a swing on a bar). Its start moves all of them; its length is that of the
/// longest (the autopilot's later presses in a flight are small corrections).
struct JumpFairness {
  int index = 0;        ///< 1 for the first jump after the start tap
  int pressFrame = 0;   ///< frames from the level's load to the first press
  int length = 0;       ///< frames the longest press is held (0 for a tap)
  bool tap = false;     ///< a tap on a bar
  int presses = 1;
  Window startA, lengthA, startB, lengthB;
};

struct LevelFairness {
  int buildIndex = 0;
  std::string scene;
  std::string error;  ///< set when the level could not be swept (the recorded run lost, ...)
  std::vector<JumpFairness> jumps;
  int replays = 0;
};

/// Searches one side of a window around the recorded input: `lossAt(k)` plays the change
/// k (signed, `direction` × 1 … maxShift) and returns the death, or nullopt for a win.
/// Steps of 1, 2, 4, … find a loss, halving then finds the last win before it (so a window
/// with holes is cut at the first loss the search meets). The recorded input (k = 0) is
/// taken to win.
WindowEdge FindEdge(const std::function<std::optional<std::string>(int)>& lossAt, int direction, int maxShift);

/// Sweeps one level of the build (`buildIndex` 1 and up).
LevelFairness SweepLevel(FileSceneSource& build, int buildIndex, const FairnessOptions& options);

/// The table of one level: a line per input (start and length windows in ms, A and B,
/// the death at each edge) and the level's smallest windows.
std::string FairnessTable(const LevelFairness& level, const FairnessOptions& options);

/// The smallest windows of a set of levels, as `figure: value unit` lines:
/// fairness-min-start-window-ms-a / -b, fairness-min-duration-window-ms-a / -b.
std::string FairnessFigures(const std::vector<LevelFairness>& levels, const FairnessOptions& options);

/// What fails a shipped level: a (B) start window under 300 ms or an (A) start window under
/// 150 ms, one line per offending input; empty when the level passes.
std::vector<std::string> FairnessFailures(const LevelFairness& level, const FairnessOptions& options);

}  // namespace salto::levelcheck
