#include "game/show_play.h"

#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/waits.h"
#include "game/messages.h"
#include "game/play.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/played_cards.h"

namespace qv {

namespace {

bool Leaving(const Client& c) { return c.core.g_bLeaving == -1; }

void Reseed(Client& c) { c.process.Randomize(c.loop.clock().SecondsSinceMidnight()); }

// The fan of card backs for a seat holding `count` cards: the resource id,
// 0 for a count the table has no picture for.
int32_t FanPicture(Client& c, int16_t seat, int16_t count) {
  const bool full = c.layout.g_dScaleX == 1.0f;
  const bool left = seat == 1;
  auto pick = [&](int32_t leftFull, int32_t rightFull) { return (left ? leftFull : rightFull) + (full ? 0 : 20); };
  if (count >= 12) return pick(360, 359);
  if (count >= 8) return pick(363, 362);
  if (count == 7) return pick(366, 365);
  if (count >= 3) {
    const std::u16string& id = left ? c.layout.g_aPlayPicIdsA[count - 3] : c.layout.g_aPlayPicIdsB[count - 3];
    int32_t v = 0;
    for (char16_t ch : id) v = v * 10 + (ch - u'0');
    return v;
  }
  if (count == 2) return pick(369, 368);
  if (count == 1) return pick(357, 356);
  return 0;
}

// Cards the server hands to the own seat with its play: appended raised,
// then the hand re-spaced from entry 0.
void TakeOwnCards(Client& c, const PlayMessage& play) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int i = 0; i < play.drawCount; ++i) {
    const int16_t at = own.cardCount;
    CardEntry& e = own.cards[at];
    e.code = play.drawCards[i];
    e.slot = c.game.g_iNextCardImage;
    ShowCardPicture(c, 0, e.slot, static_cast<int16_t>(Log2Floor(e.code & 0xFF) * 16 + CardRankOf(e.code)));
    Image& image = t.cardImage0(e.slot);
    image.SetLeft(t.cardImage0(own.cards[0].slot).Left() + at * 0.22f * t.cardImage0(0).Width());
    image.SetTop(c.game.g_iCardTop - image.Height() / 5);
    image.SetVisible(true);
    image.ZOrder(0);
    ++own.cardCount;
    ++c.game.g_iNextCardImage;
  }
  SortHandByRank(c, 0, own.cardCount, false, 0);
  const float first = t.cardImage0(own.cards[0].slot).Left();
  for (int j = 1; j < own.cardCount; ++j) {
    Image& image = t.cardImage0(own.cards[j].slot);
    image.SetVisible(false);
    image.SetLeft(first + c.layout.g_dScaleX * 19.8f * static_cast<float>(j));
    image.SetVisible(true);
  }
}

}  // namespace

void FrameWildCard(Client& c, int16_t seat, const Image& image) {
  auto& slots = c.interaction.g_aSeatSlots6;
  const int16_t given = slots[seat][5];
  if (given < 0 || given > 4) return;
  const int16_t f = static_cast<int16_t>(slots[0][5] + slots[1][5] + slots[2][5]);
  slots[seat][given] = f;
  if (f < 0 || f > 3) return;
  Image& frame = c.forms.MainForm().imgDravikkuang(f);
  frame.SetTop(image.Top());
  frame.SetLeft(image.Left());
  frame.SetVisible(true);
  frame.ZOrder(0);
  ++slots[seat][5];
}

bool PlayFits(const Client& c, const PlayMessage& play) {
  if (play.drawFlag != 1) return true;
  const int16_t own = c.game.custom[REL_SEAT_SELF].seatFlag;
  if (RelSeatOfFlag(play.seatFlag & 15, own) != REL_SEAT_SELF) return true;
  const int count = c.game.custom[REL_SEAT_SELF].cardCount;
  return count >= 0 && count + play.drawCount <= kSeatCardCapacity && c.game.g_iNextCardImage >= 0 &&
         c.game.g_iNextCardImage + play.drawCount <= kSeatCardCapacity;
}

