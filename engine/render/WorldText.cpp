/*
 * Turns a label into one batch of textured quads, four vertices per glyph, already placed in world
 * space. The font lays the text out in its own units; CollectDraws scales these to metres, shifts
 * each line for its alignment and centres the block vertically. The frame's camera must be set
 * beforehand, since billboarding and the view depth read it. Empty text, a missing font or an
 * empty layout adds nothing.
 */
#include "engine/render/WorldText.h"

#include "engine/render/FontAtlas.h"
#include "engine/scene/DrawnPoses.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void WorldText::Reflect(FieldBuilder<Component>& f) {
  Renderer::Reflect(f);
  f.Add("_text", &WorldText::_text, MaxCount{kMaxTextBytes});
  f.Add("_color", &WorldText::_color);
  f.Add("_characterSize", &WorldText::_characterSize);
  f.Add("_alignment", &WorldText::_alignment);
  f.Add("_billboard", &WorldText::_billboard);
}

const std::shared_ptr<Material>& WorldText::FallbackMaterial() const {
  // Built once and shared by all labels without a material of their own; double-sided, so a label
  // also shows from behind.
  static const std::shared_ptr<Material> material = [] {
    auto m = std::make_shared<Material>("Default Text");
    m->SetShading(ShadingModel::Unlit);
    m->SetBlend(BlendMode::Alpha);
    m->SetDoubleSided(true);
    return m;
  }();
  return material;
}

void WorldText::CollectDraws(FrameList& frame) {
  if (_text.empty()) return;
  const FontAtlas* font = FontAtlas::Default();
  if (font == nullptr) return;
  const std::vector<GlyphQuad> glyphs = font->Layout(_text);
  if (glyphs.empty()) return;
  const std::vector<float> widths = font->LineWidths(_text);
  // Metres per font unit: a line height of 32 units and a character size of 0.5 give 1/64.
  const float scale = _characterSize / font->LineHeight();
  const Transform& t = GetTransform();
  const Vec3 origin = DrawnPosition(t);
  const Quat turn = DrawnRotation(t);
  const Vec3 scaleWorld = t.LossyScale();
  // A billboard takes the camera's axes and so ignores the object's rotation and scale; other
  // labels follow both.
  Vec3 right = _billboard ? frame.camera.right : math::Right(turn) * scaleWorld.x;
  Vec3 up = _billboard ? frame.camera.up : math::Up(turn) * scaleWorld.y;
  // Centre the block of lines vertically on the object.
  const float blockTop = font->Ascent();
  // With ascent 24, line height 32 and two lines, the top is 24 and the bottom -32 - 8 = -40. The
  // shift is then +8, and the block spans 32 to -32.
  const float blockBottom =
      -static_cast<float>(widths.size() - 1) * font->LineHeight() - (font->LineHeight() - font->Ascent());
  const float yShift = -(blockTop + blockBottom) * 0.5f;

  BillboardBatch batch;
  batch.material = &DrawMaterial();
  batch.texture = font->GetTexture().get();
  batch.vertices.reserve(glyphs.size() * 4);
  for (const GlyphQuad& g : glyphs) {
    const float lineWidth = widths[static_cast<std::size_t>(g.line)];
    const float xShift = _alignment == TextAlignment::Left     ? 0.0f
                         : _alignment == TextAlignment::Center ? -0.5f * lineWidth
                                                               : -lineWidth;
    auto at = [&](float x, float y) { return origin + right * ((x + xShift) * scale) + up * ((y + yShift) * scale); };
    batch.vertices.push_back({at(g.min.x, g.min.y), g.uvMin, _color});
    batch.vertices.push_back({at(g.max.x, g.min.y), {g.uvMax.x, g.uvMin.y}, _color});
    batch.vertices.push_back({at(g.max.x, g.max.y), g.uvMax, _color});
    batch.vertices.push_back({at(g.min.x, g.max.y), {g.uvMin.x, g.uvMax.y}, _color});
  }
  // Measured at the object's origin, so the whole label has one depth.
  batch.viewDepth = glm::dot(origin - frame.camera.position, frame.camera.forward);
  frame.billboards.push_back(std::move(batch));
}

}  // namespace salto
