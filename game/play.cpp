#include "game/play.h"

#include <vector>

#include "chat/sound.h"
#include "core/exit_forms.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "core/waits.h"
#include "game/classify.h"
#include "game/compare.h"
#include "game/messages.h"
#include "game/panel_forms.h"
#include "game/show_play.h"
#include "game/play_forms.h"
#include "table/interaction/action_buttons.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

// The raised own cards, ordinary first, then wild, each in hand order.
struct Selection {
  std::vector<CardEntry> cards;
  std::vector<int16_t> positions;  // hand position of each card
  int16_t wildCount = 0;
};

bool Raised(Client& c, const CardEntry& e) {
  if (e.slot < 0) return false;
  return c.forms.MainForm().cardImage0(e.slot).Top() < static_cast<float>(c.game.g_iCardTop) - 5.0f;
}

Selection Collect(Client& c) {
  Selection sel;
  const SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int16_t kind : {CARD_KIND_NORMAL, CARD_KIND_WILD}) {
    for (int16_t i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i) {
      const CardEntry& e = own.cards[i];
      if (CardKindOf(e.code) != kind || !Raised(c, e)) continue;
      sel.cards.push_back(e);
      sel.positions.push_back(i);
      if (kind == CARD_KIND_WILD) ++sel.wildCount;
    }
  }
  return sel;
}

void SetHandEnabled(Client& c, bool enabled) {
  MainForm& t = c.forms.MainForm();
  const SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int16_t i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i)
    if (own.cards[i].slot >= 0) t.cardImage0(own.cards[i].slot).SetEnabled(enabled);
}

// The illegal-play notice, centred over the table window and in front.
void ShowNotice(Client& c) {
  ChuPai& notice = c.forms.ChuPai();
  CentreOverTable(c, notice);
  notice.Show();
}

void HideNoticeIfLoaded(Client& c) {
  if (Window* w = c.forms.Loaded(u"ChuPai")) w->Hide();
}

std::array<int16_t, kMaxPlayCards> ReadingRanks(const PlayReading& reading) {
  std::array<int16_t, kMaxPlayCards> ranks{};
  for (int k = 0; k < kMaxPlayCards; ++k) ranks[k] = reading[kFirstRankRow + k];
  return ranks;
}

// Whether reading `index` may go on the table: it beats the play there, or
// the table is empty (the comparison is made all the same).
bool Beats(Client& c, int index, int16_t n) {
  GameState& g = c.game;
  auto ranks = ReadingRanks(g.g_aCandidates[index]);
  bool beats = CompareHands(ranks, n, g.g_aCandidates[index][0], g.g_aLastPlayRanks, g.g_iLastPlayCount,
                            g.g_vLastPlayType);
  return beats || g.g_vLastPlayType == HAND_NONE;
}


void PlayTypeSound(Client& c, int16_t type) {
  SoundState& s = c.sound;
  if (!s.g_bVoiceOn) return;
  switch (type) {
    case HAND_STRAIGHT:
      if (s.g_bSoundOn) PlayVoice(c, s.g_sVoiceDir + u"shunzi.wav", 3);
      break;
    case HAND_PAIR_CHAIN:
      if (s.g_bSoundOn) PlayVoice(c, s.g_sVoiceDir + u"liandui.wav", 3);
      break;
    case HAND_SINGLE:
    case HAND_PAIR:
    case HAND_TRIPLE:
      PlayVoice(c, s.g_sPokerSoundDir + u"sys070.wav", 3);
      break;
    case HAND_BOMB:
      ShowBombAnimation(c, 70, false);
      break;
    default:
      break;
  }
}

