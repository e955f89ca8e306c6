// The lifecycle order of components, as a table of scenarios: each builds a scene of
// Recorder components, acts on it, and compares the journal of calls.

#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/SceneObject.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

using Journal = std::vector<std::string>;

// A and its child A1 are active and B is an inactive root. Each label is the prefix of that
// recorder's journal entries, as in "a1.OnStart".
constexpr const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"Recorder": {"label": "a"}}],
   "children": [{"name": "A1", "components": [{"Recorder": {"label": "a1"}}]}]},
  {"name": "B", "active": false, "components": [{"Recorder": {"label": "b"}}]}
]})";

struct Scenario;
// GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name
// instead of dumping the struct's bytes.
void PrintTo(const Scenario& scenario, std::ostream* os);

struct Scenario {
  const char* name;
  const char* scene;
  std::function<void(SceneFixture&)> act;  // runs after the load; journal cleared before
  Journal expected;
  // False keeps the OnCreate and OnActivate calls of the load itself in the comparison.
  bool clearAfterLoad = true;
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class LifecycleTest : public SceneFixture, public ::testing::WithParamInterface<Scenario> {
 protected:
  LifecycleTest() {
    Recorder::Register();
    // The journal is static and outlives a test, so entries of an earlier one have to go before
    // the load.
    Recorder::Journal().clear();
  }
  Recorder* RecorderOf(const char* path) { return Find(path)->GetComponent<Recorder>(); }
};

// Searches the loaded scenes in order and takes the first object at the path. Gives null when
// there is no such object or it has no Recorder; the scenarios use the result unchecked, so their
// paths must exist.
Recorder* R(SceneFixture& f, const char* path) {
  SceneObject* o = nullptr;
  for (Scene* s : f.GetEngine().LoadedScenes()) {
    if ((o = s->Find(path)) != nullptr) break;
  }
  return o != nullptr ? o->GetComponent<Recorder>() : nullptr;
}

// Each row gives a name, a scene, the action and the exact journal expected after it. Rows that
// step one frame and then clear the journal do so to get the OnStart calls out of the way.
const Scenario kScenarios[] = {
    {"SceneLoadCreatesAllThenActivatesInFileOrder", kTwoObjects,
     [](SceneFixture& f) { f.StepFrames(1); },
     {"a.OnCreate", "a1.OnCreate", "b.OnCreate", "a.OnActivate", "a1.OnActivate",
      // frame 1: starts, then a frame's calls (no physics step: 1/60 s < 0.02 s)
      "a.OnStart", "a1.OnStart", "a.OnUpdate", "a1.OnUpdate", "a.OnLateUpdate", "a1.OnLateUpdate"},
     false},
    {"ObjectActivatedMidFrameStartsNextFrame", kTwoObjects,
     [](SceneFixture& f) {
       f.StepFrames(1);
       Recorder::Journal().clear();
       // The hook stays set for both frames; the ActiveSelf test makes it act only in the first. B
       // activates at once, between the updates of A and A1, but gets no update in that frame.
       R(f, "/A")->onUpdate = [&f](Recorder&) {
         if (SceneObject* b = f.GetEngine().ActiveScene()->Find("/B"); !b->ActiveSelf()) b->SetActive(true);
       };
       f.StepFrames(2);
     },
     {"a.OnUpdate", "b.OnActivate", "a1.OnUpdate", "a.OnLateUpdate", "a1.OnLateUpdate",
      "b.OnStart", "a.OnUpdate", "a1.OnUpdate", "b.OnUpdate", "a.OnLateUpdate", "a1.OnLateUpdate", "b.OnLateUpdate"}},
    {"ComponentAddedAtRunTime", kTwoObjects,
     [](SceneFixture& f) {
       f.StepFrames(1);
       Recorder::Journal().clear();
       auto* added = f.GetEngine().ActiveScene()->Find("/A/A1")->AddComponent<Recorder>();
       // Marks the return from AddComponent: entries before it were made inside the call.
       Recorder::Journal().push_back("added");
       added->label = "new";
       f.StepFrames(1);
     },
     // The new component's OnCreate and OnActivate ran inside AddComponent with the default label.
     {"R.OnCreate", "R.OnActivate", "added", "new.OnStart", "a.OnUpdate", "a1.OnUpdate", "new.OnUpdate",
      "a.OnLateUpdate", "a1.OnLateUpdate", "new.OnLateUpdate"}},
    {"DestroyDuringUpdateRunsAtEndOfPass", kTwoObjects,
     [](SceneFixture& f) {
       f.StepFrames(1);
       Recorder::Journal().clear();
       R(f, "/A")->onUpdate = [](Recorder& r) { SceneObject::Destroy(&r.GetSceneObject()); };
       f.StepFrames(1);
       // Nothing may follow this marker, which shows that the destruction was finished within the
       // frame before.
       Recorder::Journal().push_back("frame 2");
       f.StepFrames(1);
     },
     // Children go first; the destroyed objects still finish the frame's passes.
     {"a.OnUpdate", "a1.OnUpdate", "a.OnLateUpdate", "a1.OnLateUpdate", "a1.OnDeactivate", "a.OnDeactivate",
      "a1.OnDestroy", "a.OnDestroy", "frame 2"}},
    {"DeactivateThenReactivate", kTwoObjects,
     [](SceneFixture& f) {
       f.StepFrames(1);
       Recorder::Journal().clear();
       SceneObject* a = f.GetEngine().ActiveScene()->Find("/A");
       // Deactivating goes from child to parent and activating from parent to child; the frame
       // stepped in between adds no entries.
       a->SetActive(false);
       f.StepFrames(1);
       a->SetActive(true);
       f.StepFrames(1);
     },
     // No second OnStart; inactive objects get no calls.
     {"a1.OnDeactivate", "a.OnDeactivate", "a.OnActivate", "a1.OnActivate", "a.OnUpdate", "a1.OnUpdate",
      "a.OnLateUpdate", "a1.OnLateUpdate"}},
    {"DisabledComponentGetsNoCallsButKeepsItsObject", kTwoObjects,
     [](SceneFixture& f) {
       f.StepFrames(1);
       Recorder::Journal().clear();
       // Only A's component is switched off. The object stays active, so A1 below it goes on
       // getting its calls.
       R(f, "/A")->SetEnabled(false);
       f.StepFrames(1);
     },
     {"a.OnDeactivate", "a1.OnUpdate", "a1.OnLateUpdate"}},
    {"DeactivatedBeforeFirstFrameNeverStarts", kTwoObjects,
     [](SceneFixture& f) {
       // The load has already activated A1, so it gets OnDeactivate, but OnStart waits for the
       // first frame and so never comes.
       f.GetEngine().ActiveScene()->Find("/A/A1")->SetActive(false);
       f.StepFrames(1);
     },
     {"a1.OnDeactivate", "a.OnStart", "a.OnUpdate", "a.OnLateUpdate"}},
    {"SceneReplacedDestroysEverything", kTwoObjects,
     [](SceneFixture& f) { f.LoadScene(R"({"objects": [{"name": "C", "components": [{"Recorder": {"label": "c"}}]}]})"); },
     // Roots go last first; inactive B never activated, so it is only destroyed.
     {"b.OnDestroy", "a1.OnDeactivate", "a.OnDeactivate", "a1.OnDestroy", "a.OnDestroy", "c.OnCreate",
      "c.OnActivate"}},
};

TEST_P(LifecycleTest, JournalMatches) {
  const Scenario& scenario = GetParam();
  ASSERT_NE(LoadScene(scenario.scene), nullptr);
  if (scenario.clearAfterLoad) Recorder::Journal().clear();
  scenario.act(*this);
  // Physics steps depend on the accumulator; their order is checked on its own below.
  Journal journal = Recorder::Journal();
  // A scenario that steps two frames reaches 2/60 s, more than 0.02 s, and so would have physics
  // calls among its entries.
  std::erase_if(journal, [](const std::string& call) { return call.ends_with(".OnPhysicsStep"); });
  EXPECT_EQ(journal, scenario.expected);
}

// The scenario's name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SceneFixture, PhysicsStepsComeBeforeUpdateAndReadThePhysicsStep) {
  // This test uses SceneFixture directly, so it registers the component and empties the journal
  // itself, as LifecycleTest's constructor does for the table.
  Recorder::Register();
  Recorder::Journal().clear();
  ASSERT_NE(LoadScene(R"({"objects": [{"name": "A", "components": [{"Recorder": {"label": "a"}}]}]})"), nullptr);
  float seenStep = 0;
  Find("/A")->GetComponent<Recorder>()->onPhysicsStep = [&](Recorder&) { seenStep = Time::DeltaTime(); };
  SetFrameStep(0.05f);  // two and a half physics steps per frame
  StepFrames(1);
  // The 0.05 s frame holds two whole steps of 0.02 s and leaves 0.01 s over. OnStart comes before
  // the first of them.
  const Journal expected = {"a.OnCreate", "a.OnActivate", "a.OnStart", "a.OnPhysicsStep", "a.OnPhysicsStep",
                            "a.OnUpdate", "a.OnLateUpdate"};
  EXPECT_EQ(Recorder::Journal(), expected);
  // Inside OnPhysicsStep, DeltaTime gives the physics step and not the frame's 0.05 s.
  EXPECT_FLOAT_EQ(seenStep, 0.02f);
}

}  // namespace
}  // namespace salto::test
