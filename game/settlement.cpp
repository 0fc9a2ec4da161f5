#include "game/settlement.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/text_utils.h"
#include "game/history.h"
#include "game/messages.h"
#include "game/panel_forms.h"
#include "props/prop_plugin.h"
#include "table/interaction/clock.h"
#include "table/interaction/hand_cards.h"

namespace qv {

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A whole number from 0 to 16,777,215 written in the text, blanks around it
// allowed; -1 when the text is not one.
int32_t ColourValue(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return -1;
  int32_t v = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') return -1;
    v = v * 10 + (ch - u'0');
  }
  return v <= 0xFFFFFF ? v : -1;
}

// The wealth multiple as a whole number; 0 when the text is not one.
int64_t WholeNumber(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 12) return 0;
  int64_t v = 0;
  for (char16_t ch : text) {
    if (ch < u'0' || ch > u'9') return 0;
    v = v * 10 + (ch - u'0');
  }
  return negative ? -v : v;
}

std::vector<std::u16string> Split(const std::u16string& text, char16_t sep) {
  std::vector<std::u16string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
    if (at == std::u16string::npos) return out;
    start = at + 1;
  }
}

}  // namespace

std::u16string AmountText(double v) {
  if (v == 0) return u"0";
  char buf[64];
  if (std::nearbyint(v) == v && std::fabs(v) < 1e300)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.15g", v);
  return Ascii(buf);
}

