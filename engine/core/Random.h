#pragma once
// Seedable random numbers. One generator per engine keeps runs repeatable.

#include <cstdint>
#include <random>

namespace salto {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5a170u) : _engine(seed) {}

  void Seed(std::uint64_t seed) { _engine.seed(seed); }

  /// A uniform integer in [minInclusive, maxExclusive); returns minInclusive when the
  /// range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// A uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// A uniform float in [0, 1).
  float Value();

 private:
  // A fixed algorithm (not std::default_random_engine) so every platform draws alike;
  // the distributions below are written out for the same reason.
  std::mt19937_64 _engine;
};

}  // namespace salto
