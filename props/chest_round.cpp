#include "props/chest_round.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chat/chat_forms.h"
#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/text_utils.h"
#include "core/waits.h"
#include "game/settlement.h"
#include "platform/text/gbk.h"
#include "platform/text/vb.h"

namespace qv {

namespace {

constexpr const char16_t* kPickText = u"请选择一个宝箱打开";
constexpr const char16_t* kWaitOthersText = u"请等待其他玩家打开宝箱";
constexpr Colour kCaptionRed = 255;
constexpr Colour kCounterYellow = 0xFFFF;

// Whole numbers, halves to even, as positions are handed to a glide.
int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

Image* Chest(MainForm& t, int index) { return t.ImgProp.Exists(index) ? &t.ImgProp(index) : nullptr; }

bool SeatNamed(const PropsState& p, int s) {
  return !p.g_aChestSeatText[0][s].empty() || !p.g_aChestSeatText[1][s].empty();
}

// Chest m placed, sized and given the chest picture, shown and in front.
void SetOutChest(Client& c, int m, bool enabled) {
  const ChestLayout& l = c.props.chestLayout;
  Image& chest = c.forms.MainForm().ImgProp(m);
  chest.Move(static_cast<float>(l.chestPos[m][0]), static_cast<float>(l.chestPos[m][1]));
  chest.SetWidth(static_cast<float>(l.chestSize[0]));
  chest.SetHeight(static_cast<float>(l.chestSize[1]));
  chest.SetPicture(l.chestPic);
  chest.SetVisible(true);
  chest.SetEnabled(enabled);
  chest.ZOrder(0);
}

// Rnd x 4 rounded half to even: 0 to 4, with 0 and 4 half as likely.
int16_t RandomChest(Client& c) { return CInt(static_cast<double>(c.process.Rnd()) * 4); }

void ShowKeptSettlement(Client& c) {
  ShowPendingSettlement(c);
  if (c.props.Prop_GameDllState >= 1 && c.props.g_oPropDll) c.props.g_oPropDll->InitShowNext(false);
}

void BeginChestRoundSteps(Client& c) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  t.LbProp.SetCaption(u"");
  p.g_aChestChoice = {-1, -1, -1};

  int j = 0;
  while (j < 3 && !SeatNamed(p, j)) ++j;
  if (j == 3) return ShowKeptSettlement(c);

  std::u16string text;
  if (j == 0) {
    if (p.Prop_GameDllState == PROP_STATE_CHESTS)
      for (int m = 0; m < 5; ++m) SetOutChest(c, m, true);
    text = kPickText;
  } else {
    int group = 0;
    for (int l = 1; l <= 2; ++l) {
      if (!SeatNamed(p, l)) continue;
      for (int m = 5 * group; m < 5 * group + 5; ++m) SetOutChest(c, m, false);
      p.g_aChestChoice[l] = static_cast<int16_t>(5 * group + RandomChest(c));
      ++group;
    }
    text = kWaitOthersText;
  }

  const ChestLayout& l = p.chestLayout;
  const float w = static_cast<float>(AnsiByteLen(text) * 14);
  Label& caption = t.LbProp;
  caption.SetAlignment(vbCenter);
  caption.Move(static_cast<float>(l.labelAnchor[0]) - w / 2, static_cast<float>(l.labelAnchor[1]), w, 50);
  caption.SetCaption(text + u"\r\n5");
  caption.SetForeColor(kCaptionRed);
  caption.SetVisible(true);

  p.g_bPropLabelTimed = 0;
  p.g_iChestSubTick = 0;
  p.g_iChestSeconds = 5;
  p.g_bChestCountdownOn = -1;
}

std::vector<std::u16string> SplitItems(const std::u16string& text) {
  std::vector<std::u16string> items;
  size_t from = 0;
  for (;;) {
    const size_t bar = text.find(u'|', from);
    items.push_back(text.substr(from, bar == std::u16string::npos ? std::u16string::npos : bar - from));
    if (bar == std::u16string::npos) return items;
    from = bar + 1;
  }
}

// A counted value as a whole number, in plain decimal however large.
std::u16string WholeText(double v) {
  if (!std::isfinite(v)) return u"0";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v) + 0.0);
  std::string s(buf);
  if (s == "-0") s = "0";
  return std::u16string(s.begin(), s.end());
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? u"\r\n" : u"") + lines[i];
  return out;
}

void HideImage(ControlArray<Image>& images, int index) {
  if (!images.Exists(index)) return;
  images(index).SetVisible(false);
}

}  // namespace

std::u16string GoldText(double amount) {
  if (!std::isfinite(amount)) return u"0";
  if (amount == std::floor(amount)) return WholeText(amount);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.15g", amount);
  std::string s(buf);
  if (s.find('e') != std::string::npos) {
    // Beyond the exponent-free range of %g: fixed notation, trailing zeros cut.
    const int digits = std::max(0, 14 - static_cast<int>(std::floor(std::log10(std::fabs(amount)))));
    std::snprintf(buf, sizeof buf, "%.*f", std::min(digits, 340), amount);
    s = buf;
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
  }
  return std::u16string(s.begin(), s.end());
}

