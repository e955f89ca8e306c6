#pragma once
// Quads of UI graphics in an element's local space, and their way to the screen:
// rounded rectangles as nine slices of a generated corner texture, clipping for fill
// amounts, and the transform to window pixels.

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace salto::ui {

/// A textured rectangle in an element's local space.
struct LocalQuad {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
};

namespace quads {

/// A white disc filling a square texture with a soft one-pixel edge: its four quarters
/// are the corners of rounded rectangles, its centre is opaque.
const std::shared_ptr<Texture>& RoundedCornerTexture();

/// The quads of `rect` with corners rounded by `radius` (clamped to half the shorter
/// side), with texture coordinates into RoundedCornerTexture. A radius ≤ 0 gives the
/// one quad of the rectangle with texture coordinates 0…1.
std::vector<LocalQuad> RoundedRect(const Rect& rect, float radius);

/// Cuts every quad to `clip`, moving its texture coordinates with its edges; quads
/// left without area are dropped.
void Clip(std::vector<LocalQuad>& quads, const Rect& clip);

/// Maps local quads to window pixels through `localToScreen` (the element's world
/// matrix; canvas world space is window pixels) and appends them. Screen quads are
/// axis-aligned: translation and scale are drawn, a rotation is not.
void AppendToScreen(const std::vector<LocalQuad>& local, const Mat4& localToScreen, const Color& color,
                    const Texture* texture, std::vector<ScreenQuad>& out);

}  // namespace quads
}  // namespace salto::ui
