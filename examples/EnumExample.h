#pragma once
// The example panels' own ids (instead of the game's PanelId).

#include <cstdint>
#include <span>

#include "engine/scene/Fields.h"

namespace salto::UIExample {

enum class EnumExample : std::int32_t { A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7 };

}  // namespace salto::UIExample

/// Scene files name example ids by member ("D") or by number.
template <>
struct salto::EnumNames<salto::UIExample::EnumExample> {
  static std::span<const EnumEntry<salto::UIExample::EnumExample>> Get() {
    using E = salto::UIExample::EnumExample;
    static const EnumEntry<E> entries[] = {{E::A, "A"}, {E::B, "B"}, {E::C, "C"}, {E::D, "D"},
                                           {E::E, "E"}, {E::F, "F"}, {E::G, "G"}, {E::H, "H"}};
    return entries;
  }
};
