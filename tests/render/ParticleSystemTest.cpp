// Particle systems: bursts, emission rate, lifetime, restart on activation, Play / Stop /
// Clear, scaled time, simulation space, determinism, and drawing with the renderer's tint.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "tests/support/Approx.h"
#include "tests/support/render/RenderFixture.h"

namespace salto {
namespace {

class ParticleSystemTest : public test::RenderFixture {
 protected:
  // Pastes `fields` unchanged into the scene as the component's JSON object, so it must be a
  // complete object with its braces. Gives null when the scene does not load, which is why callers
  // assert on the result before using it.
  ParticleSystem* Load(const std::string& fields, bool active = true) {
    const std::string json = R"({"objects": [{"name": "Fx", "active": )" + std::string(active ? "true" : "false") +
                             R"(, "components": [{"ParticleSystem": )" + fields +
                             R"(}, {"ParticleSystemRenderer": {}}]},
      {"name": "Cam", "position": [0, 0, -10], "components": [{"Camera": {}}]}]})";
    if (LoadScene(json) == nullptr) return nullptr;
    return Find("/Fx")->GetComponent<ParticleSystem>();
  }
};

// The lifetime of 5 s outlasts the 2.5 s played here, so the count only grows and equals the sum
// of the bursts fired so far.
TEST_F(ParticleSystemTest, BurstsFireAtTheirTimes) {
  ParticleSystem* fx = Load(R"({"_duration": 2, "_emissionRate": 0, "_startLifetime": [5, 5],
      "_bursts": [{"time": 0, "count": 10}, {"time": 0.45, "count": 5}, {"time": 1.45, "count": 3}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  // Frame 4 ends at 0.4 s and frame 5 at 0.5 s, so the burst at 0.45 s shows first in frame 5.
  // Likewise the one at 1.45 s shows in frame 15, not 14. The last ten frames run past the 2 s
  // duration and must not repeat a burst.
  const struct {
    int frames;
    std::size_t count;
  } steps[] = {{1, 10}, {3, 10}, {1, 15}, {9, 15}, {1, 18}, {10, 18}};
  int frame = 0;
  for (const auto& s : steps) {
    StepFrames(s.frames);
    frame += s.frames;
    EXPECT_EQ(fx->ParticleCount(), s.count) << "after " << frame << " frames";
  }
}

// At 144 frames a second one step is worth 40 / 144, about 0.28 of a particle, so the fraction has
// to carry over from step to step. Rounding each step by itself would give none at all here, and
// 30 rather than 40 at 30 frames a second.
TEST_F(ParticleSystemTest, EmissionRateGivesParticlesPerSecondWhateverTheFrameRate) {
  for (float step : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f}) {
    SCOPED_TRACE(step);
    ParticleSystem* fx = Load(R"({"_duration": 10, "_emissionRate": 40, "_startLifetime": [9, 9]})");
    ASSERT_NE(fx, nullptr);
    SetFrameStep(step);
    RunFor(1.0);
    EXPECT_NEAR(static_cast<double>(fx->ParticleCount()), 40.0, 1.0);
  }
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* fx =
      Load(R"({"_emissionRate": 0, "_startLifetime": [0.45, 0.45], "_bursts": [{"time": 0, "count": 8}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  StepFrames(4);  // ages 0.3 s (born during the first step)
  EXPECT_EQ(fx->ParticleCount(), 8u);
  // Two more steps bring the age to 0.5 s, past the lifetime of 0.45 s.
  StepFrames(2);
  EXPECT_EQ(fx->ParticleCount(), 0u);
  // A non-looping effect whose particles are gone has stopped playing.
  RunFor(1.0);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(ParticleSystemTest, ReactivatingTheObjectRestartsTheEffect) {
  ParticleSystem* fx = Load(R"({"_duration": 1, "_emissionRate": 0, "_startLifetime": [3, 3],
      "_bursts": [{"time": 0, "count": 6}, {"time": 0.45, "count": 4}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  StepFrames(1);
  // Taken by value after exactly one step, so it outlives the particle list and can be compared
  // with the first step of the replay.
  const Vec3 first = fx->Particles().front().position;
  StepFrames(7);
  EXPECT_EQ(fx->ParticleCount(), 10u);

  // What the outfit change does: off and on again in one frame.
  fx->GetSceneObject().SetActive(false);
  // No frame runs between the two calls or before the checks below, so the restart has to happen
  // in the activation itself and not in the next update.
  fx->GetSceneObject().SetActive(true);
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_EQ(fx->ParticleCount(), 0u);
  EXPECT_FLOAT_EQ(fx->PlaybackTime(), 0.0f);
  StepFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 6u) << "the time-0 burst plays again";
  EXPECT_TRUE(test::VecNear(fx->Particles().front().position, first, 1e-5f)) << "a restart replays the same particles";
  // Six frames since the restart make 0.6 s, so the 0.45 s burst has fired again: 6 + 4 particles.
  StepFrames(5);
  EXPECT_EQ(fx->ParticleCount(), 10u);
}

TEST_F(ParticleSystemTest, WithoutPlayOnAwakeActivationDoesNotPlay) {
  ParticleSystem* fx = Load(R"({"_playOnAwake": false, "_bursts": [{"time": 0, "count": 5}]})");
  ASSERT_NE(fx, nullptr);
  StepFrames(10);
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_EQ(fx->ParticleCount(), 0u);
  // An explicit Play starts at time 0, so the burst at time 0 fires in the very next step.
  fx->Play();
  StepFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 5u);
}

TEST_F(ParticleSystemTest, StopThenPlayStartsFromTheBeginning) {
  ParticleSystem* fx = Load(R"({"_looping": true, "_duration": 1, "_emissionRate": 0, "_startLifetime": [0.3, 0.3],
      "_bursts": [{"time": 0, "count": 4}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  StepFrames(5);
  fx->Play();  // already playing: nothing changes
  // Five steps of 0.1 s; a Play that restarted a running effect would leave 0 here.
  EXPECT_NEAR(fx->PlaybackTime(), 0.5f, 1e-4f);

  fx->Stop();
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_FALSE(fx->IsEmitting());
  StepFrames(10);
  EXPECT_EQ(fx->ParticleCount(), 0u) << "a stopped effect emits nothing more";
  fx->Play();
  EXPECT_FLOAT_EQ(fx->PlaybackTime(), 0.0f);
  StepFrames(1);
  EXPECT_EQ(fx->ParticleCount(), 4u);

  // Stop keeps the particles in the air unless asked to clear them.
  fx->Stop();
  EXPECT_EQ(fx->ParticleCount(), 4u);
  fx->Play();
  StepFrames(1);
  // The count is read with no frame in between, so the clearing must be done by the call and not
  // by the particles ageing.
  fx->Stop(true);
  EXPECT_EQ(fx->ParticleCount(), 0u);
}

// With a lifetime of 10 s nothing dies, so the count adds up over the runs. The bursts come at
// 0.2, 0.7, 1.2 and 1.7 s, 4 × 3 = 12 particles, and the next would be at 2.2 s, well after the
// end.
TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEveryRun) {
  ParticleSystem* fx = Load(R"({"_looping": true, "_duration": 0.5, "_emissionRate": 0, "_startLifetime": [10, 10],
      "_bursts": [{"time": 0.2, "count": 3}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  RunFor(2.0);  // runs start at 0, 0.5, 1.0, 1.5: four bursts
  EXPECT_EQ(fx->ParticleCount(), 12u);
}

TEST_F(ParticleSystemTest, RunsInScaledTime) {
  ParticleSystem* fx = Load(R"({"_emissionRate": 0, "_startLifetime": [1, 1], "_startSpeed": [2, 2],
      "_bursts": [{"time": 0, "count": 3}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.1f);
  StepFrames(1);
  const Vec3 before = fx->Particles().front().position;
  // Thirty frames of 0.1 s would be 3 s unscaled, three times the lifetime. The start speed of 2
  // makes the position check sensitive to even a little time leaking through.
  Time::SetTimeScale(0.0f);
  StepFrames(30);
  EXPECT_EQ(fx->ParticleCount(), 3u) << "paused: nothing ages";
  EXPECT_TRUE(test::VecNear(fx->Particles().front().position, before));
  Time::SetTimeScale(2.0f);
  StepFrames(6);  // 1.2 s of scaled time: the particles are gone
  EXPECT_EQ(fx->ParticleCount(), 0u);
}

// A point shape with no speed leaves the particle exactly where it was born, at the origin. Moving
// the emitter afterwards then shows which space the position is kept in: a local one is carried
// along to z = 10, a world one stays at 0.
TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
  for (const char* space : {"Local", "World"}) {
    SCOPED_TRACE(space);
    ParticleSystem* fx = Load(std::string(R"({"_emissionRate": 0, "_startSpeed": [0, 0], "_shape": "Point",
        "_startLifetime": [5, 5], "_bursts": [{"time": 0, "count": 1}], "_simulationSpace": ")") +
                              space + R"("})");
    ASSERT_NE(fx, nullptr);
    StepFrames(1);
    fx->GetTransform().SetPosition({0, 0, 10});
    StepFrames(1);
    const Vec3 p = fx->WorldPosition(fx->Particles().front());
    EXPECT_TRUE(test::VecNear(p, std::string(space) == "World" ? Vec3(0, 0, 0) : Vec3(0, 0, 10), 1e-4f));
  }
}

// Both start colours are the same and each range has equal ends, so no random draw can change the
// expected values.
TEST_F(ParticleSystemTest, GravityPullsDownAndSizeAndColourChangeOverLife) {
  ParticleSystem* fx = Load(R"({"_emissionRate": 0, "_startSpeed": [0, 0], "_shape": "Point", "_gravity": 1,
      "_startLifetime": [2, 2], "_startSize": [0.4, 0.4], "_sizeOverLifetime": [1, 0],
      "_startColor": [1, 0.5, 0, 1], "_startColorAlt": [1, 0.5, 0, 1], "_endTint": [1, 1, 1, 0],
      "_bursts": [{"time": 0, "count": 1}]})");
  ASSERT_NE(fx, nullptr);
  SetFrameStep(0.01f);
  RunFor(1.0);
  const Particle& p = fx->Particles().front();
  // The formula takes the particle's own age, not 1 s, because a particle born during a step is
  // slightly younger than the effect. The tolerance leaves room for stepwise integration, whose
  // error here is about 0.5 × 9.81 × 0.01 × 1 = 0.05 m.
  EXPECT_NEAR(p.position.y, -0.5f * 9.81f * p.age * p.age, 0.1f);
  EXPECT_NEAR(fx->SizeOf(p), 0.4f * (1.0f - p.age / 2.0f), 1e-3f);
  EXPECT_NEAR(fx->ColorOf(p).a, 1.0f - p.age / 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(fx->ColorOf(p).g, 0.5f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameEffect) {
  std::vector<Vec3> runs[2];
  for (auto& run : runs) {
    ParticleSystem* fx = Load(R"({"_emissionRate": 30, "_bursts": [{"time": 0, "count": 20}], "_seed": 42})");
    ASSERT_NE(fx, nullptr);
    StepFrames(20);
    for (const Particle& p : fx->Particles()) run.push_back(p.position);
  }
  // Two empty runs would compare equal, so this keeps the next check meaningful.
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

// Two copies of one effect on a moving, turning carrier: one is looked at every frame,
// the other only now and then (its motion waits until then). They must agree bit for bit,
// with gravity turned into the carrier's space as it was at each step.
TEST_F(ParticleSystemTest, MotionAppliedWhenLookedAtIsTheMotionOfEveryStep) {
  // Comparing bit patterns leaves no tolerance: even 0 and -0 differ. Calling Particles() is what
  // counts as looking at an effect, so each use of this helper brings its motion up to date.
  auto bits = [](const ParticleSystem& fx) {
    std::vector<std::uint32_t> out;
    for (const Particle& p : fx.Particles()) {
      for (float v : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z, p.age,
                      p.lifetime, p.rotation, p.spin}) {
        out.push_back(std::bit_cast<std::uint32_t>(v));
      }
    }
    return out;
  };
  for (const char* space : {"Local", "World"}) {
    SCOPED_TRACE(space);
    const std::string fx = std::string(R"({"ParticleSystem": {"_duration": 1.5, "_emissionRate": 40, "_gravity": 0.7,
        "_drag": 0.8, "_startLifetime": [0.2, 1.2], "_startSpin": [-90, 90], "_bursts": [{"time": 0, "count": 25}],
        "_simulationSpace": ")") + space + R"("}})";
    ASSERT_NE(LoadScene(R"({"objects": [{"name": "Carrier", "children": [
        {"name": "Watched", "components": [)" + fx + R"(]}, {"name": "Unwatched", "components": [)" + fx + R"(]}]}]})"),
              nullptr);
    Transform& carrier = Find("/Carrier")->GetTransform();
    const ParticleSystem& watched = *Find("/Carrier/Watched")->GetComponent<ParticleSystem>();
    const ParticleSystem& unwatched = *Find("/Carrier/Unwatched")->GetComponent<ParticleSystem>();
    SetFrameStep(1.0f / 60.0f);
    std::size_t most = 0;
    // 200 frames are 3.3 s, more than the 1.5 s of emission plus the longest lifetime of 1.2 s, so
    // the effect ends inside the loop.
    for (int frame = 1; frame <= 200; ++frame) {
      // The rotation changes every frame, so applying several waiting steps with only the latest
      // rotation would bend gravity differently and change the bits.
      carrier.SetPositionAndRotation(Vec3(0.05f * frame, std::sin(0.1f * frame), 0.0f), math::Euler(3.0f * frame, 7.0f * frame, 0.0f));
      StepFrames(1);
      // This is the look at the watched copy in every frame; without it both copies would wait and
      // the test would compare like with like.
      most = std::max(most, bits(watched).size());
      ASSERT_EQ(unwatched.ParticleCount(), watched.ParticleCount()) << "counts are current at frame " << frame;
      ASSERT_EQ(unwatched.IsPlaying(), watched.IsPlaying()) << frame;
      // The unwatched copy is read at frames 1, 2, 37, 74, 111, 148 and 185. Up to 37 steps, about
      // 0.6 s, pile up in between, long enough for particles with a lifetime near 0.2 s to be born
      // and die unseen.
      if (frame % 37 == 0 || frame == 1 || frame == 2) {
        ASSERT_EQ(bits(unwatched), bits(watched)) << "at frame " << frame;
      }
    }
    EXPECT_GT(most, 0u);
    EXPECT_FALSE(watched.IsPlaying()) << "the effect has ended";
  }
}

