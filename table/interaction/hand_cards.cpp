#include "table/interaction/hand_cards.h"

#include "core/client.h"
#include "core/main_form.h"
#include "core/waits.h"

namespace qv {

namespace {

ControlArray<Image>& SeatImages(MainForm& t, int16_t seat) {
  switch (seat) {
    case 0: return t.cardImage0;
    case 1: return t.cardImage1;
    case 2: return t.cardImage2;
    default: Raise(kErrSubscript, "no card images for seat " + std::to_string(seat));
  }
}

}  // namespace

// The picture table and the refusal of codes that name no card are not
// built yet: the code is the resource id.
void ShowCardPicture(Client& c, int16_t seat, int16_t slot, int16_t code) {
  LoadResourcePicture(c, code, u"GIF", SeatImages(c.forms.MainForm(), seat)(slot));
}

// Sorting and redrawing a hand are not built yet: the entries stay as they are.
void SortHandByRank(Client&, int16_t, int16_t, bool, int16_t) {}
void SortHandByCount(Client&, int16_t, int16_t, bool) {}

// Sliding the rest of the hand together and re-centring it are not built
// yet: the played entries leave the seat record.
void CloseHandGaps(Client& c, const std::array<int16_t, kSeatCardCapacity>&) {
  MainForm& t = c.forms.MainForm();
  SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  const float line = static_cast<float>(c.game.g_iCardTop) - 5;
  int16_t kept = 0;
  for (int16_t i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i) {
    const CardEntry e = own.cards[i];
    if (e.slot >= 0 && t.cardImage0(e.slot).Top() < line) continue;
    own.cards[kept++] = e;
  }
  own.cardCount = kept;
}

// The moving card of the deal is not built yet: one wait lets events run,
// then the fans show the step's picture.
void AnimateDeal(Client& c, int16_t kind) {
  MainForm& t = c.forms.MainForm();
  if (kind == 0) {
    t.imgFaPai.SetVisible(true);
    t.imgFaPai.ZOrder(0);
  }
  WaitMilliseconds(c.loop, 20);
  const bool full = c.layout.g_dScaleX == 1.0f;
  const int32_t right = kind == 0 ? 365 : kind == 2 ? 362 : 359;
  LoadResourcePicture(c, full ? right : right + 20, u"GIF", t.shanImage(1));
  LoadResourcePicture(c, full ? right + 1 : right + 21, u"GIF", t.shanImage(0));
  if (kind == 1) t.imgFaPai.SetVisible(false);
  for (int i = 0; i < 2; ++i) {
    t.shanImage(i).ZOrder(0);
    t.shanImage(i).SetVisible(true);
  }
}

// The slide is not built yet: each card goes to its resting place at once
// and is shown, with a 1 ms wait a card.
void AnimatePlayedCards(Client& c, int16_t count, int16_t seat) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  const SeatRecord& rec = c.game.custom[seat];
  const float line = static_cast<float>(rec.playTop);
  for (int16_t k = 0; k < count; ++k) {
    int16_t slot = -1;
    if (seat == 0) {
      if (k >= kMaxPlayCards) break;
      slot = c.game.g_aPlayCards[k].slot;
    } else {
      const int entry = c.game.g_aRevealCount[seat - 1] + k;
      if (entry >= kSeatCardCapacity) break;
      slot = rec.cards[entry].slot;
    }
    Image& image = SeatImages(t, seat)(slot);
    const float rise = image.Top() - line;
    if (rise > 0) {
      // Diagonal: the same number of steps across as up.
      const float across = rise / sy * sx;
      image.SetLeft(image.Left() + (seat == 1 ? across : -across));
      image.SetTop(line);
    }
    image.SetVisible(true);
    WaitMilliseconds(c.loop, 1);
  }
}

}  // namespace qv
