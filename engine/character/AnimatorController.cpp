/*
 * Reads a controller from JSON, loading its clips and turning the names of parameters and states
 * into indices. The order is fixed: parameters, state names, each state's body, any-state
 * transitions, default state; conditions and targets are resolved against lists that must be
 * filled by then. Every step returns a Status and the first failure ends the read, with the
 * reading context supplying the file and the place in it for the message. FromJson gives the
 * controller out only after a complete read, so no caller gets a half-filled one. Later lookups by
 * name give an index, or -1.
 */
#include "engine/character/AnimatorController.h"

#include <fmt/format.h>

#include <initializer_list>

#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"
#include "engine/io/RecordAsset.h"

namespace salto {
namespace {

using detail::AppendPlace;
using detail::PlaceScope;

/// Fails on a member that is not one of `allowed`; `what` names the object in the message.
Status CheckMembers(const Json& object, std::initializer_list<std::string_view> allowed, ReadContext& ctx,
                    std::string_view what) {
  // Checked first, so that callers can look up members in the object once this function has
  // succeeded.
  if (!object.is_object()) return ctx.Fail(fmt::format("expected {} object, got {}", what, detail::DescribeJson(object)));
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view name : allowed) known = known || it.key() == name;
    // Refusing unknown members catches misspellings. Otherwise "fades" in place of "fade" would
    // pass unnoticed and the transition would keep its default fade.
    if (!known) {
      std::string list;
      for (std::string_view name : allowed) list += (list.empty() ? "" : ", ") + std::string(name);
      PlaceScope scope(ctx, AppendPlace(ctx.place, it.key()));
      return ctx.Fail(fmt::format("{} has no member \"{}\" (its members: {})", what, it.key(), list));
    }
  }
  return {};
}

/// Reads an optional member with its field codec; leaves `out` alone when absent.
template <typename T>
Status ReadOptional(const Json& object, const char* name, T& out, ReadContext& ctx) {
  auto it = object.find(name);
  // An absent member keeps what the caller put in `out` beforehand; ReadState relies on this for
  // "loop". A member that is present goes to the codec, even when it is null.
  if (it == object.end()) return {};
  PlaceScope scope(ctx, AppendPlace(ctx.place, name));
  return FieldCodec<T>::Read(*it, out, ctx);
}

/// Reads a member that must be a non-empty text.
Status ReadName(const Json& object, const char* name, std::string& out, ReadContext& ctx, std::string_view what) {
  auto it = object.find(name);
  // Reported at the place of the enclosing object, since there is no member to point to. Failures
  // below are reported at the member itself.
  if (it == object.end()) return ctx.Fail(fmt::format("{} needs the member \"{}\"", what, name));
  PlaceScope scope(ctx, AppendPlace(ctx.place, name));
  if (Status s = FieldCodec<std::string>::Read(*it, out, ctx); !s) return s;
  if (out.empty()) return ctx.Fail(fmt::format("\"{}\" must not be empty", name));
  return {};
}

}  // namespace

// Fills the controller it is given, writing straight into its lists. It keeps only a reference, so
// the controller must outlive it, and because the lists are appended to, each reader serves one
// read of one fresh controller.
class AnimatorControllerReader {
 public:
  AnimatorControllerReader(AnimatorController& controller, const std::string& file) : _c(controller) { _ctx.file = file; }

  Status Read(const Json& json) {
    if (Status s = CheckMembers(json, {"parameters", "defaultState", "states", "anyState"}, _ctx, "a controller"); !s) return s;
    // Parameters may be left out, but then any condition in the file fails, as it finds no
    // parameter to name.
    if (auto it = json.find("parameters"); it != json.end()) {
      PlaceScope scope(_ctx, "/parameters");
      if (Status s = ReadParameters(*it); !s) return s;
    }
    const auto states = json.find("states");
    if (states == json.end()) return _ctx.Fail("a controller needs the member \"states\"");
    {
      PlaceScope scope(_ctx, "/states");
      if (Status s = ReadStates(*states); !s) return s;
    }
    if (auto it = json.find("anyState"); it != json.end()) {
      PlaceScope scope(_ctx, "/anyState");
      if (Status s = ReadTransitions(*it, _c._anyState, true); !s) return s;
    }
    // Without "defaultState" the first state in the file is the default. Index 0 is valid here
    // because ReadStates refuses an empty list.
    _c._defaultState = 0;
    if (auto it = json.find("defaultState"); it != json.end()) {
      PlaceScope scope(_ctx, "/defaultState");
      std::string name;
      if (Status s = FieldCodec<std::string>::Read(*it, name, _ctx); !s) return s;
      _c._defaultState = _c.FindState(name);
      if (_c._defaultState < 0) return _ctx.Fail(fmt::format("there is no state \"{}\"", name));
    }
    return {};
  }

