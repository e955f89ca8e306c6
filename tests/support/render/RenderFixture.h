#pragma once
// The headless scene fixture plus the renderer (null device), the render and camera
// component types, and a portrait 540×960 screen.

#include "engine/render/RenderSystem.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {

class RenderFixture : public SceneFixture {
 public:
  RenderFixture();
  ~RenderFixture() override;

  RenderSystem& Renderer() { return *_renderer; }
  /// The frame gathered by the last drawn frame.
  const FrameList& LastFrame() const { return _renderer->LastFrame(); }
  /// A component of type T on the object at `path`; fails the test when missing.
  template <typename T>
  T* Get(std::string_view path) {
    SceneObject* object = Find(path);
    if (object == nullptr) {
      ADD_FAILURE() << "no object at " << path;
      return nullptr;
    }
    T* component = object->GetComponent<T>();
    if (component == nullptr) ADD_FAILURE() << "no such component on " << path;
    return component;
  }

 private:
  RenderSystem* _renderer = nullptr;
};

}  // namespace salto::test
