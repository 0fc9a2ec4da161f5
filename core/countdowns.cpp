#include "core/countdowns.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "chat/sound.h"
#include "core/client.h"
#include "core/client_frames.h"
#include "dispatch/session.h"
#include "core/hotkeys.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "game/cards.h"
#include "game/clear_table.h"
#include "game/messages.h"
#include "game/play.h"
#include "game/seats.h"
#include "platform/text/gbk.h"
#include "table/interaction/action_buttons.h"
#include "table/interaction/hand_cards.h"
#include "table/layout/picture_tables.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

constexpr Colour kBlack = 0;
constexpr Colour kRed = 255;

// Whether a second has passed since `stamp`; when it has, the stamp moves to
// the reading.
bool SecondDue(Client& c, int slot, float& stamp) {
  if (!c.sched.g_aTaskEnabled[slot] || !c.sched.g_bCountdownsOn) return false;
  const float now = c.loop.clock().SecondsSinceMidnight();
  const float since = now - stamp;
  if (since < 1.0f && since >= 0.0f) return false;
  stamp = now;
  return true;
}

// One second off the countdown, shown in `Number`.
void CountDown(Client& c, bool warn) {
  MainForm& t = c.forms.MainForm();
  --c.core.g_iCountdown;
  t.Number.SetCaption(Utf8ToText(std::to_string(c.core.g_iCountdown)));
  if (c.core.g_iCountdown <= 5) {
    if (warn && c.sound.g_bVoiceOn == -1) {
      PlaySoundFile(c, c.sound.g_aSoundFiles[6], false, 0);
      SetSoundVolume(c, 3000);
    }
    t.Number.SetForeColor(kRed);
  } else {
    t.Number.SetForeColor(kBlack);
  }
}

// The own card image at `slot`, or none when the slot names no card image.
Image* OwnCardImage(Client& c, int16_t slot) {
  ControlArray<Image>& cards = c.forms.MainForm().cardImage0;
  return cards.Exists(slot) ? &cards(slot) : nullptr;
}

// The entries of the own hand a loop may visit: the count, within the
// record's room.
int HeldEntries(const SeatRecord& seat) { return std::clamp<int>(seat.cardCount, 0, kSeatCardCapacity); }

// Every raised own card back down to the hand line.
void LowerRaisedCards(Client& c) {
  const SeatRecord& own = c.game.custom[0];
  for (int i = 0; i < HeldEntries(own); ++i)
    if (Image* card = OwnCardImage(c, own.cards[i].slot); card && card->Top() < c.game.g_iCardTop)
      card->SetTop(c.game.g_iCardTop);
}

void AutoPass(Client& c) {
  Frame f = EncodePass(c.game.custom[0].seatFlag);
  LowerRaisedCards(c);
  c.interaction.g_iRaisedCount = 0;
  SendFrame(c, f);
}

// The last card of the hand played as a single on a free lead; a wild card
// stands for the hand's wild rank. A hand without cards, or a wild card
// whose slot byte (the wild rank × 16 + its suit) would not fit a byte,
// sends nothing.
void AutoLead(Client& c) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[0];
  const int held = HeldEntries(own);
  if (held <= 0) return;
  const CardEntry card = own.cards[held - 1];
  const CardCode code = card.code;
  const bool wild = IsWildCard(code);
  PlayReading single{};
  single[0] = HAND_SINGLE;
  single[kFirstRankRow] = static_cast<int16_t>(wild ? (c.game.g_iWildCard >> 8) & 0xFF : CardRankOf(code));
  std::array<CardEntry, 1> position{};
  std::optional<Frame> f = EncodePlay(own.seatFlag, single, std::span<const CardEntry>(&card, 1),
                                      wild ? 1 : 0, position);
  if (!f) return;

  // The own play shown before leaves the table.
  auto& shown = c.interaction.g_aShownCards[0];
  const int shownCount = std::clamp<int>(shown[20], 0, 20);
  for (int j = 0; j < shownCount; ++j)
    if (shown[j] >= 0 && shown[j] <= 25)
      if (Image* image = OwnCardImage(c, shown[j])) image->SetVisible(false);

  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const uint8_t byte0 = static_cast<uint8_t>(code & 0xFF);
  if (Image* image = OwnCardImage(c, card.slot)) {
    image->SetWidth(90 * sx);
    image->SetHeight(120 * sy);
    image->SetTop(own.playTop);
    image->SetLeft(own.playLeft - 45 * sx);
    ShowCardPicture(c, 0, card.slot, static_cast<int16_t>(CardRankOf(code) + Log2Floor(byte0) * 16));
    image->ZOrder(0);
  }
  shown[20] = 1;
  shown[0] = card.slot;
  --own.cardCount;

  ShiftActionButtonsForLead(t);

  c.interaction.g_iRaisedCount = 0;
  LowerRaisedCards(c);
  SendFrame(c, *f);
}