 private:
  Status ReadParameters(const Json& list) {
    if (!list.is_array()) return _ctx.Fail("expected a list of parameters, got " + detail::DescribeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, i));
      const Json& entry = list[i];
      if (Status s = CheckMembers(entry, {"name", "type", "default"}, _ctx, "a parameter"); !s) return s;
      AnimatorParameter parameter;
      if (Status s = ReadName(entry, "name", parameter.name, _ctx, "a parameter"); !s) return s;
      std::string type;
      if (Status s = ReadName(entry, "type", type, _ctx, "a parameter"); !s) return s;
      if (type == "trigger") {
        parameter.kind = ParameterKind::Trigger;
      } else if (type == "bool") {
        parameter.kind = ParameterKind::Bool;
      } else {
        PlaceScope typeScope(_ctx, AppendPlace(_ctx.place, "type"));
        return _ctx.Fail(fmt::format("a parameter's type is \"trigger\" or \"bool\", not \"{}\"", type));
      }
      if (Status s = ReadOptional(entry, "default", parameter.defaultValue, _ctx); !s) return s;
      // Must be checked before the entry is added, or the parameter would find itself.
      if (_c.FindParameter(parameter.name) >= 0) {
        PlaceScope nameScope(_ctx, AppendPlace(_ctx.place, "name"));
        return _ctx.Fail(fmt::format("the parameter \"{}\" is declared twice", parameter.name));
      }
      // The size before the push is the index the parameter is about to get: with two already
      // stored, the third maps to 2. The name is copied here before the next line moves it away.
      _c._parameterIndex.emplace(parameter.name, static_cast<int>(_c._parameters.size()));
      _c._parameters.push_back(std::move(parameter));
    }
    return {};
  }

  Status ReadStates(const Json& list) {
    if (!list.is_array() || list.empty()) return _ctx.Fail("expected a list of one or more states, got " + detail::DescribeJson(list));
    // Names first, so that transitions may lead to states further down the list.
    for (std::size_t i = 0; i < list.size(); ++i) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, i));
      const Json& entry = list[i];
      // Members of every state are checked in this first pass, so a misspelling in the last state
      // is reported before any clip is loaded.
      if (Status s = CheckMembers(entry, {"name", "clip", "speed", "loop", "transitions"}, _ctx, "a state"); !s) return s;
      AnimatorStateDefinition state;
      if (Status s = ReadName(entry, "name", state.name, _ctx, "a state"); !s) return s;
      if (_c.FindState(state.name) >= 0) {
        PlaceScope nameScope(_ctx, AppendPlace(_ctx.place, "name"));
        return _ctx.Fail(fmt::format("the state \"{}\" is declared twice", state.name));
      }
      _c._states.push_back(std::move(state));
    }
    // Each entry added exactly one state, so list[i] and _states[i] belong together. The list no
    // longer grows in this pass, which keeps the reference handed to ReadState valid.
    for (std::size_t i = 0; i < list.size(); ++i) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, i));
      if (Status s = ReadState(list[i], _c._states[i]); !s) return s;
    }
    return {};
  }

  Status ReadState(const Json& entry, AnimatorStateDefinition& state) {
    std::string clipPath;
    if (Status s = ReadName(entry, "clip", clipPath, _ctx, "a state"); !s) return s;
    {
      PlaceScope clipScope(_ctx, AppendPlace(_ctx.place, "clip"));
      Result<std::shared_ptr<AnimationClip>> clip = AssetCache::Load<AnimationClip>(clipPath);
      if (!clip) return _ctx.Fail(fmt::format("cannot load the clip \"{}\": {}", clipPath, clip.GetError().ToString()));
      state.clip = clip.Value();
    }
    // The clip's own setting goes in first and an explicit "loop" then replaces it: a looping clip
    // in a state with "loop": false plays once. Swapping the two steps would lose the state's
    // choice.
    state.loop = state.clip->Loops();
    if (Status s = ReadOptional(entry, "speed", state.speed, _ctx); !s) return s;
    // Zero is accepted; only negative speeds are refused.
    if (state.speed < 0.0f) {
      PlaceScope speedScope(_ctx, AppendPlace(_ctx.place, "speed"));
      return _ctx.Fail(fmt::format("a state's speed must not be negative, got {}", state.speed));
    }
    if (Status s = ReadOptional(entry, "loop", state.loop, _ctx); !s) return s;
    if (auto it = entry.find("transitions"); it != entry.end()) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, "transitions"));
      if (Status s = ReadTransitions(*it, state.transitions, false); !s) return s;
    }
    return {};
  }

  Status ReadTransitions(const Json& list, std::vector<AnimatorTransition>& out, bool anyState) {
    if (!list.is_array()) return _ctx.Fail("expected a list of transitions, got " + detail::DescribeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, i));
      AnimatorTransition transition;
      if (Status s = ReadTransition(list[i], transition, anyState); !s) return s;
      // Transitions are kept in file order, and one is added only after it has been read
      // completely.
      out.push_back(std::move(transition));
    }
    return {};
  }

  Status ReadTransition(const Json& entry, AnimatorTransition& t, bool anyState) {
    // A braced list cannot be an operand of ?:, so both lists get names before the choice is made.
    // Only any-state transitions may say "toSelf".
    const std::initializer_list<std::string_view> stateMembers = {"to", "conditions", "fade", "exitTime", "interruptible"};
    const std::initializer_list<std::string_view> anyMembers = {"to", "conditions", "fade", "exitTime", "interruptible", "toSelf"};
    if (Status s = CheckMembers(entry, anyState ? anyMembers : stateMembers, _ctx,
                                anyState ? "an any-state transition" : "a state's transition");
        !s) {
      return s;
    }
    std::string to;
    if (Status s = ReadName(entry, "to", to, _ctx, "a transition"); !s) return s;
    // All state names are known by now, so the target may be the state itself or one further down
    // the file.
    t.target = _c.FindState(to);
    if (t.target < 0) {
      PlaceScope toScope(_ctx, AppendPlace(_ctx.place, "to"));
      return _ctx.Fail(fmt::format("there is no state \"{}\"", to));
    }
    if (auto it = entry.find("conditions"); it != entry.end()) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, "conditions"));
      if (Status s = ReadConditions(*it, t.conditions); !s) return s;
    }
    if (Status s = ReadOptional(entry, "fade", t.fade, _ctx); !s) return s;
    if (t.fade < 0.0f) {
      PlaceScope fadeScope(_ctx, AppendPlace(_ctx.place, "fade"));
      return _ctx.Fail(fmt::format("a fade must not be negative, got {}", t.fade));
    }
    // t.exitTime is assigned only when the member is present and not negative, because the check
    // at the end takes an unassigned one to mean that there is no exit time.
    if (auto it = entry.find("exitTime"); it != entry.end()) {
      PlaceScope exitScope(_ctx, AppendPlace(_ctx.place, "exitTime"));
      float exitTime = 0.0f;
      if (Status s = FieldCodec<float>::Read(*it, exitTime, _ctx); !s) return s;
      if (exitTime < 0.0f) return _ctx.Fail(fmt::format("an exit time must not be negative, got {}", exitTime));
      t.exitTime = exitTime;
    }
    if (Status s = ReadOptional(entry, "interruptible", t.interruptible, _ctx); !s) return s;
    // For a state's own transition this never finds the member, since CheckMembers has already
    // refused it, and toSelf keeps its default.
    if (Status s = ReadOptional(entry, "toSelf", t.toSelf, _ctx); !s) return s;
    // An empty "conditions" list counts as none: {"to": "Run", "conditions": []} fails here, while
    // adding "exitTime": 1 makes it valid.
    if (t.conditions.empty() && !t.exitTime) {
      return _ctx.Fail("a transition needs a condition or an exit time, or it would fire every frame");
    }
    return {};
  }

  Status ReadConditions(const Json& list, std::vector<AnimatorCondition>& out) {
    if (!list.is_array()) return _ctx.Fail("expected a list of conditions, got " + detail::DescribeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      PlaceScope scope(_ctx, AppendPlace(_ctx.place, i));
      const Json& entry = list[i];
      if (Status s = CheckMembers(entry, {"trigger", "bool", "value"}, _ctx, "a condition"); !s) return s;
      const bool isTrigger = entry.contains("trigger");
      // The two are equal when the entry has both members or neither, and both cases are errors.
      // {"trigger": "Jump"} gives true and false, so it passes.
      if (isTrigger == entry.contains("bool")) {
        return _ctx.Fail("a condition names either a \"trigger\" or a \"bool\"");
      }
      if (isTrigger && entry.contains("value")) {
        PlaceScope valueScope(_ctx, AppendPlace(_ctx.place, "value"));
        return _ctx.Fail("a trigger condition holds while the trigger is set; it takes no \"value\"");
      }
      const char* key = isTrigger ? "trigger" : "bool";
      std::string name;
      if (Status s = ReadName(entry, key, name, _ctx, "a condition"); !s) return s;
      AnimatorCondition condition;
      // Only a bool condition can carry "value", for example {"bool": "Grounded", "value": false};
      // without it the condition keeps its default value.
      if (!isTrigger) {
        if (Status s = ReadOptional(entry, "value", condition.value, _ctx); !s) return s;
      }
      condition.parameter = _c.FindParameter(name);
      // Opened only now because ReadName adds the key to the place by itself; opened before that
      // call, the place would hold the key twice. Both failures below then point at the name.
      PlaceScope nameScope(_ctx, AppendPlace(_ctx.place, key));
      if (condition.parameter < 0) return _ctx.Fail(fmt::format("there is no parameter \"{}\"", name));
      const ParameterKind kind = _c._parameters[static_cast<std::size_t>(condition.parameter)].kind;
      const ParameterKind wanted = isTrigger ? ParameterKind::Trigger : ParameterKind::Bool;
      if (kind != wanted) {
        // `key` also serves as the word for the wanted kind, since the member names and the kind
        // names are the same.
        return _ctx.Fail(fmt::format("the parameter \"{}\" is a {}, not a {}", name,
                                     kind == ParameterKind::Trigger ? "trigger" : "bool", key));
      }
      out.push_back(condition);
    }
    return {};
  }

  AnimatorController& _c;
  // Shared by all the Read methods: the file is set once, and the place follows the nesting of the
  // PlaceScope objects.
  detail::RecordReadContext _ctx;
};

