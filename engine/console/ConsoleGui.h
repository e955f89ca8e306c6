#pragma once
// The console's window, drawn with Dear ImGui through its SDL2 and OpenGL 3 back ends
// into the window whose GL context is current. Only the console system makes one, on
// the first drawn frame with the console open; release builds have none.

#include <memory>

#include "engine/render/Overlay.h"

namespace salto::console {

class ConsoleGui {
 public:
  /// The window's GUI, or nullptr (logged) when there is no current GL window or the
  /// GUI library cannot start; always nullptr in release builds.
  static std::unique_ptr<ConsoleGui> Create();
  virtual ~ConsoleGui() = default;
  /// Draws one frame of the console (the tabs, or the entry check); true while the
  /// window wants the pointer.
  virtual bool Draw(const OverlayContext& context) = 0;
};

}  // namespace salto::console