std::u16string LevelName(int level) {
  static const char16_t* const kDigits[] = {u"", u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九"};
  if (level < 1 || level > 40) return {};
  std::u16string n;
  const int tens = level / 10, units = level % 10;
  if (tens > 1) n += kDigits[tens];
  if (tens > 0) n += u"十";
  n += kDigits[units];
  return u"第" + n + u"级";
}

void ShowPendingSettlement(Client& c) {
  SettlementMessage m;
  DecodeSettlement(c.props.g_aPendingSettlement, m);
  ShowSettlement(c, m);
}

void ShowSettlement(Client& c, const SettlementMessage& m) {
  MainForm& t = c.forms.MainForm();
  GameState& g = c.game;
  DispatchState& d = c.dispatch;
  PropsState& props = c.props;
  const int16_t own = g.custom[REL_SEAT_SELF].seatFlag;
  auto seatOf = [&](uint8_t flag) { return RelSeatOfFlag(flag, own); };

  // 1. What the hand left on the table.
  for (int i = 0; i < 2; ++i) {
    t.shanImage(i).SetVisible(false);
    t.imgDipai(i).SetVisible(false);
    t.Waring(i).SetVisible(false);
  }
  t.imgDipaiTask.SetVisible(false);

  // 2. The other hands laid open, at most the frame's 20 cards each, into
  // the entries after those shown in plays (up to entry 25).
  for (const RevealedHand& hand : m.revealed) {
    const int16_t s = seatOf(hand.seatFlag);
    if (s == 0) continue;
    SeatRecord& seat = g.custom[s];
    const int16_t first = g.g_aRevealCount[s - 1];
    int16_t n = 0;
    for (int j = first; j < first + seat.cardCount && j - first < kRevealRoom && j >= 0 && j <= 25; ++j, ++n)
      seat.cards[j].code = hand.cards[j - first];
    SortHandByRank(c, s, n, true, first);
  }

  // 3, 4. The head of each column.
  Score& score = c.forms.Score();
  const std::u16string stake = AmountText(m.baseStake);
  std::array<int16_t, 3> extraCount{};
  std::array<double, 3> prize{};
  for (int s = 0; s < 3; ++s) {
    ListBox& col = score.State(s);
    col.AddItem(u"房间底金：" + stake + u"金币");
    col.AddItem(u"初始：" + AmountText(d.g_aInitialCoins[s]) + u"金币");
    col.SetForeColor(0);
    if (!props.g_aSeatExtraLines[s].empty()) {
      std::vector<std::u16string> items = Split(props.g_aSeatExtraLines[s], u'|');
      for (std::u16string& item : items) {
        const size_t tail = item.size() >= 8 ? item.size() - 8 : 0;
        const int32_t colour = ColourValue(std::u16string_view(item).substr(tail));
        if (colour >= 0) col.SetForeColor(static_cast<Colour>(colour));
        if (item.size() >= 8) item.resize(item.size() - 8);
        col.AddItem(item);
      }
      col.AddItem(u"");
      extraCount[s] = static_cast<int16_t>(items.size() + 1);
      prize[s] = props.g_aSeatExtraValue[s];
      props.g_aSeatExtraValue[s] = 0;
      props.g_aSeatExtraLines[s].clear();
      for (auto& row : props.g_aChestSeatText) row = {};
    }
    col.AddItem(g.custom[s].isLandlord == -1 ? u"     庄家" : u"");
  }
  // 5. The columns aligned.
  const int16_t tallest = std::max({extraCount[0], extraCount[1], extraCount[2]});
  for (int s = 0; s < 3; ++s) {
    for (int i = extraCount[s]; i < tallest; ++i) score.State(s).AddItem(u"");
    score.State(s).AddItem(u"");
  }
  // 6, 7. The call, then every grab, then the kick, on every sheet.
  auto toAll = [&](const std::u16string& line) {
    for (int s = 0; s < 3; ++s) score.State(s).AddItem(line);
  };
  if (m.callFlag == 0) toAll(u"     叫：  ×2");
  std::array<uint8_t, 3> doubled{};
  for (int k = 0; k < 3; ++k) doubled[seatOf(m.entries[k].seatFlag)] = m.entries[k].doublingFlag;
  for (int s = 0; s < 3; ++s)
    if (doubled[s] == 1 && g.custom[s].isLandlord == 0) toAll(u"     抢：  ×2");
  for (int s = 0; s < 3; ++s)
    if (doubled[s] == 1 && g.custom[s].isLandlord == -1) toAll(u"     踢：  ×2");

  // 8. Subtotals and caps.
  std::array<uint8_t, 3> cap{};
  for (int k = 0; k < 3; ++k) {
    const int16_t s = seatOf(m.entries[k].seatFlag);
    g.custom[s].subtotal = m.entries[k].subtotal;
    cap[s] = m.entries[k].capFlag;
  }

  // 9. Final amounts and the sheets' tails, in entry order.
  const std::u16string unit = m.unit == 1 ? u"金币" : u"金条";
  const int64_t multiple = WholeNumber(d.g_sWealthMultiple);
  Hero& hero = c.forms.Hero();
  for (int k = 0; k < 3; ++k) {
    const int16_t s = seatOf(m.entries[k].seatFlag);
    ListBox& col = score.State(s);
    const double subtotal = g.custom[s].subtotal;
    g.g_aFinalScore[s] = m.entries[k].finalAmount;
    double total = 0;
    if (multiple != 0 && d.isWealthMutiple != 0) {
      col.AddItem(u"小计:" + AmountText(subtotal) + u"金币");
      total = static_cast<double>(multiple) * subtotal;
      col.AddItem(u"财富加倍 ×" + d.g_sWealthMultiple);
    }
    if (total == 0) total = subtotal;
    col.AddItem(u"");
    g.g_aFinalScore[s] += prize[s];
    const double final = g.g_aFinalScore[s];
    PlayerInfo& player = c.players.g_aPlayerInfo[s];
    player.coins = final + d.g_aInitialCoins[s];
    if (player.coins < 0) player.coins = 0;
    if (subtotal > 0) ++player.wins;
    if (subtotal < 0) ++player.losses;
    player.score += final;
    if (player.score < 0) player.score = 1;
    col.AddItem(u"总分：" + AmountText(total) + unit);
    score.State(s + 4).AddItem(u"  最终分：" + AmountText(final) + unit);
    hero.Grade(s).AddItem(PadLeft(AmountText(final) + unit, 10));
    col.AddItem(cap[s] == 1 ? u"     封  顶" : cap[s] == 2 ? u"     金币封顶" : u"");
    if (final > 0)
      col.AddItem(d.g_iFeeTextOnly == 1 ? d.g_sFeeText : d.g_sFeeText + AmountText(m.feePercent) + u"%");
    else
      col.AddItem(u"");
    col.AddItem(u"最终分：" + AmountText(final) + unit);
    g.g_aTotalScore[s] += final;
    hero.sunScore(s).SetCaption(AmountText(g.g_aTotalScore[s]));
    if (m.entries[k].level >= 1 && m.entries[k].level <= 40 && t.Level.Exists(s)) {
      t.Level(s).SetCaption(LevelName(m.entries[k].level));
      t.Level(s).ZOrder(0);
    }
  }

  // 10, 11. The hero row and the coin labels.
  ++d.g_iHandCount;
  hero.Num.AddItem(PadLeft(AmountText(d.g_iHandCount), 9));
  for (int s = 0; s < 3; ++s)
    if (t.Cash.Exists(s)) t.Cash(s).SetCaption(AmountText(c.players.g_aPlayerInfo[s].coins) + unit);

  // 12. The score window over the table.
  if (t.WindowState() != vbMinimized) {
    for (int s = 0; s < 3; ++s) {
      score.ID(s).SetCaption(d.g_aSheetPlayers[0][s]);
      ShowAvatar(c, score.Tou(s), d.g_aSheetPlayers[1][s]);
    }
    score.SetLeft(t.Left() + (t.Width() - score.Width()) / 2);
    score.SetTop(t.Top() + (t.Height() - score.Height()) / 2 + (c.layout.g_dScaleY >= 1 ? 450 : 0));
    score.Show();
  }

  // 13. The ticker and the state of the game.
  t.Sysmsg(0).Clear();
  t.Sysmsg(0).AddItem(u"请点击【继续】按钮继续游戏！");
  c.interaction.g_aAnNiuState[2] = 0;
  g.g_bGameRunning = 0;
  c.interaction.g_bReadyPressed = 0;
  g.g_bTableCleared = 0;
  t.Sysmsg(1).Clear();
  t.Sysmsg(1).AddItem(u"游戏将在15秒内开始");
  c.sched.g_bHoldMsg21 = 0;

  // 14. The countdown to the next hand.
  if (!c.launch.g_bSpectator) {
    ArmTask(c.sched, TASK_BID_COUNTDOWN);
    c.core.g_iCountdown = c.core.g_bFastBid ? 1 : 15;
    ShowClock(c);
    t.lblBeishu.SetVisible(false);
    t.lblDifen_o.SetVisible(false);
  }

  // 15-17. The round goes into the history, the hands are emptied, and the
  // props plug-in stops when a stop waits for the hand's end.
  SaveRoundSheet(c, d.g_iHandCount);
  for (SeatRecord& seat : g.custom) seat.cardCount = 0;
  if (props.g_bPropStopPending == -1) {
    if (props.Prop_GameDllState >= 1) StopPropPlugin(c, 0);
  } else {
    props.g_iSettlementStage = 2;
  }
}

}  // namespace qv
