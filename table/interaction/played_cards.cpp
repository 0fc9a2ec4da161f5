// Plays on the table: the slide of a play's cards into their row, and the
// previous-plays display with its 3-second restore.
//
// The callers lay a play out 24 design pixels below its row and to its side
// (the own and right seat's cards to the right, the left seat's to the left);
// the slide takes every card back by exactly that offset in whole steps of 8
// or 12, so the cards end exactly on the row.
#include "table/interaction/played_cards.h"

#include <algorithm>

#include "core/client.h"
#include "core/main_form.h"
#include "core/waits.h"
#include "platform/text/vb.h"
#include "table/interaction/hand_cards.h"

namespace qv {

namespace {

constexpr int kPlayCountIndex = 20;  // element 20 of a shown-card list: the card count
constexpr int kLastShownSlot = 25;   // the highest slot a shown-card list hides
constexpr int kFrameRoom = 5;        // wild-card frames of one play
constexpr int kWildFrames = 4;       // imgDravikkuang(0..3)

// The card count of a shown-card list, within the list.
int ShownCount(const std::array<int16_t, 21>& list) {
  const int n = list[kPlayCountIndex];
  return n < 0 ? 0 : n > kPlayCountIndex ? kPlayCountIndex : n;
}

bool HidableSlot(int16_t slot) { return slot >= 0 && slot <= kLastShownSlot; }

void BringVisibleActionButtonsToFront(MainForm& t) {
  for (int i = 0; i < 3; ++i)
    if (t.Operation(i).Visible()) t.Operation(i).ZOrder(0);
}

}  // namespace

void HideShown(MainForm& t, int seat, const std::array<int16_t, 21>& list) {
  const int n = ShownCount(list);
  for (int k = 0; k < n; ++k)
    if (HidableSlot(list[k]))
      if (Image* x = SeatCardImage(t, seat, list[k])) x->SetVisible(false);
}

void HideFrames(MainForm& t, const std::array<int16_t, 6>& slots) {
  const int n = std::min<int>(slots[kFrameRoom], kFrameRoom);
  for (int k = 0; k < n; ++k)
    if (slots[k] >= 0 && slots[k] < kWildFrames && t.imgDravikkuang.Exists(slots[k]))
      t.imgDravikkuang(slots[k]).SetVisible(false);
}

void RetireSeatPlay(Client& c, int seat) {
  if (seat < 0 || seat > 2) return;
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  auto& shown = in.g_aShownCards[seat];
  auto& before = in.g_aShownCardsB[seat];
  HideShown(t, seat, before);
  before[kPlayCountIndex] = shown[kPlayCountIndex];
  const int n = ShownCount(shown);
  for (int k = 0; k < n; ++k) {
    if (!HidableSlot(shown[k])) continue;
    if (Image* x = SeatCardImage(t, seat, shown[k])) x->SetVisible(false);
    before[k] = shown[k];
  }
  HideFrames(t, in.g_aSeatSlots6[seat]);
}

void AnimatePlayedCards(Client& c, int16_t count, int16_t seat) {
  if (seat < 0 || seat > 2) return;
  MainForm& t = c.forms.MainForm();
  const GameState& g = c.game;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;

  // The play's cards: the own play's entries, or the seat's entries from its
  // reveal count on; never an entry past the tables.
  const int first = seat == 0 ? 0 : g.g_aRevealCount[seat - 1];
  if (first < 0 || first >= kSeatCardCapacity) return;
  int end = first + count;
  if (seat == 0 && end > kMaxPlayCards) end = kMaxPlayCards;
  if (end > kSeatCardCapacity) end = kSeatCardCapacity;
  auto card = [&](int i) -> Image* {
    const int16_t slot = seat == 0 ? g.g_aPlayCards[i].slot : g.custom[seat].cards[i].slot;
    return SeatCardImage(t, seat, slot);
  };
  if (end <= first) return;

  const int16_t stepUnits = count > 5 ? 12 : 8;
  const float dy = stepUnits * sy;
  const float dx = seat == 1 ? stepUnits * sx : -(stepUnits * sx);
  const float target = g.custom[seat].playTop;
  const float near = target + 8 * sy;
  // The size every stepped card takes: the first card's, in whole pixels.
  Image* lead = card(first);
  if (lead == nullptr) return;
  const float w = static_cast<float>(CInt(lead->Width()));
  const float h = static_cast<float>(CInt(lead->Height()));
  auto step = [&](Image* x) {
    if (x == nullptr) return;
    x->SetVisible(true);
    x->Move(x->Left() + dx, x->Top() - dy, w, h);
  };
  auto top = [&](int i) {
    Image* x = card(i);
    return x == nullptr ? target : x->Top();
  };

  int i = first;
  while (i < end) {
    Image* x = card(i);
    if (x == nullptr) break;  // the table was cleared under the slide
    if (!(x->Top() > target)) {
      ++i;
      continue;
    }
    step(x);
    if (count <= 5) {
      if (i + 1 < end && near >= x->Top()) step(card(i + 1));
      if (i + 2 < end && near >= top(i + 1)) step(card(i + 2));
    } else if (i + 1 < end && x->Top() <= target) {
      step(card(i + 1));
    }
    WaitMilliseconds(c.loop, 1);
    // A player leaving during the wait has cleared the table: no card comes
    // back onto it.
    if (c.core.g_bLeaving == -1) break;
  }
}

void ShowPreviousPlays(Client& c) {
  InteractionState& in = c.interaction;
  if (!c.game.g_bGameRunning || !in.g_bPlaysShown) return;
  MainForm& t = c.forms.MainForm();
  in.g_bPlaysShown = 0;
  for (int f = 0; f < 4; ++f) t.imgDravikkuang(f).SetVisible(false);
  for (int s = 0; s < 3; ++s) {
    for (int j = 0; j < ShownCount(in.g_aShownCards[s]); ++j)
      if (Image* x = SeatCardImage(t, s, in.g_aShownCards[s][j])) x->SetVisible(false);
    const int before = ShownCount(in.g_aShownCardsB[s]);
    for (int j = 0; j < before; ++j) {
      if (Image* x = SeatCardImage(t, s, in.g_aShownCardsB[s][j])) {
        x->SetVisible(true);
        x->ZOrder(0);
      }
      in.g_aPrevShownCards[s][j] = in.g_aShownCardsB[s][j];
    }
    in.g_aPrevShownCards[s][kPlayCountIndex] = static_cast<int16_t>(before);
  }
  BringVisibleActionButtonsToFront(t);
  t.Timerformer.SetEnabled(true);
}

void Timerformer_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  t.Timerformer.SetEnabled(false);
  for (int s = 0; s < 3; ++s) {
    for (int j = 0; j < ShownCount(in.g_aPrevShownCards[s]); ++j)
      if (Image* x = SeatCardImage(t, s, in.g_aPrevShownCards[s][j])) x->SetVisible(false);
    in.g_aPrevShownCards[s][kPlayCountIndex] = 0;
    // During the own turn the own last play stays off the table.
    if (s == 0 && t.Operation(0).Visible()) continue;
    for (int j = 0; j < ShownCount(in.g_aShownCards[s]); ++j) {
      if (Image* x = SeatCardImage(t, s, in.g_aShownCards[s][j])) {
        x->SetVisible(true);
        x->ZOrder(0);
      }
    }
  }
  BringVisibleActionButtonsToFront(t);
  in.g_bPlaysShown = -1;
}

}  // namespace qv
