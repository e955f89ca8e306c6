#pragma once
// What the console's game-events tab (tab 7) shows: a journal of the game's events as
// the game reports them (level started, won, lost, restarted, ...) with the frame and
// the clocks, and buttons that raise events on demand (triggers the game registers).
// Process-wide, main thread only. Release builds record and register nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace salto::console {

class GameEventJournal {
 public:
  static constexpr std::size_t kCapacity = 500;

  struct Entry {
    std::string name;
    std::int64_t frame = 0;
    double gameTime = 0.0;      ///< scaled seconds
    double unscaledTime = 0.0;
  };
  struct Trigger {
    std::string name;
    std::function<void()> raise;
  };

  /// Notes that the event `name` happened now.
  static void Record(std::string name);
  /// The last kCapacity events, oldest first.
  static const std::vector<Entry>& Entries();
  /// Adds (or replaces, by name) a button that raises an event.
  static void AddTrigger(std::string name, std::function<void()> raise);
  static void RemoveTrigger(std::string_view name);
  static const std::vector<Trigger>& Triggers();
  /// Raises the trigger `name`; false when there is none.
  static bool Fire(std::string_view name);
  /// Forgets the journal (not the triggers).
  static void Clear();
};

}  // namespace salto::console
