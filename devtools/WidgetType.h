#pragma once
// The variants of the debug overlay widget.

#include <array>
#include <cstdint>

#include "engine/scene/Fields.h"

namespace salto::devtools {

/// Names an overlay widget's variant; what each variant shows is data (its prefab).
enum class WidgetType : std::int32_t { Base = 0, FpsOnly = 1 };

}  // namespace salto::devtools

/// Scene files name a variant by member ("FpsOnly") or by number.
template <>
struct salto::EnumNames<salto::devtools::WidgetType> {
  static constexpr std::array<EnumEntry<salto::devtools::WidgetType>, 2> Get() {
    return {{{salto::devtools::WidgetType::Base, "Base"}, {salto::devtools::WidgetType::FpsOnly, "FpsOnly"}}};
  }
};
