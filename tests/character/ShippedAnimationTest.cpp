// The shipped animation content: the controllers carry every parameter the game sets,
// the girl's controller follows the game through a level, her clips fit her skeleton
// and keep her feet on the ground where she stands, and the ramp and ring animate.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/character/AnimatorController.h"
#include "engine/io/AssetCache.h"
#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// Both fixtures below derive from this one. Its constructor runs before theirs, so the shipped
// assets are already selected when GirlController loads its scene during construction.
class ShippedAnimation : public AnimationFixture {
 protected:
  ShippedAnimation() { UseShippedAssets(); }
};

TEST_F(ShippedAnimation, ControllersDeclareTheParametersTheGameSets) {
  using K = ParameterKind;
  struct Case {
    const char* controller;
    std::vector<std::pair<const char*, K>> parameters;
  };
  // The loop walks this list, not the controller's own parameters, so an extra parameter in a
  // controller goes unnoticed while a missing or differently typed one fails. A parameter the game
  // starts to set has to be added here to be covered.
  const Case cases[] = {
      {"animations/girl.controller.json",
       {{"Walk", K::Trigger}, {"Jump", K::Trigger}, {"Group", K::Trigger}, {"Bar", K::Trigger}, {"Fly", K::Trigger},
        {"Ground", K::Trigger}, {"Idle", K::Trigger}, {"PoolUp", K::Trigger}, {"IsSalt", K::Bool}, {"IsSlide", K::Bool},
        {"IsSlideBottom", K::Bool}}},
      {"animations/ramp.controller.json", {{"Play", K::Trigger}, {"Idle", K::Trigger}}},
      {"animations/ring.controller.json", {{"Play", K::Trigger}, {"Hit", K::Trigger}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    Result<std::shared_ptr<AnimatorController>> loaded = AssetCache::Load<AnimatorController>(c.controller);
    ASSERT_TRUE(loaded.Ok()) << loaded.GetError().ToString();
    for (const auto& [name, kind] : c.parameters) {
      const int index = loaded.Value()->FindParameter(name);
      // Fatal on purpose: the index is cast to std::size_t below, where a -1 would become a huge
      // subscript.
      ASSERT_GE(index, 0) << name;
      EXPECT_EQ(loaded.Value()->Parameters()[static_cast<std::size_t>(index)].kind, kind) << name;
      // A parameter that defaulted to true would act on the controller before the game had set
      // anything.
      EXPECT_FALSE(loaded.Value()->Parameters()[static_cast<std::size_t>(index)].defaultValue) << name;
    }
  }
}

/// One step of the game's road through a level: what the game sets, then how long it
/// waits, then the state the girl should show.
struct Beat {
  const char* what;
  // Triggers are set first, then the bools, and only then does time run, so the controller meets
  // all of a beat's settings together.
  std::vector<const char*> triggers;
  // A bool keeps its value through later beats until one of them sets it again; an empty list
  // leaves the earlier values standing.
  std::vector<std::pair<const char*, bool>> bools;
  // Simulated seconds counted from this beat's settings. The state is compared once, at their end,
  // so states passed through on the way are not seen.
  double seconds;
  const char* state;
};

class GirlController : public ShippedAnimation {
 protected:
  GirlController() {
    LoadScene(R"({"objects": [{"prefab": "characters/girl_skeleton.json", "name": "Girl",
        "components": [{"Animator": {"_controller": "animations/girl.controller.json"}}]}]})");
    animator = Get<Animator>("/Girl");
  }

  // Each beat starts from the state the one before left behind. A wrong state does not stop the
  // run, so one missed transition can make later beats fail too; the first failure in the output
  // is the one to look at.
  void Play(const std::vector<Beat>& beats) {
    for (const Beat& beat : beats) {
      SCOPED_TRACE(beat.what);
      for (const char* trigger : beat.triggers) animator->SetTrigger(trigger);
      for (const auto& [name, value] : beat.bools) animator->SetBool(name, value);
      RunFor(beat.seconds);
      EXPECT_EQ(animator->CurrentStateName(), beat.state);
    }
    // Every trigger the game set was used; none waits to fire at a wrong moment later.
    for (const AnimatorParameter& p : animator->GetController()->Parameters()) {
      // Bools are left out because they hold a lasting condition and may rightly stay true at the
      // end, while a trigger is meant to be used up by a transition.
      if (p.kind == ParameterKind::Trigger) {
        EXPECT_FALSE(animator->IsTriggerSet(p.name)) << p.name << " is still set";
      }
    }
    EXPECT_EQ(GetLog().Count(LogLevel::Warning), 0);
  }

  // Looked up once after the scene is loaded, and valid only as long as that scene's Girl exists.
  Animator* animator = nullptr;
};

