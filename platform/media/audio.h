// The sound facility: an audio device for the table window, and sound
// buffers made from WAV files that play once or looping, stop, rewind and
// take a volume.
//
// The device mixes five channels: channel 0 for the one effect buffer (music
// and system sounds) and channels 1 to 4 for the four voice channels. A
// buffer is made for a channel and plays only there, so a new sound on a
// channel stands in for the channel's previous one once that is released.
//
// Volumes are in hundredths of a decibel, 0 the full level, as the sound
// engine counts them. Nothing here shows a message; a failure is a missing
// device or buffer. Playback may run on a thread of the backend; it never
// calls back into the client.
//
// Two backends: the recording one (tests) keeps every buffer and call and
// plays nothing; the mixer one plays on the machine's sound output.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

inline constexpr int kAudioChannels = 5;  // 0 the effect buffer, 1-4 the voice channels

// How a buffer is described when it is made: the engine's flags (volume,
// pan, frequency and 3-D control) and the 3-D algorithm's name. Backends
// without 3-D sound keep both for the record.
struct SoundBufferDesc {
  int32_t flags = 0;
  std::string algorithm3d;
};

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;  // releases the buffer, stopping it
  virtual void Play(bool looping) = 0;
  virtual void Stop() = 0;
  virtual void Rewind() = 0;  // back to the start
  virtual void SetVolume(int32_t hundredthsDb) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A buffer for `channel` (0 to 4) from a WAV file (a Linux path); none
  // when the file is missing or no plain PCM WAV, or the channel is out of
  // range.
  virtual std::unique_ptr<SoundBuffer> CreateSoundBufferFromFile(int channel, const std::string& path,
                                                                 const SoundBufferDesc& desc) = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  // The default output device, for the window `ownerHWnd`; none when the
  // machine has no usable output.
  virtual std::unique_ptr<AudioDevice> CreateDevice(int32_t ownerHWnd) = 0;
};

// The mixer's level (0 to 128) for a volume in hundredths of a decibel.
int MixerLevel(int32_t hundredthsDb);

// The machine's sound output, through the mixer library.
std::unique_ptr<Audio> MakeMixerAudio();

// What one buffer of the recording backend was and what was done to it.
struct RecordedBuffer {
  int channel = 0;
  std::string file;
  SoundBufferDesc desc;
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t position = 0;  // 0 after a rewind; the play position is not modelled
  bool released = false;
  std::vector<std::string> calls;  // "play loop", "play once", "stop", "rewind", "volume -800", "release"
};

// Plays nothing; keeps every buffer ever made and every call, in order.
// Buffers are made from files the WAV reader accepts.
class RecordingAudio : public Audio {
 public:
  std::unique_ptr<AudioDevice> CreateDevice(int32_t ownerHWnd) override;

  // Failures to inject: no device at all; buffers from these files.
  bool failDevice = false;
  std::set<std::string> failFiles;

  int devicesCreated = 0;
  std::vector<std::shared_ptr<RecordedBuffer>> buffers;
  // Every call on every buffer, "<channel> <call>", and "create <channel>
  // <file>" for each buffer made, in order.
  std::vector<std::string> calls;

  // The newest buffer of a channel that is not released, or none.
  const RecordedBuffer* Live(int channel) const;
};

}  // namespace qv
