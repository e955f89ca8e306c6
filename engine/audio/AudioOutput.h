#pragma once
// The sound device as the mixer sees it: mono float samples at SoundClip::kSampleRate,
// queued from the main thread. The implementation (SDL's audio) lives with the rest of
// the platform in engine/render/platform/, loaded with it when first opened.

#include <cstddef>
#include <memory>

#include "engine/core/Result.h"

namespace salto {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  /// Samples queued and not yet played.
  virtual std::size_t QueuedSamples() const = 0;
  /// Queues `count` samples after those already queued.
  virtual void Queue(const float* samples, std::size_t count) = 0;
};

namespace platform {

/// The platform's "audio" table.
struct AudioTable {
  /// Opens the default output device, playing at once; the error says why there is none.
  Result<std::unique_ptr<AudioOutput>> (*open)(int sampleRate);
};

}  // namespace platform
}  // namespace salto
