/*
 * Frees memory in two steps on either side of a frame boundary, as a routine, so the button
 * handler returns without waiting for the second. The dropped count survives the wait for the log
 * line.
 */
#include "devtools/CleanMemoryButton.h"

#include "engine/core/Log.h"
#include "engine/core/MemoryStats.h"
#include "engine/io/AssetCache.h"

namespace salto::devtools {

void CleanMemoryButton::CleanMemory() { StartRoutine(Clean()); }

Routine CleanMemoryButton::Clean() {
  const std::size_t dropped = AssetCache::UnloadUnused();
  co_await NextFrame{};
  const bool returned = MemoryStats::ReturnFreeMemory();
  LogInfo("CleanMemory: {} unused assets unloaded, free memory {}; {} MiB in use", dropped,
          returned ? "returned to the system" : "kept (nothing to return)", MemoryStats::AllocatedBytes() / 1048576);
}

}  // namespace salto::devtools
