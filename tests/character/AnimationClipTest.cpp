// Animation clips: sampling at and between keys, looping and clamping, the Euler
// convention of the files, and the errors of bad clip files.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "engine/character/AnimationClip.h"
#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"
#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"

namespace salto::test {
namespace {

// Reads animation clips from JSON text or asset files and checks the poses they give, their timing
// and the errors for malformed input. Sampling takes two steps: ClipTime turns a play time into a
// time inside the clip, by wrapping or clamping, and Sample blends the keys around it, with the
// same loop flag in both. This helper parses text without touching a file and returns null after a
// recorded failure, so callers assert on the pointer first. The tests on files go through the
// asset cache instead, since paths and sharing are part of what they check.
std::shared_ptr<AnimationClip> ParseClip(const std::string& text) {
  Result<Json> json = ParseJson(text, "<text>");
  EXPECT_TRUE(json.Ok());
  Result<std::shared_ptr<AnimationClip>> clip = AnimationClip::FromJson(json.Value(), "<text>");
  EXPECT_TRUE(clip.Ok()) << (clip.Ok() ? "" : clip.GetError().ToString());
  return clip.Ok() ? clip.Value() : nullptr;
}

// Keys at 0.5, 1.0 and 1.5 in a clip of 2 s: a looping play blends from the last key
// back to the first over the last 0.5 s and the first 0.5 s of the next play.
constexpr const char* kThreeKeys = R"({
  "length": 2.0,
  "joints": {"Arm": {
    "rotation": [[0.5, [0, 0, 0]], [1.0, [90, 0, 0]], [1.5, [0, 90, 0]]],
    "position": [[0.5, [0, 0, 0]], [1.5, [2, 4, 6]]]
  }}
})";

TEST(AnimationClipSampling, KeysBetweenKeysWrapAroundAndClamping) {
  const auto clip = ParseClip(kThreeKeys);
  ASSERT_NE(clip, nullptr);
  // Arm is the only joint, so it is at index 0. The reference points into the clip, which has to
  // outlive it.
  const JointCurves& arm = clip->Curves()[0];
  const Quat none = math::Identity();
  const Quat pitch = math::Euler(90, 0, 0);
  const Quat yaw = math::Euler(0, 90, 0);
  struct Case {
    const char* what;
    double time;
    bool loop;
    Quat rotation;
    Vec3 position;
  };
  // When looping, the seam runs from the key at 1.5 s to the one at 0.5 s of the next play, 1 s in
  // all. Time 1.8 is 0.3 into it, time 0.2 is 0.5 + 0.2 = 0.7 into it, and the start of a play is
  // exactly halfway. Time 4.75 wraps to 0.75, midway between the first two keys.
  const Case cases[] = {
      {"on the first key", 0.5, false, none, {0, 0, 0}},
      {"on a middle key", 1.0, false, pitch, {1, 2, 3}},
      {"on the last key", 1.5, false, yaw, {2, 4, 6}},
      {"halfway between the first two keys", 0.75, false, math::Slerp(none, pitch, 0.5f), {0.5f, 1, 1.5f}},
      {"a quarter between the last two keys", 1.125, false, math::Slerp(pitch, yaw, 0.25f), {1.25f, 2.5f, 3.75f}},
      {"once: before the first key holds it", 0.2, false, none, {0, 0, 0}},
      {"once: after the last key holds it", 1.8, false, yaw, {2, 4, 6}},
      {"once: past the length holds the end", 7.0, false, yaw, {2, 4, 6}},
      {"loop: after the last key blends toward the first", 1.8, true, math::Slerp(yaw, none, 0.3f), {1.4f, 2.8f, 4.2f}},
      {"loop: before the first key is still that blend", 0.2, true, math::Slerp(yaw, none, 0.7f), {0.6f, 1.2f, 1.8f}},
      {"loop: the start of the second play", 2.0, true, math::Slerp(yaw, none, 0.5f), {1, 2, 3}},
      {"loop: a time in the third play", 4.75, true, math::Slerp(none, pitch, 0.5f), {0.5f, 1, 1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sample is given the time inside the clip, not the play time, so 7.0 played once arrives
    // there as 2.0, and the last key is held.
    const float clipTime = clip->ClipTime(c.time, c.loop);
    EXPECT_TRUE(QuatNear(clip->Sample(arm.rotation, clipTime, c.loop), c.rotation, 0.05f));
    EXPECT_TRUE(VecNear(clip->Sample(arm.position, clipTime, c.loop), c.position, 1e-4f));
  }
  // The looping blend really goes through the seam: 27° of the 90° yaw remain at 70 %.
  EXPECT_TRUE(QuatNear(clip->Sample(arm.rotation, clip->ClipTime(0.2, true), true), math::Euler(0, 27, 0), 0.05f));
}

TEST(AnimationClipSampling, TheAnimatorsRotationSamplesAreTheBlendsBitForBit) {
  // Arcs of every kind: wide ones, keys a hair apart (the normalised linear blend), a
  // key on the far side of the sphere (the shorter way negates it), a joint with one key,
  // and the loop's seam from the last key back to the first.
  const auto clip = ParseClip(R"({
    "length": 2.0,
    "joints": {
      "Arm": {"rotation": [[0.1, [0, 0, 0]], [0.4, [80, 10, -20]], [0.7, [80.5, 10, -20]], [1.1, [-30, 170, 40]],
                           [1.5, [5, -120, 90]]]},
      "Still": {"rotation": [[0, [10, 20, 30]]]}
    }
  })");
  ASSERT_NE(clip, nullptr);
  // Compares bit patterns because float equality would let 0 and −0 pass as the same, and would
  // call two identical NaNs different.
  auto bits = [](const Quat& q) {
    return std::array<std::uint32_t, 4>{std::bit_cast<std::uint32_t>(q.w), std::bit_cast<std::uint32_t>(q.x),
                                        std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z)};
  };
  for (std::size_t curves = 0; curves < clip->Curves().size(); ++curves) {
    const KeyTrack<Quat>& track = clip->Curves()[curves].rotation;
    for (const bool loop : {false, true}) {
      // The steps reach 2.74 s, past the clip's 2 s, so the looping pass crosses the seam and the
      // other pass runs into the clamp. The odd step width makes the samples fall at many
      // different places between keys.
      for (int i = 0; i <= 2000; ++i) {
        const float t = clip->ClipTime(i * 0.00137, loop);
        ASSERT_EQ(bits(clip->SampleRotation(curves, t, loop)), bits(clip->Sample(track, t, loop)))
            << clip->Curves()[curves].joint << " at " << t << (loop ? " looping" : " once");
      }
    }
  }
}

