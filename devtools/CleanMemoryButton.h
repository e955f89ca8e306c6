#pragma once
// The developer screen's "free memory" button.

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace salto::devtools {

/// CleanMemory() (bound to a button) starts a routine on this component: it drops the
/// cached assets that nothing references any more (AssetCache::UnloadUnused), waits a
/// frame so that objects destroyed in this one let go of what they held, then hands
/// the allocator's free memory back to the system (MemoryStats::ReturnFreeMemory) and
/// logs what it did.
class CleanMemoryButton final : public Component {
  SALTO_COMPONENT(CleanMemoryButton)

 public:
  /// The button handler.
  void CleanMemory();

 private:
  Routine Clean();
};

}  // namespace salto::devtools
