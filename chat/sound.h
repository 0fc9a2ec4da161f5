// The sound engine and the window helpers the chat windows share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Client;
class Window;

struct SoundState {
  std::array<std::u16string, 7> g_aSoundFiles;  // entries 1-6
  std::u16string g_sPokerSoundDir;
  std::u16string g_sVoiceDir;
  int16_t g_bMusicOn = -1;
  int16_t g_bSoundOn = -1;
  int16_t g_bVoiceOn = -1;
  int16_t g_bChatAllowed = -1;
  // The sound the card and deal code plays at once (0) and the one queued
  // with the bomb animation (1).
  std::array<std::u16string, 2> g_aSoundPath;
  int16_t g_iDialectHover = -1;  // the dialect chooser's label under the mouse, -1 none
  int16_t g_bChatHasFocus = 0;  // -1 while the chat input has the focus
  // What the engine was asked to do, in order (there is no audio device).
  std::vector<std::u16string> played;
};

void SetResourcePaths(Client& c);
void InitSound(Client& c, Window& owner);
void PlaySoundFile(Client& c, const std::u16string& fileName, bool looping, int16_t third);
void SetSoundVolume(Client& c, int16_t v);
// Plays a file on voice channel 0 to 3, replacing what that channel played.
void PlayVoice(Client& c, const std::u16string& fileName, int16_t channel);
void StopSound(Client& c);
void StopMusic(Client& c);
bool SetWindowAlpha(Client& c, int32_t hWnd, int32_t alpha);
void SetWindowTopmost(Client& c, Window& form, bool topmost);

}  // namespace qv
