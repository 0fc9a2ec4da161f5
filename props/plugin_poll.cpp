#include "props/plugin_poll.h"

#include <cmath>
#include <string>

#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "game/settlement.h"
#include "platform/text/vb.h"
#include "props/chest_round.h"
#include "props/prop_plugin.h"

namespace qv {

namespace {

// The text of kinds 3 to 5 as a 16-bit number (the leading number, halves to
// even); nothing when it does not fit 16 bits.
bool OutputNumber(const std::u16string& text, int16_t& v) {
  const std::optional<double> read = TryVal(text);
  if (!read) return false;
  const double r = std::nearbyint(*read);  // halves to even, as CInt
  if (!(r >= -32768 && r <= 32767)) return false;
  v = static_cast<int16_t>(r);
  return true;
}

void ActOnOutput(Client& c, PluginOutput& out) {
  MainForm& t = c.forms.MainForm();
  int16_t v = 0;
  switch (out.g_iPropOutKind) {
    case PLUGIN_OUT_SYSMSG:
      if (!out.g_sPropOutText.empty()) {
        ShowPropMessage(c, out.g_sPropOutText);
        out.g_sPropOutText.clear();
      }
      return;
    case PLUGIN_OUT_LABEL:
      if (!out.g_sPropOutText.empty() && out.g_aPropOutRect.size() == 4 && out.g_aPropOutStyle.size() == 5) {
        ShowPropLabel(c, out.g_sPropOutText, out.g_aPropOutRect, out.g_aPropOutStyle);
        out.g_sPropOutText.clear();
        out.g_aPropOutRect.clear();
        out.g_aPropOutStyle.clear();
      }
      return;
    case PLUGIN_OUT_FRAME:
      if (out.g_aPropOutFrame.size() == static_cast<size_t>(kFrameSize)) {
        Frame f;
        std::copy(out.g_aPropOutFrame.begin(), out.g_aPropOutFrame.end(), f.begin());
        SendFrame(c, f);
      }
      return;
    case PLUGIN_OUT_AVATAR_CLICK:
      if (OutputNumber(out.g_sPropOutText, v) && (v == 1 || v == 2) && t.Tou.Exists(v)) t.Tou(v).RaiseClick();
      return;
    case PLUGIN_OUT_KEY:
      if (OutputNumber(out.g_sPropOutText, v)) t.Pic1.RaiseKeyDown(v, 0);
      return;
    case PLUGIN_OUT_AVATAR_HOVER:
      if (OutputNumber(out.g_sPropOutText, v) && v >= 0 && v <= 2 && t.Tou.Exists(v))
        t.Tou(v).RaiseMouseMove(0, 0, 0, 0);
      return;
    default:  // -1 (nothing fetched) and unknown kinds
      return;
  }
}

// Step 1. False: the plug-in stopped meanwhile, and the firing's section ends.
bool PollOutputs(Client& c) {
  PropsState& p = c.props;
  if (p.Prop_GameDllState < 1 || !p.g_oPropDll) return true;
  const int16_t n = p.g_oPropDll->CheckSendBuff();
  for (int16_t i = 0; i < n; ++i) {
    if (p.Prop_GameDllState < 1 || !p.g_oPropDll) return false;
    p.propOut.g_iPropOutKind = -1;
    p.g_oPropDll->GetSendBuff(p.propOut);
    ActOnOutput(c, p.propOut);
  }
  return true;
}

// Step 2. False: the firing's section ends.
bool HandOverSettlement(Client& c) {
  PropsState& p = c.props;
  if (!p.g_bSettlementPending) return true;
  if (p.Prop_GameDllState <= 0 || !p.g_oPropDll) {
    p.g_bSettlementPending = 0;
    if (p.g_iSettlementStage == 1) ShowPendingSettlement(c);
    return false;
  }
  if (!p.g_bAskScoreInfo) {
    p.g_bSettlementPending = 0;
    ShowPendingSettlement(c);
    if (p.Prop_GameDllState > 0 && p.g_oPropDll) p.g_oPropDll->InitShowNext(false);
    return true;
  }
  if (p.g_oPropDll->GetScoreInfo(p.g_aSeatExtraLines, p.g_aSeatExtraValue, p.g_aChestSeatText) != 1) return true;
  for (double& gold : p.g_aSeatExtraValue)
    if (!std::isfinite(gold)) gold = 0;  // an amount that is no number counts as none
  p.g_bAskScoreInfo = 0;
  p.g_bSettlementPending = 0;
  p.g_bChestClicked = 0;
  if (p.Prop_GameDllState == PROP_STATE_CHESTS) {
    BeginChestRound(c);
  } else {
    ShowPendingSettlement(c);
    if (p.Prop_GameDllState > 0 && p.g_oPropDll) p.g_oPropDll->InitShowNext(false);
  }
  return true;
}

// Step 3.
void ChestCountdown(Client& c) {
  PropsState& p = c.props;
  if (!p.g_bChestCountdownOn) return;
  MainForm& t = c.forms.MainForm();
  if (t.imgDipai(0).Visible()) {
    t.imgDipai(0).SetVisible(false);
    if (t.imgDipai.Exists(1)) t.imgDipai(1).SetVisible(false);
  }
  if (++p.g_iChestSubTick < 20) return;
  p.g_iChestSubTick = 0;
  --p.g_iChestSeconds;
  const std::u16string seconds = std::u16string(u"\r\n") + [&] {
    const std::string s = std::to_string(p.g_iChestSeconds);
    return std::u16string(s.begin(), s.end());
  }();
  if (p.g_bChestClicked) {
    p.g_bChestCountdownOn = 0;
  } else if (p.g_aSeatExtraValue[0] <= 0 && p.g_aChestSeatText[1][0].empty()) {
    t.LbProp.SetCaption(u"请等待玩家打开宝箱" + seconds);
    if (p.g_iChestSeconds <= 2) {
      p.g_bChestCountdownOn = 0;
      OpenChests(c, -1);
    }
  } else {
    t.LbProp.SetCaption(u"请选择一个宝箱打开" + seconds);
    if (p.g_iChestSeconds <= 0) {
      p.g_bChestCountdownOn = 0;
      OpenChests(c, CInt(static_cast<double>(c.process.Rnd()) * 4));
    }
  }
}

}  // namespace

void PluginPollSection(Client& c) {
  if (!c.props.g_bPropReady) return;
  if (!PollOutputs(c)) return;
  if (!HandOverSettlement(c)) return;
  ChestCountdown(c);
}

}  // namespace qv
