// Sound effects: synthesis from descriptions and the mixer's voices.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Checks sound effects at both ends: samples synthesised from layers, and the voices the audio
// subsystem plays from files or from finished clips. The first test needs no engine and reads the
// samples directly. The fixture adds the subsystem to the test engine and points the assets folder
// at a temporary one, so Play loads the JSON a test has just written, and running frames lets
// voices run out.
TEST(SoundClipTest, LayersAreRenderedWhereAndHowLongTheySay) {
  SoundLayer tone;
  tone.from = tone.to = 1000.0f;
  tone.duration = 0.1f;
  tone.attack = tone.release = 0.0f;
  tone.volume = 0.5f;
  SoundLayer late = tone;
  late.start = 0.2f;
  auto clip = SoundClip::Synthesize({tone, late});
  EXPECT_NEAR(clip->Duration(), 0.3f, 1e-3f);
  float peak = 0.0f;
  float silence = 0.0f;
  for (std::size_t i = 0; i < clip->Samples().size(); ++i) {
    const float t = static_cast<float>(i) / SoundClip::kSampleRate;
    if (t < 0.1f) peak = std::max(peak, std::abs(clip->Samples()[i]));
    // The window stays 10 ms clear of both tones, the first ending at 0.1 s and the second
    // starting at 0.2 s, so rounding at an edge cannot count as sound.
    if (t > 0.11f && t < 0.19f) silence = std::max(silence, std::abs(clip->Samples()[i]));
  }
  EXPECT_NEAR(peak, 0.5f, 0.01f);
  EXPECT_EQ(silence, 0.0f);
  EXPECT_EQ(SoundClip::Synthesize({tone})->Samples(), SoundClip::Synthesize({tone})->Samples());  // repeatable
}

class AudioTest : public SceneFixture {
 protected:
  AudioTest() : audio(GetEngine().AddSubsystem<AudioSystem>(false)) {
    Application::SetAssetsFolder(assets.Path());
    // Clips are cached by path, so one left from an earlier folder could answer for a file written
    // here.
    AssetCache::Clear();
  }
  ~AudioTest() override { AssetCache::Clear(); }
  TempDir assets{"salto-assets"};
  AudioSystem& audio;
};

TEST_F(AudioTest, VoicesEndAfterTheirLengthAndMutingSilences) {
  assets.Write("sounds/blip.json", R"({"layers": [{"wave": "square", "from": 880, "to": 440, "duration": 0.1}]})");
  audio.Play("sounds/blip.json");
  EXPECT_EQ(audio.ActiveVoices(), 1u);
  RunFor(0.05);
  EXPECT_EQ(audio.ActiveVoices(), 1u);
  // With the 0.05 s above this makes 0.2 s, twice the blip's length.
  RunFor(0.15);
  EXPECT_EQ(audio.ActiveVoices(), 0u);
  // Without a device nothing is heard, so the clip was never rendered.
  const std::shared_ptr<SoundClip> blip = AssetCache::Load<SoundClip>("sounds/blip.json").Value();
  EXPECT_FALSE(blip->IsRendered());
  EXPECT_EQ(blip->Samples().size(), blip->SampleCount());
  EXPECT_TRUE(blip->IsRendered());
  audio.SetMuted(true);
  audio.Play("sounds/blip.json");
  // Still 1: a Play while muted is not counted.
  EXPECT_EQ(audio.PlayedCount(), 1u);
}

TEST_F(AudioTest, ABadSoundFileIsLoggedOnceWithItsPlace) {
  assets.Write("sounds/bad.json", R"({"layers": [{"wave": "kazoo"}]})");
  audio.Play("sounds/bad.json");
  audio.Play("sounds/bad.json");
  // Both calls fail to play, but the second adds no error of its own.
  EXPECT_EQ(GetLog().Count(LogLevel::Error), 1);
  EXPECT_TRUE(GetLog().Contains("sounds/bad.json: at /layers/0/wave", LogLevel::Error));
  EXPECT_EQ(audio.PlayedCount(), 0u);
}

TEST_F(AudioTest, MixingSumsAndClips) {
  SoundLayer loud;
  loud.from = loud.to = 100.0f;
  loud.wave = SoundLayer::Wave::Square;
  loud.volume = 1.0f;
  loud.attack = loud.release = 0.0f;
  auto clip = SoundClip::Synthesize({loud});
  audio.Play(clip);
  audio.Play(clip);
  std::vector<float> out(64);
  audio.Mix(out.data(), out.size());
  EXPECT_FLOAT_EQ(out[10], 1.0f);  // 0.6 + 0.6, clipped
}

}  // namespace
}  // namespace salto::test
