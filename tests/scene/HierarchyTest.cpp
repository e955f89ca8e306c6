// The object model: finding components, handles that outlive their targets, sibling
// order, persistence across loads, and copies made at run time.

#include <gtest/gtest.h>

#include "engine/io/ComponentRegistry.h"
#include "engine/io/Instantiate.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Approx.h"
#include "tests/support/Recorder.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

/// An interface some components implement, to look components up by it.
class IProbe {
 public:
  virtual ~IProbe() = default;
  virtual int Value() const = 0;
};

// Lets the tests look one component up both by its class and by an interface that is not itself a
// Component.
class Probe final : public Component, public IProbe {
  SALTO_COMPONENT(Probe)

 public:
  // The names given here are the keys under "Probe" in the scene text below.
  static void Reflect(FieldBuilder<Component>& f) {
    f.Add("value", &Probe::value);
    f.Add("target", &Probe::target);
    f.Add("peer", &Probe::peer);
  }
  int Value() const override { return value; }

  int value = 0;
  // Written in the scene as a path: "./Hidden" starts at the object holding the component,
  // "/Outside" at the top of the scene.
  Handle<SceneObject> target;
  // The path names an object, but the handle ends up on that object's Probe.
  Handle<Probe> peer;
};

class HierarchyTest : public SceneFixture {
 protected:
  HierarchyTest() {
    // The scene text names both component types, so they are registered before the load that has
    // to build them.
    Recorder::Register();
    ComponentRegistry::Register<Probe>();
    // The values 1, 2 and 3 tell the probes apart in the lookups. Deep is active itself but
    // inactive in the hierarchy, because its parent Hidden is.
    LoadScene(R"({"objects": [
      {"name": "Root", "components": [{"Probe": {"value": 1, "target": "./Hidden", "peer": "./Hidden/Deep"}}],
       "children": [
         {"name": "Hidden", "active": false, "position": [0, 1, 0],
          "children": [{"name": "Deep", "components": [{"Probe": {"value": 3, "target": "/Outside"}}]}]},
         {"name": "Visible", "components": [{"Probe": {"value": 2}}]}
       ]},
      {"name": "Outside", "components": [{"Recorder": {"label": "outside"}}]}
    ]})");
  }
};

TEST_F(HierarchyTest, FindsComponentsByClassAndInterface) {
  SceneObject* root = Find("/Root");
  EXPECT_EQ(root->GetComponent<IProbe>()->Value(), 1);
  EXPECT_EQ(root->GetComponent<Transform>(), &root->GetTransform());
  // Inactive objects are searched only when asked to.
  EXPECT_EQ(root->GetComponentsInChildren<IProbe>().size(), 2u);
  // The third is Deep's probe, below the inactive Hidden.
  EXPECT_EQ(root->GetComponentsInChildren<IProbe>(true).size(), 3u);
  SceneObject* deep = Find("/Root/Hidden/Deep");
  // The search begins at the object itself, so Deep finds its own probe.
  EXPECT_EQ(deep->GetComponentInParent<Probe>()->value, 3);
  // Hidden has no Probe, so the search from there climbs to Root and finds 1.
  EXPECT_EQ(deep->GetTransform().Parent()->GetSceneObject().GetComponentInParent<Probe>()->value, 1);
  EXPECT_EQ(GetEngine().ActiveScene()->FindComponent<Recorder>()->label, "outside");
  EXPECT_EQ(GetEngine().FindComponents<IProbe>(true).size(), 3u);
}

TEST_F(HierarchyTest, ReferencesResolveRelativeAndAbsolutePaths) {
  auto* rootProbe = Find("/Root")->GetComponent<Probe>();
  EXPECT_EQ(rootProbe->target.Get(), Find("/Root/Hidden"));
  EXPECT_EQ(rootProbe->peer->value, 3);
  EXPECT_EQ(Find("/Root/Hidden/Deep")->GetComponent<Probe>()->target.Get(), Find("/Outside"));
}

