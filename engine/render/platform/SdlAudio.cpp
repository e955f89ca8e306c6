/*
 * Opens an SDL output device and feeds it by queueing, with the returned object owning both the
 * device and one reference to SDL's audio subsystem.
 */
#include "engine/render/platform/SdlAudio.h"

#include <SDL.h>

namespace salto::platform {
namespace {

class SdlAudio final : public AudioOutput {
 public:
  explicit SdlAudio(SDL_AudioDeviceID device) : _device(device) {}
  ~SdlAudio() override {
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // SDL counts bytes still waiting; with one channel, a float is one sample.
  std::size_t QueuedSamples() const override { return SDL_GetQueuedAudioSize(_device) / sizeof(float); }
  void Queue(const float* samples, std::size_t count) override {
    SDL_QueueAudio(_device, samples, static_cast<Uint32>(count * sizeof(float)));
  }

 private:
  SDL_AudioDeviceID _device;
};

}  // namespace

Result<std::unique_ptr<AudioOutput>> OpenSdlAudio(int sampleRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return Error{"SDL", "audio", std::string("no audio system (") + SDL_GetError() + ")"};
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the main thread
  SDL_AudioSpec have{};
  // Passing 0 allows no changes, so SDL converts if the hardware differs from the requested
  // format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    // Copied first, since shutting the subsystem down may replace SDL's error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Error{"SDL", "audio", "no audio device (" + why + ")"};
  }
  // SDL opens devices paused.
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<AudioOutput>(std::make_unique<SdlAudio>(device));
}

}  // namespace salto::platform
