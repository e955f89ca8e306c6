#pragma once
// The frame-rate label of the debug overlay.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// Every frame appends the unscaled frame step to `framesShort` (keeping the last
/// `framesBufferShort`); every `updateEvery`-th frame, starting with the first, writes
/// `formattedString` to `counter` with each "{value}" replaced by the mean rate of the
/// kept frames (entries ÷ their sum), rounded to a whole number, half away from zero,
/// and left empty when it rounds to 0. With the defaults: the mean of the last 5 frames,
/// refreshed on every third frame. While the kept steps add up to no time (nothing to
/// measure yet), the label is left as it is.
class FPSCounter final : public Component {
  SALTO_COMPONENT(FPSCounter)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The rate as the label shows it: "60" for 59.6, "" for 0.4.
  static std::string FormatRate(double rate);

  void OnUpdate() override;

  std::int32_t framesBufferShort = 5;  ///< frames averaged
  std::int32_t updateEvery = 3;        ///< frames between label updates
  Handle<ui::Text> counter;
  std::string formattedString = "FPS: {value}";

 private:
  std::int32_t _updatesLeft = 0;
  std::deque<float> framesShort;  ///< unscaled frame steps, oldest first
};

}  // namespace salto::devtools
