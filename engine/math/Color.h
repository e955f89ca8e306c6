#pragma once
// Colours: four floats r, g, b, a in 0…1.

#include <string>

namespace salto {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  /// From 8-bit channels, as colour pickers give them.
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  friend bool operator==(const Color&, const Color&) = default;
};

/// Linear blend per channel by fraction t, clamped to 0…1.
Color Lerp(const Color& a, const Color& b, float t);

/// "#RRGGBBAA".
std::string ToHex(const Color& c);

}  // namespace salto
