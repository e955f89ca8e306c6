#pragma once
// The analytics layer the game only starts. Nothing leaves the device: a session start
// is appended to a local file in the data folder (analytics.jsonl, one JSON object per
// line) and logged.

#include <filesystem>

namespace salto {

class Analytics {
 public:
  /// Records the start of a session (UTC time, application version) once per process;
  /// later calls do nothing. A file that cannot be written is logged, never fatal.
  static void Initialize();
  /// True once Initialize has run in this process.
  static bool IsInitialized();
  /// The file the session records go to.
  static std::filesystem::path RecordFile();
  /// Forgets that Initialize ran (tests that start several "processes" in one).
  static void ResetForTests();
};

}  // namespace salto
