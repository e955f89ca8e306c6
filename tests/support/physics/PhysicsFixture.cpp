/*
 * Readies the engine and the contact journal for each physics test, and turns a failed lookup into
 * a test failure plus an exception.
 */
#include "tests/support/physics/PhysicsFixture.h"

#include <stdexcept>
#include <string>

#include "engine/physics/PhysicsComponents.h"

namespace salto::test {

PhysicsFixture::PhysicsFixture() {
  RegisterPhysicsComponents();
  ContactRecorder::Register();
  ContactRecorder::Journal().clear();
  _world = &GetEngine().AddSubsystem<PhysicsWorld>();
  // Both steps share one value; if they differed, a frame could hold no physics step or several.
  GetEngine().GetTime().fixedDeltaTime = kStep;
  SetFrameStep(kStep);
}

PhysicsFixture::~PhysicsFixture() { ContactRecorder::Journal().clear(); }

SceneObject& PhysicsFixture::Object(std::string_view path) {
  SceneObject* object = Find(path);
  if (object == nullptr) Fail(path, "is not in any loaded scene");
  return *object;
}

void PhysicsFixture::Fail(std::string_view path, std::string_view what) {
  const std::string text = "the object " + std::string(path) + " " + std::string(what);
  // ADD_FAILURE only records the failure; the throw keeps callers from dereferencing null.
  ADD_FAILURE() << text;
  throw std::runtime_error(text);
}

}  // namespace salto::test