TEST(AnimationClipSampling, ClipTimeWrapsWhenLoopingAndClampsOtherwise) {
  const auto clip = ParseClip(kThreeKeys);
  ASSERT_NE(clip, nullptr);
  struct Case {
    double time;
    bool loop;
    float expected;
  };
  // Looping times lie in [0, length): exactly 2.0 is already the start of the next play. A
  // negative time counts back from the end, −0.5 giving 1.5, where a plain remainder would stay
  // negative. Without looping, the length itself can be reached.
  const Case cases[] = {{0.5, true, 0.5f},  {2.0, true, 0.0f},   {2.5, true, 0.5f},  {-0.5, true, 1.5f},
                        {1.99, false, 1.99f}, {2.5, false, 2.0f}, {-1.0, false, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time << (c.loop ? " looping" : " once"));
    EXPECT_NEAR(clip->ClipTime(c.time, c.loop), c.expected, 1e-5);
  }
}

TEST(AnimationClipSampling, FileRotationsAreEulerDegreesTurningZThenXThenY) {
  const auto clip = ParseClip(R"({"joints": {"Head": {"rotation": [[0, [30, 40, 50]]]}}})");
  ASSERT_NE(clip, nullptr);
  // A quaternion product applies its right factor first, so this turns 50° about z, then 30° about
  // x, then 40° about y. Three different angles make a wrong order show.
  const Quat expected = math::AngleAxis(40, math::kUp) * math::AngleAxis(30, math::kRight) * math::AngleAxis(50, math::kForward);
  EXPECT_TRUE(QuatNear(clip->Sample(clip->Curves()[0].rotation, 0.0f, false), expected));
}

TEST(AnimationClipSampling, LengthAndLoopDefaults) {
  struct Case {
    const char* text;
    float length;
    bool loop;
  };
  // Without a length the clip ends at the latest key of all its joints, here 1.2 from B and not
  // 0.7 from A. If the only key is at 0, that would give no length at all, and 1 s is used. A
  // stated length may go beyond the last key.
  const Case cases[] = {
      {R"({"joints": {"A": {"rotation": [[0, [0, 0, 0]], [0.7, [10, 0, 0]]]}, "B": {"scale": [[1.2, [1, 1, 1]]]}}})", 1.2f, false},
      {R"({"loop": true, "joints": {"A": {"position": [[0, [0, 0, 0]]]}}})", 1.0f, true},  // a held pose
      {R"({"length": 3, "joints": {"A": {"position": [[0, [0, 0, 0]], [1, [1, 0, 0]]]}}})", 3.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto clip = ParseClip(c.text);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->Length(), c.length);
    EXPECT_EQ(clip->Loops(), c.loop);
  }
}

// Adds the fixture's assets folder, which the tests below need because they load clips by path.
class AnimationClipFiles : public AnimationFixture {};

