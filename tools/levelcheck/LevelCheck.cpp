/*
 * Checks that scenes hold what the game code relies on, and gathers each fault as a Problem of
 * plain strings (file, object path, message). CheckAll opens the build list and hands its scenes,
 * then any extra files, to CheckSceneKey, which loads each one in an engine of its own and passes
 * the loaded scene to CheckScene. There a single-use Checker flattens the hierarchy into one list,
 * settles whether the scene counts as a level, and runs its rules over that list. A table drives
 * the checks for unset references; the geometry and trigger rules are code, and some of them
 * return quietly on a null that the table has already reported. Because problems keep copies of
 * paths and not pointers, they stay valid after the scene is unloaded.
 */
#include "tools/levelcheck/LevelCheck.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/camera/FollowCamera.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/level/CameraShake.h"
#include "game/level/GameEvents.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "game/player/SwitchSkins.h"
#include "game/screens/LevelScreens.h"
#include "game/track/FinishLineLogic.h"
#include "game/track/FinishWaterLogic.h"
#include "game/track/JumpObstacle.h"
#include "game/track/MoveAlongPath.h"
#include "game/track/PipeObstacle.h"
#include "game/track/SlideObstacle.h"
#include "game/track/TorusObstacle.h"
#include "game/track/TriggerVolume.h"
#include "game/track/WinFX.h"

namespace salto::levelcheck {
namespace {

using game::FinishLineLogic;
using game::FinishWaterLogic;
using game::JumpObstacle;
using game::MoveAlongPath;
using game::PipeObstacle;
using game::PlayerHandler;
using game::SlideObstacle;
using game::SwitchSkins;
using game::TorusObstacle;

/// Shortest horizontal distance that still gives an arc a direction (metres).
constexpr float kMinHorizontalDistance = 0.01f;

/// One editor reference the game reads without a check of its own.
struct RequiredReference {
  std::string_view type;   ///< the component type's file name
  std::string_view field;  ///< the reflected field
  /// When the reference is needed (always when empty).
  std::function<bool(const Component&)> needed;
};

// The cast is unchecked, so this may only be called on a JumpObstacle. CheckReferences keeps to
// that by matching the rule's type name before it calls the condition.
bool IsHorizontalRamp(const Component& c) { return static_cast<const JumpObstacle&>(c).IsHorizontalJump(); }
bool IsParentRing(const Component& c);

/// The references of docs/gameplay.md's element and level lists that nothing checks.
const std::vector<RequiredReference>& RequiredReferences() {
  // Built once, on the first call. A rule matches on the exact type name, so a component of a
  // derived type needs rows of its own. The two conditional JumpObstacle rows exclude each other:
  // a bar must name its _horizontalBarObstacle, any other ramp its _coliderMesh.
  static const std::vector<RequiredReference> table = {
      {"GameManager", "_playerSettings", {}},
      {"GameManager", "_playerHandler", {}},
      {"GameManager", "_winFX", {}},
      {"GameManager", "_fadeImage", {}},
      {"GameManager", "_followCamera", {}},
      {"PlayerHandler", "_playerSettings", {}},
      {"PlayerHandler", "_ragdoll", {}},
      {"PlayerHandler", "_skinnedMeshRenderer", {}},
      {"PlayerHandler", "_psRend", {}},
      {"PlayerHandler", "_psRend2", {}},
      {"PlayerHandler", "_rigidbodyMuscles", {}},
      {"PlayerHandler", "_skinsSwitch", {}},
      {"SwitchSkins", "smr", {}},
      {"SwitchSkins", "psRends", {}},
      {"JumpObstacle", "_source", {}},
      {"JumpObstacle", "_destination", {}},
      {"JumpObstacle", "_high", {}},
      {"JumpObstacle", "_coliderMesh", [](const Component& c) { return !IsHorizontalRamp(c); }},
      {"JumpObstacle", "_horizontalBarObstacle", IsHorizontalRamp},
      {"HorizontalBarObstacle", "_arrowObject", {}},
      {"TorusObstacle", "_trueParticle", {}},
      {"TorusObstacle", "_damageParticle", {}},
      {"TorusObstacle", "_materialTorus", IsParentRing},
      {"TorusObstacle", "_materialIcon", IsParentRing},
      {"TorusObstacle", "_collidersChild", IsParentRing},
      {"PipeObstacle", "_moveAlongPath", {}},
      {"SlideObstacle", "_endSlide", {}},
      {"FinishLineLogic", "_endPoint", {}},
      {"FinishWaterLogic", "_endPoint", {}},
      {"FinishWaterLogic", "_poolUpPoint", {}},
      {"FinishWaterLogic", "_inWater", {}},
      {"FinishWaterLogic", "_outWater", {}},
      {"WinFX", "rt", {}},
      {"WinFX", "LevelComplete_FX", {}},
      {"WinFX", "WinScreen_R_FX", {}},
      {"WinFX", "WinScreen_L_FX", {}},
      {"FollowCamera", "_follow", {}},
      {"LevelScreens", "_screens", {}},
  };
  return table;
}

/// A field's value as the files write it (references as paths, null when empty).
Json FieldValue(const Component& component, std::string_view field) {
  // Goes through the reflection data, so private fields can be read without accessors. A field
  // renamed in the game but not in the rules here stops at the assert instead of passing
  // unnoticed.
  const FieldInfo* info = component.Type().fields.Find(field);
  SALTO_ASSERT(info != nullptr, "the level check names a field its component type does not have");
  return info->write(static_cast<const void*>(&component));
}

// Null and the empty string both count as unset. Arrays never do, even empty ones, so callers look
// into those separately; a number or a bool also counts as set.
bool IsUnset(const Json& value) { return value.is_null() || (value.is_string() && value.get<std::string>().empty()); }

// Compares with a JSON true, so a null or a value of another kind reads as not a parent. Like the
// other conditions it needs the right component type, because FieldValue asserts that the field
// exists.
bool IsParentRing(const Component& c) { return FieldValue(c, "_isParent") == Json(true); }

/// Every object of the scene, parents before children, inactive ones included.
void Collect(SceneObject& object, std::vector<SceneObject*>& out) {
  // Adding the object before its children gives the parent-first order that the reports and
  // ObjectAt then follow.
  out.push_back(&object);
  for (SceneObject* child : object.Children()) Collect(*child, out);
}

// Holds the state of one check: the flattened objects, which it does not own, and the problems
// found so far. The scene must outlive it and keep its hierarchy while it runs, since the list is
// taken once in the constructor.
class Checker {
 public:
  Checker(const Scene& scene, std::string file) : _file(std::move(file)) {
    for (SceneObject* root : scene.Roots()) Collect(*root, _objects);
  }

