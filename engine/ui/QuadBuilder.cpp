#include "engine/ui/QuadBuilder.h"

#include <algorithm>

namespace salto::ui::quads {

const std::shared_ptr<Texture>& RoundedCornerTexture() {
  static const std::shared_ptr<Texture> texture = [] {
    constexpr int kSize = 64;
    auto t = std::make_shared<Texture>(kSize, kSize, Color{1, 1, 1, 0});
    // The disc touches the border, so the texels along the edges' middles are opaque and
    // straight edges stay crisp; only the corners' curves fade over a texel.
    t->FillCircle(kSize * 0.5f, kSize * 0.5f, kSize * 0.5f, Color::White());
    t->SetWrap(TextureWrap::Clamp);
    t->SetAssetPath("ui:rounded-corner");
    return t;
  }();
  return texture;
}

std::vector<LocalQuad> RoundedRect(const Rect& rect, float radius) {
  const float w = rect.Width(), h = rect.Height();
  if (w <= 0.0f || h <= 0.0f) return {};
  const float r = std::min(radius, 0.5f * std::min(w, h));
  if (!(r > 0.0f)) return {{rect.min, rect.max, Vec2(0.0f), Vec2(1.0f)}};
  // Columns and rows of the nine slices, and the texture coordinates at their edges:
  // the corners take the texture's quarters, the bands between them its opaque centre.
  const float xs[4] = {rect.min.x, rect.min.x + r, rect.max.x - r, rect.max.x};
  const float ys[4] = {rect.min.y, rect.min.y + r, rect.max.y - r, rect.max.y};
  const float uv[4] = {0.0f, 0.5f, 0.5f, 1.0f};
  std::vector<LocalQuad> out;
  out.reserve(9);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      LocalQuad q{{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {uv[col], uv[row]}, {uv[col + 1], uv[row + 1]}};
      if (q.max.x > q.min.x && q.max.y > q.min.y) out.push_back(q);
    }
  }
  return out;
}

void Clip(std::vector<LocalQuad>& quads, const Rect& clip) {
  auto cut = [](float a, float b, float ua, float ub, float lo, float hi, float& na, float& nb, float& nua, float& nub) {
    na = std::max(a, lo);
    nb = std::min(b, hi);
    const float span = b - a;
    nua = span > 0.0f ? ua + (ub - ua) * (na - a) / span : ua;
    nub = span > 0.0f ? ua + (ub - ua) * (nb - a) / span : ub;
  };
  std::vector<LocalQuad> kept;
  kept.reserve(quads.size());
  for (const LocalQuad& q : quads) {
    LocalQuad c;
    cut(q.min.x, q.max.x, q.uvMin.x, q.uvMax.x, clip.min.x, clip.max.x, c.min.x, c.max.x, c.uvMin.x, c.uvMax.x);
    cut(q.min.y, q.max.y, q.uvMin.y, q.uvMax.y, clip.min.y, clip.max.y, c.min.y, c.max.y, c.uvMin.y, c.uvMax.y);
    if (c.max.x > c.min.x && c.max.y > c.min.y) kept.push_back(c);
  }
  quads = std::move(kept);
}

void AppendToScreen(const std::vector<LocalQuad>& local, const Mat4& localToScreen, const Color& color,
                    const Texture* texture, std::vector<ScreenQuad>& out) {
  for (const LocalQuad& q : local) {
    const Vec4 a = localToScreen * Vec4(q.min.x, q.min.y, 0.0f, 1.0f);
    const Vec4 b = localToScreen * Vec4(q.max.x, q.max.y, 0.0f, 1.0f);
    ScreenQuad s;
    // A mirrored element (negative scale) swaps the edges: keep min below max and the
    // texture coordinates with their edges.
    s.min = Vec2(std::min(a.x, b.x), std::min(a.y, b.y));
    s.max = Vec2(std::max(a.x, b.x), std::max(a.y, b.y));
    s.uvMin = Vec2(a.x <= b.x ? q.uvMin.x : q.uvMax.x, a.y <= b.y ? q.uvMin.y : q.uvMax.y);
    s.uvMax = Vec2(a.x <= b.x ? q.uvMax.x : q.uvMin.x, a.y <= b.y ? q.uvMax.y : q.uvMin.y);
    s.color = color;
    s.texture = texture;
    out.push_back(s);
  }
}

}  // namespace salto::ui::quads
