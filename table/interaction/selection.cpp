// Selecting own cards with the mouse, the hover lift, the right click that
// plays and the table surface's pointer handlers.
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "game/cards.h"
#include "game/panel_forms.h"
#include "game/play.h"
#include "table/interaction/play_buttons.h"
#include "table/interaction/table_buttons.h"
#include "table/layout/vos_set.h"

namespace qv {

namespace {

// The custom pointer of the hand cards.
constexpr int32_t kPointerSize = 32;

float RestTop(const Client& c) { return static_cast<float>(c.game.g_iCardTop); }
float HoverTop(const Client& c) { return static_cast<float>(c.interaction.g_iHoverBaseTop); }

// The click sounds go through the shared path slot 0.
void ClickSound(Client& c, const char16_t* file) {
  if (!c.sound.g_bSoundOn) return;
  c.sound.g_aSoundPath[0] = c.sound.g_sPokerSoundDir + file;
  PlaySoundFile(c, c.sound.g_aSoundPath[0], false, 0);
  SetSoundVolume(c, 3000);
}

// The play of the raised cards by a right click, during the own turn only.
void RightClickPlay(Client& c) {
  InteractionState& in = c.interaction;
  if (!in.g_bAwaitingPlay || !in.g_bMyTurn) return;
  c.core.g_iIdleTurns = 0;
  in.g_bRightClickPlay = -1;
  PlaySelectedCards(c, 0);
  c.core.g_bHiddenByBossKey = 0;
}

// Puts the hover-lifted card back on the rest line.
void DropLiftedCard(Client& c) {
  InteractionState& in = c.interaction;
  if (in.g_iHoverCard < 0) return;
  MainForm& t = c.forms.MainForm();
  if (!t.cardImage0.Exists(in.g_iHoverCard)) return;
  Image& lifted = t.cardImage0(in.g_iHoverCard);
  if (lifted.Top() != HoverTop(c) - 5) return;
  lifted.SetTop(HoverTop(c));
  in.g_iHoverCard = -1;
}

void HideIfVisible(Window& w) {
  if (w.Visible()) w.Hide();
}

// The bank and chat buttons' normal pictures (steps shared by the table
// surface and the location strip).
void RestoreBank(Client& c) {
  if (!c.interaction.g_bBankHover) return;
  c.interaction.g_bBankHover = 0;
  LoadResourcePicture(c, 600, u"GIF", c.forms.MainForm().Bank);
}

void RestoreWordButtons(Client& c) {
  InteractionState& in = c.interaction;
  MainForm& t = c.forms.MainForm();
  const bool full = c.layout.g_dScaleX == 1.0f;
  if (in.g_bWord1Hover == -1) {
    in.g_bWord1Hover = 0;
    LoadResourcePicture(c, full ? 516 : 520, u"GIF", t.imgword1);
  }
  if (in.g_bWord2Hover == -1) {
    in.g_bWord2Hover = 0;
    LoadResourcePicture(c, full ? 517 : 521, u"GIF", t.imgword2);
  }
}

}  // namespace

void LowerRaisedCards(Client& c) {
  MainForm& t = c.forms.MainForm();
  const SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  for (int i = 0; i < own.cardCount && i < kSeatCardCapacity; ++i) {
    if (own.cards[i].slot < 0) continue;
    Image& image = t.cardImage0(own.cards[i].slot);
    if (image.Top() < RestTop(c)) image.SetTop(RestTop(c));
  }
}

void cardImage0_MouseDown(Client& c, int16_t index, int16_t button, int16_t, float, float) {
  InteractionState& in = c.interaction;
  if (button == vbLeftButton) {
    if (!IsSlotInOwnHand(c.game, index)) return;
    Image& card = c.forms.MainForm().cardImage0(index);
    if (card.Top() < RestTop(c) - 5) {
      card.SetTop(RestTop(c));
      --in.g_iRaisedCount;
      in.g_iLastToggledCard = index;
      ClickSound(c, u"sys030.wav");
    } else {
      card.SetTop(RestTop(c) - card.Height() / 5);
      ++in.g_iRaisedCount;
      ClickSound(c, u"sys020.wav");
    }
  } else if (button == vbRightButton) {
    if (!c.sched.g_bCountdownsOn) return;
    c.core.g_iIdleTurns = 0;
    RightClickPlay(c);
  }
}

void cardImage0_MouseMove(Client& c, int16_t index, int16_t, int16_t, float x, float y) {
  InteractionState& in = c.interaction;
  MainForm& t = c.forms.MainForm();
  // 1. During the own turn the first movement over the hand drops the lift.
  if (in.g_bCardHoverOn == -1) DropLiftedCard(c);
  // 2. Only a card at rest, with nothing raised, between own turns.
  Image& card = t.cardImage0(index);
  if (card.Top() != HoverTop(c) || in.g_iRaisedCount != 0 || in.g_bCardHoverOn != 0) return;
  // 3. The lifted card's hand position (0 when none is lifted).
  const SeatRecord& own = c.game.custom[REL_SEAT_SELF];
  const int count = std::min<int>(own.cardCount, kSeatCardCapacity);
  int h = 0;
  if (in.g_iHoverCard >= 0) {
    h = -1;
    for (int j = 0; j < count; ++j)
      if (own.cards[j].slot == in.g_iHoverCard) {
        h = j;
        break;
      }
    if (h < 0) return;
  }
  // 4. The dead band at the lifted card's left edge, over its left neighbour.
  if (h >= 1 && index == own.cards[h - 1].slot) {
    const float d = t.cardImage0(in.g_iHoverCard).Left() - card.Left();
    if ((d - 3) * 15 < x && x < (d + 3) * 15) return;
  }
  // 5. The lowest 6 pixels of a card. An empty hand has no entry to measure.
  const int16_t measured = own.cards[h].slot;
  if (measured < 0 || !t.cardImage0.Exists(measured)) return;
  if (y > (t.cardImage0(measured).Height() - 6) * 15) return;
  // 6. A card just lowered by a click waits until the pointer has left it.
  if (index == in.g_iLastToggledCard) return;
  // 7. The card takes the hand pointer.
  in.g_iLastToggledCard = -1;
  if (card.MousePointer() != vbCustom) {
    card.SetMouseIcon(Picture::FromDesign(u"card pointer", kPointerSize, kPointerSize));
    card.SetMousePointer(vbCustom);
  }
  // 8, 9. The card lifted before drops; this one lifts 5 pixels.
  DropLiftedCard(c);
  card.SetTop(HoverTop(c) - 5);
  in.g_iHoverCard = index;
}

void Pic1_MouseDown(Client& c, int16_t button, int16_t, float, float) {
  c.forms.huifu().Hide();
  c.forms.Talk().Hide();
  c.forms.FrmDialect().Hide();
  c.forms.VosSet().Hide();
  c.forms.frmTiShi().Hide();
  HideIfVisible(c.forms.Score());
  HideIfVisible(c.forms.Hero());
  if (!c.sched.g_bCountdownsOn) return;
  c.core.g_iIdleTurns = 0;
  if (button == vbRightButton) RightClickPlay(c);
}

void Pic2_MouseDown(Client& c, int16_t button, int16_t, float, float) {
  if (!c.sched.g_bCountdownsOn) return;
  InteractionState& in = c.interaction;
  if (button == vbRightButton && in.g_bAwaitingPlay && in.g_bMyTurn) {
    in.g_bRightClickPlay = -1;
    PlaySelectedCards(c, 0);
    c.core.g_iIdleTurns = 0;
    c.core.g_bHiddenByBossKey = 0;
  }
  HideIfVisible(c.forms.Score());
  HideIfVisible(c.forms.Hero());
  c.forms.huifu().Hide();
  c.forms.Talk().Hide();
}

void bombPlayer_MouseDown(Client& c, int16_t button, int16_t shift, float x, float y) {
  Pic1_MouseDown(c, button, shift, x, y);
}

void Pic1_MouseMove(Client& c, int16_t, int16_t, float, float) {
  InteractionState& in = c.interaction;
  MainForm& t = c.forms.MainForm();
  RestoreBank(c);
  for (int16_t i = 0; i < 9; ++i) {
    if (!in.g_aAnNiuHover[i]) continue;
    in.g_aAnNiuHover[i] = false;
    LoadAnNiuNormalPicture(c, i);
  }
  for (int16_t i = 0; i < 6; ++i) {
    if (!in.g_aOperationHover[i]) continue;
    in.g_aOperationHover[i] = false;
    LoadOperationNormalPicture(c, i);
  }
  for (int16_t i = 0; i < 7; ++i) {
    if (!in.g_aJiaofenHover[i]) continue;
    in.g_aJiaofenHover[i] = false;
    if (i <= 3) LoadJiaofenNormalPicture(c, i);
  }
  if (t.lblShow.Visible()) t.lblShow.SetVisible(false);
  HideIfVisible(c.forms.Information());
  DropLiftedCard(c);
  in.g_iLastToggledCard = -1;
  RestoreWordButtons(c);
  PropsState& p = c.props;
  p.g_bPropVideoOpen = 0;
  if (p.g_iPropVideoPane >= 1 && p.g_iPropVideoPane <= 3) {
    if (p.g_oPropDll) p.g_oPropDll->ShowDravikVideo(static_cast<int16_t>(p.g_iPropVideoPane - 1), false, 0);
    p.g_iPropVideoPane = 0;
  }
}

void imgLocation_MouseMove(Client& c, int16_t, int16_t, float, float) {
  RestoreBank(c);
  RestoreWordButtons(c);
  DropLiftedCard(c);
  c.interaction.g_iLastToggledCard = -1;
}

}  // namespace qv