  // Runs the rules in a fixed order and returns what they found. The problem list is moved out at
  // the end, so a Checker is good for one run.
  std::vector<Problem> Run(SceneRole role) {
    if (role == SceneRole::Auto) {
      // Either a manager or a player is enough to make a scene a level. A scene with a player but
      // no GameManager is therefore held to the level rules and reported for the missing manager,
      // while a preview with neither is spared them.
      role = All<game::GameManager>().empty() && All<PlayerHandler>().empty() ? SceneRole::NotLevel : SceneRole::Level;
    }
    for (SceneObject* object : _objects) {
      for (const auto& component : object->Components()) CheckReferences(*component, role == SceneRole::Level);
    }
    // Looked up once and shared, so the level pieces and the rings are judged against the same
    // skin table. It may be null, and CheckRing then skips its outfit range test.
    const SwitchSkins* table = PlayerSkins();
    if (role == SceneRole::Level) CheckLevelPieces(table);
    // From here on the rules concern single elements and run whatever the role is, so a preview
    // scene holding one ramp or ring still has it checked.
    for (const JumpObstacle* ramp : All<JumpObstacle>()) CheckRamp(*ramp);
    for (const TorusObstacle* ring : All<TorusObstacle>()) CheckRing(*ring, table);
    for (const PipeObstacle* pipe : All<PipeObstacle>()) FirstColliderIsTrigger(*pipe, "pipe");
    for (const MoveAlongPath* path : All<MoveAlongPath>()) CheckRoute(*path);
    for (const SlideObstacle* slide : All<SlideObstacle>()) {
      CarriesTrigger(*slide, "slide");
      CheckSlide(*slide);
    }
    for (const FinishLineLogic* finish : All<FinishLineLogic>()) CarriesTrigger(*finish, "finish line");
    for (const FinishWaterLogic* finish : All<FinishWaterLogic>()) CarriesTrigger(*finish, "pool");
    // The shake is tested through its own getter and not through the reference table, because what
    // matters is the camera it finds on its object.
    for (const game::CameraShake* shake : All<game::CameraShake>()) {
      if (shake->GetFollowCamera() == nullptr) Report(*shake, "CameraShake has no FollowCamera on its object to shake");
    }
    return std::move(_problems);
  }

