#pragma once
// Builds level scenes for tests out of the test prefabs (assets/prefabs/tests/): the
// parts every level holds, the girl, and track elements placed with overrides. The same
// prefabs make up assets/scenes/tests/track_run.json, so tests and the test level cannot
// drift apart.
//
//   LevelBuilder level;
//   level.Floor(-5, 30).Girl().Ramp("Ramp", {0, 0, 4}, R"({"JumpObstacle": {"_speedJump": 12}})");
//   LoadScene(level.Json());

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace salto::test {

/// What the girl prefab looks like to the builder's users.
inline constexpr const char* kPlayerPath = "/Girl/Player";

class LevelBuilder {
 public:
  /// Which of the parts every level holds to include.
  struct Parts {
    bool manager = true;     ///< /Level: GameManager (tuning record, player, win effects, fade image, camera) + GameEvents
    bool screens = true;     ///< /Screens: the panel navigator with the four recording panels
    bool camera = true;      ///< /MainCamera: Camera, FollowCamera on the player, CameraShake
    bool canvas = true;      ///< /Canvas: a UI canvas with the fade image /Canvas/Fade and the rectangle /Canvas/WinRect
    bool winEffects = true;  ///< /WinFX (inactive): WinFX with its three effects
  };

  LevelBuilder() : LevelBuilder(Parts{}) {}
  explicit LevelBuilder(Parts parts);

  /// A solid floor whose top is at `y`, from `fromZ` to `toZ` along the track.
  LevelBuilder& Floor(float fromZ, float toZ, float y = 0.0f, float width = 12.0f, const std::string& name = "Floor");
  /// The girl prefab with its root at `position` (her feet; her hips 0.9 m above), turned
  /// by Euler `rotation` (applied to the Player object). `playerFields` are extra fields
  /// of her PlayerHandler as JSON members ("\"_duartionMesh\": 0.5"); `playerOverrides`
  /// extra members of the Player object's override ("\"RigidBody\": {\"isKinematic\": true}");
  /// `rootOverrides` extra members of the instance's override ("\"SwitchSkins\": {...}").
  LevelBuilder& Girl(Vec3 position = Vec3(0.0f), Vec3 rotation = Vec3(0.0f), const std::string& playerFields = "",
                     const std::string& playerOverrides = "", const std::string& rootOverrides = "");
  /// The girl on a kinematic root body, so that nothing but the game turns or moves her
  /// (postures stay exact to the last bit).
  LevelBuilder& KinematicGirl(Vec3 position = Vec3(0.0f), Vec3 rotation = Vec3(0.0f));
  /// A prefab instance; `overrides` is the instance's "override" object.
  LevelBuilder& Prefab(const std::string& prefab, const std::string& name, Vec3 position, Vec3 rotation = Vec3(0.0f),
                       const std::string& overrides = "{}");
  LevelBuilder& Ramp(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& Bar(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& Ring(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& Pipe(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& Slide(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& Pool(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  LevelBuilder& FinishLine(const std::string& name, Vec3 position, const std::string& overrides = "{}");
  /// Any object entry, as JSON.
  LevelBuilder& Add(std::string objectJson);

  /// The scene file's text.
  std::string Json() const;

  /// "[x, y, z]".
  static std::string Array(Vec3 v);

 private:
  std::vector<std::string> _objects;
};

}  // namespace salto::test
