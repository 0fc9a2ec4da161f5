// The six action buttons above the own hand.
#include "table/interaction/action_buttons.h"

#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "core/transport.h"
#include "game/hint.h"
#include "game/messages.h"
#include "game/play.h"
#include "game/play_forms.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/play_buttons.h"
#include "table/interaction/clock.h"

namespace qv {

namespace {

enum OperationButton : int16_t {
  OPERATION_PLAY = 0,
  OPERATION_HINT = 1,
  OPERATION_PASS = 2,
  OPERATION_SORT = 3,
  OPERATION_PREVIOUS = 4,
  OPERATION_RESTORE = 5,
};

// Picture entries: the normal picture of buttons 0-2 at 3 x index, of 3-5
// at 2 x index + 3; the highlight one entry on.
int OperationNormalEntry(int16_t index) { return index <= 2 ? 3 * index : 2 * index + 3; }

void ButtonSound(Client& c, const char16_t* file) {
  if (!c.sound.g_bSoundOn) return;
  PlaySoundFile(c, c.sound.g_sPokerSoundDir + file, false, 0);
  SetSoundVolume(c, 3000);
}


void DisableTurnButtons(Client& c) {
  MainForm& t = c.forms.MainForm();
  for (int16_t i = 0; i <= OPERATION_PASS; ++i) {
    t.Operation(i).SetEnabled(false);
    LoadOperationNormalPicture(c, i);
  }
}

void QueuePass(Client& c) {
  Frame pass = EncodePass(c.game.custom[REL_SEAT_SELF].seatFlag);
  SendFrame(c, pass);
}

void HideNotice(Client& c) {
  if (Window* notice = c.forms.Loaded(u"ChuPai"); notice && notice->Visible()) notice->Hide();
}

void Hint(Client& c) {
  ButtonSound(c, u"sys110.wav");
  c.core.g_iIdleTurns = 0;
  GameState& g = c.game;
  const int16_t pressed = g.g_iHintIndex;
  HandMarks raise{};
  switch (PressHint(g, raise)) {
    case HintPress::kNothing:
      return;
    case HintPress::kPass:
      // No play beats the table: the turn ends as with the pass button.
      StopTurnClock(c);
      DisableTurnButtons(c);
      LowerRaisedCards(c);
      c.interaction.g_iRaisedCount = 0;
      QueuePass(c);
      HideNotice(c);
      return;
    case HintPress::kRaise:
      break;
  }
  LowerRaisedCards(c);
  MainForm& t = c.forms.MainForm();
  const SeatRecord& own = g.custom[REL_SEAT_SELF];
  for (int j = 0; j < own.cardCount && j < kSeatCardCapacity; ++j) {
    if (!raise[j] || own.cards[j].slot < 0) continue;
    Image& card = t.cardImage0(own.cards[j].slot);
    card.SetTop(static_cast<float>(g.g_iCardTop) - card.Height() / 5);
  }
  if (pressed >= 0 && pressed < g.g_iHintCount) c.interaction.g_iRaisedCount = g.g_aHints[pressed][1];
}

void Pass(Client& c) {
  ButtonSound(c, u"sys080.wav");
  c.core.g_iIdleTurns = 0;
  if (c.game.g_vLastPlayType == HAND_NONE) return;
  StopTurnClock(c);
  LowerRaisedCards(c);
  QueuePass(c);
  c.interaction.g_iRaisedCount = 0;
  DisableTurnButtons(c);
}

void Sort(Client& c) {
  if (!c.game.g_bGameRunning) return;
  const bool wild = c.forms.MainForm().UcDiZhu.Visible();
  const int16_t count = c.game.custom[REL_SEAT_SELF].cardCount;
  InteractionState& in = c.interaction;
  if (in.g_bSortByRank == -1) {
    in.g_bSortByRank = 0;
    SortHandByCount(c, 0, count, wild);
  } else {
    in.g_bSortByRank = -1;
    SortHandByRank(c, 0, count, wild, 0);
  }
}

constexpr float kRowStart = 400;       // design pixels
constexpr float kRowSpacing = 1.3f;    // play-button widths between the three
constexpr float kPairFirst = 0.5f;     // pass-button widths: the two-button row
constexpr float kPairSecond = 2.1f;

// Two buttons in the band at 0.5 and 2.1 pass-button widths after its start.
void PlacePair(Client& c, Image* first, Image& second) {
  MainForm& t = c.forms.MainForm();
  const float start = kRowStart * c.layout.g_dScaleX;
  const float w = t.Operation(OPERATION_PASS).Width();
  if (first != nullptr) first->SetLeft(start + kPairFirst * w);
  second.SetLeft(start + kPairSecond * w);
}

}  // namespace

void PlaceTurnButtons(Client& c, bool newLead) {
  MainForm& t = c.forms.MainForm();
  if (newLead) {
    PlacePair(c, &t.Operation(OPERATION_PLAY), t.Operation(OPERATION_HINT));
    return;
  }
  const float w = t.Operation(OPERATION_PLAY).Width();
  t.Operation(OPERATION_PLAY).SetLeft(kRowStart * c.layout.g_dScaleX);
  t.Operation(OPERATION_HINT).SetLeft(t.Operation(OPERATION_PLAY).Left() + kRowSpacing * w);
  t.Operation(OPERATION_PASS).SetLeft(t.Operation(OPERATION_HINT).Left() + kRowSpacing * w);
}

void PlaceBidButtons(Client& c, int offered) {
  MainForm& t = c.forms.MainForm();
  Image* bid = offered >= 0 && offered <= 2 ? &t.btnJiaofen(offered) : nullptr;
  PlacePair(c, bid, t.btnJiaofen(3));
}

void ShiftActionButtonsForLead(MainForm& t) {
  const float passWidth = t.Operation(OPERATION_PASS).Width();
  t.Operation(OPERATION_PLAY).SetLeft(t.Operation(OPERATION_PLAY).Left() - 0.5f * passWidth);
  t.Operation(OPERATION_HINT).SetLeft(t.Operation(OPERATION_HINT).Left() - 0.8f * passWidth);
}

void LoadOperationNormalPicture(Client& c, int16_t index) {
  LoadResourcePicture(c, c.layout.g_aOperationPicIds[OperationNormalEntry(index)], u"GIF",
                      c.forms.MainForm().Operation(index));
}

void Operation_Click(Client& c, int16_t index) {
  HideNotice(c);
  if (!c.sched.g_bCountdownsOn) return;
  if (index <= OPERATION_PASS && !c.interaction.g_bMyTurn) return;
  switch (index) {
    case OPERATION_PLAY:
      PlaySelectedCards(c, 0);
      c.core.g_iIdleTurns = 0;
      c.core.g_bHiddenByBossKey = 0;
      break;
    case OPERATION_HINT:
      Hint(c);
      break;
    case OPERATION_PASS:
      Pass(c);
      break;
    case OPERATION_SORT:
      Sort(c);
      break;
    case OPERATION_PREVIOUS:
      ShowPreviousPlays(c);
      break;
    case OPERATION_RESTORE:
      LowerRaisedCards(c);
      c.interaction.g_iRaisedCount = 0;
      break;
    default:
      break;
  }
}

void Operation_MouseMove(Client& c, int16_t index, int16_t, int16_t, float, float) {
  if (index < 0 || index > OPERATION_RESTORE) return;
  bool& hover = c.interaction.g_aOperationHover[index];
  if (hover) return;
  hover = true;
  LoadResourcePicture(c, c.layout.g_aOperationPicIds[OperationNormalEntry(index) + 1], u"GIF",
                      c.forms.MainForm().Operation(index));
}

}  // namespace qv