// Commits reading `index` of the selection. `placed`: the cards go straight
// to their resting places (a reading chosen in the chooser); otherwise they
// slide there. False when the reading cannot be written into message 7.
bool Commit(Client& c, int index, const Selection& sel, bool placed) {
  GameState& g = c.game;
  InteractionState& in = c.interaction;
  MainForm& t = c.forms.MainForm();
  const PlayReading& reading = g.g_aCandidates[index];
  const int16_t n = static_cast<int16_t>(sel.cards.size());
  std::array<CardEntry, kMaxPlayCards> positions{};
  std::optional<Frame> frame = EncodePlay(g.custom[REL_SEAT_SELF].seatFlag, reading, sel.cards, sel.wildCount,
                                          positions);
  if (!frame) return false;
  const int16_t type = reading[0];

  c.core.g_iCountdown = c.core.g_iTurnSeconds;
  StopTurnClock(c);
  for (int i = 0; i < 3; ++i) t.Operation(i).SetEnabled(false);
  in.g_iRaisedCount = 0;
  if (g.g_vLastPlayType == HAND_NONE) ShiftActionButtonsForLead(t);
  g.g_vLastPlayType = type;

  if (t.Timerformer.Enabled()) {
    auto& prev = in.g_aPrevShownCards[0];
    for (int i = 0; i < prev[20] && i < 20; ++i) t.cardImage0(prev[i]).SetVisible(false);
    prev[20] = 0;
  }
  in.g_aShownCardsB[0] = in.g_aShownCards[0];

  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const SeatRecord& own = g.custom[REL_SEAT_SELF];
  for (int k = 0; k < n; ++k) {
    const CardEntry& e = positions[k];
    Image& image = t.cardImage0(e.slot);
    image.SetVisible(false);
    image.SetWidth(t.cardImage1(0).Width());
    image.SetHeight(t.cardImage1(0).Height());
    const double left = own.playLeft - (n * 0.11 + 0.39) * 90 * sx + k * 0.22 * image.Width();
    if (placed) {
      image.SetTop(own.playTop);
      image.SetLeft(static_cast<float>(left));
    } else {
      image.SetTop(own.playTop + 24 * sy);
      image.SetLeft(static_cast<float>(left + 24 * sx));
    }
    ShowCardPicture(c, 0, e.slot, CardPicCode(e.code));
    image.ZOrder(0);
    in.g_aShownCards[0][k] = e.slot;
    g.g_aPlayCards[k] = e;
    if (placed) {
      image.SetVisible(true);
      if (IsWildCard(e.code)) FrameWildCard(c, REL_SEAT_SELF, image);
    }
  }
  AnimatePlayedCards(c, n, 0);
  for (int k = 0; k < n; ++k) {
    Image& image = t.cardImage0(positions[k].slot);
    image.ZOrder(0);
    if (!placed && IsWildCard(positions[k].code)) FrameWildCard(c, REL_SEAT_SELF, image);
  }
  CloseHandGaps(c, g.g_aSelectedSlots);
  PlayTypeSound(c, type);

  for (int i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i)
    if (own.cards[i].slot >= 0) t.cardImage0(own.cards[i].slot).ZOrder(0);
  for (Control* front : std::initializer_list<Control*>{&t.imgLocation, &t.Location, &t.imgword1, &t.imgword2, &t.Bank})
    front->ZOrder(0);

  if (c.interaction.g_bMyTurn) {
    SendFrame(c, *frame);
    in.g_aShownCards[0][20] = n;
    if (in.g_bSortByRank == 0) SortHandByCount(c, 0, own.cardCount, t.UcDiZhu.Visible());
    HideNoticeIfLoaded(c);
  }
  return true;
}

void Pass(Client& c) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  StopTurnClock(c);
  const SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i) {
    if (own.cards[i].slot < 0) continue;
    Image& image = t.cardImage0(own.cards[i].slot);
    if (image.Top() < c.game.g_iCardTop) image.SetTop(c.game.g_iCardTop);
  }
  if (in.g_bMyTurn) {
    Frame pass = EncodePass(own.seatFlag);
    SendFrame(c, pass);
  }
  HideNoticeIfLoaded(c);
  in.g_bRightClickPlay = 0;
}

}  // namespace

void OpenReadingChooser(Client& c) {
  GameState& g = c.game;
  frmSelect& chooser = c.forms.frmSelect();  // loads it: its load reads the reading count
  for (int i = 0; i < g.g_iCandidateCount && i < kMaxReadings; ++i) {
    chooser.lbSelect(i).SetCaption(OptionText(g.g_aCandidates[i]));
    if (i < 4) {
      chooser.lbSelect(i).SetEnabled(true);
      chooser.lbSelect(i).SetVisible(true);
    }
  }
  chooser.lbNext.SetEnabled(g.g_iCandidateCount >= 4);
  c.forms.MainForm().SetEnabled(false);
  chooser.Show();
}

