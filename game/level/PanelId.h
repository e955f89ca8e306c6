#pragma once
// The ids of the game's four screens. The panel navigator takes them as plain integers.

#include <cstdint>
#include <span>

#include "engine/scene/Fields.h"

namespace salto::game {

/// The game's screen ids; each game screen carries one.
enum class PanelId : std::int32_t {
  StartPanel = 0,
  GamePlayPanel = 1,
  WinPanel = 2,
  LosePanel = 3,
};

}  // namespace salto::game

/// Scene files name screen ids by member ("WinPanel") or by number.
template <>
struct salto::EnumNames<salto::game::PanelId> {
  static std::span<const EnumEntry<salto::game::PanelId>> Get() {
    using P = salto::game::PanelId;
    static const EnumEntry<P> entries[] = {
        {P::StartPanel, "StartPanel"}, {P::GamePlayPanel, "GamePlayPanel"}, {P::WinPanel, "WinPanel"}, {P::LosePanel, "LosePanel"}};
    return entries;
  }
};
