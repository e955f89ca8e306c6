// The animator's state machine as the game drives it: triggers and bools, which
// transition fires, when a trigger is used up, exit times and fades that may or may not
// be interrupted. Each case is a short script run on a fresh scene.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// States and what leads between them:
//   idle  --Go-->  walk  --Back--> idle        walk --Later--> later
//   idle  --Ready and Steady--> both --Ready false--> idle
//   walk  --Slow (fade 0.3)--> glide --Back--> idle
//   walk  --Quick (fade 0.3, interruptible)--> skate --Back (fade 0.2)--> idle
//   once  (a 1 s clip played once) --exit time 0.5--> idle
//   once  --exit time 0.5 and Go--> walk  (listed after the plain exit, so never used)
//   any state --Any--> once;  any state --Again (toSelf)--> once
constexpr const char* kController = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"}, {"name": "Later", "type": "trigger"},
    {"name": "Slow", "type": "trigger"}, {"name": "Quick", "type": "trigger"},
    {"name": "Any", "type": "trigger"}, {"name": "Again", "type": "trigger"},
    {"name": "Ready", "type": "bool"}, {"name": "Steady", "type": "bool", "default": false}
  ],
  "defaultState": "idle",
  "states": [
    {"name": "idle", "clip": "animations/loop.json", "transitions": [
      {"to": "walk", "conditions": [{"trigger": "Go"}]},
      {"to": "both", "conditions": [{"bool": "Ready"}, {"bool": "Steady"}]}]},
    {"name": "walk", "clip": "animations/loop.json", "transitions": [
      {"to": "idle", "conditions": [{"trigger": "Back"}]},
      {"to": "later", "conditions": [{"trigger": "Later"}]},
      {"to": "glide", "conditions": [{"trigger": "Slow"}], "fade": 0.3},
      {"to": "skate", "conditions": [{"trigger": "Quick"}], "fade": 0.3, "interruptible": true}]},
    {"name": "later", "clip": "animations/loop.json"},
    {"name": "both", "clip": "animations/loop.json", "transitions": [
      {"to": "idle", "conditions": [{"bool": "Ready", "value": false}]}]},
    {"name": "glide", "clip": "animations/loop.json", "transitions": [
      {"to": "idle", "conditions": [{"trigger": "Back"}]}]},
    {"name": "skate", "clip": "animations/loop.json", "transitions": [
      {"to": "idle", "conditions": [{"trigger": "Back"}], "fade": 0.2}]},
    {"name": "once", "clip": "animations/once.json", "transitions": [
      {"to": "idle", "exitTime": 0.5},
      {"to": "walk", "conditions": [{"trigger": "Go"}], "exitTime": 0.5}]}
  ],
  "anyState": [
    {"to": "once", "conditions": [{"trigger": "Any"}]},
    {"to": "once", "conditions": [{"trigger": "Again"}], "toSelf": true}
  ]
})";

// One step of a script, kept as plain data so that a whole scenario reads as a single list. The
// kind decides which of the other fields count, and the rest keep their defaults. The small
// functions below build the steps, and Run carries them out in order against a live animator.
struct Action {
  // The first four kinds drive the animator; the last four only check it and let no time pass.
  enum class Kind { SetTrigger, ResetTrigger, SetBool, Frames, State, TriggerSet, Fading, Normalized } kind;
  // A parameter's name for the trigger and bool kinds, a state's name for State, and empty
  // otherwise.
  std::string name;
  // The value to store for SetBool, the expected answer for TriggerSet and Fading.
  bool flag = false;
  int frames = 0;
  // The expected normalized time, used by Normalized alone.
  float number = 0.0f;
};

// These builders fill the fields by position, so they depend on the order in which Action declares
// them. Moving a field means changing them all.
Action Trigger(std::string name) { return {Action::Kind::SetTrigger, std::move(name)}; }
Action Reset(std::string name) { return {Action::Kind::ResetTrigger, std::move(name)}; }
Action Bool(std::string name, bool value) { return {Action::Kind::SetBool, std::move(name), value}; }
// The empty name and the false are placeholders to reach the frame count, the fourth field.
Action Frames(int n) { return {Action::Kind::Frames, "", false, n}; }
Action ExpectState(std::string name) { return {Action::Kind::State, std::move(name)}; }
Action ExpectSet(std::string name, bool set) { return {Action::Kind::TriggerSet, std::move(name), set}; }
Action ExpectFading(bool fading) { return {Action::Kind::Fading, "", fading}; }
// The time is a fraction of the clip's length, not seconds: one 0.1 s frame is 0.05 of the 2 s
// loop but 0.1 of the 1 s clip.
Action ExpectNormalized(float t) { return {Action::Kind::Normalized, "", false, 0, t}; }

struct Case {
  // Points at a string literal and is shown as the trace when a step fails.
  const char* what;
  std::vector<Action> script;
};