void TurnTimeOut(Client& c) {
  MainForm& t = c.forms.MainForm();
  if (!t.Enabled()) t.SetEnabled(true);
  if (Window* chooser = c.forms.Loaded(u"frmSelect"); chooser && chooser->Visible()) chooser->Unload();
  if (c.Winsock1.State() != Winsock::sckConnected) return;  // again a second later

  c.interaction.g_bMyTurn = 0;
  if (Window* notice = c.forms.Loaded(u"ChuPai")) notice->Hide();
  for (int i = 0; i < 3; ++i) t.Operation(i).SetVisible(false);

  if (c.core.g_bCountIdleTurns) {
    if (!c.core.g_bHiddenByBossKey) {
      ++c.core.g_iIdleTurns;
      if (c.core.g_iIdleTurnLimit > 0 && c.core.g_iIdleTurns >= c.core.g_iIdleTurnLimit) {
        int16_t key = KEY_F1;
        Pic1_KeyDown(c, key, 0);
      }
    }
    if (c.game.g_vLastPlayType != HAND_NONE) {
      AutoPass(c);
    } else {
      AutoLead(c);
    }
  }

  HideClock(c);
  c.core.g_iCountdown = c.core.g_iTurnSeconds;
  DisarmTask(c.sched, TASK_TURN_COUNTDOWN);
}

void BidTimeOut(Client& c) {
  MainForm& t = c.forms.MainForm();
  HideClock(c);
  if (c.core.g_bBidPending) {
    c.core.g_bBidPending = 0;
    Frame f = BidAnswerFrame(c, BID_ANSWER_PASS);
    SendFrame(c, f);
    for (int i = 0; i < 4; ++i) {
      t.btnJiaofen(i).SetVisible(false);
      t.btnJiaofen(i).SetEnabled(false);
    }
  } else {
    if (!c.game.g_bTableCleared) {
      LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[6], u"GIF", t.AnNiu(2));
      c.interaction.g_aAnNiuState[2] = -1;
      ClearTable(c);
      InitHandState(c.game);
      c.game.g_bTableCleared = -1;
    }
    Frame f = ReadyFrame(c);
    SendFrame(c, f);
    if (c.dispatch.g_bShuffleRequested && c.dispatch.g_bShuffleAllowed) {
      StartSeatChangeDisplay(c);
      c.dispatch.g_bShuffleRequested = 0;
    }
  }
  DisarmTask(c.sched, TASK_BID_COUNTDOWN);
}

}  // namespace

void TimerShuffle_Timer(Client& c) {
  DispatchState& d = c.dispatch;
  if (d.g_iShuffleCaption < 0 || d.g_iShuffleCaption > 3) d.g_iShuffleCaption = 0;
  c.forms.MainForm().LblShuffle.SetCaption(d.g_aShuffleCaptions[d.g_iShuffleCaption]);
  d.g_iShuffleCaption = d.g_iShuffleCaption >= 3 ? 0 : d.g_iShuffleCaption + 1;
}

void TurnCountdownTask(Client& c) {
  if (!SecondDue(c, TASK_TURN_COUNTDOWN, c.core.g_vTurnTickTime)) return;
  if (c.core.g_iCountdown > 0) {
    CountDown(c, true);
  } else {
    TurnTimeOut(c);
  }
}

void BidCountdownTask(Client& c) {
  if (!SecondDue(c, TASK_BID_COUNTDOWN, c.core.g_vBidTickTime)) return;
  if (c.core.g_iCountdown > 0) {
    CountDown(c, false);
  } else {
    BidTimeOut(c);
  }
}

}  // namespace qv
