#pragma once
// What the renderer needs from a graphics back end. The OpenGL device draws; the null
// device (headless runs and tests) draws nothing and only counts, so game behaviour is
// the same with and without a GPU.

#include <cstdint>
#include <span>

#include "engine/core/Result.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/render/FrameList.h"
#include "engine/render/Image.h"

namespace salto {

class Texture;

/// A rectangle on the screen in window pixels (origin bottom-left, y up), coloured
/// (sRGB) and optionally textured.
struct ScreenQuad {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{1.0f};
  Color color = Color::White();
  const Texture* texture = nullptr;  ///< null: plain colour
};

/// Counts of the last frame, for tests and benchmarks.
struct DeviceStats {
  int drawCalls = 0;
  int triangles = 0;
  int screenQuads = 0;
};

class GraphicsDevice {
 public:
  virtual ~GraphicsDevice() = default;
  /// True when the device really draws.
  virtual bool HasGpu() const = 0;
  /// Starts a frame of `width`×`height` drawable pixels.
  virtual void BeginFrame(int width, int height) = 0;
  /// Draws the 3D part of the frame: shadows, sky, meshes, particles, text, debug lines.
  /// The frame's transparent draws and billboards are sorted by the caller.
  virtual void DrawScene(const FrameList& frame) = 0;
  /// Draws quads over the scene, in order. `screenWidth`/`screenHeight` are the window
  /// pixels the quads are given in.
  virtual void DrawScreenQuads(std::span<const ScreenQuad> quads, int screenWidth, int screenHeight) = 0;
  /// Reads what the frame drew so far (rows from the top).
  virtual Result<Image> ReadPixels() = 0;
  virtual DeviceStats Stats() const = 0;
};

/// Draws nothing; counts what it was given.
class NullDevice final : public GraphicsDevice {
 public:
  bool HasGpu() const override { return false; }
  void BeginFrame(int, int) override { _stats = {}; }
  void DrawScene(const FrameList& frame) override;
  void DrawScreenQuads(std::span<const ScreenQuad> quads, int, int) override {
    _stats.screenQuads += static_cast<int>(quads.size());
  }
  Result<Image> ReadPixels() override {
    return Error{"", "", "there is no picture to read: the game runs without a GPU"};
  }
  DeviceStats Stats() const override { return _stats; }

 private:
  DeviceStats _stats;
};

}  // namespace salto
