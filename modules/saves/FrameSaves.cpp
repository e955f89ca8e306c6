/*
 * Tracks an open frame in _inFrame, cleared before EndFrame runs, so the destructor ends only a
 * frame left open.
 */
#include "modules/saves/FrameSaves.h"

#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

FrameSaves::~FrameSaves() {
  if (_inFrame) PreferenceStore::EndFrame();
}

void FrameSaves::OnFrameBegin() {
  _inFrame = true;
  PreferenceStore::BeginFrame();
}

void FrameSaves::OnFrameEnd() {
  _inFrame = false;
  PreferenceStore::EndFrame();
}

}  // namespace salto::modules::saves
