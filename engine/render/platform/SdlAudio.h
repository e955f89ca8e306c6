#pragma once
// The sound device through SDL's audio: mono float samples queued from the main thread
// (no callback, so nothing is shared with the device's thread).

#include "engine/audio/AudioOutput.h"

namespace salto::platform {

/// Opens the default output at `sampleRate`, playing; the error says why there is none.
Result<std::unique_ptr<AudioOutput>> OpenSdlAudio(int sampleRate);

}  // namespace salto::platform
