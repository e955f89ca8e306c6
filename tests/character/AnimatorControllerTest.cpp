// Animation controller files: what a good file gives, and the errors of bad ones.

#include <gtest/gtest.h>

#include "engine/character/AnimatorController.h"
#include "engine/io/AssetCache.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// Both tests write controller JSON to one asset path, load it and look at the Result: the parsed
// controller for a good file, the error text for a bad one. The fixture writes the clips first,
// because a controller pulls in its clips while loading, so a case picks a working or failing clip
// by its path alone. The good file is checked field by field, with names already resolved to
// indices. The bad files form a table, and each must fail with an error that starts with the
// controller's path, followed by the place and the reason.
class AnimatorControllerFiles : public AnimationFixture {
 protected:
  AnimatorControllerFiles() {
    // This clip has no "loop" member, so the state "rest" can only get its false flag from the
    // clip's default.
    WriteAsset("animations/pose.json", R"({"joints": {"A": {"rotation": [[0, [0, 0, 0]]]}}})");
    // It loops on purpose: the state "wave" says "loop": false, and the override would be
    // invisible over a clip that does not loop.
    WriteAsset("animations/wave.json", R"({"loop": true, "joints": {"A": {"rotation": [[0, [0, 0, 0]], [2, [0, 0, 40]]]}}})");
    // The rotation key holds two numbers where Euler angles need three. The bad value is element 1
    // of key 0, hence the place /joints/A/rotation/0/1 in the expected error.
    WriteAsset("animations/broken.json", R"({"joints": {"A": {"rotation": [[0, [0, 0]]]}}})");
  }

  Result<std::shared_ptr<AnimatorController>> Load(const std::string& text) {
    // Every call reuses the same path, so the cache is emptied first. Otherwise a controller kept
    // from an earlier call could be returned in place of the text written below.
    AssetCache::Clear();
    WriteAsset("animations/test.controller.json", text);
    return AssetCache::Load<AnimatorController>("animations/test.controller.json");
  }
};

// The values differ from what an absent member would give, so a member that is read wrongly or
// dropped shows up as a failure.
TEST_F(AnimatorControllerFiles, AGoodFileGivesParametersStatesAndTransitions) {
  Result<std::shared_ptr<AnimatorController>> loaded = Load(R"({
    "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Ready", "type": "bool", "default": true}],
    "defaultState": "wave",
    "states": [
      {"name": "rest", "clip": "animations/pose.json",
       "transitions": [{"to": "wave", "conditions": [{"trigger": "Go"}, {"bool": "Ready", "value": false}],
                        "fade": 0.25, "exitTime": 0.5, "interruptible": true}]},
      {"name": "wave", "clip": "animations/wave.json", "speed": 1.5, "loop": false}
    ],
    "anyState": [{"to": "rest", "conditions": [{"bool": "Ready"}], "toSelf": true}]
  })");
  // Stops here on a failed load, since the lines below take the value out of the Result.
  ASSERT_TRUE(loaded.Ok()) << loaded.GetError().ToString();
  // The reference stays valid because the Result keeps its shared pointer until the test ends.
  const AnimatorController& c = *loaded.Value();
  ASSERT_EQ(c.Parameters().size(), 2u);
  EXPECT_EQ(c.Parameters()[0].kind, ParameterKind::Trigger);
  // "Go" gives no default, so it starts unset; "Ready" below asks for true.
  EXPECT_FALSE(c.Parameters()[0].defaultValue);
  EXPECT_EQ(c.Parameters()[1].kind, ParameterKind::Bool);
  EXPECT_TRUE(c.Parameters()[1].defaultValue);
  // "wave" is listed second, so a controller that just started in its first state would fail here.
  EXPECT_EQ(c.DefaultState(), c.FindState("wave"));

  const AnimatorStateDefinition& rest = c.States()[0];
  EXPECT_TRUE(rest.loop == false && rest.speed == 1.0f);  // the clip's own flag, the default speed
  ASSERT_EQ(rest.transitions.size(), 1u);
  const AnimatorTransition& t = rest.transitions[0];
  // Targets are indices into States(), not names. "rest" is state 0 and points ahead to "wave",
  // state 1, so a transition may name a state that is declared later in the file.
  EXPECT_EQ(t.target, 1);
  ASSERT_EQ(t.conditions.size(), 2u);
  // Conditions refer to Parameters() by index in the same way: "Go" is 0 and "Ready" is 1.
  EXPECT_EQ(t.conditions[0].parameter, 0);
  EXPECT_EQ(t.conditions[1].parameter, 1);
  // The condition asks for "Ready" to be false, which is separate from the parameter's own default
  // of true.
  EXPECT_FALSE(t.conditions[1].value);
  EXPECT_FLOAT_EQ(t.fade, 0.25f);
  // An exit time is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(t.exitTime.has_value());
  EXPECT_FLOAT_EQ(*t.exitTime, 0.5f);
  EXPECT_TRUE(t.interruptible);

  const AnimatorStateDefinition& wave = c.States()[1];
  EXPECT_FALSE(wave.loop);  // the state's "loop" overrides the looping clip
  EXPECT_FLOAT_EQ(wave.speed, 1.5f);
  EXPECT_EQ(wave.clip->AssetPath(), "animations/wave.json");
  ASSERT_EQ(c.AnyStateTransitions().size(), 1u);
  EXPECT_TRUE(c.AnyStateTransitions()[0].toSelf);
  // Without the member the optional stays empty, which is not the same as an exit time of 0.
  EXPECT_FALSE(c.AnyStateTransitions()[0].exitTime.has_value());
}

