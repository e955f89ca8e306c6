/*
 * Shows memory use on a label in whole mebibytes, updated each frame from _source when that is
 * set, otherwise from the engine's statistics.
 */
#include "devtools/UsedMemory.h"

#include <fmt/format.h>

#include "engine/core/MemoryStats.h"

namespace salto::devtools {
namespace {

constexpr std::uint64_t kMiB = 1048576;

}  // namespace

void UsedMemory::Reflect(FieldBuilder<Component>& f) { f.Add("_currentUsedMemory", &UsedMemory::_currentUsedMemory); }

std::optional<std::string> UsedMemory::FormatBytes(std::uint64_t bytes) {
  // Below one mebibyte there is no text, and OnUpdate leaves the label as it was.
  if (bytes < kMiB) return std::nullopt;
  // Integer division rounds down: 2621440 bytes show as 2.
  return fmt::format("<color=#FFFFFF>{}</color>MB", bytes / kMiB);
}

void UsedMemory::OnUpdate() {
  const std::uint64_t bytes = _source ? _source() : MemoryStats::AllocatedBytes();
  std::optional<std::string> text = FormatBytes(bytes);
  if (text && IsAlive(_currentUsedMemory)) _currentUsedMemory->SetText(std::move(*text));
}

}  // namespace salto::devtools