class AnimatorTransitions : public AnimationFixture {
 protected:
  AnimatorTransitions() {
    // The expected times and fade lengths in the scripts are counted in frames of this step. With
    // another step, most of them would no longer fit.
    SetFrameStep(0.1f);
    // A single key is enough, since these tests look at states and times and never at the pose.
    WriteAsset("animations/loop.json", R"({"loop": true, "length": 2, "joints": {"Arm": {"rotation": [[0, [0, 0, 0]]]}}})");
    // Played once over 1 s, so the exit time of 0.5 is reached five frames after the frame that
    // enters the state.
    WriteAsset("animations/once.json", R"({"length": 1, "joints": {"Arm": {"rotation": [[0, [0, 0, 0]], [1, [0, 0, 90]]]}}})");
    WriteAsset("animations/test.controller.json", kController);
  }

  // Loads the scene anew for each case, so no trigger, bool or running fade carries over and the
  // cases can stand in any order.
  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    // A failed assertion leaves only this function, so the caller still goes on to the next case.
    ASSERT_NE(LoadScene(R"({"objects": [{"name": "Rig", "components": [
        {"Skeleton": {"_rootJoint": "Arm"}}, {"Animator": {"_controller": "animations/test.controller.json"}}],
        "children": [{"name": "Arm"}]}]})"),
              nullptr);
    // Fetched after the load because each case gets a new scene with its own animator.
    Animator* animator = Get<Animator>("/Rig");
    ASSERT_NE(animator, nullptr);
    // No frame has run yet: the script's first Frames(1) is the animator's first frame.
    int line = 0;
    for (const Action& a : c.script) {
      // Steps are counted from 1, checks included, so the number in a failure is the position in
      // the script's list.
      SCOPED_TRACE(testing::Message() << "step " << ++line);
      switch (a.kind) {
        case Action::Kind::SetTrigger: animator->SetTrigger(a.name); break;
        case Action::Kind::ResetTrigger: animator->ResetTrigger(a.name); break;
        case Action::Kind::SetBool: animator->SetBool(a.name, a.flag); break;
        // Setting a parameter fires nothing by itself. Transitions are taken while frames run,
        // which is why scripts can still see a trigger set before this step.
        case Action::Kind::Frames: StepFrames(a.frames); break;
        // The checks do not stop the script, so one run shows every step that went wrong.
        case Action::Kind::State: EXPECT_EQ(animator->CurrentStateName(), a.name); break;
        case Action::Kind::TriggerSet: EXPECT_EQ(animator->IsTriggerSet(a.name), a.flag) << a.name; break;
        case Action::Kind::Fading: EXPECT_EQ(animator->IsInTransition(), a.flag); break;
        case Action::Kind::Normalized: EXPECT_NEAR(animator->NormalizedTime(), a.number, 1e-4); break;
      }
    }
    // A misnamed parameter only logs a warning and changes nothing, so a typo in a script could
    // pass unnoticed without this check.
    EXPECT_EQ(GetLog().Count(LogLevel::Warning), 0);
  }
};

