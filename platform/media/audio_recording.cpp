#include <cmath>

#include "platform/media/audio.h"
#include "platform/media/wav.h"

namespace qv {

namespace {

class RecordingBuffer : public SoundBuffer {
 public:
  RecordingBuffer(RecordingAudio& audio, std::shared_ptr<RecordedBuffer> b) : audio_(audio), b_(std::move(b)) {}
  ~RecordingBuffer() override {
    b_->playing = false;
    b_->released = true;
    Log("release");
  }
  void Play(bool looping) override {
    b_->playing = true;
    b_->looping = looping;
    Log(looping ? "play loop" : "play once");
  }
  void Stop() override {
    b_->playing = false;
    Log("stop");
  }
  void Rewind() override {
    b_->position = 0;
    Log("rewind");
  }
  void SetVolume(int32_t v) override {
    b_->volume = v;
    Log("volume " + std::to_string(v));
  }

 private:
  void Log(const std::string& call) {
    b_->calls.push_back(call);
    audio_.calls.push_back(std::to_string(b_->channel) + " " + call);
  }
  RecordingAudio& audio_;
  std::shared_ptr<RecordedBuffer> b_;
};

class RecordingDevice : public AudioDevice {
 public:
  explicit RecordingDevice(RecordingAudio& audio) : audio_(audio) {}
  std::unique_ptr<SoundBuffer> CreateSoundBufferFromFile(int channel, const std::string& path,
                                                         const SoundBufferDesc& desc) override {
    if (channel < 0 || channel >= kAudioChannels || audio_.failFiles.count(path) || !ReadWavFile(path)) return nullptr;
    auto b = std::make_shared<RecordedBuffer>();
    b->channel = channel;
    b->file = path;
    b->desc = desc;
    audio_.buffers.push_back(b);
    audio_.calls.push_back("create " + std::to_string(channel) + " " + path);
    return std::make_unique<RecordingBuffer>(audio_, b);
  }

 private:
  RecordingAudio& audio_;
};

}  // namespace

int MixerLevel(int32_t hundredthsDb) {
  double level = std::round(128.0 * std::pow(10.0, hundredthsDb / 2000.0));
  return level < 0 ? 0 : level > 128 ? 128 : static_cast<int>(level);
}

std::unique_ptr<AudioDevice> RecordingAudio::CreateDevice(int32_t) {
  if (failDevice) return nullptr;
  ++devicesCreated;
  return std::make_unique<RecordingDevice>(*this);
}

const RecordedBuffer* RecordingAudio::Live(int channel) const {
  for (auto it = buffers.rbegin(); it != buffers.rend(); ++it)
    if ((*it)->channel == channel && !(*it)->released) return it->get();
  return nullptr;
}

}  // namespace qv
