#include "props/prop_plugin.h"

#include <cmath>

#include "chat/chat_forms.h"
#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/text_utils.h"
#include "game/panel_forms.h"
#include "props/chest_round.h"
#include "props/prop_library.h"

namespace qv {

namespace {

// Chest places are ten, so the images run from ImgProp(0) to ImgProp(9).
constexpr int16_t kLastChest = 9;

// A layout the round can run with: a prize animation of 1 to 65,535 ms per
// frame and at least one frame, and no negative size.
bool ChestLayoutRuns(const ChestLayout& l) {
  return l.anim[0] >= 1 && l.anim[1] >= 1 && l.chestSize[0] >= 0 && l.chestSize[1] >= 0 && l.prizeSize[0] >= 0 &&
         l.prizeSize[1] >= 0;
}

std::string PluginPath(const Client& c) {
  const std::string& folder = c.options.workingFolder;
  return folder.empty() ? std::string(kPropLibraryPath) : folder + "/" + kPropLibraryPath;
}

// Pixels from a mouse position in twips: whole twips (halves to even), then
// whole pixels (truncated).
int32_t PixelsOf(float twips) { return static_cast<int32_t>(std::nearbyint(twips)) / 15; }

}  // namespace

std::unique_ptr<PropDll> CreatePropDll(Client& c) {
  if (c.props.createPropDll) return c.props.createPropDll(c);
  return LoadPropLibrary(PluginPath(c));
}

bool StartPropPlugin(Client& c) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  try {
    t.Bank.SetVisible(true);
    t.Bank.ZOrder(0);
    t.SetKeyPreview(true);
    c.process.Randomize(c.loop.clock().SecondsSinceMidnight());

    const bool loggedIn = c.sched.g_bCountdownsOn != 0;
    if (!p.g_oPropDll && p.Prop_GameDllState == PROP_STATE_OFF && loggedIn) p.g_oPropDll = CreatePropDll(c);
    if (!p.g_oPropDll || !loggedIn) {
      p.Prop_GameDllState = PROP_STATE_UNAVAILABLE;
      return false;
    }

    p.Prop_GameDllState = PROP_STATE_UNAVAILABLE;  // starting
    int16_t sizeMode = c.layout.g_dScaleY == 1.0f ? 1 : 2;
    if (!p.g_oPropDll->Initdll(c.launch.g_sCmdUser, c.launch.g_sCmdPassword, u"DLL", t.hWnd(), u"davuvurazu",
                               sizeMode, c.launch.g_iPluginArg, 1, 6)) {
      p.g_bPropReady = 0;
      p.Prop_GameDllState = PROP_STATE_OFF;
      p.g_oPropDll.reset();
      return false;
    }

    const bool chests = p.g_oPropDll->GetBaoInfo(p.chestLayout) && ChestLayoutRuns(p.chestLayout);
    p.Prop_GameDllState = chests ? PROP_STATE_CHESTS : PROP_STATE_RUNNING;

    t.ImgProp(0).SetVisible(false);
    t.ImgProp(0).SetEnabled(false);
    for (int16_t i = 1; i <= kLastChest; ++i) {
      Image& chest = t.ImgProp.Exists(i) ? t.ImgProp(i) : t.ImgProp.Load(i);
      chest.SetVisible(false);
      chest.SetEnabled(false);
    }
    p.g_bPropReady = -1;
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

void StopPropPlugin(Client& c, int16_t code) {
  PropsState& p = c.props;
  if (p.Prop_GameDllState < 1) return;
  if (p.g_oPropDll) p.g_oPropDll->InitExit(code);
  p.Prop_GameDllState = PROP_STATE_OFF;
  p.g_bPropReady = 0;
  MainForm& t = c.forms.MainForm();
  t.TimerProp.SetEnabled(false);
  p.g_bChestCountdownOn = 0;
  p.g_bPrizeAnimating = 0;
  for (int16_t i : t.ImgProp.Indexes())
    if (i > 0) t.ImgProp.Unload(i);
  t.ImgProp(0).SetVisible(false);
  t.ImgProp(0).SetEnabled(false);
  t.LbProp.SetCaption(u"");
  t.LbProp.SetVisible(false);
}

void ShowPropMessage(Client& c, std::u16string text) {
  ListBox& history = c.forms.Talk().Text1;
  AddWrappedText(history, text, 44);
  if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
  if (text.size() > 45) text.resize(45);
  PushTickerLine(c, text);
}

void ShowPropLabel(Client& c, const std::u16string& text, const std::vector<int32_t>& rect,
                   const std::vector<int32_t>& style) {
  if (rect.size() < 4 || style.size() < 5) return;
  const int32_t interval = style[0], firings = style[1], fontSize = style[2], colour = style[3],
                alignment = style[4];
  if (alignment < vbLeftJustify || alignment > vbCenter || fontSize <= 0 || colour < 0 || colour > 0xFFFFFF ||
      interval > 65535 || firings > 32767)
    return;
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  Label& l = t.LbProp;
  l.SetVisible(false);
  l.SetWidth(static_cast<float>(rect[0]));
  l.SetHeight(static_cast<float>(rect[1]));
  l.SetLeft(static_cast<float>(rect[2]));
  l.SetTop(static_cast<float>(rect[3]));
  l.style.font.size = static_cast<float>(fontSize);
  l.SetForeColor(static_cast<Colour>(colour));
  l.SetAlignment(static_cast<int16_t>(alignment));
  l.SetCaption(text);
  l.SetVisible(true);
  if (interval >= 1 && firings >= 1) {
    t.TimerProp.SetInterval(interval);
    p.g_iPropLabelLimit = static_cast<int16_t>(firings);
    p.g_iPropLabelTicks = 0;
    p.g_bPropLabelTimed = -1;
    t.TimerProp.SetEnabled(true);
  }
}

void Bank_Click(Client& c) {
  if (c.props.Prop_GameDllState >= 1 && c.props.g_oPropDll) c.props.g_oPropDll->setbankstate(0);
}

void Proponeself_MouseMove(Client& c, int16_t, int16_t, float x, float y) {
  PropsState& p = c.props;
  const Label& own = c.forms.MainForm().Proponeself;
  if (!(x > 0 && y > 0 && own.Width() > PixelsOf(x) && own.Height() > PixelsOf(y))) return;
  if (p.Prop_GameDllState <= 0 || p.g_bPropVideoOpen || !p.g_oPropDll) return;
  p.g_bPropVideoOpen = -1;
  if (p.g_oPropDll->ShowDravikVideo(0, true, 0)) p.g_iPropVideoPane = 1;
}

void vshow1_MouseMove(Client& c, int16_t index, int16_t, int16_t, float x, float y) {
  PropsState& p = c.props;
  if (index < 1 || index > 2) return;
  if (c.forms.IsLoaded(u"Information") && c.forms.Information().Visible()) return;
  if (c.players.g_aPlayerInfo[index].nickname.empty()) return;
  const Control& pane = c.forms.MainForm().vshow1(index);
  if (!(x > 0 && y > 0 && pane.Width() > x / 15 && pane.Height() > y / 15)) return;
  if (p.Prop_GameDllState <= 0 || p.g_bPropVideoOpen || !p.g_oPropDll) return;
  p.g_bPropVideoOpen = -1;
  if (p.g_oPropDll->ShowDravikVideo(index, true, 0)) p.g_iPropVideoPane = static_cast<int16_t>(index + 1);
}

void ImgReplace_MouseMove(Client& c) {
  PropsState& p = c.props;
  if (c.forms.IsLoaded(u"Information") && c.forms.Information().Visible()) c.forms.Information().Hide();
  p.g_bPropVideoOpen = 0;
  if (p.g_iPropVideoPane >= 1 && p.g_iPropVideoPane <= 3) {
    if (p.Prop_GameDllState > 0 && p.g_oPropDll)
      p.g_oPropDll->ShowDravikVideo(static_cast<int16_t>(p.g_iPropVideoPane - 1), false, 0);
    p.g_iPropVideoPane = 0;
  }
}

void TimerProp_Timer(Client& c) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  t.TimerProp.SetEnabled(false);
  if (p.g_bPrizeAnimating) return PrizeAnimationStep(c);
  if (p.g_bPropLabelTimed) {
    if (++p.g_iPropLabelTicks >= p.g_iPropLabelLimit) {
      t.LbProp.SetCaption(u"");
      t.LbProp.SetVisible(false);
      p.g_iPropLabelTicks = 0;
      p.g_bPropLabelTimed = 0;
      return;
    }
  }
  t.TimerProp.SetEnabled(true);
}

}  // namespace qv