TEST_F(HierarchyTest, HandlesKnowWhenTheirTargetIsGone) {
  Handle<SceneObject> outside(Find("/Outside"));
  // Taken while the object is alive, to show that a component's handle dies together with its
  // object.
  Handle<Recorder> recorder(outside->GetComponent<Recorder>());
  SceneObject::Destroy(outside.Get());
  EXPECT_TRUE(IsAlive(outside));  // destruction waits for the end of the pass
  EXPECT_TRUE(outside->IsPendingDestroy());
  StepFrames(1);
  EXPECT_FALSE(IsAlive(outside));
  EXPECT_FALSE(IsAlive(recorder));
  EXPECT_EQ(outside.Get(), nullptr);
  // Get() answers null for a dead target, while going through the arrow throws, so test a handle
  // before using it that way.
  EXPECT_THROW(outside->Name(), AssertionFailure);
}

TEST_F(HierarchyTest, SiblingOrder) {
  SceneObject* root = Find("/Root");
  SceneObject* visible = Find("/Root/Visible");
  EXPECT_EQ(visible->SiblingIndex(), 1u);
  // Hidden starts at index 0 and Visible at 1; this swaps them, and SetAsLastSibling below swaps
  // them back.
  visible->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), visible);
  EXPECT_EQ(visible->SiblingIndex(), 0u);
  visible->SetAsLastSibling();
  EXPECT_EQ(root->Child(1), visible);
}

TEST_F(HierarchyTest, PersistentObjectsSurviveASingleLoad) {
  SceneObject* outside = Find("/Outside");
  outside->MarkPersistent();
  // Drops the calls recorded while the fixture's scene loaded, so that whatever is found later
  // comes from the second load.
  Recorder::Journal().clear();
  LoadScene(R"({"objects": [{"name": "Next"}]})");
  EXPECT_TRUE(IsAlive(outside));
  EXPECT_TRUE(outside->ActiveInHierarchy());
  EXPECT_EQ(Find("/Root"), nullptr);
  EXPECT_EQ(Find("/Outside"), outside);
  EXPECT_TRUE(Recorder::Journal().empty());  // moving it did not deactivate it
}

TEST_F(HierarchyTest, CopyKeepsLocalPlacementActiveFlagAndMapsInnerReferences) {
  SceneObject* root = Find("/Root");
  SceneObject* visible = Find("/Root/Visible");
  // The new parent lies inside the object being copied, so the copy hangs below its own source and
  // the path holds Root twice.
  SceneObject* copy = Instantiate(*root, visible);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), visible);
  EXPECT_EQ(copy->Path(), "/Root/Visible/Root");
  SceneObject* hiddenCopy = copy->FindChild("Hidden");
  ASSERT_NE(hiddenCopy, nullptr);
  EXPECT_FALSE(hiddenCopy->ActiveSelf());
  EXPECT_TRUE(VecNear(hiddenCopy->GetTransform().LocalPosition(), Vec3(0, 1, 0)));
  auto* probe = copy->GetComponent<Probe>();
  EXPECT_EQ(probe->value, 1);
  EXPECT_EQ(probe->target.Get(), hiddenCopy);                       // inside: the copy
  EXPECT_EQ(probe->peer.Get(), hiddenCopy->FindChild("Deep")->GetComponent<Probe>());
  EXPECT_EQ(hiddenCopy->FindChild("Deep")->GetComponent<Probe>()->target.Get(), Find("/Outside"));  // outside: kept
}

TEST_F(HierarchyTest, ObjectsCreatedAtRunTimeGoIntoTheActiveScene) {
  // Lets Outside's recorder have its OnStart now, so that only the new one starts in the frame
  // compared below.
  StepFrames(1);
  Recorder::Journal().clear();
  SceneObject* made = GetEngine().ActiveScene()->CreateObject("Made");
  // OnCreate and OnActivate run inside this call, before the label is set, which is why they are
  // journaled under the default "R".
  auto* recorder = made->AddComponent<Recorder>();
  recorder->label = "made";
  SceneObject* child = made->CreateChild("Kid");
  EXPECT_EQ(child->Path(), "/Made/Kid");
  EXPECT_TRUE(child->ActiveInHierarchy());
  // Two frames of 1/60 s add up to about 0.033 s, enough for one physics step of 0.02 s; the first
  // frame alone was too short for any.
  StepFrames(1);
  EXPECT_EQ(Recorder::Journal(),
            (std::vector<std::string>{"R.OnCreate", "R.OnActivate", "made.OnStart", "outside.OnPhysicsStep",
                                      "made.OnPhysicsStep", "outside.OnUpdate", "made.OnUpdate", "outside.OnLateUpdate",
                                      "made.OnLateUpdate"}));
}

}  // namespace
}  // namespace salto::test
