#pragma once
// The platform behind the engine's own interfaces: a window with an OpenGL context, the
// pointer and keys it receives, and the application's lifecycle (closing, going to the
// background). One implementation (SDL) lives in platform/, loaded as a module when the
// first window opens (engine/core/PlatformModule.h); nothing else in the engine talks to
// the platform directly.

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/input/Input.h"
#include "engine/render/GraphicsDevice.h"

namespace salto {

struct WindowSettings {
  std::string title = "Salto";
  int width = 540;  ///< window pixels; portrait phone shape by default
  int height = 960;
  bool resizable = true;
  bool highDpi = true;
  bool vsync = true;
  int msaaSamples = 4;
  bool hidden = false;  ///< no visible window (screenshots in tests)
};

/// What happened since the last poll.
struct WindowEvents {
  bool quit = false;       ///< the window was closed or the app is terminating
  bool suspended = false;  ///< hidden, minimised or sent to the background
  bool resumed = false;    ///< shown again; the frame clock should restart
  bool resized = false;
};

class Window {
 public:
  virtual ~Window() = default;

  /// Opens a window with an OpenGL 3.3 core context made current; the error says why not
  /// (also when the platform module cannot be loaded).
  static Result<std::unique_ptr<Window>> Create(const WindowSettings& settings);

  /// Handles pending events (feeding the input source) and reports what happened.
  virtual WindowEvents PollEvents() = 0;
  /// Blocks until an event arrives or `milliseconds` pass (while suspended).
  virtual void WaitForEvents(int milliseconds) = 0;
  /// True while hidden, minimised or in the background.
  virtual bool IsSuspended() const = 0;

  /// Size in window pixels (pointer coordinates) and in drawable pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual int DrawableWidth() const = 0;
  virtual int DrawableHeight() const = 0;

  /// Shows the frame drawn into the back buffer.
  virtual void Present() = 0;
  /// The pointer (first touch or left mouse button) and keys of this window.
  virtual InputSource& Input() = 0;
  /// A graphics device drawing into this window's context.
  virtual Result<std::unique_ptr<GraphicsDevice>> CreateDevice() = 0;
  /// True when presenting waits for the display's refresh.
  virtual bool HasVsync() const = 0;

  /// Seconds on a steady clock.
  virtual double Now() const = 0;
  virtual void Sleep(double seconds) = 0;
};

namespace platform {

/// The platform's "window" table.
struct WindowTable {
  Result<std::unique_ptr<Window>> (*open)(const WindowSettings& settings);
};

}  // namespace platform

}  // namespace salto
