#include "engine/camera/GradientNoise.h"

#include <algorithm>
#include <cmath>

namespace salto {
namespace {

/// A slope in -1…1 for lattice point i (an integer hash; no tables).
float Slope(std::int64_t i, std::uint32_t seed) {
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                    (static_cast<std::uint64_t>(seed) * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
}

}  // namespace

float GradientNoise(float x, std::uint32_t seed) {
  const float cell = std::floor(x);
  const float f = x - cell;
  const auto i = static_cast<std::int64_t>(cell);
  const float a = Slope(i, seed) * f;
  const float b = Slope(i + 1, seed) * (f - 1.0f);
  const float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  // The raw value stays within ±0.5; scale it to about ±1.
  return std::clamp(2.0f * (a + (b - a) * u), -1.0f, 1.0f);
}

float FractalNoise(float x, std::uint32_t seed) {
  return std::clamp((GradientNoise(x, seed) + 0.5f * GradientNoise(2.0f * x + 17.31f, seed ^ 0x5bd1e995u)) / 1.5f,
                    -1.0f, 1.0f);
}

}  // namespace salto
