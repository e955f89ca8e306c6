#pragma once
// Sound effects: a mixer on the main thread that queues the next slice of samples to
// the audio device each frame, so nothing is shared with the device's thread. Without
// a device (headless, or none found) sounds are still accepted and counted, silently.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundClip.h"
#include "engine/scene/Subsystem.h"

namespace salto {

class AudioSystem final : public Subsystem {
 public:
  /// With `openDevice` false no device is opened (headless runs and tests).
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;

  /// Starts a clip at `volume` (0…1). Ignored while muted.
  void Play(const std::shared_ptr<SoundClip>& clip, float volume = 1.0f);
  /// Loads (once) and plays the clip at an asset path; a missing file is logged once.
  void Play(const std::string& assetPath, float volume = 1.0f);
  void SetMuted(bool muted);
  bool IsMuted() const { return _muted; }
  /// Sounds started so far (for tests and the autopilot's report).
  std::uint64_t PlayedCount() const { return _played; }
  /// Sounds still sounding.
  std::size_t ActiveVoices() const { return _voices.size(); }
  bool HasDevice() const { return _output != nullptr; }

  /// Mixes `count` samples of every active voice into `out` and advances them.
  void Mix(float* out, std::size_t count);

  void OnFrameEnd() override;

  /// The audio system of the current engine, or nullptr.
  static AudioSystem* Current();

 private:
  void EndFinishedVoices();

  struct Voice {
    std::shared_ptr<SoundClip> clip;
    std::size_t position = 0;
    float volume = 1.0f;
  };

  std::vector<Voice> _voices;
  std::vector<std::string> _missing;
  std::unique_ptr<AudioOutput> _output;
  bool _muted = false;
  std::uint64_t _played = 0;
};

}  // namespace salto
