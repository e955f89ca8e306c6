#pragma once
// The headless scene fixture every engine and game test builds on: an engine with a
// scripted pointer, a private data folder, a captured log, and helpers to load scenes
// from JSON text and to step frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "tests/support/TempDir.h"

namespace salto::test {

class SceneFixture : public ::testing::Test {
 public:
  SceneFixture();
  ~SceneFixture() override;

  /// Parses and attaches a scene; fails the test (and returns nullptr) on a load error.
  Scene* LoadScene(std::string_view json, LoadMode mode = LoadMode::Single, const std::string& name = "test");
  /// Runs n frames of `FrameStep()` seconds.
  void StepFrames(int n);
  /// Runs frames until at least `seconds` of unscaled time have passed.
  void RunFor(double seconds);
  /// Runs frames until `condition` holds, at most `maxFrames`; true when it held.
  template <typename Condition>
  bool RunUntil(Condition condition, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      StepFrames(1);
    }
    return condition();
  }

  float FrameStep() const { return _frameStep; }
  void SetFrameStep(float seconds) { _frameStep = seconds; }

  Engine& GetEngine() { return *_engine; }
  ScriptedInput& Pointer() { return _pointer; }
  LogCapture& GetLog() { return *_log; }
  const TempDir& DataDir() const { return _dataDir; }
  /// The first object at that path in any loaded scene.
  SceneObject* Find(std::string_view path) const;

 private:
  TempDir _dataDir;
  std::unique_ptr<LogCapture> _log;
  std::unique_ptr<Engine> _engine;
  ScriptedInput _pointer;
  float _frameStep = 1.0f / 60.0f;
};

}  // namespace salto::test
