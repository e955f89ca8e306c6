#pragma once
// The subsystem that makes the stored values of one frame one save: added to the engine
// of the game loop, it brackets each frame with PreferenceStore::BeginFrame/EndFrame, so
// the flushes of every value written in a frame become one commit at the frame's end.

#include "engine/scene/Subsystem.h"

namespace salto::modules::saves {

/// Add it last, so that its end of frame comes after every other subsystem's. Without it
/// (tools, tests) each flush saves at once.
class FrameSaves final : public Subsystem {
 public:
  FrameSaves() = default;
  /// Ends a frame that an exception cut short, so no flush waits for ever.
  ~FrameSaves() override;
  FrameSaves(const FrameSaves&) = delete;
  FrameSaves& operator=(const FrameSaves&) = delete;

  void OnFrameBegin() override;
  void OnFrameEnd() override;

 private:
  bool _inFrame = false;
};

}  // namespace salto::modules::saves
