/*
 * Blends two colours and formats one as hex text.
 */
#include "engine/math/Color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace salto {

Color Lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::string ToHex(const Color& c) {
  // The clamp keeps each channel within two hex digits; 0.5 gives 127.5, which rounds to 128 and
  // prints as 80.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace salto
