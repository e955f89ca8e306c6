// The follow camera rig: frame-rate independent body damping per axis, framing with dead
// and soft zones and look-ahead, coming in on a subject drawn small, the hand-over to
// another target, the noise channel, and the settings the game's camera presets and shake
// write.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/FollowCamera.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "tests/support/Approx.h"
#include "tests/support/render/RenderFixture.h"

namespace salto {
namespace {

using test::QuatNear;
using test::VecNear;

// Drives a follow camera through real frames and compares where it ends up with values worked out
// by formula. The fixture loads a small scene from JSON with the rig's settings spliced in; a test
// then moves the player or changes a setting, steps frames and reads the result. The body places
// the camera, framing brings it nearer, aim turns it and noise is laid on top, and BasePosition,
// BodyPosition and NoisePosition let a test look at one part alone. Many tests switch off or zero
// the parts they are not about, so a failure points at one of them.
class FollowCameraTest : public test::RenderFixture {
 protected:
  /// A player at the origin and a camera rig following it; `rig` is the JSON of the
  /// FollowCamera's fields besides the follow target.
  FollowCamera* Load(const std::string& rig) {
    const std::string json = R"({"objects": [
      {"name": "Player"},
      {"name": "Cam", "components": [{"Camera": {"_fieldOfView": 60}}, {"FollowCamera": {"_follow": "/Player")" +
                             (rig.empty() ? "" : ", " + rig) + R"(}}]}]})";
    // A null result lets the caller's ASSERT_NE stop the test before it touches a rig that was not
    // loaded.
    if (LoadScene(json) == nullptr) return nullptr;
    return Find("/Cam")->GetComponent<FollowCamera>();
  }
  Transform& Player() { return Find("/Player")->GetTransform(); }
  Transform& CameraTransform() { return Find("/Cam")->GetTransform(); }
};

TEST_F(FollowCameraTest, DampingClosesTheSameFractionPerSecondAtEveryFrameRate) {
  const float dampings[] = {0.5f, 1.0f, 3.0f};
  for (float damping : dampings) {
    std::vector<float> gaps;
    for (int fps : {30, 60, 144}) {
      SCOPED_TRACE(testing::Message() << "damping " << damping << " at " << fps << " fps");
      FollowCamera* rig = Load(R"("_aim": {"enabled": false}, "_body": {"followOffset": [0, 2, -5]})");
      ASSERT_NE(rig, nullptr);
      rig->Body().damping = Vec3(damping);
      SetFrameStep(1.0f / static_cast<float>(fps));
      StepFrames(1);
      ASSERT_TRUE(VecNear(rig->BasePosition(), {0, 2, -5})) << "the first frame snaps to the goal";

      Player().SetPosition({10, 0, 0});
      // The elapsed time is read from the clock and not taken as 1 s, because whole frames need
      // not add up to exactly one second. The formula below is steep enough for that difference to
      // matter.
      const double start = GetEngine().GetTime().unscaledTime;
      RunFor(1.0);
      const double elapsed = GetEngine().GetTime().unscaledTime - start;
      // The follow offset has no x, so the goal is x = 10 and the rest is the gap. After 1 s about
      // 0.001 m is left at damping 0.5, 0.1 m at damping 1 and 2.15 m at damping 3.
      const float gap = 10.0f - CameraTransform().Position().x;
      // After t seconds, 0.01^(t/d) of the gap is left.
      const float expected = 10.0f * std::pow(0.01f, static_cast<float>(elapsed) / damping);
      EXPECT_NEAR(gap, expected, 1e-3f + 1e-3f * expected);
      // Scales the gap to what it would be at exactly 1 s, so that runs of slightly different
      // length can be compared with each other below.
      gaps.push_back(gap * std::pow(0.01f, (1.0f - static_cast<float>(elapsed)) / damping));
    }
    EXPECT_NEAR(gaps[0], gaps[2], 1e-3f) << "30 and 144 fps disagree";
  }
}

TEST_F(FollowCameraTest, EachAxisHasItsOwnDampingAndZeroIsRigid) {
  FollowCamera* rig = Load(R"("_aim": {"enabled": false}, "_body": {"followOffset": [0, 0, 0], "damping": [0, 3, 1]})");
  ASSERT_NE(rig, nullptr);
  StepFrames(1);
  // One jump of 4 m on each axis gives them the same gap to close. After half a second y keeps
  // 0.01^(1/6) = 0.46 of it, 1.86 m, and z keeps a tenth, 0.4 m.
  Player().SetPosition({4, 4, 4});
  StepFrames(30);  // half a second
  const Vec3 p = CameraTransform().Position();
  EXPECT_FLOAT_EQ(p.x, 4.0f) << "damping 0 follows rigidly";
  EXPECT_NEAR(p.y, 4.0f - 4.0f * std::pow(0.01f, 0.5f / 3.0f), 1e-3f);
  EXPECT_NEAR(p.z, 4.0f - 4.0f * std::pow(0.01f, 0.5f), 1e-3f);
  EXPECT_LT(p.y, p.z) << "more lag on the more damped axis";
}

TEST_F(FollowCameraTest, MaxLagCapsTheGapOnItsAxisWhateverTheDamping) {
  // A maxLag of 0 means no cap, not a cap of zero: x has to lag by its damping alone. With no
  // follow offset, the player's position minus the rig's is the lag itself.
  FollowCamera* rig = Load(R"("_aim": {"enabled": false},
      "_body": {"followOffset": [0, 0, 0], "damping": [9, 9, 9], "maxLag": [0, 0.5, 0.25]})");
  ASSERT_NE(rig, nullptr);
  StepFrames(1);
  for (int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    SetFrameStep(1.0f / static_cast<float>(fps));
    // She runs at 10 m/s along z and rises at 5 m/s: the slow damping alone would fall
    // metres behind.
    for (int frame = 1; frame <= fps; ++frame) {
      const float t = static_cast<float>(frame) / static_cast<float>(fps);
      Player().SetPosition({2.0f, 5.0f * t, 10.0f * t});
      StepFrames(1);
      const Vec3 gap = Player().Position() - rig->BasePosition();
      ASSERT_LE(std::abs(gap.y), 0.5f + 1e-4f) << "frame " << frame;
      ASSERT_LE(std::abs(gap.z), 0.25f + 1e-4f) << "frame " << frame;
    }
    const Vec3 gap = Player().Position() - rig->BasePosition();
    EXPECT_NEAR(gap.z, 0.25f, 1e-3f) << "at the cap while she keeps going";
    // She steps to x = 2 on the first frame and stays there, so after 1 s at damping 9 the gap is
    // 2 × 0.01^(1/9), about 1.2 m.
    EXPECT_GT(gap.x, 1.0f) << "no cap on x: the damping alone";
    // Going home and then snapping, in this order, clears the lag of the 30 fps pass, so the 144
    // fps pass also starts with the rig at the origin. Without it the x gap of 2 m would not be
    // there to measure.
    Player().SetPosition({0, 0, 0});
    rig->Snap();
  }
}

TEST_F(FollowCameraTest, APausedGameHoldsTheCameraStill) {
  // The noise is switched on so that the test also covers the shake: it has to freeze with the
  // rest.
  FollowCamera* rig = Load(R"("_noise": {"amplitudeGain": 2})");
  ASSERT_NE(rig, nullptr);
  StepFrames(2);
  Time::SetTimeScale(0.0f);
  const Vec3 before = CameraTransform().Position();
  const Quat turn = CameraTransform().Rotation();
  // The target moves only after the pause began, so a rig that still followed in unscaled time
  // would give itself away.
  Player().SetPosition({3, 0, 8});
  StepFrames(20);
  EXPECT_TRUE(VecNear(CameraTransform().Position(), before));
  EXPECT_TRUE(QuatNear(CameraTransform().Rotation(), turn));
}

TEST_F(FollowCameraTest, AmplitudeZeroGivesNoShakeAndAGainGivesABoundedOne) {
  // With all damping at zero and a player who stands still, the rig has nothing left to ease, and
  // a change between frames can come only from the noise.
  FollowCamera* rig =
      Load(R"("_body": {"damping": [0, 0, 0]}, "_aim": {"horizontalDamping": 0, "verticalDamping": 0})");
  ASSERT_NE(rig, nullptr);
  StepFrames(1);
  const Vec3 still = CameraTransform().Position();
  const Quat stillTurn = CameraTransform().Rotation();
  for (int i = 0; i < 120; ++i) {
    StepFrames(1);
    // The position must match exactly, while the rotation may differ by rounding, so its four
    // components are compared with a small tolerance.
    ASSERT_EQ(CameraTransform().Position(), still) << "frame " << i;
    const Quat q = CameraTransform().Rotation();
    ASSERT_LT(glm::length(Vec4(q.x - stillTurn.x, q.y - stillTurn.y, q.z - stillTurn.z, q.w - stillTurn.w)), 1e-6f)
        << "frame " << i;
  }
  // What the game's shake does: a gain of 5.
  rig->Noise().amplitudeGain = 5.0f;
  float largest = 0.0f;
  Vec3 previous = rig->NoisePosition();
  int changes = 0;
  for (int i = 0; i < 60; ++i) {
    StepFrames(1);
    const Vec3 offset = rig->NoisePosition();
    largest = std::max(largest, glm::length(offset));
    for (int axis = 0; axis < 3; ++axis) {
      // The limit holds for each axis by itself: gain times that axis's amplitude. The length of
      // the whole offset may therefore be larger than any single axis allows.
      ASSERT_LE(std::abs(offset[axis]), 5.0f * rig->Noise().positionAmplitude[axis] + 1e-5f);
      ASSERT_LE(std::abs(rig->NoiseRotation()[axis]), 5.0f * rig->Noise().rotationAmplitude[axis] + 1e-4f);
    }
    changes += offset == previous ? 0 : 1;
    previous = offset;
  }
  EXPECT_GT(largest, 0.05f) << "a gain of 5 must be seen";
  EXPECT_GT(changes, 50) << "the shake moves every frame";
  // Shaking never moves the rig's own follow position.
  EXPECT_TRUE(VecNear(rig->BasePosition(), still));
  // Back to 0 (the end of a shake): still again at once.
  rig->Noise().amplitudeGain = 0.0f;
  // One frame is enough, because the noise is an offset added to the base pose and nothing of it
  // stays behind in the follow state.
  StepFrames(1);
  EXPECT_EQ(CameraTransform().Position(), still);
}

TEST_F(FollowCameraTest, FrequencyGainSpeedsUpTheShake) {
  std::vector<float> travelled;
  for (float gain : {0.0f, 1.0f, 3.0f}) {
    FollowCamera* rig = Load(R"("_noise": {"amplitudeGain": 1, "frequency": 2})");
    ASSERT_NE(rig, nullptr);
    // The gain is set before the first frame, so the whole measured path is travelled at one
    // speed. Each gain gets a freshly loaded scene.
    rig->Noise().frequencyGain = gain;
    StepFrames(1);
    float path = 0.0f;
    Vec3 last = rig->NoisePosition();
    for (int i = 0; i < 120; ++i) {
      StepFrames(1);
      // Adds up the distance between successive offsets. The same noise run faster covers more
      // ground, whereas its largest offset would tell nothing about speed.
      path += glm::length(rig->NoisePosition() - last);
      last = rig->NoisePosition();
    }
    travelled.push_back(path);
  }
  EXPECT_EQ(travelled[0], 0.0f) << "frequency gain 0 freezes the noise";
  // Three times the speed should give clearly more path, but noise is irregular, so only half as
  // much again is asked for.
  EXPECT_GT(travelled[2], travelled[1] * 1.5f);
}

TEST_F(FollowCameraTest, TheTargetIsFramedAtTheScreenPoint) {
  FollowCamera* rig = Load(R"("_body": {"followOffset": [0, 4, -7]}, "_aim": {"screenX": 0.5, "screenY": 0.33})");
  ASSERT_NE(rig, nullptr);
  // The player is moved before the first frame, which snaps, so the framing can be checked after
  // one step without waiting for the damping.
  Player().SetPosition({1, 0, 20});
  StepFrames(1);
  const Camera* camera = Find("/Cam")->GetComponent<Camera>();
  const Vec3 v = camera->WorldToViewportPoint(Player().Position() + rig->Aim().trackedObjectOffset);
  EXPECT_NEAR(v.x, 0.5f, 1e-3f);
  EXPECT_NEAR(v.y, 0.33f, 1e-3f) << "the lower third of a portrait screen";
  // A point behind the camera can project to the same x and y, so the depth has to be checked as
  // well.
  EXPECT_GT(v.z, 0.0f);
  // No roll: the camera's right stays level.
  EXPECT_NEAR(CameraTransform().Right().y, 0.0f, 1e-5f);
}

TEST_F(FollowCameraTest, TheDeadZoneHoldsAndTheSoftZoneIsAHardLimit) {
  // Zones are full widths around the screen point. Around 0.5 the dead zone of 0.4 reaches from
  // 0.3 to 0.7 and the soft zone of 0.6 from 0.2 to 0.8. A damping of 100 makes easing too slow to
  // matter, so what moves the view at once is the hard limit.
  FollowCamera* rig = Load(R"("_body": {"followOffset": [0, 0, -10], "damping": [0, 0, 100]},
      "_aim": {"trackedObjectOffset": [0, 0, 0], "deadZoneWidth": 0.4, "deadZoneHeight": 0.4,
               "softZoneWidth": 0.6, "softZoneHeight": 0.6, "horizontalDamping": 100, "verticalDamping": 100})");
  ASSERT_NE(rig, nullptr);
  StepFrames(1);
  const Camera* camera = Find("/Cam")->GetComponent<Camera>();
  const Quat start = CameraTransform().Rotation();

  // A small step sideways keeps the target inside the dead zone: the camera does not turn.
  // (With damping x 0 the body follows rigidly, so move the target without moving the body:
  // a look target apart from the follow target.)
  Find("/Player")->CreateChild("Look");
  rig->SetLookAt(&Find("/Player/Look")->GetTransform());
  Find("/Player/Look")->GetTransform().SetLocalPosition({0.8f, 0, 0});
  StepFrames(10);
  EXPECT_TRUE(QuatNear(CameraTransform().Rotation(), start, 1e-3f));
  // The expected place comes from the unturned camera: at 10 m half the view is 10 × tan 30° =
  // 5.77 m high and that times the aspect wide. The offset of 0.8 m is taken as a share of the
  // half width, and half of that share is added to the centre.
  EXPECT_NEAR(camera->WorldToViewportPoint(Find("/Player/Look")->GetTransform().Position()).x,
              0.5f + 0.8f / (10.0f * std::tan(30.0f * math::kDegToRad) * camera->Aspect()) * 0.5f, 1e-3f);

  // A big jump puts it far outside the soft zone: with very slow damping it still lands
  // on the soft zone's edge at once.
  Find("/Player/Look")->GetTransform().SetLocalPosition({6.0f, -5.0f, 0});
  StepFrames(1);
  const Vec3 v = camera->WorldToViewportPoint(Find("/Player/Look")->GetTransform().Position());
  // To the right and down, so the target rests on the right edge, 0.5 + 0.3, and on the lower
  // edge, 0.5 − 0.3.
  EXPECT_NEAR(v.x, 0.8f, 2e-3f);
  EXPECT_NEAR(v.y, 0.2f, 2e-3f);
}

TEST_F(FollowCameraTest, BetweenTheZonesTheAimEasesBackToTheDeadZone) {
  FollowCamera* rig = Load(R"("_body": {"followOffset": [0, 0, -10], "damping": [0, 0, 0]},
      "_aim": {"trackedObjectOffset": [0, 0, 0], "deadZoneWidth": 0.2, "softZoneWidth": 1.0, "horizontalDamping": 0.5})");
  ASSERT_NE(rig, nullptr);
  Find("/Player")->CreateChild("Look");
  // The rig takes its first frame while the look target is still centred. A first frame snaps, so
  // moving the target before it would leave no easing to observe.
  StepFrames(1);
  rig->SetLookAt(&Find("/Player/Look")->GetTransform());
  const Camera* camera = Find("/Cam")->GetComponent<Camera>();
  Find("/Player/Look")->GetTransform().SetLocalPosition({2.5f, 0, 0});
  StepFrames(1);
  const float first = camera->WorldToViewportPoint(Find("/Player/Look")->GetTransform().Position()).x;
  EXPECT_GT(first, 0.6f + 1e-3f) << "one frame does not close the gap";
  // At damping 0.5 one second leaves 0.01^2, a ten-thousandth of the distance beyond the dead
  // zone. The edge is at 0.5 + 0.2 / 2 = 0.6.
  RunFor(1.0);
  const float settled = camera->WorldToViewportPoint(Find("/Player/Look")->GetTransform().Position()).x;
  EXPECT_NEAR(settled, 0.6f, 2e-3f) << "it settles on the dead zone's edge, not the centre";
}

TEST_F(FollowCameraTest, LookAheadLeadsAMovingTarget) {
  for (float lookAhead : {0.0f, 0.5f}) {
    SCOPED_TRACE(lookAhead);
    // The camera stands 8 m to the side, so running along z crosses the screen. Seen from behind,
    // a lead in the running direction would hardly show in x.
    FollowCamera* rig = Load(R"("_body": {"followOffset": [-8, 2, 0], "damping": [0, 0, 0]},
        "_aim": {"trackedObjectOffset": [0, 0, 0], "horizontalDamping": 0, "verticalDamping": 0})");
    ASSERT_NE(rig, nullptr);
    rig->Aim().lookAheadTime = lookAhead;
    const Vec3 velocity(0, 0, 6);
    for (int i = 0; i < 60; ++i) {
      // Moving by velocity times the frame step keeps the speed at 6 m/s as the rig sees it. The
      // check comes after 60 such steps, in steady motion and not at the start.
      Player().Translate(velocity * FrameStep());
      StepFrames(1);
    }
    const Camera* camera = Find("/Cam")->GetComponent<Camera>();
    // At 0.5 s the aimed point is 3 m ahead of her and must be in the centre. At 0 the lead is the
    // player herself, which shows that nothing leads when it is off.
    const Vec3 lead = Player().Position() + velocity * lookAhead;
    const Vec3 v = camera->WorldToViewportPoint(lead);
    EXPECT_NEAR(v.x, 0.5f, 2e-3f);
    EXPECT_NEAR(v.y, 0.5f, 2e-3f);
  }
}

TEST_F(FollowCameraTest, ThePresetsSettingsArePlainFieldsReadFromSceneFiles) {
  FollowCamera* rig = Load(R"("_body": {"followOffset": [0, 3, -6], "damping": [1, 3, 1]},
      "_aim": {"deadZoneWidth": 1, "deadZoneHeight": 1, "softZoneWidth": 1, "softZoneHeight": 1,
               "lookAheadTime": 0.2, "lookAheadSmoothing": 7, "screenY": 0.33},
      "_noise": {"amplitudeGain": 0, "frequencyGain": 1.5})");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->Body().damping, Vec3(1, 3, 1));
  EXPECT_FLOAT_EQ(rig->Aim().deadZoneWidth, 1.0f);
  EXPECT_FLOAT_EQ(rig->Aim().softZoneHeight, 1.0f);
  EXPECT_FLOAT_EQ(rig->Aim().lookAheadTime, 0.2f);
  EXPECT_FLOAT_EQ(rig->Aim().lookAheadSmoothing, 7.0f);
  EXPECT_FLOAT_EQ(rig->Noise().frequencyGain, 1.5f);

  // What the pipe and stop presets write, through a plain reference.
  FollowCamera& camera = *rig;
  camera.Body().damping = Vec3(9, 9, 9);
  camera.Aim().deadZoneWidth = 0.7f;
  camera.Aim().deadZoneHeight = 0.7f;
  camera.Aim().softZoneWidth = 0.7f;
  camera.Aim().softZoneHeight = 0.7f;
  camera.Aim().lookAheadTime = 0.0f;
  camera.Aim().lookAheadSmoothing = 0.0f;
  camera.Noise().amplitudeGain = 5.0f;
  // Writing goes through the same field table that scene files use, so this shows that the
  // references returned by Body, Aim and Noise reach the stored settings and not copies.
  const Json fields = WriteFields(FollowCamera::StaticType().fields, static_cast<const Component*>(rig));
  EXPECT_EQ(fields["_body"]["damping"], Json::parse("[9.0, 9.0, 9.0]"));
  // Compared as a float, since 0.7f widened to double is not the double 0.7. The 9.0 above is
  // exact in both and can be compared as JSON.
  EXPECT_FLOAT_EQ(fields["_aim"]["softZoneWidth"].get<float>(), 0.7f);
  EXPECT_FLOAT_EQ(fields["_noise"]["amplitudeGain"].get<float>(), 5.0f);
  EXPECT_NE(ComponentRegistry::Find("FollowCamera"), nullptr);
}

/// A subject for the framing stage: a skinned renderer on the player whose two bones lie
/// `half` metres above and below it.
class FramingTest : public FollowCameraTest {
 protected:
  FollowCamera* LoadSubject(float half, const std::string& framing) {
    // The aim is off, so the camera keeps looking straight along z and only its distance changes
    // the drawn size. The offset of 1.5 and 1 keeps the player away from the screen centre, where
    // coming in could not shift her and the test of her screen place would prove nothing. The bone
    // paths are relative to Model.
    const std::string json = R"({"objects": [
      {"name": "Player", "children": [
        {"name": "Top", "position": [0, )" + std::to_string(half) + R"(, 0]},
        {"name": "Bottom", "position": [0, )" + std::to_string(-half) + R"(, 0]},
        {"name": "Model", "components": [{"SkinnedMeshRenderer": {"_bones": ["../Top", "../Bottom"]}}]}]},
      {"name": "Cam", "components": [{"Camera": {"_fieldOfView": 60}}, {"FollowCamera": {"_follow": "/Player",
        "_subject": "/Player/Model", "_aim": {"enabled": false},
        "_body": {"followOffset": [1.5, 1, -10], "damping": [0, 0, 0]},
        "_framing": )" + framing + R"(}}]}]})";
    if (LoadScene(json) == nullptr) return nullptr;
    return Find("/Cam")->GetComponent<FollowCamera>();
  }
  /// How tall the two bones are drawn, as a share of the screen height.
  float DrawnShare() {
    const Camera* camera = Find("/Cam")->GetComponent<Camera>();
    return std::abs(camera->WorldToViewportPoint(Find("/Player/Top")->GetTransform().Position()).y -
                    camera->WorldToViewportPoint(Find("/Player/Bottom")->GetTransform().Position()).y);
  }
  Vec3 PlayerOnScreen() {
    return Find("/Cam")->GetComponent<Camera>()->WorldToViewportPoint(Player().Position());
  }
};

TEST_F(FramingTest, ASmallSubjectIsComeInOnUntilItFillsItsShareWithTheTargetWhereItWasOnScreen) {
  for (int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    FollowCamera* rig = LoadSubject(0.15f, R"({"screenShare": 0.1, "closest": 0.1, "padding": 0, "inDamping": 1, "outDamping": 2})");
    ASSERT_NE(rig, nullptr);
    SetFrameStep(1.0f / static_cast<float>(fps));
    rig->Framing().screenShare = 0.0f;  // off: where the body stage alone puts the camera
    StepFrames(1);
    const Vec3 before = PlayerOnScreen();
    const float far = DrawnShare();
    // Two bones at ±0.15 m span 0.3 m. At 10 m the view is 11.55 m high, so she fills about 0.026
    // of it.
    ASSERT_NEAR(far, 0.3f / (2.0f * 10.0f * std::tan(30.0f * math::kDegToRad)), 1e-3f);

    // In as a critically damped spring to closeness far / 0.1 (where she fills 0.1):
    // k(t) = goal + (1 − goal)(1 + ωt) e^−ωt, ω = 6.64 / inDamping, at every frame rate.
    rig->Framing().screenShare = 0.1f;
    const double start = GetEngine().GetTime().unscaledTime;
    const Vec3 place = CameraTransform().Position();
    // The drawn size grows as the distance shrinks, so the wanted closeness is the present share
    // divided by the wanted one: 0.026 / 0.1 = 0.26 of the body's distance. That is above
    // `closest`, 0.1, which therefore does not interfere yet.
    const float goal = far / 0.1f;
    StepFrames(1);
    // A plain exponential of the same damping would cover 1 − 0.01^dt of the way at once.
    const float exponential = (1.0f - goal) * (1.0f - std::pow(0.01f, FrameStep())) * glm::length(place - Player().Position());
    EXPECT_LT(glm::length(CameraTransform().Position() - place), 0.2f * exponential) << "it starts gently";
    RunFor(0.4);
    const auto t = static_cast<float>(GetEngine().GetTime().unscaledTime - start);
    // (1 + 6.638) × e^−6.638 is 0.01, so the spring too has one hundredth of its way left after
    // inDamping seconds, just as the exponential dampings do.
    const float omega = 6.638352f / 1.0f;
    EXPECT_NEAR(rig->Closeness(), goal + (1.0f - goal) * (1.0f + omega * t) * std::exp(-omega * t), 1e-3f);
    RunFor(2.5);
    EXPECT_NEAR(DrawnShare(), 0.1f, 2e-3f) << "in until the subject fills its share";
    // The measured depth is put into the expected value as well, so only x and y are compared; the
    // depth has to change as the camera comes in.
    EXPECT_TRUE(VecNear(PlayerOnScreen(), Vec3(before.x, before.y, PlayerOnScreen().z), 1e-3f))
        << "coming in along the line to her keeps her where she was on screen";
    EXPECT_TRUE(VecNear(rig->BodyPosition(), Player().Position() + Vec3(1.5f, 1, -10)))
        << "the body stage does not move";

    // Never nearer than `closest` of the body stage's distance.
    rig->Framing().closest = 0.5f;
    RunFor(3.0);
    EXPECT_NEAR(rig->Closeness(), 0.5f, 1e-3f);
    EXPECT_NEAR(DrawnShare(), 2.0f * far, 2e-3f);

    // A subject bigger than its share: back out to the body stage's place.
    Find("/Player/Top")->GetTransform().SetLocalPosition({0, 2, 0});
    // The bones now span 2.15 m, about 0.19 of the screen at full distance and more than the 0.1
    // asked for. Reaching 0.1 would take a closeness above 1, but the framing never goes farther
    // out than the body's place.
    RunFor(5.0);
    // Exact on purpose: the way out must end on 1 and not just come near it, or the camera would
    // never stand precisely where the body puts it.
    EXPECT_EQ(rig->Closeness(), 1.0f);
    EXPECT_EQ(CameraTransform().Position(), rig->BodyPosition());
  }
}

TEST_F(FramingTest, ASomersaultIsMeasuredOverAWholeTurnSoTheViewDoesNotPump) {
  std::vector<float> ranges;
  // A zero axis gives the measurement without a turn, as the case to compare with; the second axis
  // is the one she really spins about.
  for (const char* axis : {"[0, 0, 0]", "[1, 0, 0]"}) {
    SCOPED_TRACE(axis);
    FollowCamera* rig = LoadSubject(0.5f, std::string(R"({"screenShare": 0.08, "closest": 0.2, "padding": 0.05, "turnAxis": )") +
                                              axis + R"(, "turnSpeed": 90, "inDamping": 0.3, "outDamping": 1})");
    ASSERT_NE(rig, nullptr);
    // She spins about her own x at 360 degrees a second: end on to the camera twice a turn.
    float angle = 0.0f;
    auto spin = [&](double seconds) {
      // The cast cuts off fractions, so a product just under a whole number would lose a frame.
      // For the call with 1/60 the product is exactly 1, giving one frame of 6 degrees.
      for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
        angle += 360.0f * FrameStep();
        Player().SetRotation(math::Euler(angle, 0.0f, 0.0f));
        StepFrames(1);
      }
    };
    // Three seconds, ten times inDamping, let the first approach die out, so that the range below
    // holds only what the spin causes.
    spin(3.0);
    float lo = 1.0f, hi = 0.0f;
    // Sixty frames of 6 degrees are one full turn, which includes both end-on views.
    for (int frame = 0; frame < 60; ++frame) {
      spin(1.0 / 60.0);
      lo = std::min(lo, rig->Closeness());
      hi = std::max(hi, rig->Closeness());
    }
    ranges.push_back(hi - lo);
  }
  EXPECT_GT(ranges[0], 0.2f) << "measured only as she shows now, the camera pumps every half turn";
  EXPECT_LT(ranges[1], 0.02f) << "measured over a turn, it holds still while she spins";
}

TEST_F(FollowCameraTest, RetargetHandsTheFollowOverWithoutAJump) {
  FollowCamera* rig = Load(R"("_body": {"followOffset": [0, 3, -6], "damping": [1, 1, 1]},
      "_aim": {"deadZoneWidth": 0, "deadZoneHeight": 0, "horizontalDamping": 0.5, "verticalDamping": 0.5})");
  ASSERT_NE(rig, nullptr);
  // As a child of a player who does not move, the new target stays where it is put, and any motion
  // seen later is the camera's.
  SceneObject* other = Find("/Player")->CreateChild("Other");  // the player stands still
  other->GetTransform().SetPosition({3, -1, 2});
  StepFrames(2);
  const Vec3 before = CameraTransform().Position();
  const Quat turn = CameraTransform().Rotation();
  rig->Retarget(&other->GetTransform(), Vec3(0, 0.5f, 0));
  StepFrames(1);
  EXPECT_EQ(rig->Follow(), &other->GetTransform());
  // The new goal is (3, −1, 2) away, 3.74 m. Plain damping of 1 would cover 7 % of that in a frame
  // at 60 fps, about 0.28 m, so the limit of 0.05 m also rules out an undelayed start of the
  // ordinary easing.
  EXPECT_LT(glm::length(CameraTransform().Position() - before), 0.05f) << "the gap is carried over";
  EXPECT_TRUE(QuatNear(CameraTransform().Rotation(), turn, 0.5f)) << "and so is the aimed point's";
  RunFor(4.0);
  EXPECT_TRUE(VecNear(CameraTransform().Position(), Vec3(3, 2, -4), 1e-2f)) << "then it follows the new target";
  // Retarget also replaces the tracked offset: the aimed point is the target's y of −1 plus 0.5.
  // The body offset stays, which puts the camera at (3, −1, 2) + (0, 3, −6).
  const Vec3 v = Find("/Cam")->GetComponent<Camera>()->WorldToViewportPoint(Vec3(3, -0.5f, 2));
  EXPECT_NEAR(v.x, 0.5f, 1e-2f);
  EXPECT_NEAR(v.y, 0.5f, 1e-2f);
}

// The residual is the share of a gap left after dt, 0.01^(dt / damping): half the damping time
// leaves 0.1, twice the time 0.0001. Damping 0 would divide by zero and has to give 0, nothing
// left, while a dt of 0 leaves the whole gap.
TEST(DampingResidualTest, MatchesItsDefinition) {
  const struct {
    float dt, damping, residual;
  } cases[] = {
      {1.0f, 1.0f, 0.01f}, {0.5f, 1.0f, 0.1f}, {2.0f, 1.0f, 0.0001f},
      {0.1f, 0.0f, 0.0f},  {0.0f, 2.0f, 1.0f}, {3.0f, 3.0f, 0.01f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(DampingResidual(c.dt, c.damping), c.residual, 1e-6f) << c.dt << " " << c.damping;
  // Composing two half steps equals one whole step (frame-rate independence).
  EXPECT_NEAR(DampingResidual(0.05f, 0.7f) * DampingResidual(0.05f, 0.7f), DampingResidual(0.1f, 0.7f), 1e-7f);
}

}  // namespace
}  // namespace salto