const AssetType& AnimatorController::StaticAssetType() {
  // A local static is built on the first call, and every call returns a reference to the same
  // object. The loader reads from `file`, but errors name the asset path.
  static const AssetType type{
      "AnimatorController",
      [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<std::shared_ptr<AnimatorController>> controller = FromJson(json.Value(), assetPath);
        if (!controller) return controller.GetError();
        return std::shared_ptr<Asset>(std::move(controller).Value());
      }};
  return type;
}

Result<std::shared_ptr<AnimatorController>> AnimatorController::FromJson(const Json& json, const std::string& file) {
  auto controller = std::make_shared<AnimatorController>();
  AnimatorControllerReader reader(*controller, file);
  // On failure the partly filled controller is dropped with its only owner, and just the error
  // goes out.
  if (Status s = reader.Read(json); !s) return s.GetError();
  return controller;
}

int AnimatorController::FindParameter(std::string_view name) const {
  // Copies the name into a string for the search, on every call. Conditions avoid this by storing
  // the index found at load.
  auto it = _parameterIndex.find(std::string(name));
  return it == _parameterIndex.end() ? -1 : it->second;
}

int AnimatorController::FindState(std::string_view name) const {
  // A scan from the front; names are unique because ReadStates refuses repeats. During its first
  // pass only the earlier states are in the list, so finding the name there means it is declared
  // twice.
  for (std::size_t i = 0; i < _states.size(); ++i) {
    if (_states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The insertion succeeds only for a new key, so the first call with a key gives true and later
// ones false, for the life of this controller.
bool AnimatorController::ShouldWarnOnce(const std::string& key) const { return _warned.insert(key).second; }

}  // namespace salto
