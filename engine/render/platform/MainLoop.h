#pragma once
// Who calls the game's frames. Natively a loop on the main thread calls them until the
// run ends; in the browser the page's animation frames do, since a page must never
// block: RunMainLoop hands the loop over and returns at once.

#include <memory>

namespace salto::platform {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  /// One frame; false when the run is over.
  virtual bool Frame() = 0;
  /// Called once after the last frame; returns the process's exit status.
  virtual int Finish() = 0;
  /// The page is being hidden or closed (browser only): write what must not be lost now,
  /// since no frame may come again.
  virtual void OnPageHidden() {}
};

/// Natively: calls Frame() until it returns false, then Finish(), and returns its status.
/// In the browser: the page calls Frame() once per animation frame from now on, and this
/// returns 0 at once; when Frame() returns false the loop stops, Finish() runs and the
/// page hears of the status (Module.onGameExit).
int RunMainLoop(std::unique_ptr<MainLoop> loop);

/// The loop that RunMainLoop is driving, or null.
MainLoop* CurrentMainLoop();

}  // namespace salto::platform
