// The mixer backend: SDL2_mixer with five channels, opened at 44.1 kHz,
// 16-bit stereo. Files go through our WAV reader first, so the mixer sees
// only sounds the recording backend would accept too.
//
// The sound library under SDL (ALSA) reports every device it fails to open
// on standard error, eight lines on a machine without sound; its reports are
// dropped, and a device that cannot be opened is said once, in one line.
#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cstdio>

#include "platform/media/audio.h"
#include "platform/media/wav.h"

namespace qv {

namespace {

class MixerBuffer : public SoundBuffer {
 public:
  MixerBuffer(int channel, Mix_Chunk* chunk) : channel_(channel), chunk_(chunk) {}
  ~MixerBuffer() override {
    Stop();
    Mix_FreeChunk(chunk_);
  }
  void Play(bool looping) override {
    Mix_Volume(channel_, level_);
    Mix_PlayChannel(channel_, chunk_, looping ? -1 : 0);
  }
  void Stop() override {
    if (OnChannel()) Mix_HaltChannel(channel_);
  }
  void Rewind() override { Stop(); }
  void SetVolume(int32_t v) override {
    level_ = MixerLevel(v);
    if (OnChannel()) Mix_Volume(channel_, level_);
  }

 private:
  bool OnChannel() const { return Mix_Playing(channel_) && Mix_GetChunk(channel_) == chunk_; }
  int channel_;
  Mix_Chunk* chunk_;
  int level_ = MIX_MAX_VOLUME;
};

class MixerDevice : public AudioDevice {
 public:
  ~MixerDevice() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::unique_ptr<SoundBuffer> CreateSoundBufferFromFile(int channel, const std::string& path,
                                                         const SoundBufferDesc&) override {
    if (channel < 0 || channel >= kAudioChannels) return nullptr;
    std::optional<WavData> wav = ReadWavFile(path);
    if (!wav) return nullptr;
    std::vector<uint8_t> bytes = EncodeWav(*wav);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return nullptr;
    return std::make_unique<MixerBuffer>(channel, chunk);
  }
};

// The sound library's own reports: none reaches the terminal.
void DropAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void SayNoSoundOutput(const char* why) { std::fprintf(stderr, "quonvale: no sound output (%s)\n", why); }

class MixerAudio : public Audio {
 public:
  std::unique_ptr<AudioDevice> CreateDevice(int32_t) override {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program has its own (platform/os/end_signals.h)
    // SDL loads the same library (libasound.so.2) when it opens a device, so
    // the handler holds for its calls too.
    snd_lib_error_set_handler(DropAlsaReport);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SayNoSoundOutput(SDL_GetError());
      return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      SayNoSoundOutput(Mix_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return nullptr;
    }
    Mix_AllocateChannels(kAudioChannels);
    return std::make_unique<MixerDevice>();
  }
};

}  // namespace

std::unique_ptr<Audio> MakeMixerAudio() { return std::make_unique<MixerAudio>(); }

}  // namespace qv
