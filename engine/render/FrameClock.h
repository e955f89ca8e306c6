#pragma once
// The windowed loop's frame step: the time measured between frames, except right after
// the loop was suspended (window hidden, minimised or in the background), when the
// first step is one nominal frame, so that no burst of catch-up steps follows a pause.

namespace salto {

class FrameClock {
 public:
  /// `nominalStep` is the step of the first frame after a start or a resume (seconds).
  explicit FrameClock(double nominalStep = 1.0 / 60.0) : _nominal(nominalStep) {}

  /// The next frame starts at `now` (seconds on a steady clock); returns its step.
  float Tick(double now);
  /// Frames stopped (suspended); the next Tick gives the nominal step.
  void Suspend() { _restart = true; }

 private:
  double _nominal;
  double _last = 0.0;
  bool _restart = true;
};

}  // namespace salto
