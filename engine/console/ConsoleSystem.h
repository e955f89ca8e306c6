#pragma once
// The console's part of the frame, installed by Console::Install.
//
// Step 1 (OnFrameBegin, after Input sampled the keys): Backquote and F1 toggle the
// console; while the physics switch is on, the physics shapes are drawn as debug lines
// (they show in this frame's drawing). Step 9: the overlay drawer "console", after the
// UI's, draws the window when a GPU draws the frame and the console is open. While the
// window has the pointer, the UI starts no new gestures.

#include <memory>

#include "engine/render/Overlay.h"
#include "engine/scene/Subsystem.h"

namespace salto::console {

class ConsoleGui;

class ConsoleSystem final : public Subsystem {
 public:
  ConsoleSystem();
  ~ConsoleSystem() override;
  ConsoleSystem(const ConsoleSystem&) = delete;
  ConsoleSystem& operator=(const ConsoleSystem&) = delete;

  void OnFrameBegin() override;
  void OnDraw() override;

  /// Registers the drawer once the render system (and the UI's drawer) exist.
  void EnsureOverlay();
  bool HasOverlay() const { return _overlayId != 0; }

 private:
  void Draw(OverlayContext& context);

  int _overlayId = 0;
  std::unique_ptr<ConsoleGui> _gui;
  bool _guiFailed = false;
};

}  // namespace salto::console
