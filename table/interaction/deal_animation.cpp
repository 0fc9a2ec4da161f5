// The deal's flying card. AnimateDeal puts the one card back imgCardMove at
// the deck, sets one direction flag and starts trmMovePai; every 20 ms the
// timer moves the card 75 window pixels that way, while AnimateDeal lets
// window events run until the card has passed the seat's end line. The
// other timers, clicks and the exit dialog run meanwhile; the main tick does
// not, as the deal runs inside it.
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "table/interaction/hand_cards.h"
#include "table/layout/picture_tables.h"

namespace qv {

namespace {

constexpr float kDeckLeft = 472, kDeckTop = 285;  // the flight's start, design pixels
constexpr float kMoveStep = 75;                    // window pixels per timer event, never scaled

// One flight: from the deck until `arrived` holds. The flight also ends when
// the timer has been stopped or the flag cleared under it (the clear-table of
// a player leaving during the deal), as the card would never arrive.
template <class Arrived>
void Fly(Client& c, int16_t InteractionState::*flag, Arrived arrived) {
  MainForm& t = c.forms.MainForm();
  InteractionState& in = c.interaction;
  t.imgCardMove.Move(kDeckLeft * c.layout.g_dScaleX, kDeckTop * c.layout.g_dScaleY);
  in.*flag = -1;
  t.imgCardMove.SetVisible(true);
  t.trmMovePai.SetEnabled(true);
  while (!arrived(t.imgCardMove) && t.trmMovePai.Enabled() && in.*flag != 0) c.loop.PumpOnce();
  t.trmMovePai.SetEnabled(false);
  t.imgCardMove.SetVisible(false);
  in.*flag = 0;
}

// The fans of the cycle kind: right fan, left fan (the full-size ids; the
// small set is 20 on).
struct Fans {
  int32_t right, left;
};
bool FansOf(int16_t kind, Fans& fans) {
  switch (kind) {
    case 0: fans = {365, 366}; return true;  // a few cards
    case 2: fans = {362, 363}; return true;  // more cards
    case 1: fans = {359, 360}; return true;  // the whole hand
    default: return false;
  }
}

}  // namespace

void AnimateDeal(Client& c, int16_t kind) {
  MainForm& t = c.forms.MainForm();
  SoundState& snd = c.sound;
  const float sx = c.layout.g_dScaleX, sy = c.layout.g_dScaleY;
  Fans fans{};
  const bool known = FansOf(kind, fans);
  const int32_t set = sx == 1.0f ? 0 : 20;

  if (kind == 0) {
    t.imgFaPai.SetVisible(true);
    t.imgFaPai.ZOrder(0);
  }
  if (snd.g_bSoundOn) {
    snd.g_aSoundPath[0] = snd.g_sPokerSoundDir + u"sys010.wav";
    PlaySoundFile(c, snd.g_aSoundPath[0], false, 0);
    SetSoundVolume(c, 3000);
  }
  const float down = 450 * sy, right = 780 * sx, left = 160 * sx;
  Fly(c, &InteractionState::g_bMoveDown, [&](const Image& card) { return !(down > card.Top()); });
  Fly(c, &InteractionState::g_bMoveRight, [&](const Image& card) { return !(right > card.Left()); });
  if (known) LoadResourcePicture(c, fans.right + set, u"GIF", t.shanImage(1));
  Fly(c, &InteractionState::g_bMoveLeft, [&](const Image& card) { return !(card.Left() > left); });
  t.shanImage(1).SetVisible(false);
  t.shanImage(0).SetVisible(false);
  if (known) LoadResourcePicture(c, fans.left + set, u"GIF", t.shanImage(0));
  if (kind == 1) t.imgFaPai.SetVisible(false);
  t.shanImage(0).ZOrder(0);
  t.shanImage(1).ZOrder(0);
  t.shanImage(0).SetVisible(true);
  t.shanImage(1).SetVisible(true);
}

void trmMovePai_Timer(Client& c) {
  MainForm& t = c.forms.MainForm();
  const InteractionState& in = c.interaction;
  Image& card = t.imgCardMove;
  if (in.g_bMoveDown) card.Move(card.Left(), card.Top() + kMoveStep);
  if (in.g_bMoveLeft) card.Move(card.Left() - kMoveStep, card.Top());
  if (in.g_bMoveRight) card.Move(card.Left() + kMoveStep, card.Top());
}

}  // namespace qv