 private:
  // Walks the whole object list on each call and returns the components in hierarchy order. An
  // object with several components of the type contributes each of them.
  template <typename T>
  std::vector<T*> All() const {
    std::vector<T*> found;
    for (SceneObject* object : _objects) {
      for (T* component : object->GetComponents<T>()) found.push_back(component);
    }
    return found;
  }

  // A null object marks a fault of the scene as a whole, such as a missing piece; the path is then
  // left empty and ToString drops it.
  void Report(const SceneObject* object, std::string message) {
    _problems.push_back({_file, object != nullptr ? object->Path() : std::string(), std::move(message)});
  }
  void Report(const Component& component, std::string message) { Report(&component.GetSceneObject(), std::move(message)); }

  // Compares one component with the whole rule table. The order of the tests matters: the type
  // name first, since the conditions cast or read fields of that type, then the condition, and
  // only then the value.
  void CheckReferences(const Component& component, bool level) {
    // The level's manager and screens are level pieces; previews may hold them half set.
    if (!level && (component.Type().name == "GameManager" || component.Type().name == "LevelScreens")) return;
    for (const RequiredReference& rule : RequiredReferences()) {
      if (component.Type().name != rule.type) continue;
      if (rule.needed && !rule.needed(component)) continue;
      const Json value = FieldValue(component, rule.field);
      if (IsUnset(value)) {
        Report(component, fmt::format("{}.{} is not set", rule.type, rule.field));
      } else if (value.is_array()) {
        // An array field is checked as a whole and then entry by entry: [] gives one "is empty"
        // problem, while ["a", null] gives one problem for entry 1. A field that is null outright
        // was caught by the branch above.
        if (value.empty()) Report(component, fmt::format("{}.{} is empty", rule.type, rule.field));
        for (std::size_t i = 0; i < value.size(); ++i) {
          if (IsUnset(value[i])) Report(component, fmt::format("{}.{} entry {} is not set", rule.type, rule.field, i));
        }
      }
    }
  }

  /// The skin table the rings read: the one the level's player holds, else the only one.
  const SwitchSkins* PlayerSkins() const {
    // Takes the first player that has a table, passing over players without one. Without such a
    // player, a lone table in the scene is unambiguous and is used; with two or more there is no
    // telling which applies, so the result is null.
    for (const PlayerHandler* player : All<PlayerHandler>()) {
      if (const SwitchSkins* skins = player->GetSkins()) return skins;
    }
    const std::vector<SwitchSkins*> tables = All<SwitchSkins>();
    return tables.size() == 1 ? tables.front() : nullptr;
  }

  template <typename T>
  void ExactlyOne(std::string_view what) {
    // Says nothing when the count is exactly one. Duplicates make a single problem that states the
    // count, not one per copy.
    const std::size_t n = All<T>().size();
    if (n == 0) Report(nullptr, fmt::format("a level needs {}; there is none", what));
    if (n > 1) Report(nullptr, fmt::format("a level holds one {}; there are {}", what, n));
  }

