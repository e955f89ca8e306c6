/*
 * Assembles a scene as JSON text: each call formats an object entry and appends it to one list,
 * and Json() joins the list, in call order, into a single document. The constructor puts the
 * shared parts first; the helpers for girl and track elements narrow down to Prefab(), which like
 * Floor() ends in Add(). Nothing is parsed here, so a malformed fragment shows up only when the
 * text is read. Names and fragments go in unescaped and must already be valid inside JSON.
 */
#include "tests/support/game/LevelBuilder.h"

#include <fmt/format.h>

namespace salto::test {

// The parts refer to each other by path. The manager gets null for win effects, fade image or
// camera when that part is off, but /Girl/Player and /Canvas/WinRect are written regardless, so
// those references need Girl() and the canvas part, or equal objects from Add().
LevelBuilder::LevelBuilder(Parts parts) {
  if (parts.manager) {
    // Each path carries its own quotes because the alternative is a bare JSON null: the result is
    // "_winFX": "/WinFX" or "_winFX": null.
    Add(R"({"name": "Level", "components": [
      {"GameManager": {"_playerSettings": "settings/player_settings.json", "_playerHandler": "/Girl/Player",
                       "_winFX": )" + std::string(parts.winEffects ? "\"/WinFX\"" : "null") +
        R"(, "_fadeImage": )" + std::string(parts.canvas ? "\"/Canvas/Fade\"" : "null") +
        R"(, "_followCamera": )" + std::string(parts.camera ? "\"/MainCamera\"" : "null") + R"(}},
      {"GameEvents": {}}]})");
  }
  if (parts.screens) {
    // The ids 0 to 3 follow the order of _canvasPanels, so _initPanelId 0 is the id of Start. All
    // four begin inactive and RecordingPanel::Show activates them.
    Add(R"({"name": "Screens", "components": [{"UI": {"_initPanelId": 0,
        "_canvasPanels": ["Start", "GamePlay", "Win", "Lose"]}}], "children": [
      {"name": "Start", "active": false, "components": [{"RecordingPanel": {"_id": 0}}]},
      {"name": "GamePlay", "active": false, "components": [{"RecordingPanel": {"_id": 1}}]},
      {"name": "Win", "active": false, "components": [{"RecordingPanel": {"_id": 2}}]},
      {"name": "Lose", "active": false, "components": [{"RecordingPanel": {"_id": 3}}]}]})");
  }
  if (parts.camera) {
    // The start position agrees with the follow offset for a girl at the origin: hips at 0.9 plus
    // 3.6 gives 4.5 up, and 6.5 behind.
    Add(R"({"name": "MainCamera", "position": [0, 4.5, -6.5], "components": [
      {"Camera": {"_fieldOfView": 55}},
      {"FollowCamera": {"_follow": "/Girl/Player", "_body": {"followOffset": [0, 3.6, -6.5], "damping": [1, 3, 1]},
                        "_aim": {"screenY": 0.33, "deadZoneWidth": 1, "deadZoneHeight": 1, "softZoneWidth": 1,
                                 "softZoneHeight": 1, "lookAheadTime": 0.2, "lookAheadSmoothing": 7},
                        "_noise": {"amplitudeGain": 0}}},
      {"CameraShake": {}}]})");
  }
  if (parts.canvas) {
    // Fade is anchored to opposite corners with no extra size, so it spans the canvas, and its
    // alpha of 0 keeps it invisible at first. WinRect has both anchors in the centre, so its size
    // delta is its actual size, 800 by 600.
    Add(R"({"name": "Canvas", "components": [{"Canvas": {}}], "children": [
      {"name": "Fade", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}},
                                      {"Image": {"_color": [1, 1, 1, 0], "_raycastTarget": false}}]},
      {"name": "WinRect", "components": [{"RectTransform": {"_anchorMin": [0.5, 0.5], "_anchorMax": [0.5, 0.5],
                                                            "_sizeDelta": [800, 600]}}]}]})");
  }
  if (parts.winEffects) {
    // LevelComplete is inactive in its own right, so activating WinFX alone starts the two looping
    // side effects but not this single burst of 60.
    Add(R"({"name": "WinFX", "active": false, "components": [
        {"WinFX": {"rt": "/Canvas/WinRect", "LevelComplete_FX": "LevelComplete", "WinScreen_R_FX": "Right",
                   "WinScreen_L_FX": "Left"}}], "children": [
      {"name": "Left", "components": [{"ParticleSystem": {"_looping": true, "_emissionRate": 20}},
                                      {"ParticleSystemRenderer": {"_material": "materials/confetti.json"}}]},
      {"name": "Right", "components": [{"ParticleSystem": {"_looping": true, "_emissionRate": 20}},
                                       {"ParticleSystemRenderer": {"_material": "materials/confetti.json"}}]},
      {"name": "LevelComplete", "active": false, "position": [0, 2, 5], "components": [
        {"ParticleSystem": {"_duration": 1.5, "_emissionRate": 0, "_bursts": [{"time": 0, "count": 60}]}},
        {"ParticleSystemRenderer": {"_material": "materials/confetti.json"}}]}]})");
  }
}

