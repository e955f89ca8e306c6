#pragma once
// What the memory allocator reports about the process: the bytes in use, and the
// request to hand free memory back to the system. The developer tools show the one
// and offer the other as a button.

#include <cstddef>

namespace salto {

class MemoryStats {
 public:
  /// Bytes handed out by the allocator and not yet freed (small blocks in the arenas plus
  /// blocks mapped on their own), without the allocator's own bookkeeping. Under
  /// AddressSanitizer, whose allocator replaces the system's, the sanitizer's count.
  static std::size_t AllocatedBytes();
  /// Returns the free memory the allocator holds to the system where it can
  /// (malloc_trim(0); the sanitizer's purge under AddressSanitizer). True when the
  /// allocator says it returned some. Main thread only, like everything else.
  static bool ReturnFreeMemory();
};

}  // namespace salto
