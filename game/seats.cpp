#include "game/seats.h"

namespace qv {

void InitHandState(GameState& g) {
  for (int seat = 0; seat < kSeatCount; ++seat) {
    SeatRecord& rec = g.custom[seat];
    rec.subtotal = 0.0;
    rec.isLandlord = 0;
    for (CardEntry& entry : rec.cards) entry.slot = -1;
    rec.cardCount = 0;
    g.g_aFinalScore[seat] = 0.0;
  }
  g.g_iPlayerInfoMsgs = 0;
  g.g_iWildCard = -1;
  g.g_bGameRunning = 0;
}

void ResetHandState(GameState& g) { InitHandState(g); }

}  // namespace qv
