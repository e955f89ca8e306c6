#pragma once
// The player's eight states; the whole game reads them (ramps, the jump arc, tests).

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto::game {

/// What the girl is doing. Only her contacts with the track lead into Jump, Slide, Pipe,
/// RotateHorizontal, Win and Dead; nothing leads back to Run.
enum class StatePlayer : std::int32_t {
  Idle = 0,              ///< waiting for the level to start
  Run = 1,               ///< running forward on the ground
  Jump = 2,              ///< in the air after a launch; spins
  Slide = 3,             ///< on a slide
  Pipe = 4,              ///< carried through a pipe
  RotateHorizontal = 5,  ///< swinging on a horizontal bar
  Win = 6,               ///< reached a finish zone
  Dead = 7,              ///< killed; ragdoll
};

/// The member's name ("RotateHorizontal"), for logs and test messages.
const char* ToString(StatePlayer state);

}  // namespace salto::game

template <>
struct salto::EnumNames<salto::game::StatePlayer> {
  static const std::array<EnumEntry<salto::game::StatePlayer>, 8>& Get() {
    using S = salto::game::StatePlayer;
    static const std::array<EnumEntry<S>, 8> names{{{S::Idle, "Idle"},
                                                    {S::Run, "Run"},
                                                    {S::Jump, "Jump"},
                                                    {S::Slide, "Slide"},
                                                    {S::Pipe, "Pipe"},
                                                    {S::RotateHorizontal, "RotateHorizontal"},
                                                    {S::Win, "Win"},
                                                    {S::Dead, "Dead"}}};
    return names;
  }
};
