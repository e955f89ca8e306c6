#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/PlatformModule.h"
#include "engine/io/AssetCache.h"
#include "engine/scene/Engine.h"

namespace salto {
namespace {
/// How far ahead of the device the mixer keeps samples queued: enough to ride out a
/// slow frame, short enough that a sound starts without a noticeable delay.
constexpr std::size_t kQueueAheadSamples = SoundClip::kSampleRate / 15;
}  // namespace

namespace {

/// False on a machine with no sound hardware and no sound server to talk to (a build
/// machine, a container): asking the audio library there only fills the terminal with
/// its driver's complaints.
bool SoundMayExist() {
#ifdef __linux__
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (std::getenv("PULSE_SERVER") != nullptr) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) {
      return true;
    }
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

AudioSystem::AudioSystem(bool openDevice) {
  if (!openDevice) return;
  if (!SoundMayExist()) {
    LogInfo("audio: no sound device on this machine; sounds are off");
    return;
  }
  Result<const void*> table = platform::Entry("audio");
  if (!table) {
    LogWarning("audio: {}; sounds are off", table.GetError().ToString());
    return;
  }
  Result<std::unique_ptr<AudioOutput>> output =
      static_cast<const platform::AudioTable*>(table.Value())->open(SoundClip::kSampleRate);
  if (!output) {
    LogWarning("audio: {}; sounds are off", output.GetError().ToString());
    return;
  }
  _output = std::move(output).Value();
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetSubsystem<AudioSystem>() : nullptr;
}

void AudioSystem::Play(const std::shared_ptr<SoundClip>& clip, float volume) {
  if (_muted || clip == nullptr || clip->SampleCount() == 0) return;
  _voices.push_back({clip, 0, std::clamp(volume, 0.0f, 1.0f)});
  ++_played;
}

void AudioSystem::Play(const std::string& assetPath, float volume) {
  Result<std::shared_ptr<SoundClip>> clip = AssetCache::Load<SoundClip>(assetPath);
  if (!clip) {
    if (std::find(_missing.begin(), _missing.end(), assetPath) == _missing.end()) {
      _missing.push_back(assetPath);
      LogError("audio: {}", clip.GetError().ToString());
    }
    return;
  }
  Play(clip.Value(), volume);
}

void AudioSystem::SetMuted(bool muted) {
  _muted = muted;
  if (muted) _voices.clear();
}

void AudioSystem::Mix(float* out, std::size_t count) {
  std::fill(out, out + count, 0.0f);
  for (Voice& voice : _voices) {
    const std::vector<float>& samples = voice.clip->Samples();
    const std::size_t n = std::min(count, samples.size() - voice.position);
    for (std::size_t i = 0; i < n; ++i) out[i] += samples[voice.position + i] * voice.volume;
    voice.position += n;
  }
  EndFinishedVoices();
  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioSystem::EndFinishedVoices() {
  std::erase_if(_voices, [](const Voice& v) { return v.position >= v.clip->SampleCount(); });
}

void AudioSystem::OnFrameEnd() {
  if (_output == nullptr) {
    // No device: voices end after their length in real time, measured by frames.
    // Nothing is mixed (so no clip is rendered): the voices only move on.
    if (!_voices.empty()) {
      const float step = Engine::Get().GetTime().unscaledDeltaTime;
      const auto count = static_cast<std::size_t>(step * SoundClip::kSampleRate) + 1;
      for (Voice& voice : _voices) voice.position += std::min(count, voice.clip->SampleCount() - voice.position);
      EndFinishedVoices();
    }
    return;
  }
  const std::size_t queued = _output->QueuedSamples();
  if (queued >= kQueueAheadSamples) return;
  std::vector<float> buffer(kQueueAheadSamples - queued);
  Mix(buffer.data(), buffer.size());
  _output->Queue(buffer.data(), buffer.size());
}

}  // namespace salto