TEST_F(AnimatorControllerFiles, ABadControllerFileNamesTheFileAndThePlace) {
  // Each case is a whole file; "P" stands for the parameters most cases share.
  const std::string P = R"("parameters": [{"name": "Go", "type": "trigger"}, {"name": "Ready", "type": "bool"}])";
  // The smallest valid state. Cases use it when the fault lies elsewhere, and twice over to get a
  // duplicate name.
  const std::string S = R"({"name": "rest", "clip": "animations/pose.json"})";
  struct Case {
    std::string text;
    std::string error;  // the whole error text after "animations/test.controller.json: "
  };
  // Places are paths of member names and indices counted from 0, so the second "rest" is at
  // /states/1/name. Texts are kept valid apart from the fault under test: the negative fade comes
  // with "exitTime": 1, or the missing condition would be a fault too. One case has two faults, an
  // empty state list and an unknown member, and expects the unknown member to be reported first. A
  // clip's failure is nested: the controller's place, then the clip's path and its own error.
  const Case cases[] = {
      {"[]", "expected a controller object, got an array of 0"},
      {"{" + P + "}", "a controller needs the member \"states\""},
      {R"({"states": [], "transitions": []})", "at /transitions: a controller has no member \"transitions\""},
      {R"({"states": []})", "at /states: expected a list of one or more states"},
      {R"({"parameters": [{"name": "Go", "type": "int"}], "states": [)" + S + "]}",
       "at /parameters/0/type: a parameter's type is \"trigger\" or \"bool\", not \"int\""},
      {R"({"parameters": [{"type": "bool"}], "states": [)" + S + "]}", "at /parameters/0: a parameter needs the member \"name\""},
      {R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "Go", "type": "bool"}], "states": [)" + S + "]}",
       "at /parameters/1/name: the parameter \"Go\" is declared twice"},
      {R"({"parameters": [{"name": "Go", "type": "trigger", "default": 1}], "states": [)" + S + "]}",
       "at /parameters/0/default: expected true or false"},
      {"{" + P + R"(, "states": [)" + S + ", " + S + "]}", "at /states/1/name: the state \"rest\" is declared twice"},
      {"{" + P + R"(, "states": [{"name": "rest"}]})", "at /states/0: a state needs the member \"clip\""},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "speed": -1}]})",
       "at /states/0/speed: a state's speed must not be negative"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/none.json"}]})",
       "at /states/0/clip: cannot load the clip \"animations/none.json\": animations/none.json: the file does not exist"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/broken.json"}]})",
       "at /states/0/clip: cannot load the clip \"animations/broken.json\": animations/broken.json: at "
       "/joints/A/rotation/0/1: expected Euler angles"},
      {"{" + P + R"(, "defaultState": "run", "states": [)" + S + "]}", "at /defaultState: there is no state \"run\""},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "run", "conditions": [{"trigger": "Go"}]}]}]})",
       "at /states/0/transitions/0/to: there is no state \"run\""},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"trigger": "Jump"}]}]}]})",
       "at /states/0/transitions/0/conditions/0/trigger: there is no parameter \"Jump\""},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"bool": "Go"}]}]}]})",
       "at /states/0/transitions/0/conditions/0/bool: the parameter \"Go\" is a trigger, not a bool"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"trigger": "Ready"}]}]}]})",
       "at /states/0/transitions/0/conditions/0/trigger: the parameter \"Ready\" is a bool, not a trigger"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"trigger": "Go", "value": false}]}]}]})",
       "at /states/0/transitions/0/conditions/0/value: a trigger condition holds while the trigger is set"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"trigger": "Go", "bool": "Ready"}]}]}]})",
       "at /states/0/transitions/0/conditions/0: a condition names either a \"trigger\" or a \"bool\""},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "conditions": [{"bool": "Ready", "value": "no"}]}]}]})",
       "at /states/0/transitions/0/conditions/0/value: expected true or false"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [{"to": "rest"}]}]})",
       "at /states/0/transitions/0: a transition needs a condition or an exit time"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "exitTime": 1, "fade": -0.1}]}]})",
       "at /states/0/transitions/0/fade: a fade must not be negative"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "exitTime": -1}]}]})",
       "at /states/0/transitions/0/exitTime: an exit time must not be negative"},
      {"{" + P + R"(, "states": [{"name": "rest", "clip": "animations/pose.json", "transitions": [
          {"to": "rest", "exitTime": 1, "toSelf": true}]}]})",
       "at /states/0/transitions/0/toSelf: a state's transition has no member \"toSelf\""},
      {"{" + P + R"(, "states": [)" + S + R"(], "anyState": [{"to": "jump", "conditions": [{"trigger": "Go"}]}]})",
       "at /anyState/0/to: there is no state \"jump\""},
      {"{" + P + R"(, "states": [)" + S + R"(], "anyState": {"to": "rest"}})", "at /anyState: expected a list of transitions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<std::shared_ptr<AnimatorController>> loaded = Load(c.text);
    // An assertion, because there is no error to read after a successful load. It leaves the test,
    // so later cases do not run.
    ASSERT_FALSE(loaded.Ok());
    const std::string text = loaded.GetError().ToString();
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" check. Text after the expected part is accepted, and a mismatch prints the full error.
    EXPECT_EQ(text.rfind("animations/test.controller.json: " + c.error, 0), 0u) << text;
  }
}

}  // namespace
}  // namespace salto::test
