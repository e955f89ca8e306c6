#pragma once
// The graphics device's copy of a CPU resource (a mesh's buffers, a texture's image).
// CPU assets own their GPU copy through this slot; the device fills it on first use and
// refreshes it when the asset's version changes.

#include <cstdint>
#include <memory>

namespace salto {

/// Base of a device's per-resource data. Destroying it frees the GPU object, or does
/// nothing when the device that made it is gone.
class GpuResource {
 public:
  virtual ~GpuResource() = default;
};

/// Where an asset keeps its GPU copy and the asset version that copy was made from.
struct GpuSlot {
  std::unique_ptr<GpuResource> resource;
  std::uint64_t version = 0;
};

}  // namespace salto
