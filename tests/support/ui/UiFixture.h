#pragma once
// The scene fixture for UI tests: registers the UI components (and PointerJournal),
// puts the screen at its headless size (540 × 960 window pixels, so a default canvas
// of 1080 × 1920 units has scale 0.5) and puts it back afterwards, and drives the
// scripted pointer in window pixels.

#include <string_view>

#include "engine/math/Math.h"
#include "engine/ui/Rect.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {

class UiFixture : public SceneFixture {
 public:
  UiFixture();
  ~UiFixture() override;

  /// The centre of a UI element in window pixels (fails the test if there is none).
  Vec2 CenterOf(std::string_view path);
  /// The element's rectangle in window pixels.
  ui::Rect ScreenRectOf(std::string_view path);
  /// A press and release at `position` within one frame, then that frame.
  void TapAt(Vec2 position);
  /// Taps the centre of an element.
  void Tap(std::string_view path) { TapAt(CenterOf(path)); }
  /// Presses at `from`, runs a frame, moves in `steps` equal frames to `to`, releases
  /// there and runs the release frame.
  void Drag(Vec2 from, Vec2 to, int steps);
};

}  // namespace salto::test
