// State of the table's buttons and the player's turn.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct InteractionState {
  int16_t g_bAwaitFirstReady = -1;  // the ready button waits for the first ready
  int16_t g_bMyTurn = 0;
  int16_t g_bReadyPressed = 0;
  int16_t g_bWord1Hover = 0;
  int16_t g_bWord2Hover = 0;

  // The own turn: set by the play message that gives it, cleared by a play
  // or a pass.
  int16_t g_bAwaitingPlay = 0;
  int16_t g_bRightClickPlay = 0;    // the play action came from a right click
  int16_t g_iRaisedCount = 0;       // raised own cards
  int16_t g_bSortByRank = -1;       // -1 rank order, 0 count order
  int16_t g_bCardHoverOn = 0;       // hover pictures active (the own turn)
  int16_t g_iHoverCard = -1;        // own card image under the mouse, -1 none
  int16_t g_iHoverBaseTop = 0;      // Top of an unraised own card, for the hover handlers
  int16_t g_iLastToggledCard = -1;  // card last raised or lowered by dragging, -1 none

  // Shown plays per seat: card-image indexes in 0-19, the count in 20.
  using ShownList = std::array<std::array<int16_t, 21>, 3>;
  ShownList g_aShownCards{};      // the seat's latest play
  ShownList g_aShownCardsB{};     // the play before it, hidden
  ShownList g_aPrevShownCards{};  // the previous play kept while Timerformer runs
  // Per seat the wild-card frames given to its shown wild cards (0-4), the
  // count in 5.
  std::array<std::array<int16_t, 6>, 3> g_aSeatSlots6{};
  // -1 while the current plays are on the table; 0 at start and from the
  // previous-plays button until Timerformer brings the current plays back.
  int16_t g_bPlaysShown = 0;

  // Closing the own hand's gaps: the Left of the hand's middle card at the
  // deal (entry 8), and the re-centring of this hand.
  int16_t g_iCardSpacing = 0;
  int16_t g_bHandRecentred = 0;
  int16_t g_iRecentreCount = 0;
  int16_t g_bGapLeft = 0;
  int16_t g_bGapRight = 0;

  // The deal animation's moving card: its direction flags.
  int16_t g_bMoveDown = 0;
  int16_t g_bMoveLeft = 0;
  int16_t g_bMoveRight = 0;
  // The table buttons' states (element 2: -1 while the ready button is
  // locked) and highlight flags; the action and bid buttons' highlights.
  std::array<int16_t, 9> g_aAnNiuState{};
  std::array<bool, 9> g_aAnNiuHover{};
  std::array<bool, 6> g_aOperationHover{};
  std::array<bool, 7> g_aJiaofenHover{};

  // The mouse on the table: the bank button shows its highlight picture.
  int16_t g_bBankHover = 0;
};

}  // namespace qv
