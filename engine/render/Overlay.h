#pragma once
// Drawing over the 3D scene: overlay drawers are called after the scene, in the order
// they were added (the UI canvas first, then the debug console), with the screen size
// and a batch of screen quads. A drawer may also issue its own GPU calls (the console's
// GUI library does) once it has flushed the batch.

#include <functional>
#include <string>
#include <vector>

#include "engine/render/GraphicsDevice.h"

namespace salto {

class Texture;

/// Collects screen quads and sends them to the device on Flush (or after the drawer).
class QuadBatch {
 public:
  explicit QuadBatch(GraphicsDevice& device) : _device(device) {}

  /// A rectangle from `min` to `max` in window pixels (origin bottom-left).
  void Add(const ScreenQuad& quad) { _quads.push_back(quad); }
  void AddRect(const Vec2& min, const Vec2& max, const Color& color, const Texture* texture = nullptr,
               const Vec2& uvMin = Vec2(0.0f), const Vec2& uvMax = Vec2(1.0f)) {
    _quads.push_back({min, max, uvMin, uvMax, color, texture});
  }
  /// Draws what was added, in order, and empties the batch.
  void Flush(int screenWidth, int screenHeight);
  std::size_t Size() const { return _quads.size(); }
  /// Quads flushed since the batch was made (tests).
  std::size_t FlushedCount() const { return _flushed; }

 private:
  GraphicsDevice& _device;
  std::vector<ScreenQuad> _quads;
  std::size_t _flushed = 0;
};

/// What an overlay drawer gets.
struct OverlayContext {
  int width = 0;  ///< window pixels
  int height = 0;
  float pixelScale = 1.0f;  ///< drawable pixels per window pixel
  bool hasGpu = false;      ///< false headless: nothing is shown, but drawing is harmless
  QuadBatch* quads = nullptr;
};

using OverlayDrawer = std::function<void(OverlayContext&)>;

}  // namespace salto
