#pragma once
// The attitude in which the player rides through a pipe.

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto::game {

enum class StateMovePipe : std::int32_t {
  Bottom = 0,  ///< she entered upside down
  Top = 1,     ///< she entered upright
};

}  // namespace salto::game

template <>
struct salto::EnumNames<salto::game::StateMovePipe> {
  static const std::array<EnumEntry<salto::game::StateMovePipe>, 2>& Get() {
    using S = salto::game::StateMovePipe;
    static const std::array<EnumEntry<S>, 2> names{{{S::Bottom, "Bottom"}, {S::Top, "Top"}}};
    return names;
  }
};
