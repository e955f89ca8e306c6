/*
 * Draws a mesh into a small round badge with a software rasteriser. The badge is painted on an
 * enlarged canvas, the body's triangles are drawn over it with a depth test, an outline is added,
 * and blocks of samples are averaged into the texture. The depth buffer also serves as the
 * figure's mask: a finite depth means the body covers that sample, which the outline step relies
 * on. Converting to an image is a separate step that flips the rows.
 */
#include "engine/character/OutfitIcon.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Assert.h"

namespace salto {
namespace {

constexpr int kSamples = 3;  // per pixel and axis: the icon is drawn larger and averaged down

// Row 0 is the bottom row. Depth starts at minus infinity, meaning no body here. The colour array
// must stay declared before the depth array, whose size is taken from it.
struct Canvas {
  int size = 0;
  std::vector<Color> color;
  std::vector<float> depth;

  explicit Canvas(int s)
      : size(s),
        color(static_cast<std::size_t>(s) * static_cast<std::size_t>(s), Color::Clear()),
        depth(color.size(), -std::numeric_limits<float>::infinity()) {}
  std::size_t At(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x);
  }
};

// Twice the signed area of the triangle a, b, p, positive when p lies left of the line from a to
// b. With a (0,0), b (2,0) and p (0,1) it is 2.
float Edge(const Vec2& a, const Vec2& b, const Vec2& p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

std::shared_ptr<Texture> OutfitIcon::Draw(const Mesh& body, const Color& badge, int size) {
  SALTO_ASSERT(size >= 16, "an icon needs at least 16 pixels");
  const int big = size * kSamples;
  Canvas canvas(big);
  const float centre = 0.5f * static_cast<float>(big);
  // For size 128 the canvas is 384 wide, the outer radius about 188 and the inner about 165, which
  // leaves a ring of roughly 23 samples, or 7.7 final pixels.
  const float outer = 0.49f * static_cast<float>(big);
  const float inner = 0.43f * static_cast<float>(big);
  const Color ground = Lerp(Color::White(), badge, 0.3f);
  for (int y = 0; y < big; ++y) {
    for (int x = 0; x < big; ++x) {
      const float r = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
      if (r <= inner) {
        canvas.color[canvas.At(x, y)] = ground;
      } else if (r <= outer) {
        canvas.color[canvas.At(x, y)] = badge;
      }
    }
  }

  // The body from the front: she faces +z, so her right (+x) is on the viewer's left.
  const Bounds& bounds = body.GetBounds();
  // The lower bound keeps the scale finite for a mesh without height.
  const float height = std::max(bounds.max.y - bounds.min.y, 1e-3f);
  // The figure takes 1.62 of the disc's 2 inner radii, so 81% of its height.
  const float scale = 1.62f * inner / height;
  const float middleX = 0.5f * (bounds.min.x + bounds.max.x);
  const float middleY = 0.5f * (bounds.min.y + bounds.max.y);
  // A little wider than life, so that a small badge still shows the outfit's shape.
  constexpr float kWiden = 1.35f;
  const auto project = [&](const Vec3& p) {
    return Vec2(centre - (p.x - middleX) * scale * kWiden, centre + (p.y - middleY) * scale);
  };
  const Vec3 light = glm::normalize(Vec3(-0.35f, 0.55f, 1.0f));
  for (std::size_t t = 0; t < body.TriangleCount(); ++t) {
    const std::uint32_t i[3] = {body.indices[3 * t], body.indices[3 * t + 1], body.indices[3 * t + 2]};
    const Vec2 a = project(body.positions[i[0]]), b = project(body.positions[i[1]]), c = project(body.positions[i[2]]);
    const float area = Edge(a, b, c);
    // Triangles seen edge-on cover nothing, and the weights below divide by this area.
    if (std::abs(area) < 1e-6f) continue;
    Color colour = Color::Clear();
    Vec3 normal(0.0f);
    for (std::uint32_t v : i) {
      const Color vc = body.colors.empty() ? Color::White() : body.colors[v];
      colour = {colour.r + vc.r / 3.0f, colour.g + vc.g / 3.0f, colour.b + vc.b / 3.0f, 1.0f};
      if (!body.normals.empty()) normal += body.normals[v];
    }
    // One shade for the whole triangle, from the sum of its corner normals: 0.72 when turned away
    // from the light, up to 1 when facing it.
    const float lit = 0.72f + 0.28f * std::max(0.0f, glm::dot(math::SafeNormalize(normal), light));
    colour = {colour.r * lit, colour.g * lit, colour.b * lit, 1.0f};
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(big - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        // Dividing by the signed area makes the weights positive inside for either winding, so
        // back faces are drawn too and the depth test sorts them out.
        const float wa = Edge(b, c, p) / area, wb = Edge(c, a, p) / area, wc = Edge(a, b, p) / area;
        if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
        // Keeps the figure off the coloured ring, even where widening pushes it past the disc.
        if (std::hypot(p.x - centre, p.y - centre) > inner) continue;
        const float z = wa * body.positions[i[0]].z + wb * body.positions[i[1]].z + wc * body.positions[i[2]].z;
        const std::size_t k = canvas.At(x, y);
        // She faces +z, so the larger z is nearer the viewer. At equal depth the triangle drawn
        // first stays.
        if (z <= canvas.depth[k]) continue;
        canvas.depth[k] = z;
        canvas.color[k] = colour;
      }
    }
  }

  // A dark outline around her keeps the figure apart from the badge.
  const Color line = Lerp(Color::Black(), badge, 0.45f);
  // Six samples, which is two pixels of the finished icon.
  const int reach = kSamples * 2;
  std::vector<Color> outlined = canvas.color;
  for (int y = 0; y < big; ++y) {
    for (int x = 0; x < big; ++x) {
      const std::size_t k = canvas.At(x, y);
      // The line grows outwards from the figure: samples on the body keep their colour, and
      // transparent ones stay clear.
      if (std::isfinite(canvas.depth[k]) || canvas.color[k].a == 0.0f) continue;
      if (std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre) > inner) continue;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy) {
        for (int dx = -reach; dx <= reach && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= big || ny >= big || dx * dx + dy * dy > reach * reach) continue;
          near = std::isfinite(canvas.depth[canvas.At(nx, ny)]);
        }
      }
      if (near) outlined[k] = line;
    }
  }
  canvas.color.swap(outlined);

  auto texture = std::make_shared<Texture>(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Premultiplied average, so the badge's edge blends into transparency cleanly.
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Color& c = canvas.color[canvas.At(x * kSamples + sx, y * kSamples + sy)];
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      // Dividing by the summed alpha restores the plain colour. With six opaque badge samples and
      // three clear ones, the pixel keeps the full badge colour at alpha 6/9.
      const Color pixel = a > 0.0f ? Color{r / a, g / a, b / a, a / (kSamples * kSamples)} : Color::Clear();
      texture->SetPixel(x, y, pixel);
    }
  }
  return texture;
}

Image OutfitIcon::ToImage(const Texture& texture) {
  Image image;
  image.width = texture.Width();
  image.height = texture.Height();
  const std::size_t row = static_cast<std::size_t>(texture.Width()) * 4;
  image.pixels.resize(row * static_cast<std::size_t>(texture.Height()));
  const auto& pixels = texture.Pixels();
  // Textures keep row 0 at the bottom, images at the top.
  for (int y = 0; y < texture.Height(); ++y) {
    // Copies whole rows of four values per pixel; at height 128, texture row 0 becomes image row
    // 127.
    std::copy_n(
        pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
        image.pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(texture.Height() - 1 - y)));
  }
  return image;
}

}  // namespace salto
