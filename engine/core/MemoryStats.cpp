#include "engine/core/MemoryStats.h"

#include <malloc.h>

// GCC says __SANITIZE_ADDRESS__, clang says __has_feature(address_sanitizer).
#if defined(__SANITIZE_ADDRESS__)
#define SALTO_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALTO_MEMORY_ASAN 1
#endif
#endif

#ifdef SALTO_MEMORY_ASAN
// From the sanitizer runtime (allocator_interface.h, which not every compiler ships).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#endif

namespace salto {

std::size_t MemoryStats::AllocatedBytes() {
#ifdef SALTO_MEMORY_ASAN
  // The sanitizer serves every malloc; glibc's arenas would report next to nothing.
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
  // The browser build's allocator (dlmalloc) has the older form of the same report.
  const struct mallinfo info = mallinfo();
  return static_cast<std::size_t>(info.uordblks);
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

bool MemoryStats::ReturnFreeMemory() {
#ifdef SALTO_MEMORY_ASAN
  __sanitizer_purge_allocator();
  return true;
#elif defined(__EMSCRIPTEN__)
  // A WebAssembly memory never shrinks.
  return false;
#else
  return malloc_trim(0) != 0;
#endif
}

}  // namespace salto
