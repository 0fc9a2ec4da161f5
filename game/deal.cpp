#include "game/deal.h"

#include "chat/sound.h"
#include "core/client.h"
#include "core/lobby_link.h"
#include "core/main_form.h"
#include "game/messages.h"
#include "platform/text/vb.h"
#include "table/interaction/hand_cards.h"

namespace qv {

namespace {

// The Left of place i of the own row of N cards, centred on the seat's anchor.
float RowLeft(Client& c, int i, int n) {
  MainForm& t = c.forms.MainForm();
  const double p = c.game.custom[REL_SEAT_SELF].playLeft;
  const double sx = c.layout.g_dScaleX;
  const double w = t.cardImage0(0).Width();
  return static_cast<float>(p - (0.11 * n + 0.39) * 90 * sx + i * 0.22 * w);
}

// Turns up own cards first .. last, those below the dealt count n only.
void ShowOwnCards(Client& c, int first, int last, int n) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int i = first; i <= last && i < n; ++i) {
    CardEntry& e = own.cards[i];
    e.slot = static_cast<int16_t>(i);
    ShowCardPicture(c, 0, e.slot, CardPicCode(e.code));
    Image& image = t.cardImage0(i);
    image.SetLeft(RowLeft(c, i, own.cardCount));
    image.SetTop(c.game.g_iCardTop);
    image.SetVisible(true);
    image.ZOrder(0);
  }
}

// After each animation step: a player who chose to leave ends the deal.
bool Left(Client& c) {
  if (c.core.g_bLeaving != -1) return false;
  MainForm& t = c.forms.MainForm();
  t.shanImage(0).SetVisible(false);
  t.shanImage(1).SetVisible(false);
  return true;
}

// A deal that finds cards still held (a second deal with no new-hand
// sequence in between) starts the own hand afresh: the held cards belong to
// a hand the server has replaced, so their pictures go and the record is
// emptied as the per-hand reset would leave it.
void DropHeldCards(Client& c) {
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  MainForm& t = c.forms.MainForm();
  for (CardEntry& e : own.cards) {
    if (e.slot >= 0 && e.slot < kSeatCardCapacity) t.cardImage0(e.slot).SetVisible(false);
    e.slot = -1;
  }
  own.cardCount = 0;
}

}  // namespace

void DealCards(Client& c, const DealMessage& deal) {
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  if (own.cardCount != 0) DropHeldCards(c);

  c.lobby.g_iLobbyHwnd = FindHall(c);
  if (c.lobby.g_iLobbyHwnd != 0) c.windows->PostMessageA(c.lobby.g_iLobbyHwnd, HALLMSG_HAND_STARTED, 0, 0);
  if (c.sound.g_bSoundOn) {
    c.sound.g_aSoundPath[0] = c.sound.g_sPokerSoundDir + u"sys010.wav";
    PlaySoundFile(c, c.sound.g_aSoundPath[0], false, 0);
    SetSoundVolume(c, 3000);
  }
  c.game.g_iWildCard = deal.wildCode;
  c.game.g_iExtraCodeCount = deal.extraCount;

  AnimateDeal(c, 0);
  if (Left(c)) return;
  for (int j = 0; j < deal.n; ++j) own.cards[own.cardCount++].code = deal.ownCards[j];
  ShowOwnCards(c, 0, 2, deal.n);
  for (int s : {REL_SEAT_LEFT, REL_SEAT_RIGHT}) {
    c.game.custom[s].cardCount = 17;
    for (int k = 0; k < kSeatCardCapacity; ++k) c.game.custom[s].cards[k].slot = static_cast<int16_t>(k);
  }
  for (int first : {3, 6, 9, 12}) {
    AnimateDeal(c, 2);
    if (Left(c)) return;
    ShowOwnCards(c, first, first + 2, deal.n);
  }
  AnimateDeal(c, 1);
  if (Left(c)) return;
  ShowOwnCards(c, 15, deal.n - 1, deal.n);

  SortHandByRank(c, 0, own.cardCount, false, 0);
  MainForm& t = c.forms.MainForm();
  for (int i = 0; i < own.cardCount; ++i)
    if (own.cards[i].slot >= 0) t.cardImage0(own.cards[i].slot).SetTop(c.game.g_iCardTop);
  // The hand's middle: entry 8, or the row's ninth place in a hand of fewer
  // cards.
  const int16_t middle = own.cardCount > 8 ? own.cards[8].slot : -1;
  c.interaction.g_iCardSpacing = CInt(middle >= 0 ? t.cardImage0(middle).Left() : RowLeft(c, 8, own.cardCount));

  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  for (int i = 0; i < 2; ++i) {
    Image& bottom = t.imgDipai(i);
    bottom.SetVisible(false);
    bottom.SetWidth(82 * sx);
    bottom.SetHeight(108 * sy);
    bottom.SetStretch(true);
    LoadResourcePicture(c, CardPicCode(deal.bottomCards[i]), u"GIF", bottom);
  }
  t.imgDipai(0).SetVisible(true);
  t.imgDipai(1).SetVisible(true);
  c.game.g_iNextCardImage = own.cardCount;
  t.imgword1.ZOrder(0);
  t.imgword2.ZOrder(0);
}

}  // namespace qv
