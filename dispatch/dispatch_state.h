// State the dispatcher keeps between frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct DispatchState {
  int16_t g_bShuffleAllowed = 0;
  int16_t g_iPlayersPresent = 0;  // players described at the table (20 raises it, 16 and 21 lower it)
  int16_t g_iInHand = 0;          // 1 from a deal until the next login reply
  // -1 from a login reply or a deal until the next table information or
  // removal: the seat-change layout and the next hand's countdown are due.
  int16_t g_bTimeLimit = 0;
  std::u16string g_sAdName;          // the upper banner's page from the login reply
  int32_t g_iSmallerRoomSeats = 0;   // byte 11 of the last own coin shortage
  int16_t g_bRecvBacklog = 0;
  int16_t g_iHandCount = 0;
  int32_t g_iGameSerial = 0;  // the serial of the last deal
  int16_t g_iChangeNum = 0;
  std::array<std::u16string, 2> g_aPeerNames;
  // The seat-change display.
  int16_t g_iShuffleCaption = 0;
  int16_t g_bShuffleRequested = 0;
  int16_t g_bShuffling = 0;
  std::array<std::u16string, 4> g_aShuffleCaptions;

  // The hand under way.
  int16_t g_bFirstPlayMsg = -1;       // the next play message is the hand's first
  int16_t g_bBiddingPhase = 0;        // -1 from the bidding until the first play
  int16_t g_iFeeTextOnly = 0;         // 1: the winners' fee line is the fee text alone
  std::u16string g_sFeeText;          // the deal's fee text
  std::u16string g_sWealthMultiple;   // the wealth multiple of this hand, as text
  int32_t isWealthMutiple = 0;        // the room doubles by wealth (message 20)
  std::array<double, 3> g_aInitialCoins{};  // each seat's coins when the hand began
  // Per seat the nickname (0) and avatar number (1) message 20 gave last.
  std::array<std::array<std::u16string, 3>, 2> g_aSheetPlayers;
  std::u16string g_sShufflePage;  // the page WebBrowser3 shows during the seat change
};

}  // namespace qv
