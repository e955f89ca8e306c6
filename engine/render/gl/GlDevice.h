#pragma once
// The OpenGL 3.3 core device: forward lit rendering into a multisampled linear colour
// buffer (shadow map of the directional light, sky gradient, meshes with hemisphere
// ambient and fog, particles and text, debug lines), resolved and written to the
// window's back buffer as sRGB; overlays are drawn on top of that. Needs a current GL
// context for its whole life (the window makes one).

#include <memory>

#include "engine/render/GraphicsDevice.h"

namespace salto::gl {

struct GlState;

class GlDevice final : public GraphicsDevice {
 public:
  /// Builds the shaders and buffers in the current context; an error names what failed.
  static Result<std::unique_ptr<GlDevice>> Create(int msaaSamples = 4);
  ~GlDevice() override;

  bool HasGpu() const override { return true; }
  void BeginFrame(int width, int height) override;
  void DrawScene(const FrameList& frame) override;
  void DrawScreenQuads(std::span<const ScreenQuad> quads, int screenWidth, int screenHeight) override;
  Result<Image> ReadPixels() override;
  DeviceStats Stats() const override;

  /// Samples per pixel of the scene buffer actually used (0: none).
  int MsaaSamples() const;
  /// The driver's renderer string ("llvmpipe ...").
  std::string RendererName() const;

 private:
  explicit GlDevice(std::unique_ptr<GlState> state);
  std::unique_ptr<GlState> _state;
};

}  // namespace salto::gl