  void CheckLevelPieces(const SwitchSkins* table) {
    ExactlyOne<game::GameManager>("a GameManager");
    ExactlyOne<game::GameEvents>("a GameEvents");
    ExactlyOne<PlayerHandler>("a player (PlayerHandler)");
    ExactlyOne<game::LevelScreens>("the screens (LevelScreens)");
    if (All<FollowCamera>().empty()) Report(nullptr, "a level needs the follow camera (FollowCamera); there is none");
    if (All<game::CameraShake>().empty()) Report(nullptr, "a level needs a CameraShake on its follow camera; there is none");
    bool mainCamera = false;
    // One main camera among any number of cameras is enough; more than one is not reported here.
    for (const Camera* camera : All<Camera>()) mainCamera = mainCamera || camera->IsMain();
    if (!mainCamera) Report(nullptr, "a level needs a main camera; there is none");
    // Either kind of finish satisfies the rule, so the problem appears only when both lists are
    // empty.
    if (All<FinishLineLogic>().empty() && All<FinishWaterLogic>().empty()) {
      Report(nullptr, "a level needs a finish zone (FinishLineLogic or FinishWaterLogic); there is none");
    }
    for (const game::GameManager* manager : All<game::GameManager>()) {
      const SceneObject* winFX = manager->WinFX();
      // A null _winFX is left to the reference table. This catches a reference that is set but
      // points at an object with no WinFX on it or below it.
      if (winFX != nullptr && winFX->GetComponentInChildren<game::WinFX>(true) == nullptr) {
        Report(*manager, fmt::format("GameManager._winFX {} holds no WinFX", winFX->Path()));
      }
      const PlayerHandler* player = manager->PlayerHandler();
      const std::vector<PlayerHandler*> players = All<PlayerHandler>();
      // Compared only when the level has exactly one player. With none or several, ExactlyOne has
      // already reported the count and there is no single player to compare with.
      if (player != nullptr && players.size() == 1 && player != players.front()) {
        Report(*manager, "GameManager._playerHandler is not the level's player");
      }
    }
    if (table == nullptr) {
      Report(nullptr, "a level needs the player's skin table (SwitchSkins); there is none");
    } else {
      CheckSkinTable(*table);
    }
  }

  void CheckSkinTable(const SwitchSkins& table) {
    // An empty table is reported and left at that, as there are no entries to look at. It also
    // makes each parent ring's outfit fall outside the table, so those rings are reported as well.
    if (table.Skins().empty()) {
      Report(table, "SwitchSkins.skins is empty: the player starts in outfit 0");
      return;
    }
    for (std::size_t i = 0; i < table.Skins().size(); ++i) {
      const SwitchSkins::Skin& skin = table.Skins()[i];
      if (skin.mesh == nullptr) Report(table, fmt::format("SwitchSkins.skins entry {} has no body mesh", i));
      if (skin.texture == nullptr) Report(table, fmt::format("SwitchSkins.skins entry {} has no icon texture", i));
    }
  }

  /// The game takes the first collider on the object as the element's trigger.
  void FirstColliderIsTrigger(const Component& element, std::string_view what) {
    // Stricter than CarriesTrigger: order counts here. An object with a solid collider first and a
    // trigger second is reported, though it does carry a trigger.
    const Collider* first = element.GetSceneObject().GetComponent<Collider>();
    if (first == nullptr) {
      Report(element, fmt::format("the {} has no collider: its trigger must be the first collider on the object", what));
    } else if (!first->IsTrigger()) {
      Report(element, fmt::format("the first collider of the {} is solid: it must be the trigger", what));
    }
  }

  void CarriesTrigger(const Component& element, std::string_view what) {
    // Accepts a trigger at any position among the object's colliders. An object with no colliders
    // at all falls through the loop to the same report.
    for (const Collider* collider : element.GetSceneObject().GetComponents<Collider>()) {
      if (collider->IsTrigger()) return;
    }
    Report(element, fmt::format("the {} carries no trigger collider: she can never enter it", what));
  }

  void CheckRamp(const JumpObstacle& ramp) {
    FirstColliderIsTrigger(ramp, ramp.IsHorizontalJump() ? "bar" : "ramp");
    // Written as a negated comparison so that NaN fails too, since any comparison with NaN is
    // false; the second test catches infinity.
    if (!(ramp.SpeedJump() > 0.0f) || !std::isfinite(ramp.SpeedJump())) {
      Report(ramp, fmt::format("JumpObstacle._speedJump is {}: the launch needs a positive speed", ramp.SpeedJump()));
    }
    const Transform* source = ramp.Source();
    const Transform* destination = ramp.Destination();
    if (source == nullptr || destination == nullptr) return;  // reported with the references
    Vec3 offset = destination->Position() - source->Position();
    // A bar's arc runs along the track at her x, which the pull brings to the pivot's.
    if (ramp.IsHorizontalJump()) offset.x = 0.0f;
    // Height is dropped because only the horizontal part gives the arc its direction. A
    // destination 3 m straight above the launch point has a distance of 0 and is reported. For a
    // bar x is dropped as well, so a destination 3 m to the side at the same z also comes out as
    // 0, while an ordinary ramp would pass with 3.
    offset.y = 0.0f;
    const float distance = glm::length(offset);
    // The negated form also reports a distance that is NaN, which a plain "less than" would let
    // through.
    if (!(distance >= kMinHorizontalDistance)) {
      Report(ramp, fmt::format("the destination {} lies {:.3f} m from the launch point {} horizontally: the arc has no direction",
                               destination->GetSceneObject().Path(), distance, source->GetSceneObject().Path()));
    }
    // Landing inside the ramp's own trigger launches her again, and again: the level never ends.
    const auto* trigger = dynamic_cast<const BoxCollider*>(ramp.GetSceneObject().GetComponent<Collider>());
    // Tests only the first collider, and only when it is a box; the cast gives null for another
    // shape or for no collider, and the test is skipped. The destination is taken in full here,
    // with its height, unlike in the distance test above.
    if (trigger != nullptr && trigger->IsTrigger() && game::InsideBox(*trigger, destination->Position())) {
      Report(ramp, fmt::format("the destination {} lies inside the ramp's own trigger: every landing launches her again",
                               destination->GetSceneObject().Path()));
    }
  }

