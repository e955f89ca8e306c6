#pragma once
// Why the girl died: which of the death rules took her. A read-out for the lose screen,
// tools and tests; the rules themselves never read it.

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto::game {

enum class DeathCause : std::int32_t {
  None = 0,             ///< alive (or never died in this level)
  FacingBackwards = 1,  ///< reached a jump ramp facing backwards
  BadGrip = 2,          ///< reached a bar facing more than about 45 degrees from ahead (nose up or down)
  BadLanding = 3,       ///< reached the finish line facing too far from ahead
  ReleasedTooEarly = 4, ///< tapped on the bar before her swing reached the let-go window
  ReleasedTooLate = 5,  ///< tapped on the bar after her swing had passed through the let-go window
  RingHit = 6,          ///< hit a ring's frame (obstacle mode)
  FellOffTrack = 7,     ///< fell below the level's floor or rose above its ceiling (a level she can never finish)
};

}  // namespace salto::game

template <>
struct salto::EnumNames<salto::game::DeathCause> {
  static const std::array<EnumEntry<salto::game::DeathCause>, 8>& Get() {
    using D = salto::game::DeathCause;
    static const std::array<EnumEntry<D>, 8> names{{{D::None, "None"},
                                                    {D::FacingBackwards, "FacingBackwards"},
                                                    {D::BadGrip, "BadGrip"},
                                                    {D::BadLanding, "BadLanding"},
                                                    {D::ReleasedTooEarly, "ReleasedTooEarly"},
                                                    {D::ReleasedTooLate, "ReleasedTooLate"},
                                                    {D::RingHit, "RingHit"},
                                                    {D::FellOffTrack, "FellOffTrack"}}};
    return names;
  }
};
