/*
 * Holds one screen size and pixel scale for the whole process; until SetSize is first called the
 * getters report 540 by 960 at scale 1.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace salto {
namespace {
struct ScreenState {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float pixelScale = 1.0f;
};
ScreenState& State() {
  static ScreenState state;
  return state;
}
}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
float Screen::PixelScale() { return State().pixelScale; }
void Screen::SetSize(int width, int height, float pixelScale) {
  // A size of 0 by 0 is stored as 1 by 1, so dividing by either side stays defined.
  State().width = std::max(width, 1);
  State().height = std::max(height, 1);
  State().pixelScale = pixelScale > 0.0f ? pixelScale : 1.0f;
}

}  // namespace salto
