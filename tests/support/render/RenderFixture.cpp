/*
 * Registers component types and sets the screen before adding the RenderSystem that the accessors
 * reach through `_renderer`.
 */
#include "tests/support/render/RenderFixture.h"

#include "engine/camera/CameraComponents.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screen.h"

namespace salto::test {

RenderFixture::RenderFixture() {
  RegisterRenderComponents();
  RegisterCameraComponents();
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight, 1.0f);
  DebugDraw::SetEnabled(false);
  _renderer = &GetEngine().AddSubsystem<RenderSystem>();
}

// The switch is static, so a test that enabled it would affect the next.
RenderFixture::~RenderFixture() { DebugDraw::SetEnabled(false); }

}  // namespace salto::test