bool ShowPlay(Client& c, const PlayMessage& play) {
  MainForm& t = c.forms.MainForm();
  GameState& g = c.game;
  InteractionState& in = c.interaction;
  SoundState& snd = c.sound;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const int16_t s = RelSeatOfFlag(play.seatFlag & 15, g.custom[REL_SEAT_SELF].seatFlag);
  const int16_t n = play.cardCount, type = play.handType;

  // Sounds of the other seats.
  if (s != 0 && snd.g_bSoundOn) {
    if (type == HAND_STRAIGHT || type == HAND_PAIR_CHAIN) {
      snd.g_aSoundPath[0] = snd.g_sVoiceDir + (type == HAND_STRAIGHT ? u"shunzi.wav" : u"liandui.wav");
      PlayVoice(c, snd.g_aSoundPath[0], 3);
    }
    if (type == HAND_SINGLE || type == HAND_PAIR || type == HAND_TRIPLE) {
      snd.g_aSoundPath[0] = snd.g_sPokerSoundDir + u"sys070.wav";
      PlaySoundFile(c, snd.g_aSoundPath[0], false, 0);
      SetSoundVolume(c, 3000);
    }
  }
  // Bombs, and what must stay in front of them.
  if (type > HAND_TRIPLE && s != 0) {
    Reseed(c);
    if (snd.g_bVoiceOn && type == HAND_BOMB && !ShowBombAnimation(c, 80, true)) return false;
    const SeatRecord& own = g.custom[REL_SEAT_SELF];
    for (int i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i)
      if (own.cards[i].slot >= 0) t.cardImage0(own.cards[i].slot).ZOrder(0);
    for (Control* x : std::initializer_list<Control*>{&t.imgLocation, &t.Location, &t.imgword1, &t.imgword2,
                                                       &t.imgDipai(0), &t.imgDipai(1), &t.imgDipaiTask, &t.Bank})
      x->ZOrder(0);
  } else if (type >= HAND_TRIPLE && s == 0) {
    for (Control* x : std::initializer_list<Control*>{&t.imgDipai(0), &t.imgDipai(1), &t.imgDipaiTask}) x->ZOrder(0);
  }
  // Cards taken with the play.
  if (play.drawFlag == 1) {
    if (s == 0)
      TakeOwnCards(c, play);
    else
      g.custom[s].cardCount = static_cast<int16_t>(g.custom[s].cardCount + play.drawCount);
  }
  if (s == 0) {
    if (g.custom[0].cardCount == 0) g.g_iLastPlaySeat = 0;
    return true;
  }

  // The seat's older plays leave the table.
  RetireSeatPlay(c, s);
  auto& shown = in.g_aShownCards[s];

  // The play to beat: every card's rank, a wild card at the rank it stands for.
  g.g_vLastPlayType = type;
  g.g_iLastPlayCount = n;
  for (int j = 0; j < n; ++j) g.g_aLastPlayRanks[j] = PlayedRank(play.playedCards[j]);
  Reseed(c);
  ArmTask(c.sched, TASK_BUBBLE);

  // The cards, face up, in the entries after those shown before; the hides
  // of a new lead reach entries up to 25.
  const int16_t first = g.g_aRevealCount[s - 1];
  const double w = (*SeatCardImages(t, s))(0).Width();
  const SeatRecord& seat = g.custom[s];
  int16_t laid = 0;
  // An entry without a picture (no deal since the last reset, as a watcher
  // who joins mid-hand sees it) is skipped.
  for (int j = 0; j < n && first + j <= 25; ++j, ++laid) {
    const CardEntry& e = seat.cards[first + j];
    const CardCode card = play.playedCards[j];
    shown[j] = e.slot;
    Image* picture = SeatCardImage(t, s, e.slot);
    if (picture == nullptr) continue;
    ShowCardPicture(c, s, e.slot, static_cast<int16_t>(Log2Floor(CardSuit(card)) * 16 + CardRankOf(card)));
    Image& image = *picture;
    const double spread = (0.11 * n + 0.39) * 80 * sx;
    const double left = s == 1 ? seat.playLeft + 40 * sx - spread + j * 0.22 * w - 24 * sx
                               : seat.playLeft - 90 * sx - spread + j * 0.22 * w + 24 * sx;
    image.Move(static_cast<float>(left), seat.playTop + 24 * sy, 80 * sx, 108 * sy);
    image.ZOrder(0);
  }
  if (type <= HAND_TRIPLE) {
    AnimatePlayedCards(c, laid, s);
    if (Leaving(c)) return false;
  }
  for (int j = 0; j < laid; ++j) {
    Image* picture = SeatCardImage(t, s, seat.cards[first + j].slot);
    if (picture == nullptr) continue;
    Image& image = *picture;
    if (type > HAND_TRIPLE) {
      image.SetTop(image.Top() - 24 * sy);
      image.SetLeft(image.Left() - 24 * sx);
      image.SetVisible(true);
    }
    image.ZOrder(0);
    if (IsWildCard(play.playedCards[j])) FrameWildCard(c, s, image);
  }

  // The speech picture of the bombs and the plays of 4s.
  const int base = (s == 1 ? 0 : 4) + (c.layout.g_bAltTableColour ? 8 : 0);
  int picture = -1;
  if (type == HAND_TRIPLE_OF_FOURS) picture = base + 2;
  if (type == HAND_BOMB || type == HAND_PAIR_OF_FOURS) picture = base + static_cast<int>(2 * c.process.Rnd());
  if (picture >= 0) {
    LoadResourcePicture(c, c.layout.g_aSpeakPicIds[picture], u"GIF", t.Speak(s));
    g.g_iSpeakPicIndex = static_cast<int16_t>(picture);
    t.Speak(s).ZOrder(0);
    t.Speak(s).SetVisible(true);
  }
  int16_t& speaker = c.sched.g_iSpeakSeat;
  if (speaker > 0 && speaker != s && speaker <= 2) t.Speak(speaker).SetVisible(false);
  speaker = s;

  // The count and the fan of backs.
  shown[20] = laid;
  g.custom[s].cardCount = static_cast<int16_t>(g.custom[s].cardCount - n);
  g.g_aRevealCount[s - 1] = static_cast<int16_t>(first + n);
  Image& fan = t.shanImage(s - 1);
  const int16_t left = g.custom[s].cardCount;
  fan.SetVisible(false);
  if (left == 0) {
    g.g_iLastPlaySeat = s;
    return true;
  }
  if (const int32_t id = FanPicture(c, s, left); id != 0) {
    LoadResourcePicture(c, id, u"GIF", fan);
    if (left == 1) fan.SetTop(320 * sy);
  }
  fan.ZOrder(0);
  fan.SetVisible(true);
  t.UcDiZhu.ZOrder(0);
  if (g.g_vLastPlayType == HAND_BOMB) {
    t.Speak(s).ZOrder(0);
    t.Speak(s).SetVisible(true);
  }
  return true;
}

}  // namespace qv
