#include "chat/sound.h"

#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "platform/text/profile.h"

namespace qv {

namespace {

constexpr int32_t kVoiceVolume = -800;
constexpr int32_t kHandTypeVoiceVolume = -1200;
constexpr int kEffectChannel = 0;

std::unique_ptr<SoundBuffer> Create(Client& c, int channel, const std::u16string& fileName,
                                    const SoundBufferDesc& desc) {
  if (!c.sound.g_oDirectSound) return nullptr;
  return c.sound.g_oDirectSound->CreateSoundBufferFromFile(channel, ToLinuxPath(fileName), desc);
}

void KeepRequest(SoundState& s, const std::u16string& fileName) {
  if (s.played.size() >= kSoundsKept) s.played.erase(s.played.begin());
  s.played.push_back(fileName);
}

}  // namespace

void SetResourcePaths(Client& c) {
  std::u16string app = Utf8ToText(c.process.AppPath());
  SoundState& s = c.sound;
  const char16_t* music[] = {u"majiang", u"dapai", u"qupai", u"xipai", u"zhise", u"tishi"};
  for (int i = 1; i <= 6; ++i) s.g_aSoundFiles[i] = app + u"\\..\\common\\music\\" + music[i - 1] + u".wav";
  s.g_sVoiceDir = app + u"\\..\\common\\quonvale\\";
  s.g_sPokerSoundDir = app + u"\\..\\common\\pk\\";
  s.g_sCommonDir = app + u"\\..\\common\\";
}

void InitSound(Client& c, Window& owner) {
  if (!c.audio) return;
  c.sound.g_oDirectSound = c.audio->CreateDevice(owner.hWnd());
}

void PlaySoundFile(Client& c, const std::u16string& fileName, bool looping, int16_t) {
  SoundState& s = c.sound;
  KeepRequest(s, fileName);
  if (c.forms.TableMinimised()) return;
  if (s.g_oEffectBuffer) s.g_oEffectBuffer->Stop();
  s.g_oEffectBuffer.reset();
  // One creation with the final description stands for the design's two:
  // the first buffer was released as soon as the second was made.
  s.g_oEffectBuffer = Create(c, kEffectChannel, fileName, {kEffectBufferFlags, kEffect3dAlgorithm});
  if (!s.g_oEffectBuffer) return;
  s.g_oEffectBuffer->Play(looping);
}

void SetSoundVolume(Client& c, int16_t v) {
  if (v < 0 || v > 3000 || !c.sound.g_oEffectBuffer) return;
  c.sound.g_oEffectBuffer->SetVolume(v - 3000);
}

void StopSound(Client& c) {
  if (!c.sound.g_oEffectBuffer) return;
  c.sound.g_oEffectBuffer->Stop();
  c.sound.g_oEffectBuffer->Rewind();
}

void PlayVoice(Client& c, const std::u16string& fileName, int16_t channel) {
  KeepRequest(c.sound, fileName);
  if (c.forms.TableMinimised()) return;
  if (channel < 0 || channel > 3) return;
  std::unique_ptr<SoundBuffer>& slot = c.sound.g_aVoiceBuffer[channel];
  if (slot) slot->Stop();
  slot.reset();
  slot = Create(c, channel + 1, fileName, {kVoiceBufferFlags, ""});
  if (!slot) return;  // a missing file leaves the channel silent
  slot->Play(false);
  slot->SetVolume(channel == 3 ? kHandTypeVoiceVolume : kVoiceVolume);
}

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
