#pragma once
// What the console's log tab shows: every log message since the capture started, with
// its level, the frame and the unscaled time; counts per level; a text filter. The
// last kCapacity messages are kept; the counts cover every message since the last
// Clear. Process-wide, main thread only; capturing starts with Start() (the console's
// registration calls it at start-up).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace salto::console {

class ConsoleLog {
 public:
  static constexpr std::size_t kCapacity = 2000;
  static constexpr int kLevelCount = 5;

  struct Entry {
    LogLevel level = LogLevel::Log;
    std::string text;
    std::int64_t frame = 0;    ///< the engine's frame count then (0 outside an engine)
    double time = 0.0;         ///< unscaled seconds then
  };

  /// Subscribes to the engine log (once; later calls do nothing).
  static void Start();
  static bool Started();
  /// Kept messages, oldest first.
  static const std::deque<Entry>& Entries();
  /// Messages of a level since the last Clear (including those no longer kept).
  static int Count(LogLevel level);
  /// Kept messages whose text contains `text` (ignoring case; empty matches all) and
  /// whose level is in `levels` (bit 1 << level), oldest first.
  static std::vector<const Entry*> Filter(std::string_view text, unsigned levels = 0x1F);
  static void Clear();
};

}  // namespace salto::console
