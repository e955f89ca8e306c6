/*
 * Turns a JSON list of layers into a mono sample buffer. Loading reads and checks the description,
 * then Synthesize stores the layers and works out only the length. The first call to Samples runs
 * Render, which adds the layers into a cache kept for later calls. That cache is filled from const
 * methods without a lock, so first use belongs on one thread.
 */
#include "engine/audio/SoundClip.h"

#include <algorithm>
#include <cmath>

#include "engine/io/JsonText.h"
#include "engine/io/RecordAsset.h"

namespace salto {
namespace {

/// The file form of a clip: a list of layers.
struct SoundDescription {
  std::vector<SoundLayer> layers;
  static void Reflect(FieldBuilder<SoundDescription>& f) { f.Add("layers", &SoundDescription::layers, MaxCount{32}); }
};

}  // namespace

void SoundLayer::Reflect(FieldBuilder<SoundLayer>& f) {
  f.Add("wave", &SoundLayer::wave);
  f.Add("from", &SoundLayer::from);
  f.Add("to", &SoundLayer::to);
  // With start and duration both capped at 10 s, a clip read from a file ends by 20 s, or 882000
  // samples.
  f.Add("start", &SoundLayer::start, Range{0, kMaxSoundSeconds});
  f.Add("duration", &SoundLayer::duration, Range{0, kMaxSoundSeconds});
  f.Add("attack", &SoundLayer::attack, Range{0, kMaxSoundSeconds});
  f.Add("release", &SoundLayer::release, Range{0, kMaxSoundSeconds});
  f.Add("volume", &SoundLayer::volume);
}

std::shared_ptr<SoundClip> SoundClip::Synthesize(std::vector<SoundLayer> layers) {
  float length = 0.0f;
  // The clip lasts until its latest layer end: start 0.5 and duration 0.25 give 0.75 s, or 33075
  // samples.
  for (const SoundLayer& layer : layers) length = std::max(length, layer.start + std::max(layer.duration, 0.0f));
  auto clip = std::make_shared<SoundClip>();
  clip->_sampleCount = static_cast<std::size_t>(std::ceil(length * kSampleRate));
  clip->_layers = std::move(layers);
  return clip;
}

const std::vector<float>& SoundClip::Samples() const {
  if (!_rendered) Render();
  return _samples;
}

void SoundClip::Render() const {
  _rendered = true;
  _samples.assign(_sampleCount, 0.0f);
  // The xorshift state must not be zero, or it would stay zero. It runs on across layers, so two
  // noise layers get different stretches.
  std::uint32_t noise = 0x9e3779b9u;
  for (const SoundLayer& layer : _layers) {
    // Also keeps the division by duration below away from zero.
    if (!(layer.duration > 0.0f)) continue;
    const auto first = static_cast<std::size_t>(std::max(layer.start, 0.0f) * kSampleRate);
    const auto count = static_cast<std::size_t>(layer.duration * kSampleRate);
    const float from = std::max(layer.from, 1.0f);
    const float to = std::max(layer.to, 1.0f);
    double phase = 0.0;
    // The second bound stops a layer at the buffer's end if rounding would carry it further.
    for (std::size_t i = 0; i < count && first + i < _samples.size(); ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      const float progress = t / layer.duration;
      const float frequency = from * std::pow(to / from, progress);  // exponential sweep sounds even
      // Phase is accumulated in cycles, so a changing frequency causes no jump in the wave;
      // dropping whole cycles keeps it in 0…1.
      phase += frequency / kSampleRate;
      phase -= std::floor(phase);
      float value = 0.0f;
      switch (layer.wave) {
        case SoundLayer::Wave::Sine: value = std::sin(static_cast<float>(phase) * 6.2831853f); break;
        case SoundLayer::Wave::Square: value = phase < 0.5 ? 0.6f : -0.6f; break;
        case SoundLayer::Wave::Triangle: value = 4.0f * std::abs(static_cast<float>(phase) - 0.5f) - 1.0f; break;
        case SoundLayer::Wave::Saw: value = 0.7f * (2.0f * static_cast<float>(phase) - 1.0f); break;
        case SoundLayer::Wave::Noise:
          noise ^= noise << 13;
          noise ^= noise >> 17;
          noise ^= noise << 5;
          // Maps the 32-bit state onto −1…1.
          value = static_cast<float>(noise) / 2147483648.0f - 1.0f;
          break;
      }
      float envelope = 1.0f;
      if (layer.attack > 0.0f && t < layer.attack) envelope = t / layer.attack;
      const float untilEnd = layer.duration - t;
      // Where the fades overlap the lower one wins. With duration 0.1 and release 0.05, t = 0.075
      // leaves 0.025 s and gives 0.5.
      if (layer.release > 0.0f && untilEnd < layer.release) envelope = std::min(envelope, untilEnd / layer.release);
      _samples[first + i] += value * envelope * std::clamp(layer.volume, 0.0f, 1.0f);
    }
  }
  // Overlapping layers can add up beyond full scale.
  for (float& s : _samples) s = std::clamp(s, -1.0f, 1.0f);
}

Result<std::shared_ptr<SoundClip>> SoundClip::FromDescription(const Json& json, const std::string& file) {
  SoundDescription description;
  if (Status s = detail::ReadRecord(description, json, file); !s) return s.GetError();
  if (description.layers.empty()) return Error{file, "/layers", "a sound needs at least one layer"};
  return Synthesize(std::move(description.layers));
}

const AssetType& SoundClip::StaticAssetType() {
  static const AssetType type{
      "SoundClip", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        Result<std::shared_ptr<SoundClip>> clip = FromDescription(json.Value(), assetPath);
        if (!clip) return clip.GetError();
        return std::shared_ptr<Asset>(std::move(clip).Value());
      }};
  return type;
}

}  // namespace salto

std::span<const salto::EnumEntry<salto::SoundLayer::Wave>> salto::EnumNames<salto::SoundLayer::Wave>::Get() {
  using W = salto::SoundLayer::Wave;
  // Static, because the returned span only points at the entries.
  static const EnumEntry<W> entries[] = {
      {W::Sine, "sine"}, {W::Square, "square"}, {W::Triangle, "triangle"}, {W::Saw, "saw"}, {W::Noise, "noise"}};
  return entries;
}
