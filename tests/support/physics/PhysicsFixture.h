#pragma once
// The scene fixture with the physics world: every frame is exactly one physics step of
// 0.02 s, the physics components and the contact recorder are registered, and the
// contact journal starts empty.

#include <cctype>
#include <string>
#include <string_view>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/physics/ContactRecorder.h"

namespace salto::test {

/// A test name for a table case with a `name` field ("small ball" gives small_ball).
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  std::string name = param.param.name;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

class PhysicsFixture : public SceneFixture {
 public:
  static constexpr float kStep = 0.02f;

  PhysicsFixture();
  ~PhysicsFixture() override;

  PhysicsWorld& World() { return *_world; }
  /// Runs `steps` frames of one physics step each.
  void StepPhysics(int steps = 1) { StepFrames(steps); }
  /// The object at `path`; fails the test (and throws) when there is none.
  SceneObject& Object(std::string_view path);
  /// The first component of type T on the object at `path`; fails the test when missing.
  template <typename T>
  T& Get(std::string_view path) {
    T* component = Object(path).GetComponent<T>();
    if (component == nullptr) Fail(path, "has no component of the asked type");
    return *component;
  }

 private:
  [[noreturn]] static void Fail(std::string_view path, std::string_view what);

  PhysicsWorld* _world = nullptr;
};

}  // namespace salto::test