  // The loader refuses these in a file (the same rule); a scene changed after its load
  // is checked here.
  void CheckSlide(const SlideObstacle& slide) {
    if (const std::string why = slide.WhyItCannotCarry(); !why.empty()) Report(slide, why);
  }

  void CheckRing(const TorusObstacle& ring, const SwitchSkins* table) {
    // Only the parent ring carries the trigger, the outfit and the shapes checked below. The other
    // TorusObstacles of a ring are looked at as parts of their parent's frame.
    if (!IsParentRing(ring)) return;
    FirstColliderIsTrigger(ring, "ring");
    if (table != nullptr) {
      const std::int32_t outfit = ring.GetMesh();
      // The negative test must come before the cast, which would turn -1 into a huge index. With a
      // table of 3 outfits, 0 to 2 pass and 3 is reported.
      if (outfit < 0 || static_cast<std::size_t>(outfit) >= table->Skins().size()) {
        Report(ring, fmt::format("TorusObstacle._playerSkin {} is outside the skin table of {} ({} outfits)", outfit,
                                 table->GetSceneObject().Path(), table->Skins().size()));
      }
    }
    // The mode can change while the level runs (the developer options), so both shapes.
    if (!IsUnset(FieldValue(ring, "_meshFilterTorus"))) {
      const Json shapes = FieldValue(ring, "_meshTorus");
      std::size_t usable = 0;
      // Counts set entries among the first two only, so [shape, null, shape] gives 1 and is
      // reported. A null field has size 0 and is reported as well.
      for (std::size_t i = 0; i < shapes.size() && i < 2; ++i) usable += IsUnset(shapes[i]) ? 0 : 1;
      if (usable < 2) {
        Report(ring, "TorusObstacle._meshTorus needs two shapes (pickup, obstacle) when _meshFilterTorus is set");
      }
    }
    const SceneObject* frame = ObjectAt(FieldValue(ring, "_collidersChild"));
    if (frame == nullptr) return;  // reported with the references
    std::vector<SceneObject*> parts;
    // The frame object itself is included with all its descendants. Collect takes a mutable
    // reference, hence the cast, but nothing is changed through it.
    Collect(const_cast<SceneObject&>(*frame), parts);
    for (const SceneObject* part : parts) {
      // Parts without a collider are let through, as there is nothing on them to hit.
      if (part->GetComponent<Collider>() != nullptr && part->GetComponent<TorusObstacle>() == nullptr) {
        Report(part, "a solid part of a ring carries no TorusObstacle: a hit on it is not a ring hit");
      }
    }
  }

  /// The object a written reference names (an absolute path), or nullptr.
  const SceneObject* ObjectAt(const Json& reference) const {
    if (!reference.is_string()) return nullptr;
    std::string path = reference.get<std::string>();
    // Drops everything from the first colon on, so "A/B:C" is looked up as the object "A/B". A
    // reference with no colon is used whole.
    if (const std::size_t colon = path.find(':'); colon != std::string::npos) path.resize(colon);
    for (const SceneObject* object : _objects) {
      if (object->Path() == path) return object;
    }
    return nullptr;
  }