// Jump and Group are set in the same beat, so Group has to stay pending while the take-off plays:
// after 0.1 s she is in "takeoff", and 0.4 s later, with nothing more set, in "group". Both
// empty-handed beats and the closing trigger check in Play depend on that waiting.
TEST_F(GirlController, FollowsARunOverRampsAndABarToTheFinishLine) {
  Play({
      {"waiting for the start", {}, {}, 0.5, "idle"},
      {"the game starts", {"Walk"}, {}, 0.5, "run"},
      {"a ramp launches her: take-off, then the tuck", {"Jump", "Group"}, {{"IsSlide", false}, {"IsSlideBottom", false}}, 0.1,
       "takeoff"},
      {"the take-off plays out before the tuck", {}, {}, 0.4, "group"},
      {"holding the screen rolls her into a ball", {}, {{"IsSalt", true}}, 0.3, "salto"},
      {"letting go opens her again", {}, {{"IsSalt", false}}, 0.3, "group"},
      {"a tap and release too quick to tuck changes nothing", {}, {{"IsSalt", false}}, 0.1, "group"},
      {"another ramp while airborne gathers her again", {"Group"}, {{"IsSlide", false}, {"IsSlideBottom", false}}, 0.2,
       "group"},
      {"she grips a bar", {"Bar"}, {{"IsSlide", false}, {"IsSlideBottom", false}}, 0.5, "hang"},
      {"a tap lets go", {"Fly"}, {}, 0.1, "fly"},
      {"a hold after letting go tucks her once the release has played a moment", {}, {{"IsSalt", true}}, 0.4, "salto"},
      {"she lets go of the screen", {}, {{"IsSalt", false}}, 0.3, "group"},
      {"she lands on the finish line", {"Ground"}, {}, 0.5, "landing"},
      {"she walks to the end point", {"Walk"}, {}, 1.0, "run"},
      {"she stops and turns around", {"Idle"}, {}, 0.5, "idle"},
  });
}

// When the pipe turns her, IsSlide is still true from the beat before, so "slideBottom" has to win
// with both bools set. Near the end "poolUp" gives way to "idle" without a trigger, and the last
// Idle then arrives while she already stands idle; it must still be used up, or Play reports it as
// left over.
TEST_F(GirlController, FollowsPipesSlidesAndAPoolFinish) {
  Play({
      {"the game starts", {"Walk"}, {}, 0.3, "run"},
      {"she enters a pipe belly down from the run", {}, {{"IsSlideBottom", true}}, 0.4, "slideBottom"},
      {"holding in the pipe tucks her", {}, {{"IsSalt", true}}, 0.3, "salto"},
      {"releasing in the pipe brings back the slide pose", {}, {{"IsSalt", false}}, 0.4, "slideBottom"},
      {"a ramp after the pipe launches her", {"Jump", "Group"}, {{"IsSlide", false}, {"IsSlideBottom", false}}, 0.6,
       "group"},
      {"the next pipe on her back from the air", {}, {{"IsSlide", true}}, 0.4, "slide"},
      {"the pipe turns her belly down", {}, {{"IsSlideBottom", true}}, 0.4, "slideBottom"},
      {"a ramp in the air after it", {"Group"}, {{"IsSlide", false}, {"IsSlideBottom", false}}, 0.3, "group"},
      {"she falls into the pool", {"PoolUp"}, {}, 0.5, "poolUp"},
      {"she climbs out and stands", {}, {}, 1.5, "idle"},
      {"the pool's walk ends and she turns", {"Idle"}, {}, 0.5, "idle"},
  });
}

TEST_F(GirlController, EveryClipFitsTheSkeletonAndEveryStateWritesAFinitePose) {
  // A frame runs before the warnings are counted, so that the Animator has been at work with its
  // controller by then.
  StepFrames(1);
  EXPECT_EQ(GetLog().Count(LogLevel::Warning), 0);  // no clip names a joint she lacks
  Skeleton* skeleton = Get<Skeleton>("/Girl");
  const AnimatorController& controller = *animator->GetController();
  for (const AnimatorStateDefinition& state : controller.States()) {
    SCOPED_TRACE(state.name);
    // Without this check a clip with no curves would pass, as the loop over its curves would have
    // nothing to test.
    EXPECT_FALSE(state.clip->Curves().empty());
    for (const JointCurves& curves : state.clip->Curves()) EXPECT_GE(skeleton->FindJoint(curves.joint), 0) << curves.joint;
    for (float t = 0.0f; t <= state.clip->Length(); t += 0.05f) {
      // The clip is put on the skeleton directly, past the controller and its cross-fades. No
      // frame is stepped between posing and measuring, so the Animator has no chance to write over
      // the pose.
      PoseSkeleton(*skeleton, *state.clip, t);
      for (std::size_t i = 0; i < skeleton->JointCount(); ++i) {
        // The scene gives the girl no position of her own, so the length of this vector can serve
        // as the joint's distance from her root.
        const Vec3 p = skeleton->Joint(i).Position();
        ASSERT_TRUE(math::IsFinite(p)) << skeleton->JointName(i) << " at " << t;
        // Nothing flies apart: every joint stays within her reach of her root.
        EXPECT_LT(glm::length(p), 2.2f) << skeleton->JointName(i) << " at " << t;
      }
    }
  }
}

