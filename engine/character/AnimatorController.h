#pragma once
// An animation controller: the parameters, states and transitions that an Animator
// plays, loaded from a data file (assets/animations/*.controller.json) and shared by
// every Animator that uses it. The file format and the rules of play are described in
// docs/animation.md; in short:
//
//   {
//     "parameters": [{"name": "Walk", "type": "trigger"},
//                    {"name": "IsSalt", "type": "bool", "default": false}],
//     "defaultState": "idle",
//     "states": [
//       {"name": "idle", "clip": "animations/girl_idle.json",
//        "transitions": [{"to": "run", "conditions": [{"trigger": "Walk"}], "fade": 0.2}]},
//       {"name": "run", "clip": "animations/girl_run.json", "speed": 1.2, "loop": true}
//     ],
//     "anyState": [{"to": "idle", "conditions": [{"trigger": "Idle"}], "fade": 0.3, "toSelf": true}]
//   }
//
// The controller itself is immutable once loaded; only its warn-once bookkeeping for
// misnamed parameters changes (see ShouldWarnOnce).

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/character/AnimationClip.h"
#include "engine/core/Result.h"
#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace salto {

/// What kind of value a parameter holds.
enum class ParameterKind : std::uint8_t {
  Trigger,  ///< set by SetTrigger, cleared when a transition uses it (or by ResetTrigger)
  Bool,     ///< set and cleared by SetBool
};

/// A declared parameter and its value when an Animator starts.
struct AnimatorParameter {
  std::string name;
  ParameterKind kind = ParameterKind::Trigger;
  bool defaultValue = false;
};

/// One condition of a transition: the parameter must hold `value` (a trigger: be set).
struct AnimatorCondition {
  int parameter = -1;  ///< index into Parameters()
  bool value = true;
};

/// A transition into state `target`. It may fire when every condition holds and, with an
/// exit time, once the state it leaves has played `exitTime` clip lengths.
struct AnimatorTransition {
  int target = -1;  ///< index into States()
  std::vector<AnimatorCondition> conditions;
  float fade = 0.0f;                ///< cross-fade seconds (scaled time); 0 switches at once
  std::optional<float> exitTime;    ///< normalised time of the state it leaves
  bool interruptible = false;       ///< other transitions may fire while this one fades
  bool toSelf = false;              ///< any-state only: may re-enter the state already playing
};

/// A state: a clip played at a speed, and the transitions that leave it.
struct AnimatorStateDefinition {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1.0f;  ///< clip seconds per second, ≥ 0
  bool loop = false;   ///< the clip's own flag unless the state gives "loop"
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController final : public Asset {
 public:
  /// The asset type that AssetCache and asset fields load controllers with.
  static const AssetType& StaticAssetType();
  /// Reads a controller from parsed JSON; clips are loaded through AssetCache. Errors
  /// name `file` and the JSON place (a clip's own errors are quoted in them).
  static Result<std::shared_ptr<AnimatorController>> FromJson(const Json& json, const std::string& file);

  /// The declared parameters, in file order.
  const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
  /// The states, in file order (at least one).
  const std::vector<AnimatorStateDefinition>& States() const { return _states; }
  /// Transitions that may fire from whichever state is playing; they are tried before
  /// the playing state's own.
  const std::vector<AnimatorTransition>& AnyStateTransitions() const { return _anyState; }
  /// Index of the state play starts in.
  int DefaultState() const { return _defaultState; }

  /// Index of the named parameter, or -1.
  int FindParameter(std::string_view name) const;
  /// Index of the named state, or -1.
  int FindState(std::string_view name) const;

  /// True the first time it is asked about `key` for this controller, false after: lets
  /// every Animator that shares the controller warn about one misnamed parameter once.
  bool ShouldWarnOnce(const std::string& key) const;

 private:
  friend class AnimatorControllerReader;

  std::vector<AnimatorParameter> _parameters;
  std::vector<AnimatorStateDefinition> _states;
  std::vector<AnimatorTransition> _anyState;
  int _defaultState = 0;
  std::unordered_map<std::string, int> _parameterIndex;
  mutable std::set<std::string, std::less<>> _warned;
};

}  // namespace salto
