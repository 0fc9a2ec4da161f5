#include "chat/sound.h"

#include "core/client.h"
#include "platform/gbk.h"

namespace qv {

void SetResourcePaths(Client& c) {
  std::u16string app = Utf8ToText(c.process.AppPath());
  SoundState& s = c.sound;
  s.g_aSoundFiles[1] = app + u"\\..\\common\\music\\majiang.wav";
  s.g_aSoundFiles[6] = app + u"\\..\\common\\music\\tishi.wav";
  s.g_sPokerSoundDir = app + u"\\..\\common\\pk\\";
  s.g_sVoiceDir = app + u"\\..\\common\\quonvale\\";
}

// The audio device is not built yet: the engine records what it is asked.
void InitSound(Client&, Window&) {}

void PlaySoundFile(Client& c, const std::u16string& fileName, bool, int16_t) { c.sound.played.push_back(fileName); }

void SetSoundVolume(Client&, int16_t) {}

// The voice channels are not built yet: a voice is recorded as a sound is.
void PlayVoice(Client& c, const std::u16string& fileName, int16_t) { c.sound.played.push_back(fileName); }

void StopSound(Client&) {}

void StopMusic(Client&) {}

bool SetWindowAlpha(Client& c, int32_t hWnd, int32_t alpha) {
  if (alpha < 0 || alpha > 255) return false;
  int32_t style = c.desktop.GetWindowLongA(hWnd, GWL_EXSTYLE);
  c.desktop.SetWindowLongA(hWnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
  return c.desktop.SetLayeredWindowAttributes(hWnd, 0, alpha, LWA_ALPHA);
}

void SetWindowTopmost(Client& c, Window& form, bool topmost) {
  c.desktop.SetWindowPos(form.hWnd(), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace qv
