#pragma once
// Smooth one-dimensional gradient (Perlin-style) noise: continuous, zero at whole
// numbers, within -1…1, the same for the same seed on every platform.

#include <cstdint>

namespace salto {

/// Noise at `x` for one channel; different seeds give unrelated curves.
float GradientNoise(float x, std::uint32_t seed);
/// Two octaves of GradientNoise, still within -1…1.
float FractalNoise(float x, std::uint32_t seed);

}  // namespace salto
