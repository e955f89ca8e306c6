#pragma once
// The renderer: an engine subsystem that draws the frame in step 9. It gathers the view
// of the main camera, the light, the environment and the draws of every active
// renderer into a FrameList, hands it to the graphics device, then calls the overlay
// drawers (UI canvas, debug console) in the order they were added. Headless runs use
// the null device: the frame is still gathered (tests read it), nothing is drawn; a run
// that nobody looks at can skip the gathering (SetGatherWithoutDevice).
//
// F2 toggles debug drawing (DebugDraw).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/FrameList.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Overlay.h"
#include "engine/scene/Subsystem.h"

namespace salto {

class RenderSystem final : public Subsystem {
 public:
  /// Draws with `device`; null: the null device.
  explicit RenderSystem(std::unique_ptr<GraphicsDevice> device = nullptr);
  ~RenderSystem() override;

  /// The renderer of the running engine, or nullptr.
  static RenderSystem* Current();
  /// Whether the running engine's frames make a picture: false only where a renderer runs
  /// that gathers nothing (headless). Work that serves only the picture skips itself then;
  /// code run without a renderer (tests) counts as drawn.
  static bool DrawsPicture() {
    const RenderSystem* render = Current();
    return render == nullptr || render->GathersScene();
  }

  void OnDraw() override;

  GraphicsDevice& Device() { return *_device; }
  /// The frame gathered by the last OnDraw.
  const FrameList& LastFrame() const { return _frame; }
  /// Gathers the frame without drawing it (tests, benchmarks).
  void BuildFrame(FrameList& frame) const;

  /// Whether a device without a GPU still gathers the scene's draws each frame (default
  /// true: tests and tools read LastFrame). The headless game turns it off: nothing is
  /// drawn, and gathering costs a fifth of its frame. Overlays run either way.
  void SetGatherWithoutDevice(bool gather) { _gatherWithoutDevice = gather; }
  /// Whether this frame's scene is gathered at all: work done only for the picture
  /// (fading parts, drawn-only effects) can skip itself when it is not.
  bool GathersScene() const { return _device->HasGpu() || _gatherWithoutDevice || !_screenshotFile.empty(); }

  /// Drawable pixels of the frame (the window's; headless: the screen's).
  void SetDrawableSize(int width, int height);

  /// Adds a drawer called after the scene in every drawn frame; returns its id.
  int AddOverlay(std::string name, OverlayDrawer drawer);
  /// Removes a drawer; unknown ids are ignored. Safe inside a drawer (it stops next frame).
  void RemoveOverlay(int id);
  /// Names of the drawers in call order.
  std::vector<std::string> OverlayNames() const;

  /// Writes the next drawn frame (scene and overlays) to a PNG file.
  void RequestScreenshot(std::filesystem::path file);
  /// The outcome of the last screenshot; false until one was taken.
  bool ScreenshotTaken() const { return _screenshotTaken; }
  const Status& ScreenshotStatus() const { return _screenshotStatus; }

 private:
  struct Overlay {
    int id;
    std::string name;
    OverlayDrawer draw;
    bool removed = false;
  };

  std::unique_ptr<GraphicsDevice> _device;
  FrameList _frame;
  std::vector<Overlay> _overlays;
  int _nextOverlayId = 1;
  bool _gatherWithoutDevice = true;
  int _drawableWidth = 0;
  int _drawableHeight = 0;
  std::filesystem::path _screenshotFile;
  bool _screenshotTaken = false;
  Status _screenshotStatus;
};

}  // namespace salto