  void CheckRoute(const MoveAlongPath& path) {
    // Names the unset points by index; the route's own rule then runs regardless, so one path can
    // give problems from both.
    for (std::size_t i = 0; i < path.route.size(); ++i) {
      if (path.route[i].Get() == nullptr) Report(path, fmt::format("MoveAlongPath.route entry {} is not set", i));
    }
    // Two points in a row in one place are a segment of no length, which the ride skips.
    if (const std::string why = path.WhyItCannotCarry(); !why.empty()) Report(path, why);
  }

  std::string _file;
  std::vector<SceneObject*> _objects;
  std::vector<Problem> _problems;
};

}  // namespace

std::string Problem::ToString() const {
  // Gives "file: object: message", or "file: message" for a problem of the whole scene.
  return object.empty() ? fmt::format("{}: {}", file, message) : fmt::format("{}: {}: {}", file, object, message);
}

// Checks a scene that is already loaded and neither loads nor unloads anything, so it also serves
// a scene that was changed after its load.
std::vector<Problem> CheckScene(const Scene& scene, const std::string& file, SceneRole role) {
  return Checker(scene, file).Run(role);
}

}  // namespace salto::levelcheck

namespace salto::levelcheck {

std::vector<Problem> CheckSceneKey(const SceneKey& key, const std::string& file, SceneRole role, SceneSource& build) {
  std::vector<Problem> problems;
  // Created before the engine and outside its block, so it catches messages from the whole load
  // and is still there while the engine is torn down.
  LogCapture log(true);
  {
    // The game's own headless set-up, so every component finds what it looks for.
    Engine engine;
    // The source and the subsystems have to be in place before the load, since components look for
    // them as they come up.
    engine.SetSceneSource(&build);
    engine.AddSubsystem<Input>();
    engine.AddSubsystem<RenderSystem>();
    engine.AddSubsystem<PhysicsWorld>();
    engine.AddSubsystem<AudioSystem>(false);
    Result<Scene*> scene = engine.LoadSceneNow(key, LoadMode::Single);
    // A scene that fails to load gives this one problem and nothing else: there is no scene to
    // check, and errors logged on the way are not listed.
    if (!scene) {
      problems.push_back({file, "", "does not load: " + scene.GetError().ToString()});
    } else {
      // Read before CheckScene runs, so only errors logged up to the end of the load are counted.
      // Messages of other levels are ignored.
      for (const LogMessage& message : log.Messages()) {
        if (message.level == LogLevel::Error) problems.push_back({file, "", "logged while loading: " + message.text});
      }
      for (Problem& problem : CheckScene(*scene.Value(), file, role)) problems.push_back(std::move(problem));
    }
    // Unloads the loaded scenes first and the persistent scene last, while the engine and its
    // subsystems still exist. The problems already hold copies of their texts and are not
    // affected.
    for (Scene* loaded : engine.LoadedScenes()) engine.UnloadSceneNow(loaded);
    engine.UnloadSceneNow(&engine.PersistentScene());
  }
  return problems;
}

std::vector<Problem> CheckAll(const std::filesystem::path& buildList, const std::vector<std::string>& extraFiles,
                              SceneRole extraRole) {
  std::vector<Problem> problems;
  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(buildList);
  // Without the build list nothing can be checked, not even the extra files, because they are
  // loaded through the same source. The caller gets this single problem.
  if (!source) {
    problems.push_back({buildList.string(), "", "the build list does not open: " + source.GetError().ToString()});
    return problems;
  }
  FileSceneSource& build = *source.Value();
  auto add = [&](std::vector<Problem> found) {
    for (Problem& problem : found) problems.push_back(std::move(problem));
  };
  for (int i = 0; i < build.SceneCount(); ++i) {
    // The path serves only as the file name in the reports; the scene itself is loaded by its
    // index.
    const std::string& path = build.Paths()[static_cast<std::size_t>(i)];
    // Scene 0 of the build is not a level, so it is spared the level rules, while the rest must
    // pass them. The roles are given outright and not left to Auto: a level lacking both manager
    // and player would otherwise pass as an ordinary scene.
    add(CheckSceneKey(SceneKey::ByIndex(i), path, i == 0 ? SceneRole::NotLevel : SceneRole::Level, build));
  }
  // Extra files come after the build's scenes, so their problems are listed last. They take the
  // caller's role, which may be Auto.
  for (const std::string& file : extraFiles) add(CheckSceneKey(SceneKey::ByFile(file), file, extraRole, build));
  return problems;
}

}  // namespace salto::levelcheck
