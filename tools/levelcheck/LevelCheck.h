#pragma once
// The level check: the data a level must hold for the game to play it as laid out, which
// the running game otherwise only logs (or trips over) when the moment comes. It loads a
// scene into a headless engine, as the game would, and reads the built objects.
//
// What it reports, each naming the scene file and the object:
//   - a ring's outfit outside the player's skin table, an empty skin table (or a row
//     without its body mesh or icon);
//   - a ramp whose destination lies at no horizontal distance from its Source or inside
//     the ramp's own trigger (every landing would launch her again), or whose speed is
//     not positive; a pipe or a slide that could never carry her through (the rules of
//     MoveAlongPath::WhyItCannotCarry and SlideObstacle::WhyItCannotCarry, which the
//     scene loader applies too: a file that breaks them does not load) and a route entry
//     left unset;
//   - every editor reference the game uses without a check of its own left empty (those
//     the game treats as optional, such as a ramp's death effect, may be empty);
//   - layout rules of the elements: the first collider of a ramp, ring or pipe is its
//     trigger; a slide and a finish zone carry a trigger; every solid part of a ring
//     carries a TorusObstacle, or a hit on it goes unnoticed;
//   - in a level, the pieces every level holds: one GameManager and one GameEvents, one
//     player, the follow camera with its CameraShake, a main camera, the screens
//     (LevelScreens), the win effects and a finish zone;
//   - errors logged while the scene loads (a broken file, a missing asset).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoading.h"

namespace salto::levelcheck {

/// One problem: the scene file, the object's path and what is wrong.
struct Problem {
  std::string file;
  std::string object;  ///< "/Ramp2", or empty for the scene as a whole
  std::string message;

  /// "scenes/level2.json: /Ramp2: JumpObstacle._destination is not set".
  std::string ToString() const;
};

/// Whether the level-wide rules apply to a scene.
enum class SceneRole {
  Auto,      ///< a level if it holds a GameManager or a PlayerHandler
  Level,     ///< a level scene of the build (index 1 and up)
  NotLevel,  ///< the boot scene, previews: only the elements it holds are checked
};

/// Checks the objects of a loaded scene (its roots and everything below them).
std::vector<Problem> CheckScene(const Scene& scene, const std::string& file, SceneRole role);

/// Loads a scene into a fresh headless engine (physics, drawing without a device, no
/// sound) and checks it. `key` picks the scene from `build` (by index or by file);
/// `file` is the name the problems carry. A scene that does not load is one problem
/// with the loader's error; errors logged during the load are problems too.
std::vector<Problem> CheckSceneKey(const SceneKey& key, const std::string& file, SceneRole role,
                                   SceneSource& build);

/// Checks every scene of the build list (`buildList`, index 0 as the boot scene, the
/// others as levels) and then each extra scene file in `extraRole`. A build list that
/// does not open is one problem.
std::vector<Problem> CheckAll(const std::filesystem::path& buildList, const std::vector<std::string>& extraFiles,
                              SceneRole extraRole = SceneRole::Auto);

}  // namespace salto::levelcheck
