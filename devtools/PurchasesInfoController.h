#pragma once
// The purchase-history view of the developer screen. This game has no in-app purchase
// package, so the view only tells how to get one.

#include <cstdint>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// On activation sets `Text`'s font size to `FontSize` and its text to kNotice.
class PurchasesInfoController final : public Component {
  SALTO_COMPONENT(PurchasesInfoController)

 public:
  /// The fixed one-line notice.
  static constexpr std::string_view kNotice =
      "The in-app purchase package is not installed. If it is installed, add the build define USE_INAPPS.";

  static void Reflect(FieldBuilder<Component>& f);
  void OnActivate() override;

  std::int32_t FontSize = 24;  ///< canvas units per line
  Handle<ui::Text> Text;
};

}  // namespace salto::devtools
