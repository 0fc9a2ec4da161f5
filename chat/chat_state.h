// State of the chat, the quick phrases, the bubbles and the dialect chooser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ChatState {
  int16_t g_bChatAllowed = -1;     // the 800 ms gate of the chat box's Enter
  std::u16string g_sWhisperPrefix; // "你对<nickname>说 ：" after an avatar click, else ""
  int16_t g_iWhisperSeat = 0;      // SeatFlag of the whisper target

  // The dialect chooser: the list read from dialect.ini and the page shown.
  int16_t g_iDialectCount = 0;
  std::vector<std::u16string> g_aDialectNames;
  std::vector<std::u16string> g_aDialectIds;
  int16_t g_iDialectFirst = 0;
  int16_t g_iDialectLast = 0;
};

}  // namespace qv