TEST_F(ParticleSystemTest, TheRendererDrawsFacingQuadsWithItsTint) {
  ParticleSystem* fx = Load(R"({"_emissionRate": 0, "_startLifetime": [5, 5], "_bursts": [{"time": 0, "count": 7}]})");
  ASSERT_NE(fx, nullptr);
  auto* renderer = fx->GetComponent<ParticleSystemRenderer>();
  renderer->GetMaterial()->SetColor("_Color", Color{0, 1, 0, 1});
  StepFrames(1);
  ASSERT_EQ(LastFrame().billboards.size(), 1u);
  const BillboardBatch& batch = LastFrame().billboards.front();
  EXPECT_EQ(batch.vertices.size(), 7u * 4u);
  EXPECT_TRUE(test::ColorNear(batch.material->GetColor("_Color"), Color{0, 1, 0, 1}));
  // Each quad lies in the plane facing the camera (the camera looks along +z).
  for (std::size_t q = 0; q < 7; ++q) {
    // Two edges from one corner give the quad's normal. Its z is ±1 when the quad faces the
    // camera, and the absolute value accepts either winding.
    const Vec3 a = batch.vertices[q * 4].position, b = batch.vertices[q * 4 + 1].position,
               c = batch.vertices[q * 4 + 2].position;
    EXPECT_NEAR(std::abs(glm::normalize(glm::cross(b - a, c - a)).z), 1.0f, 1e-4f);
  }
  // An inactive effect draws nothing.
  fx->GetSceneObject().SetActive(false);
  // LastFrame still holds the earlier list until another frame is drawn.
  StepFrames(1);
  EXPECT_TRUE(LastFrame().billboards.empty());
}

}  // namespace
}  // namespace salto
