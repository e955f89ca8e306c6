#pragma once
// Per-axis freezing of a rigid body: a set of flags over the world axes.

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto {

/// Which world axes a body may not move along or turn about. Flags combine with |.
/// In scene files: a name below or the number of the combined flags.
enum class BodyConstraints : std::uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
/// True when every flag of `flags` is set in `set`.
constexpr bool HasAll(BodyConstraints set, BodyConstraints flags) { return (set & flags) == flags; }

template <>
struct EnumNames<BodyConstraints> {
  static const std::array<EnumEntry<BodyConstraints>, 10>& Get() {
    static const std::array<EnumEntry<BodyConstraints>, 10> names{{
        {BodyConstraints::None, "None"},
        {BodyConstraints::FreezePositionX, "FreezePositionX"},
        {BodyConstraints::FreezePositionY, "FreezePositionY"},
        {BodyConstraints::FreezePositionZ, "FreezePositionZ"},
        {BodyConstraints::FreezeRotationX, "FreezeRotationX"},
        {BodyConstraints::FreezeRotationY, "FreezeRotationY"},
        {BodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
        {BodyConstraints::FreezePosition, "FreezePosition"},
        {BodyConstraints::FreezeRotation, "FreezeRotation"},
        {BodyConstraints::FreezeAll, "FreezeAll"},
    }};
    return names;
  }
};

}  // namespace salto