TEST_F(GirlController, FeetStayOnTheGroundWhereSheStands) {
  Skeleton* skeleton = Get<Skeleton>("/Girl");
  Transform& leftToes = *skeleton->FindJointTransform("LeftToes");
  Transform& rightToes = *skeleton->FindJointTransform("RightToes");
  Transform& leftFoot = *skeleton->FindJointTransform("LeftFoot");
  Transform& rightFoot = *skeleton->FindJointTransform("RightFoot");
  // The checks below ask which foot is not excluded: Both passes `!= Right` and `!= Left` and
  // tests both feet, while Left passes only the first and tests the left foot alone.
  enum Feet { Both, Left, Right };
  struct Case {
    const char* clip;
    std::vector<float> times;
    Feet planted;
  };
  // Only moments with a foot on the ground are listed. The run appears twice because its feet take
  // turns: the left one is planted at 0 s, the right one at 0.33 s.
  const Case cases[] = {
      {"animations/girl_idle.json", {0.0f, 0.7f, 1.5f, 2.2f, 2.9f}, Both},
      {"animations/girl_landing.json", {0.0f, 0.05f, 0.1f, 0.15f, 0.3f, 0.5f}, Both},
      {"animations/girl_takeoff.json", {0.0f, 0.06f, 0.12f}, Both},
      {"animations/girl_pool_up.json", {1.5f}, Both},
      {"animations/girl_run.json", {0.0f}, Left},
      {"animations/girl_run.json", {0.33f}, Right},
  };
  for (const Case& c : cases) {
    Result<std::shared_ptr<AnimationClip>> clip = AssetCache::Load<AnimationClip>(c.clip);
    ASSERT_TRUE(clip.Ok()) << clip.GetError().ToString();
    for (float t : c.times) {
      SCOPED_TRACE(testing::Message() << c.clip << " at " << t << " s");
      PoseSkeleton(*skeleton, *clip.Value(), t);
      if (c.planted != Right) {
        // Toes may lie up to 4 cm above or below the ground. The foot joint sits higher, so it is
        // held between 0.04 and 0.12 m, which also catches a foot tipped up on its toes.
        EXPECT_NEAR(leftToes.Position().y, 0.0f, 0.04f);
        EXPECT_NEAR(leftFoot.Position().y, 0.08f, 0.04f);
      }
      if (c.planted != Left) {
        EXPECT_NEAR(rightToes.Position().y, 0.0f, 0.04f);
        EXPECT_NEAR(rightFoot.Position().y, 0.08f, 0.04f);
      }
    }
  }
  // Through the whole run cycle no foot sinks into the ground.
  Result<std::shared_ptr<AnimationClip>> run = AssetCache::Load<AnimationClip>("animations/girl_run.json");
  ASSERT_TRUE(run.Ok());
  for (float t = 0.0f; t < run.Value()->Length(); t += 0.02f) {
    PoseSkeleton(*skeleton, *run.Value(), t);
    // The lower of the two toes decides, so one check covers both feet. There is no upper bound,
    // since a lifted foot is part of a run.
    EXPECT_GT(std::min(leftToes.Position().y, rightToes.Position().y), -0.04f) << t;
  }
}

TEST_F(GirlController, TheRunSwingsArmsAgainstLegs) {
  Skeleton* skeleton = Get<Skeleton>("/Girl");
  Result<std::shared_ptr<AnimationClip>> run = AssetCache::Load<AnimationClip>("animations/girl_run.json");
  ASSERT_TRUE(run.Ok());
  // Reads the joint anew on each call, so the same lambda gives the values of whichever pose was
  // applied last.
  const auto z = [&](const char* joint) { return skeleton->FindJointTransform(joint)->Position().z; };
  for (float t : {0.0f, 0.33f}) {
    SCOPED_TRACE(t);
    PoseSkeleton(*skeleton, *run.Value(), t);
    // Positive when the left foot is ahead along z. With legs at 0.5 and arms at -0.3 the product
    // is -0.15 and passes; equal signs give a positive product and fail. The two size checks come
    // along because tiny differences could have opposite signs by chance.
    const float legs = z("LeftFoot") - z("RightFoot");
    const float arms = z("LeftHand") - z("RightHand");
    EXPECT_GT(std::abs(legs), 0.4f);   // a real stride
    EXPECT_GT(std::abs(arms), 0.2f);   // a real arm swing
    EXPECT_LT(legs * arms, 0.0f);      // the left arm forward with the right leg
  }
}

