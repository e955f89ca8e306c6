/*
 * Turns successive clock readings into frame steps, substituting the nominal step after a restart
 * or when the clock runs backwards.
 */
#include "engine/render/FrameClock.h"

#include <algorithm>

namespace salto {

float FrameClock::Tick(double now) {
  double step = now - _last;
  if (_restart || step < 0.0) step = _nominal;
  _restart = false;
  _last = now;
  return static_cast<float>(std::max(step, 0.0));
}

}  // namespace salto