TEST_F(AnimatorTransitions, TriggersBoolsExitTimesAndFades) {
  // Entering a state takes a frame at time 0. For the exit time, "Any" enters "once" at 0, four
  // frames bring it to 0.4, and the fifth reaches 0.5 and leaves. For the blocked fade of 0.3 s,
  // two frames after entering "glide" it still runs; the third ends it and fires "Any" in that
  // same frame, ahead of glide's own "Back". "Back" then stays set, as "once" has no use for it.
  // Whether a fade can be cut short is up to the transition that started it, here "Quick", not the
  // one that interrupts.
  const Case cases[] = {
      {"a trigger is used up by the transition it fires",
       {ExpectState("idle"), Trigger("Go"), ExpectSet("Go", true), Frames(1), ExpectState("walk"), ExpectSet("Go", false),
        ExpectNormalized(0.0f), Frames(1), ExpectState("walk"), ExpectNormalized(0.05f)}},
      {"a trigger that no transition of the state can use stays set until one can",
       {Trigger("Later"), Frames(3), ExpectState("idle"), ExpectSet("Later", true), Trigger("Go"), Frames(1),
        ExpectState("walk"), ExpectSet("Later", true), Frames(1), ExpectState("later"), ExpectSet("Later", false)}},
      {"ResetTrigger clears a waiting trigger",
       {Trigger("Later"), Frames(1), Reset("Later"), ExpectSet("Later", false), Trigger("Go"), Frames(3),
        ExpectState("walk")}},
      {"one transition per frame: a second trigger waits for the next",
       {Trigger("Go"), Trigger("Back"), Frames(1), ExpectState("walk"), ExpectSet("Back", true), Frames(1),
        ExpectState("idle"), ExpectSet("Back", false)}},
      {"a trigger fires only transitions that name it; others stay set",
       {Trigger("Go"), Trigger("Slow"), Frames(1), ExpectState("walk"), ExpectSet("Slow", true)}},
      {"an any-state transition fires from whichever state plays",
       {Trigger("Go"), Frames(1), ExpectState("walk"), Trigger("Any"), Frames(1), ExpectState("once"),
        ExpectSet("Any", false)}},
      {"any-state transitions are tried before the state's own",
       {Trigger("Go"), Trigger("Any"), Frames(1), ExpectState("once"), ExpectSet("Go", true)}},
      {"an any-state transition does not re-enter the state that plays, so its trigger waits",
       {Trigger("Any"), Frames(1), ExpectState("once"), Frames(2), Trigger("Any"), Frames(1), ExpectState("once"),
        ExpectNormalized(0.3f), ExpectSet("Any", true)}},
      {"an any-state transition marked toSelf re-enters and restarts the state",
       {Trigger("Any"), Frames(3), ExpectNormalized(0.2f), Trigger("Again"), Frames(1), ExpectState("once"),
        ExpectNormalized(0.0f), ExpectSet("Again", false)}},
      {"every bool condition must hold",
       {Bool("Ready", true), Frames(2), ExpectState("idle"), Bool("Steady", true), Frames(1), ExpectState("both"),
        Bool("Steady", false), Frames(1), ExpectState("both"), Bool("Ready", false), Frames(1), ExpectState("idle")}},
      {"a bool keeps its value; a transition does not clear it",
       {Bool("Ready", true), Bool("Steady", true), Frames(1), ExpectState("both"), Frames(1), ExpectState("both")}},
      {"an exit time holds the transition until that much of the clip has played",
       {Trigger("Any"), Frames(1), ExpectState("once"), Frames(4), ExpectState("once"), ExpectNormalized(0.4f),
        Frames(1), ExpectState("idle")}},
      {"the first transition that can fire wins, in file order",
       {Trigger("Any"), Frames(1), Trigger("Go"), Frames(5), ExpectState("idle"), ExpectSet("Go", true), Frames(1),
        ExpectState("walk"), ExpectSet("Go", false)}},
      {"a fade that may not be interrupted holds back other transitions until it ends",
       {Trigger("Go"), Frames(1), Trigger("Slow"), Frames(1), ExpectState("glide"), ExpectFading(true), Trigger("Back"),
        Trigger("Any"), Frames(2), ExpectState("glide"), ExpectFading(true), ExpectSet("Back", true),
        ExpectSet("Any", true), Frames(1), ExpectState("once"), ExpectSet("Back", true), Frames(1),
        ExpectState("once")}},
      {"an interruptible fade lets the state being entered leave at once",
       {Trigger("Go"), Frames(1), Trigger("Quick"), Frames(1), ExpectState("skate"), ExpectFading(true),
        Trigger("Back"), Frames(1), ExpectState("idle"), ExpectFading(true), ExpectSet("Back", false), Frames(2),
        ExpectFading(false)}},
      {"the default state plays from the first frame; triggers set before it are kept",
       {ExpectState("idle"), Trigger("Go"), Frames(1), ExpectState("walk")}},
      {"a state's time is 0 in the frame it is entered, the default state's too",
       {Frames(1), ExpectNormalized(0.0f), Frames(1), ExpectNormalized(0.05f)}},
  };
  // A failing case is named by its trace, and the remaining ones still run.
  for (const Case& c : cases) Run(c);
}

// A trigger may start set as well as a bool, and it is then used up like one set by the game.
TEST_F(AnimatorTransitions, ParametersStartAtTheirDefaults) {
  // Written to its own path, beside the fixture's controller. It names no default state, so play
  // has to begin in "a", the first in the list, for the transition to "b" to fire.
  WriteAsset("animations/defaults.controller.json", R"({
    "parameters": [{"name": "On", "type": "bool", "default": true}, {"name": "Off", "type": "bool"},
                   {"name": "Armed", "type": "trigger", "default": true}],
    "states": [{"name": "a", "clip": "animations/loop.json",
                "transitions": [{"to": "b", "conditions": [{"trigger": "Armed"}, {"bool": "On"}]}]},
               {"name": "b", "clip": "animations/loop.json"}]
  })");
  // The scene is loaded here rather than through Run, which always uses the fixture's controller.
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "Rig", "components": [
      {"Skeleton": {"_rootJoint": "Arm"}}, {"Animator": {"_controller": "animations/defaults.controller.json"}}],
      "children": [{"name": "Arm"}]}]})"),
            nullptr);
  Animator* animator = Get<Animator>("/Rig");
  // Read before any frame has run: the defaults are in place as soon as the scene is loaded.
  EXPECT_TRUE(animator->GetBool("On"));
  EXPECT_FALSE(animator->GetBool("Off"));
  EXPECT_TRUE(animator->IsTriggerSet("Armed"));
  // No parameter has been set by hand, so the defaults alone must meet both conditions in the very
  // first frame.
  StepFrames(1);
  EXPECT_EQ(animator->CurrentStateName(), "b");
  // Proves that the transition really fired. Had play simply begun in "b", the state check would
  // pass too, but the trigger would still be set.
  EXPECT_FALSE(animator->IsTriggerSet("Armed"));
}

}  // namespace
}  // namespace salto::test