int16_t AnsiByteLen(std::u16string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    n += TextToGbk(text.substr(i, pair ? 2 : 1)).size() == 2 ? 2 : 1;
    if (pair) ++i;
  }
  return static_cast<int16_t>(std::min<size_t>(n, 32767));
}

void BeginChestRound(Client& c) {
  try {
    BeginChestRoundSteps(c);
  } catch (const RuntimeError&) {
    // No round: the hand's settlement still shows and the next hand can start.
    c.props.g_bChestCountdownOn = 0;
    ShowKeptSettlement(c);
  }
}

bool GlideControl(Client& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, ControlArray<Image>& images,
                  int16_t index) {
  const float dx = static_cast<float>(x1 - x0) / 5;
  const float dy = static_cast<float>(y1 - y0) / 5;
  for (int i = 1; i <= 5; ++i) {
    if (!images.Exists(index)) return false;
    images(index).Move(static_cast<float>(x0) + static_cast<float>(i) * dx,
                       static_cast<float>(y0) + static_cast<float>(i) * dy);
    WaitMilliseconds(c.loop, 37);
  }
  return images.Exists(index);
}

void FlyChest(Client& c, int16_t index, bool opening, int16_t seat) {
  MainForm& t = c.forms.MainForm();
  const ChestLayout& l = c.props.chestLayout;
  Image* chest = Chest(t, index);
  if (!chest) return;
  if (opening) {
    chest->SetEnabled(false);
    const int first = (index / 5) * 5;
    for (int k = first; k < first + 5; ++k) {
      Image* other = Chest(t, k);
      if (k != index && other && other->Visible()) {
        other->SetVisible(false);
        other->SetEnabled(false);
      }
    }
    const int32_t x1 = Whole(l.centre[0] - chest->Width() / 2), y1 = Whole(l.centre[1] - chest->Height() / 2);
    GlideControl(c, Whole(chest->Left()), Whole(chest->Top()), x1, y1, t.ImgProp, index);
    HideImage(t.ImgProp, index);
  } else {
    if (seat < 0 || seat > 2) return;
    chest->SetWidth(static_cast<float>(l.prizeSize[0]));
    chest->SetHeight(static_cast<float>(l.prizeSize[1]));
    chest->SetLeft(static_cast<float>(l.centre[0]) - static_cast<float>(l.prizeSize[0]) / 2);
    chest->SetTop(static_cast<float>(l.centre[1]) - static_cast<float>(l.prizeSize[1]) / 2);
    chest->SetPicture(l.prizePic);
    chest->SetVisible(true);
    GlideControl(c, Whole(chest->Left()), Whole(chest->Top()), l.seatDest[seat][0], l.seatDest[seat][1], t.ImgProp,
                 index);
  }
}

void OpenChests(Client& c, int16_t choice) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  if (choice == -1) {
    for (int16_t s = 1; s <= 2; ++s)
      if (p.g_aChestChoice[s] != -1) FlyChest(c, p.g_aChestChoice[s], true, s);
  } else {
    p.g_aChestChoice[0] = choice;
    FlyChest(c, choice, true, 0);
  }
  for (int16_t pick : p.g_aChestChoice) {
    if (Image* chest = pick == -1 ? nullptr : Chest(t, pick)) {
      chest->SetVisible(false);
      chest->SetEnabled(false);
    }
  }
  // A stop during the flights ended the round.
  if (p.Prop_GameDllState < 1) return;
  if (p.Prop_GameDllState == PROP_STATE_CHESTS && p.g_oPropDll) p.g_oPropDll->ShowGif(1, true);
  t.TimerProp.SetInterval(p.chestLayout.anim[0]);
  p.g_iPrizeFrame = 0;
  p.g_bPrizeAnimating = -1;
  p.g_bPropLabelTimed = 0;
  p.g_iPrizeFrameCount = p.chestLayout.anim[1];
  ShowPrizeFrame(c, -1);
  t.TimerProp.SetEnabled(true);
}

