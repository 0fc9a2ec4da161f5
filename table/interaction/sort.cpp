// The two orders of a hand. Both are the same exchange sort: for every pair
// a < b of the range, in this order, the two codes are exchanged when b goes
// before a, judged on the codes standing there at that moment. With wild
// cards in force the rank rule is no order (a wild card goes before a joker,
// a joker before a 3, a 3 before a wild card), so the result is whatever this
// exact procedure makes of the starting order, and the 3s stand as the
// exchanges leave them; a library sort would give other hands.
#include <array>
#include <initializer_list>
#include <utility>

#include "core/client.h"
#include "core/main_form.h"
#include "game/cards.h"
#include "table/interaction/hand_cards.h"

namespace qv {

namespace {

constexpr int kRankCounts = 18;  // ranks 0 to 17 of the count table
constexpr int kWildCount = 10;   // a wild card in force counts as a group of 10

// The code's two low bytes (rank, suit flag), or its three low bytes with
// wild cards in force, which puts every wild card above every other card.
int32_t Key(int32_t code, bool wildActive) { return code & (wildActive ? 0xFFFFFF : 0xFFFF); }

// Whether the card b (after a in the hand) goes before the card a.
bool RankRuleBefore(int32_t a, int32_t b, bool wildActive) {
  const int ra = CardRankOf(a), rb = CardRankOf(b);
  if (ra == RANK_3) return IsJokerRank(rb);
  if (rb == RANK_3) return ra <= RANK_2;
  return Key(b, wildActive) > Key(a, wildActive);
}

int16_t PictureOf(int32_t code) { return CardPicCode(code); }

void BringTableElementsToFront(MainForm& t) {
  for (Control* x : std::initializer_list<Control*>{&t.imgLocation, &t.Location, &t.imgword1, &t.imgword2, &t.Bank})
    x->ZOrder(0);
}

// Lays out the revealed hand of seat 1 or 2 as a row in its play area.
// False when the row reached entry 26, which ends the operation there.
bool LayOutRevealedRow(Client& c, int16_t seat, int16_t count) {
  MainForm& t = c.forms.MainForm();
  const SeatRecord& rec = c.game.custom[seat];
  const int r = c.game.g_aRevealCount[seat - 1];
  if (r < 0) return false;
  const double sx = c.layout.g_dScaleX;
  for (int i = r; i < r + count; ++i) {
    if (i >= kSeatCardCapacity - 1) return false;
    const CardEntry& e = rec.cards[i];
    ShowCardPicture(c, seat, e.slot, PictureOf(e.code));
    Image* image = SeatCardImage(t, seat, e.slot);
    if (image == nullptr) continue;
    image->SetVisible(false);
    image->SetTop(static_cast<float>(rec.play2Top - 1.5 * static_cast<double>(image->Height())));
    image->SetLeft(static_cast<float>(rec.playLeft - (count * 0.11 + 0.39) * 80 * sx +
                                      (i - r) * 0.22 * static_cast<double>(image->Width())));
    image->ZOrder(0);
    image->SetVisible(true);
  }
  return true;
}

}  // namespace

void SortHandByRank(Client& c, int16_t seat, int16_t count, bool wildActive, int16_t first) {
  if (seat < 0 || seat > 2) return;
  MainForm& t = c.forms.MainForm();
  SeatRecord& rec = c.game.custom[seat];
  // The range as far as the seat has entries.
  const int begin = first;
  int end = first + count;  // one past the last entry
  if (begin < 0 || count <= 0) end = begin;
  if (end > kSeatCardCapacity) end = kSeatCardCapacity;

  std::array<int32_t, kSeatCardCapacity> saved{};
  for (int i = begin; i < end; ++i) {
    saved[i] = rec.cards[i].code;
    if (seat == 0)
      if (Image* image = SeatCardImage(t, 0, rec.cards[i].slot)) image->SetVisible(false);
  }
  for (int a = begin; a < end - 1; ++a)
    for (int b = a + 1; b < end; ++b)
      if (RankRuleBefore(rec.cards[a].code, rec.cards[b].code, wildActive))
        std::swap(rec.cards[a].code, rec.cards[b].code);

  if (seat == 0) {
    for (int i = begin; i < end; ++i) {
      const CardEntry& e = rec.cards[i];
      if (e.code != saved[i]) ShowCardPicture(c, 0, e.slot, PictureOf(e.code));
      Image* image = SeatCardImage(t, 0, e.slot);
      if (image == nullptr) continue;
      image->SetTop(c.game.g_iCardTop);
      image->ZOrder(0);
      image->SetVisible(true);
    }
  } else if (count > 0 && !LayOutRevealedRow(c, seat, count)) {
    return;
  }
  c.interaction.g_iRaisedCount = 0;
  BringTableElementsToFront(t);
}

void SortHandByCount(Client& c, int16_t, int16_t count, bool wildActive) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  const int n = count < 0 ? 0 : count > kSeatCardCapacity ? kSeatCardCapacity : count;

  // Cards per rank; a rank outside the table counts 0.
  std::array<int16_t, kRankCounts> perRank{};
  std::array<int32_t, kSeatCardCapacity> saved{};
  auto counted = [](int32_t code) { return CardRankOf(code) < kRankCounts; };
  for (int i = 0; i < n; ++i) {
    if (Image* image = SeatCardImage(t, 0, own.cards[i].slot)) image->SetVisible(false);
    saved[i] = own.cards[i].code;
    if (counted(saved[i])) ++perRank[CardRankOf(saved[i])];
  }
  if (wildActive)
    for (int i = 0; i < n; ++i)
      if (IsWildCard(own.cards[i].code) && counted(own.cards[i].code)) --perRank[CardRankOf(own.cards[i].code)];

  auto effective = [&](int32_t code) -> int {
    if (wildActive && IsWildCard(code)) return kWildCount;
    return counted(code) ? perRank[CardRankOf(code)] : 0;
  };
  for (int a = 0; a < n - 1; ++a) {
    for (int b = a + 1; b < n; ++b) {
      CardEntry& ea = own.cards[a];
      CardEntry& eb = own.cards[b];
      const int ca = effective(ea.code), cb = effective(eb.code);
      const bool before = ca < cb || (ca == cb && RankRuleBefore(ea.code, eb.code, wildActive));
      if (!before) continue;
      std::swap(ea.code, eb.code);
      // A raised card keeps standing raised at its new place.
      Image* ia = SeatCardImage(t, 0, ea.slot);
      Image* ib = SeatCardImage(t, 0, eb.slot);
      if (ia != nullptr && ib != nullptr) {
        const float top = ia->Top();
        ia->SetTop(ib->Top());
        ib->SetTop(top);
      }
    }
  }

  for (int i = 0; i < n; ++i) {
    const CardEntry& e = own.cards[i];
    if (e.code != saved[i]) ShowCardPicture(c, 0, e.slot, PictureOf(e.code));
    Image* image = SeatCardImage(t, 0, e.slot);
    if (image == nullptr) continue;
    image->ZOrder(0);
    image->SetVisible(true);
  }
  BringTableElementsToFront(t);
}

}  // namespace qv
