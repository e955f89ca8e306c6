#pragma once
// The game's own members of the debug console's options container (category
// "Gameplay"): four tuning values of the shared tuning record, and two buttons.

#include <string_view>

namespace salto::devtools {

/// | option           | kind   | range   | step | reads and writes                      |
/// |------------------|--------|---------|------|---------------------------------------|
/// | `SclaeTorus`     | float  | 0…100   | 0.1  | PlayerSettings::ScaleTorus            |
/// | `TapSecondDelay` | float  | 0…10    | 0.1  | PlayerSettings::TapDelay              |
/// | `DefaultRotate`  | float  | 0…100   | 0.1  | PlayerSettings::DefaultSpeedRotate    |
/// | `PlayGameMode`   | int    | 0…1     | 1    | PlayerSettings::PlayGameMode          |
/// | `DeletePrefs`    | button |         |      | deletes every stored preference, quits |
/// | `ShowReview`     | button |         |      | nothing                               |
///
/// The number options keep no value: they read and write the record of
/// GameManager::Instance at once (changes last until the process ends and are never
/// stored). Without a live game manager holding a record (outside a level scene) they
/// read 0 and ignore writes.
///
/// DeletePrefs deletes every key of the preference store (the save keys and the overlay
/// widget's position alike), saves the empty store and asks the application to quit, so
/// the next start is that of a fresh installation.
///
/// Release builds register nothing, and the actions are not compiled in.
class GameplayOptions {
 public:
  GameplayOptions() = delete;

  /// The category the console shows the options under.
  static constexpr std::string_view kCategory = "Gameplay";

  /// Registers the six options (again: replaces them). Debug builds only.
  static void Register();
  /// Removes them.
  static void Unregister();
};

}  // namespace salto::devtools
