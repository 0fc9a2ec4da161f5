// The own hand after a play: the played cards have gone to the play area
// (their images lie above the raised line), the rest of the row closes up
// towards its middle, the played entries leave the seat record, and a short
// hand that has drifted from its place at the deal is laid out around it
// again.
#include <cmath>
#include <initializer_list>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/text/vb.h"
#include "table/interaction/hand_cards.h"

namespace qv {

namespace {

// A card moves by hiding, taking its new Left and showing again.
void MoveCard(Image* image, double left) {
  if (image == nullptr) return;
  image->SetVisible(false);
  image->SetLeft(static_cast<float>(left));
  image->SetVisible(true);
}

// Lays out a hand of 1 to 9 cards again around g_iCardSpacing when its
// middle card stands more than 70 away from it.
void RecentreShortHand(Client& c, double step) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  const int n = own.cardCount;
  if (in.g_iRecentreCount - n > 4 && in.g_bHandRecentred == -1) in.g_bHandRecentred = 0;
  if (n >= 10 || in.g_bHandRecentred != 0 || n <= 0) return;
  auto image = [&](int entry) { return SeatCardImage(t, 0, own.cards[entry].slot); };

  // The card measured is the one nearest to n / 2, halves to the even one.
  Image* measured = image(static_cast<int>(std::nearbyint(n / 2.0)));
  if (measured == nullptr) return;
  const float drift = std::fabs(measured->Left() - static_cast<float>(in.g_iCardSpacing));
  if (!(drift > 70.0f)) return;

  for (int i = 0; i < n; ++i)
    if (Image* x = image(i)) x->SetVisible(false);
  in.g_bHandRecentred = -1;
  in.g_iRecentreCount = static_cast<int16_t>(n);
  // The anchor card, then the cards to its right each above the one before,
  // then those to its left each below the one after.
  const int anchor = n / 2;
  double left = in.g_iCardSpacing;
  if (Image* x = image(anchor)) {
    x->SetLeft(static_cast<float>(left));
    x->ZOrder(1);
  }
  for (int w = anchor + 1; w < n; ++w) {
    Image* before = image(w - 1);
    Image* x = image(w);
    if (before == nullptr || x == nullptr) continue;
    x->SetLeft(static_cast<float>(before->Left() + step));
    x->ZOrder(0);
  }
  for (int w = anchor - 1; w >= 0; --w) {
    Image* after = image(w + 1);
    Image* x = image(w);
    if (after == nullptr || x == nullptr) continue;
    x->SetLeft(static_cast<float>(after->Left() - step));
    x->ZOrder(1);
  }
  for (int i = 0; i < n; ++i)
    if (Image* x = image(i)) x->SetVisible(true);
  for (Control* x : std::initializer_list<Control*>{&t.imgLocation, &t.imgword1, &t.imgword2, &t.Location, &t.Bank})
    x->ZOrder(0);
}

}  // namespace

void CloseHandGaps(Client& c, const std::array<int16_t, kSeatCardCapacity>& played) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  if (own.cardCount > kSeatCardCapacity) own.cardCount = kSeatCardCapacity;
  const int n = own.cardCount < 0 ? 0 : own.cardCount;
  const double step = 19.8 * static_cast<double>(c.layout.g_dScaleX);
  auto image = [&](int entry) { return SeatCardImage(t, 0, own.cards[entry].slot); };

  // The middle entry belongs to the right part: a played middle card moves
  // only the cards to its right.
  const int mid = (n - 1) / 2;
  int k = 0;
  for (int j = mid; j < n; ++j) {
    if (played[j] == 1) {
      ++k;
    } else if (k > 0) {
      if (Image* x = image(j)) MoveCard(x, x->Left() - step * k);
    }
  }
  int l = 0;
  for (int i = mid - 1; i >= 0; --i) {
    if (played[i] == 1) {
      ++l;
    } else if (l > 0) {
      if (Image* x = image(i)) MoveCard(x, x->Left() + step * l);
    }
  }

  // The played entries are the ones whose image lies raised.
  const float raised = static_cast<float>(c.game.g_iCardTop) - 5;
  int i = 0;
  while (i < own.cardCount) {
    Image* x = image(i);
    if (x != nullptr && x->Top() < raised) {
      for (int j = i; j + 1 < own.cardCount; ++j) own.cards[j] = own.cards[j + 1];
      --own.cardCount;
    } else {
      ++i;
    }
  }
  RecentreShortHand(c, step);
}

}  // namespace qv
