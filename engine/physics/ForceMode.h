#pragma once
// How RigidBody::AddForce and AddTorque read their vector.

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto {

/// The four ways a push is applied. For a body of mass m over a step of dt seconds:
enum class ForceMode : std::uint8_t {
  Force,           ///< newtons, applied over the step: Δv = F / m · dt
  Acceleration,    ///< m/s², applied over the step regardless of mass: Δv = a · dt
  Impulse,         ///< newton-seconds, at once: Δv = J / m
  VelocityChange,  ///< m/s, at once regardless of mass: Δv = v
};

template <>
struct EnumNames<ForceMode> {
  static const std::array<EnumEntry<ForceMode>, 4>& Get() {
    static const std::array<EnumEntry<ForceMode>, 4> names{{{ForceMode::Force, "Force"},
                                                            {ForceMode::Acceleration, "Acceleration"},
                                                            {ForceMode::Impulse, "Impulse"},
                                                            {ForceMode::VelocityChange, "VelocityChange"}}};
    return names;
  }
};

}  // namespace salto
