#pragma once
// The in-game debug console: a window over everything (Dear ImGui) with numbered tabs.
// Backquote or F1 opens and closes it; code opens it on a tab with Open(tab).
//
//   0 Options      the options container (DebugOptions), by category
//   1 Log          every log message with its level, counts per level, a text filter
//   2 Scene        the loaded scenes' objects and components, their fields; active
//                  and enabled switches
//   3 Time         time scale, pause, clocks, frame rate
//   4 Drawing      debug lines (F2) and the physics shapes, the last frame's counts
//   5 Preferences  the preference store's keys and values; delete one or all
//   6 System       version, build, screen, objects, overlays
//   7 Game events  the game's events as they happened, buttons that raise them
//
// Entry check: when the preference kEntryCodeKey holds a code (it is absent, empty or
// "off" by default: no check), Open with the check asks for that code first and shows
// the tabs only once it is given; it is asked once per run. The code lives only in the
// preference store, never in the program.
//
// The state here (open, tab, entry check) is kept without a window, so it works and is
// tested headless; the window itself is drawn only when a GPU draws the frame.
//
// Release builds: the console is absent. Open does nothing, IsOpen stays false, no
// subsystem is installed and no GUI code is compiled in (see DebugOptions for the
// options registry, which registers nothing there).

#include <string_view>

namespace salto {
class Engine;
}

namespace salto::console {

/// The tab numbers.
enum ConsoleTab : int {
  kOptionsTab = 0,
  kLogTab = 1,
  kSceneTab = 2,
  kTimeTab = 3,
  kDrawingTab = 4,
  kPreferencesTab = 5,
  kSystemTab = 6,
  kGameEventsTab = 7,
  kTabCount = 8,
};

class Console {
 public:
  /// True in builds that have the console (without NDEBUG).
  static constexpr bool kAvailable =
#ifdef NDEBUG
      false;
#else
      true;
#endif
  /// The preference key that holds the entry code.
  static constexpr std::string_view kEntryCodeKey = "DebugConsoleEntryCode";

  /// Opens the console on `tab` (out of range: the options tab, with a warning). With
  /// `checkEntry` and an entry code set, asks for the code first.
  static void Open(int tab, bool checkEntry = true);
  static void Close();
  /// What the keys do: close when open (or asking for the code), else open on the last
  /// tab shown, with the entry check.
  static void Toggle();
  /// True while the tabs are shown.
  static bool IsOpen();
  /// True while the console asks for its entry code.
  static bool IsAwaitingEntryCode();
  /// The tab shown (or to be shown once the code is given).
  static int CurrentTab();
  /// The tab the user picked in the window.
  static void SelectTab(int tab);
  /// Gives the entry code; true (and the tabs open) when it matches.
  static bool SubmitEntryCode(std::string_view code);
  /// The code the entry check wants, empty when the check is off.
  static std::string EntryCode();

  static std::string_view TabName(int tab);

  /// Puts the console into an engine: its subsystem (keys, physics shapes, the window)
  /// and, after the UI's, its overlay drawer. Call it between frames or in step 2 (the
  /// UI system's creation hook does, see RegisterConsoleComponents). Does nothing in
  /// release builds or when the engine has the console already.
  static void Install(Engine& engine);

  /// A tab asked for by Open that the window has not shown yet, or -1 (the window).
  static int PendingTab();
  static void ClearPendingTab();
  /// Whether the physics shapes are drawn each frame (the Drawing tab's switch).
  static bool ShowsPhysicsShapes();
  static void SetShowPhysicsShapes(bool show);

  /// Closed, on the options tab, entry check not passed (tests).
  static void Reset();
};

}  // namespace salto::console
