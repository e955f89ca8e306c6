#pragma once
// Short sound effects made in code: a clip is mono PCM at kSampleRate, rendered from a
// description of layered tones and noise (assets/sounds/*.json):
//
//   {"layers": [{"wave": "sine", "from": 660, "to": 990, "start": 0, "duration": 0.12,
//                "attack": 0.005, "release": 0.08, "volume": 0.6}]}
//
// wave: sine, square, triangle, saw or noise; from/to: frequency in Hz, swept
// exponentially over the layer; attack/release: linear fades in seconds. Times lie in
// 0…kMaxSoundSeconds and a sound has at most 32 layers: a description asking for more is
// an error naming the file and the place, not a clip that fills the memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Asset.h"
#include "engine/scene/Fields.h"

namespace salto {

/// Longest start, duration, attack or release of a layer, in seconds.
inline constexpr double kMaxSoundSeconds = 10.0;

/// One layer of a synthesised sound.
struct SoundLayer {
  enum class Wave : std::uint8_t { Sine, Square, Triangle, Saw, Noise };
  Wave wave = Wave::Sine;
  float from = 440.0f;     ///< Hz at the start
  float to = 440.0f;       ///< Hz at the end
  float start = 0.0f;      ///< seconds from the clip's start
  float duration = 0.1f;   ///< seconds
  float attack = 0.005f;   ///< seconds
  float release = 0.05f;   ///< seconds
  float volume = 0.5f;     ///< 0…1

  static void Reflect(FieldBuilder<SoundLayer>& f);
};

class SoundClip final : public Asset {
 public:
  static constexpr int kSampleRate = 44100;

  static const AssetType& StaticAssetType();

  /// A clip of the layers (deterministic: noise uses a fixed seed). The samples are
  /// rendered on first use, so a clip that is never heard (headless) costs nothing.
  static std::shared_ptr<SoundClip> Synthesize(std::vector<SoundLayer> layers);
  /// Reads a description ({"layers": [...]}); `file` names it in errors.
  static Result<std::shared_ptr<SoundClip>> FromDescription(const Json& description, const std::string& file);

  /// Samples in −1…1 (rendered on the first call).
  const std::vector<float>& Samples() const;
  /// Number of samples, known without rendering them.
  std::size_t SampleCount() const { return _sampleCount; }
  float Duration() const { return static_cast<float>(_sampleCount) / kSampleRate; }
  /// True once the samples have been rendered (a clip only played without a device never is).
  bool IsRendered() const { return _rendered; }

 private:
  void Render() const;

  std::vector<SoundLayer> _layers;
  std::size_t _sampleCount = 0;
  mutable bool _rendered = false;
  mutable std::vector<float> _samples;  // a cache of the layers
};

}  // namespace salto

template <>
struct salto::EnumNames<salto::SoundLayer::Wave> {
  static std::span<const EnumEntry<salto::SoundLayer::Wave>> Get();
};
