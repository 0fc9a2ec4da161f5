// The players at the table as the server describes them (message 20), each
// with a voice slot of its own so that the three players' voice lines differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/session_messages.h"

namespace qv {

class Client;

struct PlayerInfo {
  std::u16string nickname;
  std::u16string avatar;    // "m1" when the server gives none
  uint8_t gender = 0;       // 0 female, else male
  std::u16string location;
  double score = 0;
  double credit = 0;
  double coins = 0;
  double extraAmount = 0;
  std::u16string level;
  double extraValue1 = 0;
  double extraValue2 = 0;
  double extraValue3 = 0;
  int32_t loginCount = 0;
  int32_t dropCount = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  std::u16string account;
  std::u16string extraText;
  std::u16string voiceCode;  // the four-digit dialect code
  std::u16string voiceNo;    // "1", "2" or "3": the player's voice slot
  uint8_t genderTag = 0;
  double seatValue = 0;
};

struct PlayerState {
  std::array<PlayerInfo, 3> g_aPlayerInfo{};        // by relative seat
  std::array<int16_t, 4> g_aVoiceSlotUsed{};        // slots 1-3; -1 when given
};

// Takes the player block of a message 20 into `player`, one of the three
// records, and picks its voice slot.
void ParsePlayerInfo(Client& c, PlayerInfo& player, const PlayerInfoMessage& message);

}  // namespace qv
