#pragma once
// The size of the screen the game is shown on, in window pixels (what pointer positions
// and cameras' screen points use), and the drawable's pixels per window pixel. The
// window keeps it up to date; headless runs keep the portrait default.

namespace salto {

class Screen {
 public:
  /// Default portrait phone shape, used headless and for new windows.
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  static int Width();
  static int Height();
  /// Drawable pixels per window pixel (2 on a high-DPI screen).
  static float PixelScale();
  /// Sets the size (each at least 1) and the pixel scale (> 0).
  static void SetSize(int width, int height, float pixelScale = 1.0f);
};

}  // namespace salto
