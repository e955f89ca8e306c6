/*
 * Counts what a frame would draw without drawing it, and hands collected overlay quads to the
 * device in the order they were added.
 */
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"

namespace salto {

void NullDevice::DrawScene(const FrameList& frame) {
  for (const auto* list : {&frame.opaque, &frame.transparent}) {
    for (const DrawItem& item : *list) {
      if (!item.inView) continue;
      ++_stats.drawCalls;
      _stats.triangles += static_cast<int>(item.mesh->TriangleCount());
    }
  }
  for (const BillboardBatch& b : frame.billboards) {
    ++_stats.drawCalls;
    // Each quad has four vertices and two triangles, so 40 vertices count as 20 triangles.
    _stats.triangles += static_cast<int>(b.vertices.size() / 2);
  }
}

void QuadBatch::Flush(int screenWidth, int screenHeight) {
  if (_quads.empty()) return;
  _device.DrawScreenQuads(_quads, screenWidth, screenHeight);
  _flushed += _quads.size();
  _quads.clear();
}

}  // namespace salto