std::string LevelBuilder::Array(Vec3 v) { return fmt::format("[{}, {}, {}]", v.x, v.y, v.z); }

// The slab is 1 thick and centred half a unit below `y`, which puts its top at `y`. Floor(-5, 30)
// has length 35, centre [0, -0.5, 12.5] and size [12, 1, 35]. `toZ` must lie beyond `fromZ`, or
// the length is not positive.
LevelBuilder& LevelBuilder::Floor(float fromZ, float toZ, float y, float width, const std::string& name) {
  const float length = toZ - fromZ;
  // Doubled braces are fmt's escape for literal ones. The scale sits on the child that holds the
  // unit mesh, so it does not also stretch the collider on the parent.
  return Add(fmt::format(R"({{"name": "{}", "position": {}, "components": [
      {{"BoxCollider": {{"layer": "Track", "size": {}}}}}], "children": [
      {{"name": "Mesh", "scale": {}, "components": [{{"MeshFilter": {{"_mesh": "meshes/unit_box.json"}}}},
                                                   {{"MeshRenderer": {{"_material": "materials/track.json"}}}}]}}]}})",
                         name, Array(Vec3(0.0f, y - 0.5f, fromZ + length / 2.0f)), Array(Vec3(width, 1.0f, length)),
                         Array(Vec3(width, 1.0f, length))));
}

// The rotation is written first and unconditionally, so each optional fragment can simply be put
// after a comma. With the defaults the override is {"Player": {"rotation": [0, 0, 0]}}.
LevelBuilder& LevelBuilder::Girl(Vec3 position, Vec3 rotation, const std::string& playerFields,
                                 const std::string& playerOverrides, const std::string& rootOverrides) {
  // Leaves the Player object's brace open; it is closed only after the player fragments, and what
  // follows then belongs to the instance's root.
  std::string player = fmt::format(R"("Player": {{"rotation": {})", Array(rotation));
  if (!playerFields.empty()) player += R"(, "PlayerHandler": {)" + playerFields + "}";
  if (!playerOverrides.empty()) player += ", " + playerOverrides;
  player += "}";
  if (!rootOverrides.empty()) player += ", " + rootOverrides;
  return Prefab("prefabs/tests/girl.json", "Girl", position, Vec3(0.0f), "{" + player + "}");
}

// The body settings travel as a Player override, so they land beside the rotation and not at the
// instance's root.
LevelBuilder& LevelBuilder::KinematicGirl(Vec3 position, Vec3 rotation) {
  return Girl(position, rotation, "", R"("RigidBody": {"isKinematic": true, "useGravity": false})");
}

// `overrides` is pasted in without quotes and must be a complete JSON object, braces included; an
// empty string would break the entry.
LevelBuilder& LevelBuilder::Prefab(const std::string& prefab, const std::string& name, Vec3 position, Vec3 rotation,
                                   const std::string& overrides) {
  return Add(fmt::format(R"({{"prefab": "{}", "name": "{}", "position": {}, "rotation": {}, "override": {}}})", prefab,
                         name, Array(position), Array(rotation), overrides));
}

// This helper and those below fix the prefab path and the rotation; call Prefab() directly for
// another rotation.
LevelBuilder& LevelBuilder::Ramp(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/jump_ramp.json", name, position, Vec3(0.0f), overrides);
}
LevelBuilder& LevelBuilder::Bar(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/bar_ramp.json", name, position, Vec3(0.0f), overrides);
}
// Unlike the other track helpers, this one turns the instance, by 90 degrees about X.
LevelBuilder& LevelBuilder::Ring(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/ring.json", name, position, Vec3(90.0f, 0.0f, 0.0f), overrides);
}
LevelBuilder& LevelBuilder::Pipe(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/pipe.json", name, position, Vec3(0.0f), overrides);
}
LevelBuilder& LevelBuilder::Slide(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/slide.json", name, position, Vec3(0.0f), overrides);
}
LevelBuilder& LevelBuilder::Pool(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/pool.json", name, position, Vec3(0.0f), overrides);
}
LevelBuilder& LevelBuilder::FinishLine(const std::string& name, Vec3 position, const std::string& overrides) {
  return Prefab("prefabs/tests/finish_line.json", name, position, Vec3(0.0f), overrides);
}

LevelBuilder& LevelBuilder::Add(std::string objectJson) {
  _objects.push_back(std::move(objectJson));
  return *this;
}

// The comma goes before every entry but the first, so none trails, and a builder with no entries
// still gives a valid empty array. The list is left as it is, so more objects can be added and the
// text made again.
std::string LevelBuilder::Json() const {
  std::string text = R"({"objects": [)";
  for (std::size_t i = 0; i < _objects.size(); ++i) text += (i > 0 ? ",\n" : "\n") + _objects[i];
  return text + "\n]}";
}

}  // namespace salto::test
