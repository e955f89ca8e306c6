/*
 * Owns the SDL window and its GL context, and turns SDL's events into window events and input.
 * Open starts SDL, sets the context attributes, creates the window and then the context;
 * CreateDevice builds the renderer in that context. Each frame, PollEvents drains the queue
 * through Handle, which keeps the flags behind suspension and passes what it does not handle
 * itself to the input, and Present swaps the buffers.
 */
#include "engine/render/platform/SdlWindow.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/gl/GlDevice.h"

namespace salto {
namespace platform {
namespace {
#ifdef __EMSCRIPTEN__
constexpr const char* kContextName = "WebGL 2";
#else
constexpr const char* kContextName = "OpenGL 3.3 core";
#endif
}  // namespace

Result<std::unique_ptr<Window>> SdlWindow::Open(const WindowSettings& settings) {
  // Touches arrive as finger events only; the mouse stays a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Keeps a fullscreen window from minimising itself when focus moves elsewhere.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return Error{"SDL", "video", std::string("cannot start: ") + SDL_GetError()};
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2 (OpenGL ES 3.0) in the page's canvas; its size comes from the page's CSS.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  std::unique_ptr<SdlWindow> window(new SdlWindow());
  window->_settings = settings;
  window->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
  if (window->_window == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return Error{"SDL", "window", std::string("cannot be opened: ") + SDL_GetError()};
  }
  window->_context = SDL_GL_CreateContext(window->_window);
  // The error text is built before the local window is destroyed; its destructor then closes the
  // SDL window and SDL.
  if (window->_context == nullptr) {
    return Error{"SDL", "OpenGL context", std::string("no ") + kContextName + " context: " + SDL_GetError()};
  }
  SDL_GL_MakeCurrent(window->_window, window->_context);
#ifdef __EMSCRIPTEN__
  // Frames come from the browser's animation frames, which follow the display.
  window->_vsync = true;
#else
  // Records whether vertical sync was both asked for and accepted, as a driver may refuse it.
  window->_vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
#endif
  return std::unique_ptr<Window>(std::move(window));
}

// The context goes before the window it was made for. SDL_Quit shuts down all of SDL's subsystems,
// so other users of SDL should be finished by then.
SdlWindow::~SdlWindow() {
  if (_context != nullptr) SDL_GL_DeleteContext(_context);
  if (_window != nullptr) SDL_DestroyWindow(_window);
  // SDL_Quit also closes SDL's connection to the session bus.
  SDL_Quit();
}

// Size in window units, the ones mouse events use; on a high-DPI display it can be smaller than
// the drawable size.
int SdlWindow::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return w;
}
int SdlWindow::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(_window, &w, &h);
  return h;
}
// Size of the back buffer in real pixels, the one to render at.
int SdlWindow::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return w;
}
int SdlWindow::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(_window, &w, &h);
  return h;
}

// The device's GL objects live in this window's context, so the device has to be destroyed before
// the window.
Result<std::unique_ptr<GraphicsDevice>> SdlWindow::CreateDevice() {
  SDL_GL_MakeCurrent(_window, _context);
  Result<std::unique_ptr<gl::GlDevice>> device = gl::GlDevice::Create(_settings.msaaSamples);
  if (!device) return device.GetError();
  LogInfo("drawing with OpenGL on {} ({} samples per pixel)", device.Value()->RendererName(), _settings.msaaSamples);
  return std::unique_ptr<GraphicsDevice>(std::move(device.Value()));
}

// Suspension is reported by comparing IsSuspended() before and after the event, so an event that
// leaves it unchanged reports nothing.
void SdlWindow::Handle(const SDL_Event& e, WindowEvents& events) {
  const bool wasSuspended = IsSuspended();
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      events.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      _background = true;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      _background = false;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          events.quit = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          _minimised = true;
          break;
        case SDL_WINDOWEVENT_HIDDEN:
          _hidden = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          _hidden = false;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          _minimised = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          events.resized = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Key and button releases may go to another window from now on, so anything held would
          // otherwise stay held.
          _input.ReleaseAll();
          break;
        default:
          break;
      }
      break;
    default:
      // Passes the window size, not the drawable size, to match the units of mouse coordinates.
      _input.HandleEvent(e, Width(), Height());
      break;
  }
  if (!wasSuspended && IsSuspended()) {
    events.suspended = true;
    // Lets no key or pointer stay held across the pause.
    _input.ReleaseAll();
  }
  if (wasSuspended && !IsSuspended()) events.resumed = true;
}

void SdlWindow::Present() { SDL_GL_SwapWindow(_window); }

// Flags add up over the whole batch, so one result can report both suspended and resumed.
WindowEvents SdlWindow::PollEvents() {
  WindowEvents events;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(e, events);
  return events;
}

void SdlWindow::WaitForEvents(int milliseconds) {
#ifdef __EMSCRIPTEN__
  // A page never blocks: the browser stops calling frames while the tab is hidden.
  static_cast<void>(milliseconds);
#else
  // Waits without taking the event: the next poll handles it.
  SDL_WaitEventTimeout(nullptr, milliseconds);
#endif
}

// Seconds from an arbitrary start, so only differences between two calls mean anything.
double SdlWindow::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlWindow::Sleep(double seconds) {
#ifdef __EMSCRIPTEN__
  // The browser paces frames itself (one per animation frame).
  static_cast<void>(seconds);
#else
  // Whole milliseconds, rounded down: 0.0167 s waits for 16 ms. The test keeps a negative time
  // from being cast to an unsigned value.
  if (seconds > 0.0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
#endif
}

}  // namespace platform
}  // namespace salto