std::u16string OptionText(const PlayReading& reading) {
  static const char16_t* const kNames[] = {u"3",  u"4", u"5", u"6", u"7", u"8", u"9",  u"10",
                                           u"J",  u"Q", u"K", u"A", u"2", u"小王", u"大王"};
  std::u16string text;
  for (int row = kFirstRankRow; row < kCandidateRows; ++row)
    if (reading[row] >= RANK_3 && reading[row] <= RANK_BIG_JOKER) text += kNames[reading[row] - RANK_3];
  return text;
}

void PlaySelectedCards(Client& c, int16_t) {
  if (c.Winsock1.State() != Winsock::sckConnected) return;
  GameState& g = c.game;
  SetHandEnabled(c, false);
  if (Window* notice = c.forms.Loaded(u"ChuPai")) notice->Unload();
  g.g_aSelectedSlots = {};
  Selection sel = Collect(c);
  for (int16_t pos : sel.positions) g.g_aSelectedSlots[pos] = 1;
  const int16_t n = static_cast<int16_t>(sel.cards.size());

  if (n == 0) {
    if (c.interaction.g_bRightClickPlay == -1) {
      if (c.sound.g_bSoundOn) {
        PlaySoundFile(c, c.sound.g_sPokerSoundDir + u"sys080.wav", false, 0);
        SetSoundVolume(c, 3000);
      }
      if (g.g_vLastPlayType != HAND_NONE) Pass(c);
    }
    SetHandEnabled(c, true);
    return;
  }
  // A play holds at most 20 cards.
  if (n > kMaxPlayCards) {
    ShowNotice(c);
    SetHandEnabled(c, true);
    return;
  }
  std::vector<CardCode> codes;
  for (const CardEntry& e : sel.cards) codes.push_back(e.code);
  if (ClassifyHand(g, g.g_vLastPlayType, n, codes) == 0) {
    ShowNotice(c);
    SetHandEnabled(c, true);
    return;
  }
  if (g.g_iCandidateCount == 1) {
    if (!Beats(c, 0, n) || !Commit(c, 0, sel, false)) ShowNotice(c);
  } else if (g.g_iCandidateCount >= 2) {
    OpenReadingChooser(c);
  }
  SetHandEnabled(c, true);
}

void ConfirmReading(Client& c, int16_t index) {
  GameState& g = c.game;
  c.forms.MainForm().SetEnabled(true);
  for (const char16_t* name : {u"Score", u"Hero"})
    if (Window* w = c.forms.Loaded(name)) w->Hide();
  auto unloadChooser = [&] {
    if (Window* w = c.forms.Loaded(u"frmSelect")) w->Unload();
  };

  Selection sel = Collect(c);
  // The cards raised now must be those marked when the chooser opened: a
  // card taken or lowered meanwhile makes the reading stale.
  std::array<int16_t, kSeatCardCapacity> raisedNow{};
  for (int16_t pos : sel.positions) raisedNow[pos] = 1;
  const int16_t n = static_cast<int16_t>(sel.cards.size());
  if (index < 0 || index >= g.g_iCandidateCount || index >= kMaxReadings || raisedNow != g.g_aSelectedSlots ||
      n == 0 || n > kMaxPlayCards || !Beats(c, index, n) || !Commit(c, index, sel, true)) {
    ShowNotice(c);
    unloadChooser();
    return;
  }
  unloadChooser();
}

bool ShowBombAnimation(Client& c, int32_t soundDelayMs, bool stopWhenLeaving) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  c.sound.g_aSoundPath[1] = c.sound.g_sVoiceDir + u"zhadan.wav";
  ucAniGIF& bomb = t.bombPlayer;
  bomb.SetVisible(false);
  bomb.SetStretch(1);
  bomb.Move(400 * sx, 235 * sy, 225 * sx, 225 * sy);
  std::span<const uint8_t> bytes = c.desktop.resources.Data(u"GIF", 896);
  bomb.LoadAnimatedGIF_Array(bytes);
  bomb.SetLoops(1);
  bomb.ZOrder(0);
  WaitMilliseconds(c.loop, soundDelayMs);
  if (stopWhenLeaving && c.core.g_bLeaving == -1) return false;
  bomb.SetVisible(true);
  for (int i = 0; i < 3; ++i) t.Operation(i).ZOrder(0);
  PlayVoice(c, c.sound.g_aSoundPath[1], 3);
  return true;
}

}  // namespace qv
