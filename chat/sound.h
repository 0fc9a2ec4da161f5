// The sound engine: one effect buffer for the background music and every
// system sound, and four voice channels for the spoken lines (channels 0-2,
// one per seat) and the hand-type voices (channel 3).
//
// The engine plays what it is asked; it never tests the music, sound and
// voice switches (its callers do) and never shows a message or throws: a
// missing device, file or buffer leaves the sound silent. Nothing plays
// while the table window is minimised. Every system sound replaces the
// music on the shared effect buffer for good.
//
// Paths are the design's ("<program folder>\..\common\pk\sys010.wav"); the
// platform's audio layer gets them as Linux file names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/audio.h"

namespace qv {

class Client;
class Window;

// Buffer description flags.
inline constexpr int32_t kEffectBufferFlags = 144;  // 3-D control and volume control
inline constexpr int32_t kVoiceBufferFlags = 224;   // frequency, pan and volume control
inline constexpr char kEffect3dAlgorithm[] = "DS3DALG_NO_VIRTUALIZATION";

struct SoundState {
  std::array<std::u16string, 7> g_aSoundFiles;  // entries 1-6: the music folder's files
  std::u16string g_sPokerSoundDir;              // <app>\..\common\pk\ : system sounds, standard phrase voices
  std::u16string g_sVoiceDir;                   // <app>\..\common\quonvale\ : hand-type voices
  std::u16string g_sCommonDir;                  // <app>\..\common\ : the voice packs' parent
  // The sound the card and deal code plays at once (0) and the one queued
  // with the bomb animation (1).
  std::array<std::u16string, 2> g_aSoundPath;
  // The settings' switches; the callers test them.
  int16_t g_bMusicOn = -1;
  int16_t g_bSoundOn = -1;
  int16_t g_bVoiceOn = -1;
  int16_t g_iDialectHover = -1;  // the dialect chooser's label under the mouse, -1 none
  int16_t g_bChatHasFocus = 0;  // -1 while the chat input has the focus

  // The device, then the buffers made on it (released before it).
  std::unique_ptr<AudioDevice> g_oDirectSound;
  std::unique_ptr<SoundBuffer> g_oEffectBuffer;
  std::array<std::unique_ptr<SoundBuffer>, 4> g_aVoiceBuffer;
  // The latest PlaySoundFile and PlayVoice requests (at most kSoundsKept),
  // in order, whether they played or not: a table that plays for hours
  // keeps no more.
  std::vector<std::u16string> played;
};

inline constexpr size_t kSoundsKept = 64;

// Fills the music table entries 1-6 and the three folders from the program's
// folder.
void SetResourcePaths(Client& c);
// Opens the default output device for the owner window; no device leaves
// the engine silent.
void InitSound(Client& c, Window& owner);
// Plays a file on the effect buffer, once or looping, replacing what it
// played. The third argument is not read.
void PlaySoundFile(Client& c, const std::u16string& fileName, bool looping, int16_t third);
// The effect buffer's volume becomes v - 3000 for v in 0..3000; other values
// do nothing.
void SetSoundVolume(Client& c, int16_t v);
// Stops the effect buffer and rewinds it.
void StopSound(Client& c);
// Plays a file once on voice channel 0-3 at -800 (0-2) or -1200 (3); any
// other channel does nothing. A failed step leaves the channel silent.
void PlayVoice(Client& c, const std::u16string& fileName, int16_t channel);
// Would stop a music segment; none is ever loaded, so it does nothing.
void StopMusic(Client& c);

// Window helpers the chat windows share.
bool SetWindowAlpha(Client& c, int32_t hWnd, int32_t alpha);
void SetWindowTopmost(Client& c, Window& form, bool topmost);

}  // namespace qv
