#include "core/hotkeys.h"

#include <array>
#include <vector>

#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/exit_forms.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "game/panel_forms.h"
#include "table/layout/vos_set.h"

namespace qv {

namespace {

// The pop-up windows a boss key hides; a reference loads a window that is
// not loaded, and hiding keeps it loaded.
using FormRef = Window& (*)(Client&);
Window& InformationForm(Client& c) { return c.forms.Information(); }
Window& TalkForm(Client& c) { return c.forms.Talk(); }
Window& HuifuForm(Client& c) { return c.forms.huifu(); }
Window& VosSetForm(Client& c) { return c.forms.VosSet(); }
Window& ExitForm(Client& c) { return c.forms.frmExit(); }
Window& HeroForm(Client& c) { return c.forms.Hero(); }
Window& ScoreForm(Client& c) { return c.forms.Score(); }
Window& OtherExitForm(Client& c) { return c.forms.frmOtherExit(); }
Window& DialectForm(Client& c) { return c.forms.FrmDialect(); }

struct BossKey {
  int16_t turnSeconds;
  bool fastAndHidden;  // g_bFastBid and g_bHiddenByBossKey set
  std::vector<FormRef> hidden;
  bool f1ToPlugin;     // the picture boxes hand F1 over after hiding
};

const BossKey kChatBossKey{1, true,
                           {InformationForm, TalkForm, VosSetForm, ExitForm, HeroForm, ScoreForm, OtherExitForm},
                           false};
const BossKey kFormBossKey{0, false,
                           {InformationForm, TalkForm, VosSetForm, ExitForm, HeroForm, ScoreForm, HuifuForm},
                           false};
const BossKey kPic1BossKey{
    1, true, {InformationForm, TalkForm, HuifuForm, VosSetForm, ExitForm, HeroForm, ScoreForm, DialectForm}, true};
const BossKey kPic2BossKey{1, true,
                           {InformationForm, TalkForm, HuifuForm, VosSetForm, ExitForm, HeroForm, ScoreForm}, true};
const BossKey kPic34BossKey{0, false,
                            {InformationForm, TalkForm, HuifuForm, VosSetForm, ExitForm, HeroForm, ScoreForm}, true};

// Runs one step; with `skipFailed` a run-time error skips the step (the end
// of the process always passes).
template <class F>
void Step(bool skipFailed, F&& step) {
  if (skipFailed)
    SkipOnError(step);
  else
    step();
}

PropDll& Plugin(Client& c) {
  if (!c.props.g_oPropDll) Raise(kErrObjectNotSet, "the props plug-in object is not set");
  return *c.props.g_oPropDll;
}

bool PluginRuns(const Client& c) { return c.props.Prop_GameDllState > 0; }

void PressBossKey(Client& c, const BossKey& k, bool skipFailed) {
  Step(skipFailed, [&] {
    c.core.g_bAutoPlay = -1;
    c.core.g_iTurnSeconds = k.turnSeconds;
    if (k.fastAndHidden) {
      c.core.g_bFastBid = -1;
      c.core.g_bHiddenByBossKey = -1;
    }
  });
  for (FormRef form : k.hidden) Step(skipFailed, [&] { form(c).Hide(); });
  if (k.f1ToPlugin)
    Step(skipFailed, [&] {
      if (!PluginRuns(c)) return;
      int16_t key = KEY_F1;  // by value: the plug-in's change is not seen
      Plugin(c).SetKeyDown(key);
    });
  Step(skipFailed, [&] { c.forms.MainForm().SetWindowState(vbMinimized); });
  Step(skipFailed, [&] { MinimizeHall(c); });
}

void PicBossKeyOnly(Client& c, int16_t keyCode, const BossKey& k) {
  if (keyCode == KEY_F1) PressBossKey(c, k, true);
}

// Esc on the table: the leave dialog, centred over the table, opened or
// closed.
void EscapeLeaveDialog(Client& c) {
  Step(true, [&] {
    if (PluginRuns(c)) Plugin(c).setbankstate(2);
  });
  bool closed = false;
  Step(true, [&] {
    frmExit& dialog = c.forms.frmExit();
    if (dialog.Visible()) {
      dialog.Hide();
      closed = true;
    }
  });
  if (closed) return;
  Step(true, [&] {
    CentreOverTable(c, c.forms.frmExit());
  });
  Step(true, [&] { ChooseLeaveDialogPicture(c, c.forms.frmExit()); });
  Step(true, [&] { c.forms.frmExit().Show(); });
}

// Alt then C: the chat history over the lower part of the table.
void AltThenC(Client& c, int16_t keyCode) {
  std::array<int16_t, 2>& alt = c.core.g_aAltKeyState;
  Step(true, [&] {
    if (keyCode == KEY_ALT) {
      alt[0] = 1;
    } else if (keyCode == KEY_C) {
      alt[1] = 1;
    } else {
      alt = {0, 0};
    }
  });
  if (alt[0] != 1 || alt[1] != 1) return;
  Step(true, [&] { alt = {0, 0}; });
  Step(true, [&] {
    Talk& talk = c.forms.Talk();
    c.desktop.SetWindowPos(talk.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
  });
  Step(true, [&] {
    MainForm& t = c.forms.MainForm();
    c.forms.Talk().SetTop(t.Top() + t.Pic1.Top() + 0.685f * t.Pic1.Height());
  });
  Step(true, [&] {
    MainForm& t = c.forms.MainForm();
    c.forms.Talk().SetLeft(t.Left() + t.Pic1.Left() + 0.3f * t.Pic1.Width());
  });
  Step(true, [&] { c.forms.Talk().Show(); });
}

bool PluginKey(int16_t keyCode) { return keyCode >= KEY_F1 && keyCode <= KEY_F6; }

}  // namespace

void MainForm::Form_KeyDown(int16_t& keyCode, int16_t) {
  Client& c = client;
  if (PluginKey(keyCode) && (keyCode == KEY_F1 || c.sound.g_bChatHasFocus == 0) && PluginRuns(c))
    Plugin(c).SetKeyDown(keyCode);
  if (keyCode == KEY_F1) PressBossKey(c, kFormBossKey, false);
}

void Chat_KeyDown(Client& c, int16_t& keyCode, int16_t) {
  Step(true, [&] {
    if (PluginKey(keyCode) && PluginRuns(c)) Plugin(c).SetKeyDown(keyCode);
  });
  if (keyCode == KEY_F1) PressBossKey(c, kChatBossKey, true);
}

void Pic1_KeyDown(Client& c, int16_t& keyCode, int16_t) {
  if (keyCode == KEY_F1) PressBossKey(c, kPic1BossKey, true);
  if (keyCode == KEY_ESCAPE) {
    EscapeLeaveDialog(c);
    return;
  }
  AltThenC(c, keyCode);
}

void Pic2_KeyDown(Client& c, int16_t& keyCode, int16_t) { PicBossKeyOnly(c, keyCode, kPic2BossKey); }
void Pic3_KeyDown(Client& c, int16_t& keyCode, int16_t) { PicBossKeyOnly(c, keyCode, kPic34BossKey); }
void Pic4_KeyDown(Client& c, int16_t& keyCode, int16_t) { PicBossKeyOnly(c, keyCode, kPic34BossKey); }

void BindHotkeys(MainForm& t) {
  Client& c = t.client;
  t.Chat.on.KeyDown = [&c](int16_t& k, int16_t s) { Chat_KeyDown(c, k, s); };
  t.Pic1.on.KeyDown = [&c](int16_t& k, int16_t s) { Pic1_KeyDown(c, k, s); };
  t.Pic2.on.KeyDown = [&c](int16_t& k, int16_t s) { Pic2_KeyDown(c, k, s); };
  t.Pic3.on.KeyDown = [&c](int16_t& k, int16_t s) { Pic3_KeyDown(c, k, s); };
  t.Pic4.on.KeyDown = [&c](int16_t& k, int16_t s) { Pic4_KeyDown(c, k, s); };
}

}  // namespace qv