void ShowPrizeFrame(Client& c, int16_t n) {
  PropsState& p = c.props;
  PrizeCounterState& k = p.PrizeCounter;
  MainForm& t = c.forms.MainForm();
  Label& caption = t.LbProp;
  SeatExtraValues gold = p.g_aSeatExtraValue;
  for (double& g : gold)
    if (!std::isfinite(g)) g = 0;  // an amount that is no number counts as none

  if (n == -1) {
    k.step = {};
    k.value = {};
    k.nameWidth = 0;
    for (int s = 0; s < 3; ++s) {
      p.g_aPrizeNames[s] = p.g_aChestSeatText[0][s];
      k.nameWidth = std::max(k.nameWidth, AnsiByteLen(p.g_aPrizeNames[s]));
    }
    int lines = 0;
    double largest = 0;
    for (int s = 0; s < 3; ++s) {
      if (gold[s] > 0) {
        largest = std::max(largest, gold[s]);
        k.step[s] = static_cast<float>(gold[s] / p.g_iPrizeFrameCount);
        lines += 2;
      }
    }
    int16_t extraWidth = 0;
    for (int s = 0; s < 3; ++s) {
      if (p.g_aChestSeatText[1][s].empty()) continue;
      for (const auto& item : SplitItems(p.g_aChestSeatText[1][s])) {
        extraWidth = std::max(extraWidth, AnsiByteLen(item));
        ++lines;
      }
    }
    const float height = lines < 3 ? 50.0f : static_cast<float>(lines * 30);
    k.amountWidth = static_cast<int16_t>(GoldText(largest).size());
    const int h = k.amountWidth + k.nameWidth;
    const float width = static_cast<float>(((h > extraWidth ? h : extraWidth) + 4) * 14);
    caption.SetCaption(u"");
    caption.Move(static_cast<float>(p.chestLayout.labelAnchor[0]) - width / 2,
                 static_cast<float>(p.chestLayout.labelAnchor[1]), width, height);
    caption.SetAlignment(vbCenter);
    caption.SetForeColor(kCounterYellow);
    caption.SetVisible(true);
    caption.ZOrder(0);
    HideImage(t.imgDipai, 0);
    HideImage(t.imgDipai, 1);
    return;
  }

  std::vector<std::u16string> lines;
  if (n < p.g_iPrizeFrameCount) {
    for (int s = 0; s < 3; ++s) {
      if (gold[s] == 0) continue;
      lines.push_back(p.g_aPrizeNames[s] + PadRight(WholeText(k.value[s]), k.amountWidth) + u"金币");
      k.value[s] += k.step[s];
    }
  } else {
    for (int s = 0; s < 3; ++s)
      if (gold[s] != 0) lines.push_back(p.g_aPrizeNames[s] + PadRight(GoldText(gold[s]), k.amountWidth) + u"金币");
    for (int s = 0; s < 3; ++s)
      if (!p.g_aChestSeatText[1][s].empty())
        for (const auto& item : SplitItems(p.g_aChestSeatText[1][s])) lines.push_back(item);
    ListBox& history = c.forms.Talk().Text1;
    for (const auto& line : lines) {
      AddWrappedText(history, line, 44);
      if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
    }
    PushTickerLine(c, JoinLines(lines));
    k.step = {};
    k.value = {};
  }
  caption.SetCaption(JoinLines(lines));
  caption.ZOrder(0);
}

void PrizeAnimationStep(Client& c) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  ++p.g_iPrizeFrame;
  if (p.g_iPrizeFrame < p.g_iPrizeFrameCount) {
    ShowPrizeFrame(c, p.g_iPrizeFrame);
    t.TimerProp.SetEnabled(true);
    return;
  }
  p.g_bPrizeAnimating = 0;
  p.g_iPrizeFrame = 0;
  ShowPrizeFrame(c, p.g_iPrizeFrameCount);
  if (p.Prop_GameDllState > 0 && p.g_oPropDll) p.g_oPropDll->ShowGif(1, false);
  if (p.g_aChestChoice[0] == -1) {
    for (int16_t s = 1; s <= 2; ++s)
      if (p.g_aChestChoice[s] != -1) FlyChest(c, p.g_aChestChoice[s], false, s);
  } else {
    FlyChest(c, p.g_aChestChoice[0], false, 0);
  }
  // Only a settlement still kept back is shown: a second count in the same
  // hand (a late click) must not book it again.
  if (p.g_iSettlementStage == 1) ShowKeptSettlement(c);
}

void ResetChests(Client& c) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  for (int16_t i : t.ImgProp.Indexes()) {
    Image& chest = t.ImgProp(i);
    if (chest.Visible() || chest.Enabled()) {
      chest.SetVisible(false);
      chest.SetEnabled(false);
    }
  }
  if (t.LbProp.Visible()) {
    t.LbProp.SetCaption(u"");
    t.LbProp.SetVisible(false);
  }
  if (p.Prop_GameDllState > 0 && p.g_oPropDll) p.g_oPropDll->InitShowNext(true);
  p.g_aSeatExtraLines = {};
  p.g_aSeatExtraValue = {};
}

void ImgProp_Click(Client& c, int16_t index) {
  PropsState& p = c.props;
  MainForm& t = c.forms.MainForm();
  if (p.Prop_GameDllState == PROP_STATE_CHESTS) {
    Image* chest = Chest(t, index);
    if (p.g_bChestClicked || !chest || !chest->Enabled()) return;
    p.g_bChestClicked = -1;
    OpenChests(c, index);
    return;
  }
  for (int16_t i : t.ImgProp.Indexes())
    if (i > 0) t.ImgProp.Unload(i);
}

}  // namespace qv
