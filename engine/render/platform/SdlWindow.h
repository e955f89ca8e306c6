/*
 * Puts one SDL window and its GL context behind the engine's Window interface. The constructor is
 * private, so callers get an instance from Open and then work with it through the base class.
 */
#pragma once
// The SDL2 window with its OpenGL 3.3 core context, event pump and input source.

#include <SDL.h>

#include "engine/render/Window.h"
#include "engine/render/platform/SdlInput.h"

namespace salto::platform {

class SdlWindow final : public Window {
 public:
  static Result<std::unique_ptr<Window>> Open(const WindowSettings& settings);
  ~SdlWindow() override;

  WindowEvents PollEvents() override;
  void WaitForEvents(int milliseconds) override;
  // One flag is enough to suspend. They are kept apart so that clearing one, for instance the
  // minimised state, does not resume a window that is still hidden.
  bool IsSuspended() const override { return _minimised || _hidden || _background; }
  int Width() const override;
  int Height() const override;
  int DrawableWidth() const override;
  int DrawableHeight() const override;
  void Present() override;
  InputSource& Input() override { return _input; }
  Result<std::unique_ptr<GraphicsDevice>> CreateDevice() override;
  bool HasVsync() const override { return _vsync; }
  double Now() const override;
  void Sleep(double seconds) override;

 private:
  SdlWindow() = default;
  void Handle(const SDL_Event& e, WindowEvents& events);

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  SdlInput _input;
  WindowSettings _settings;
  bool _vsync = false;
  bool _minimised = false;
  bool _hidden = false;
  bool _background = false;
};

}  // namespace salto::platform
