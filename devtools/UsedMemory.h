#pragma once
// The memory label of the debug overlay.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// Every frame reads the bytes the allocator has handed out (MemoryStats::AllocatedBytes
/// unless another source is set). From 1 MiB on, `_currentUsedMemory` shows the whole
/// MiB count (rounded down) in white markup followed by "MB" in the label's own colour:
/// "<color=#FFFFFF>5</color>MB". Below 1 MiB the label is left as it is.
class UsedMemory final : public Component {
  SALTO_COMPONENT(UsedMemory)

 public:
  /// Bytes in use, as a source reports them.
  using MemorySource = std::function<std::uint64_t()>;

  static void Reflect(FieldBuilder<Component>& f);

  /// The label text for `bytes`, or nothing below 1 MiB.
  static std::optional<std::string> FormatBytes(std::uint64_t bytes);
  /// Replaces where the byte count comes from (tests, tools); null restores the allocator's.
  void SetMemorySource(MemorySource source) { _source = std::move(source); }

  void OnUpdate() override;

 private:
  Handle<ui::Text> _currentUsedMemory;
  MemorySource _source;
};

}  // namespace salto::devtools