// No scene is loaded during construction, so `visual` stays null until a test calls LoadProp.
class PropControllers : public ShippedAnimation {
 protected:
  /// A ramp or ring laid out as the controllers expect: a Skeleton whose root joint is
  /// the drawn part, "Visual".
  Animator* LoadProp(const char* controller) {
    // The controller path is spliced between two raw strings, inside the JSON quotes that the
    // first one opens and the second one closes.
    const std::string scene = std::string(R"({"objects": [{"name": "Prop", "components": [
        {"Skeleton": {"_rootJoint": "Visual"}}, {"Animator": {"_controller": ")") +
                              controller + R"("}}], "children": [{"name": "Visual"}]}]})";
    LoadScene(scene);
    visual = &Find("/Prop/Visual")->GetTransform();
    return Get<Animator>("/Prop");
  }
  Transform* visual = nullptr;
};

TEST_F(PropControllers, TheRampBouncesOnPlayAndSettles) {
  Animator* ramp = LoadProp("animations/ramp.controller.json");
  StepFrames(2);
  EXPECT_EQ(ramp->CurrentStateName(), "idle");
  ramp->SetTrigger("Play");
  RunFor(0.1);
  EXPECT_EQ(ramp->CurrentStateName(), "bounce");
  EXPECT_LT(visual->LocalScale().y, 0.9f);  // squashed
  RunFor(0.8);
  EXPECT_EQ(ramp->CurrentStateName(), "idle");
  // The state's name alone would not show a leftover squash or shift, so the drawn part must also
  // be back at unit scale and zero offset.
  EXPECT_TRUE(VecNear(visual->LocalScale(), Vec3(1)));
  EXPECT_TRUE(VecNear(visual->LocalPosition(), Vec3(0)));
  ramp->SetTrigger("Play");
  RunFor(0.2);
  // Idle comes 0.2 s into a second bounce. Afterwards neither trigger may remain set, or it could
  // start a transition later with no one asking for it.
  ramp->SetTrigger("Idle");
  RunFor(0.4);
  EXPECT_EQ(ramp->CurrentStateName(), "idle");
  EXPECT_FALSE(ramp->IsTriggerSet("Idle"));
  EXPECT_FALSE(ramp->IsTriggerSet("Play"));
}

TEST_F(PropControllers, TheRingSpinsOnPlayAndShakesOnHit) {
  Animator* ring = LoadProp("animations/ring.controller.json");
  StepFrames(1);
  ring->SetTrigger("Play");
  RunFor(0.2);  // the spin has turned the ring about its axis (the track's z) and grown it
  EXPECT_EQ(ring->CurrentStateName(), "spin");
  EXPECT_GT(math::Angle(visual->LocalRotation(), math::Identity()), 45.0f);
  // A turn about z leaves the forward vector on the z axis, whatever the angle, so its z part
  // stays at 1 or -1; a tilt about x or y would shrink it.
  EXPECT_NEAR(std::abs(math::Forward(visual->LocalRotation()).z), 1.0f, 1e-3f);
  EXPECT_GT(visual->LocalScale().x, 1.05f);
  RunFor(0.8);
  EXPECT_EQ(ring->CurrentStateName(), "idle");
  ring->SetTrigger("Hit");
  RunFor(0.1);
  EXPECT_EQ(ring->CurrentStateName(), "shake");
  // The shake may show as a shift, a turn or both. Dividing degrees by 100 makes 1° count as much
  // as 1 cm: 0.004 m with 0.8° gives 0.012 and passes. Absolute values keep a shift to the left
  // from cancelling the turn.
  EXPECT_GT(std::abs(visual->LocalPosition().x) + math::Angle(visual->LocalRotation(), math::Identity()) / 100.0f, 0.01f);
  RunFor(0.8);
  EXPECT_EQ(ring->CurrentStateName(), "idle");
  EXPECT_TRUE(QuatNear(visual->LocalRotation(), math::Identity(), 0.1f));
}

}  // namespace
}  // namespace salto::test
