/*
 * Gives static access to the clock values in the current engine's TimeState. Nothing is cached
 * here: each call looks the engine up again, and the setters write straight into that state, two
 * of them after a range check.
 */
#include "engine/scene/Time.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace salto {

float Time::DeltaTime() {
  const TimeState& t = Engine::Get().GetTime();
  return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return Engine::Get().GetTime().unscaledDeltaTime; }
double Time::GameTime() { return Engine::Get().GetTime().gameTime; }
double Time::UnscaledTime() { return Engine::Get().GetTime().unscaledTime; }
float Time::FixedDeltaTime() { return Engine::Get().GetTime().fixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
  // The negated comparison also refuses NaN, which would pass a plain `seconds <= 0` test; the old
  // step then stays in force.
  if (!(seconds > 0.0f) || seconds > 1.0f) {
    LogError("the physics step must lie in (0, 1] s; {} was ignored", seconds);
    return;
  }
  Engine::Get().GetTime().fixedDeltaTime = seconds;
}

float Time::TimeScale() { return Engine::Get().GetTime().timeScale; }

void Time::SetTimeScale(float scale) {
  if (!(scale >= 0.0f) || scale > 100.0f) {
    LogError("the time scale must lie in [0, 100]; {} was ignored", scale);
    return;
  }
  Engine::Get().GetTime().timeScale = scale;
}

int Time::TargetFrameRate() { return Engine::Get().GetTime().targetFrameRate; }
void Time::SetTargetFrameRate(int framesPerSecond) { Engine::Get().GetTime().targetFrameRate = framesPerSecond; }
std::int64_t Time::FrameCount() { return Engine::Get().GetTime().frameCount; }
bool Time::InPhysicsStep() { return Engine::Get().GetTime().inPhysicsStep; }

float Time::StepFraction() {
  const TimeState& t = Engine::Get().GetTime();
  if (!(t.fixedDeltaTime > 0.0f)) return 1.0f;
  // With 0.015 s accumulated and a 0.02 s step this gives 0.75. If the step is then set to 0.01 s,
  // the quotient 1.5 is clamped to 1.
  return std::clamp(static_cast<float>(t.physicsAccumulator / t.fixedDeltaTime), 0.0f, 1.0f);
}

}  // namespace salto