TEST_F(AnimationClipFiles, ABadClipFileNamesTheFileAndThePlace) {
  struct Case {
    const char* text;
    const char* error;  // the whole error text after "animations/bad.json: "
  };
  // Places are JSON pointers, in which "~" is written ~0 and "/" is written ~1, so the joint
  // "~Arm/L~/" appears as ~0Arm~1L~0~1. The tilde has to be replaced first, or the ones brought in
  // by ~1 would be escaped again. In the broken JSON the text ends after 11 characters, hence
  // column 12.
  const Case cases[] = {
      {R"({"joints": )", "at line 1, column 12: not valid JSON"},
      {R"({"loop": true})", "a clip needs the member \"joints\""},
      {R"({"lenght": 1, "joints": {}})", "at /lenght: a clip has no member \"lenght\""},
      {R"({"length": 0, "joints": {}})", "at /length: the length must be more than 0 seconds"},
      {R"({"loop": "yes", "joints": {}})", "at /loop: expected true or false"},
      {R"({"joints": [1]})", "at /joints: expected an object of joint names"},
      {R"({"joints": {"A": 3}})", "at /joints/A: expected an object with one or more of position, rotation, scale"},
      {R"({"joints": {"A": {"rotate": [[0, [0, 0, 0]]]}}})", "at /joints/A/rotate: a joint has no channel \"rotate\""},
      {R"({"joints": {"A": {"rotation": []}}})", "at /joints/A/rotation: expected a list of keys"},
      {R"({"joints": {"A": {"rotation": [[0]]}}})", "at /joints/A/rotation/0: expected a key [time, [x, y, z]]"},
      {R"({"joints": {"A": {"rotation": [["0", [0, 0, 0]]]}}})", "at /joints/A/rotation/0/0: expected a number"},
      {R"({"joints": {"A": {"rotation": [[-0.1, [0, 0, 0]]]}}})", "at /joints/A/rotation/0/0: a key time must not be negative"},
      {R"({"joints": {"A": {"position": [[0, [0, 0, 0]], [0.5, [1, 0, 0]], [0.5, [2, 0, 0]]]}}})",
       "at /joints/A/position/2/0: key times must increase"},
      {R"({"joints": {"A": {"rotation": [[0, [0, 90]]]}}})", "at /joints/A/rotation/0/1: expected Euler angles"},
      {R"({"joints": {"A": {"scale": [[0, [1, 1, "big"]]]}}})", "at /joints/A/scale/0/1/2: expected a number"},
      {R"({"length": 1, "joints": {"A": {"position": [[0, [0, 0, 0]], [1.5, [1, 0, 0]]]}}})",
       "at /joints/A/position/1/0: the key at 1.5 s lies past the clip's length of 1 s"},
      {R"({"joints": {"Arm/L": {"rotation": [[0, [0, 0]]]}}})", "at /joints/Arm~1L/rotation/0/1: expected Euler angles"},
      {R"({"joints": {"~Arm/L~/": {"rotation": [[0, [0, 0]]]}}})", "at /joints/~0Arm~1L~0~1/rotation/0/1: expected Euler angles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case writes the same path, so the cache is emptied to have the new text read.
    AssetCache::Clear();
    WriteAsset("animations/bad.json", c.text);
    Result<std::shared_ptr<AnimationClip>> clip = AssetCache::Load<AnimationClip>("animations/bad.json");
    ASSERT_FALSE(clip.Ok());
    const std::string text = clip.GetError().ToString();
    // rfind with position 0 can match only at the very start, so this is a prefix test: a case may
    // give just the beginning of the message, and the file name must come first.
    EXPECT_EQ(text.rfind(std::string("animations/bad.json: ") + c.error, 0), 0u) << text;
  }
}

TEST_F(AnimationClipFiles, AMissingClipFileIsAnError) {
  Result<std::shared_ptr<AnimationClip>> clip = AssetCache::Load<AnimationClip>("animations/none.json");
  ASSERT_FALSE(clip.Ok());
  // With no file there is no place within it to report, so the message is the path and the reason
  // alone.
  EXPECT_EQ(clip.GetError().ToString(), "animations/none.json: the file does not exist");
}

TEST_F(AnimationClipFiles, AClipIsLoadedOnceAndShared) {
  WriteAsset("animations/wave.json", R"({"joints": {"A": {"rotation": [[0, [0, 0, 0]], [1, [0, 0, 45]]]}}})");
  Result<std::shared_ptr<AnimationClip>> first = AssetCache::Load<AnimationClip>("animations/wave.json");
  // The same file spelled with "./" has to lead to the same cache entry; otherwise two copies of
  // the clip would exist, and the pointers below would differ.
  Result<std::shared_ptr<AnimationClip>> second = AssetCache::Load<AnimationClip>("animations/./wave.json");
  ASSERT_TRUE(first.Ok() && second.Ok());
  EXPECT_EQ(first.Value().get(), second.Value().get());
  EXPECT_EQ(first.Value()->AssetPath(), "animations/wave.json");
}

}  // namespace
}  // namespace salto::test
