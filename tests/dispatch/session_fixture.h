// A laid-out table beside a lobby window, for the dispatcher's session
// branches: frames of every message the server sends about the table, and
// three players (alice in the own seat with flag 1, bob on the left with 2,
// carol on the right with 4) to seat with them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/client.h"
#include "core/exit_forms.h"
#include "core/main_form.h"
#include "dispatch/dispatcher.h"
#include "game/panel_forms.h"
#include "platform/loop/errors.h"
#include "platform/text/gbk.h"
#include "support/seated_table.h"

namespace qv::test {

// A plug-in that journals the seat calls.
struct SeatPlugin : PropDll {
  std::vector<std::string> calls;
  std::vector<uint8_t> frames;
  bool answer = true;
  void Rec_MSG(Frame& f) override { frames.push_back(f[3]); }
  void rec_state(int16_t kind, int16_t state, int16_t) override {
    calls.push_back("rec_state " + std::to_string(kind) + " " + std::to_string(state));
  }
  void ClearUser(int16_t seat) override { calls.push_back("ClearUser " + std::to_string(seat)); }
  void InitExit(int16_t& code) override { calls.push_back("InitExit " + std::to_string(code)); }
  bool SetUserinfo(std::u16string& nickname, std::u16string& user, uint8_t& flag, int16_t& seat, bool credit,
                   uint8_t& gender, std::u16string& extra, std::u16string& avatar) override {
    calls.push_back("SetUserinfo " + TextToUtf8(nickname) + " " + TextToUtf8(user) + " " + std::to_string(flag) + " " +
                    std::to_string(seat) + " " + (credit ? "1" : "0") + " " + std::to_string(gender) + " " +
                    TextToUtf8(extra) + " " + TextToUtf8(avatar));
    return answer;
  }
};

inline void PutText(Frame& f, int at, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = static_cast<uint8_t>(bytes[i]);
}

struct Player {
  std::string account;   // also the nickname
  uint8_t flag;
  double coins = 5000;
  std::string avatar = "m1";
  bool ready = false;
  int32_t wealth = 0;
};

struct SessionTable : SeatedTable {
  explicit SessionTable(ClientOptions o = {}) : SeatedTable(o) {}

  // Message 20 describing `p`, as the server sends it to the own seat `own`.
  static Frame Info(const Player& p, uint8_t own = 1) {
    Frame f = NewFrame(MSG_PLAYER_INFO, own);
    PutText(f, 16, p.account);
    PutText(f, 48, p.avatar);
    FramePutU32LE(f, 96, static_cast<uint32_t>(p.coins));
    FramePutU32LE(f, 100, static_cast<uint32_t>(static_cast<uint64_t>(p.coins) >> 32));
    PutText(f, 168, p.account);
    f[208] = p.ready ? 1 : 0;
    f[226] = p.flag;
    FramePutU32LE(f, 234, static_cast<uint32_t>(p.wealth));
    return f;
  }
  static Frame Named(uint8_t msgNo, const std::string& name) {
    Frame f = NewFrame(msgNo);
    PutText(f, 16, name);
    return f;
  }
  void Dispatch(Frame f) { DispatchFrame(c, f); }
  // alice, bob and carol, in that order.
  void SeatThree(bool othersReady = false) {
    Dispatch(Info({"alice", 1}));
    Dispatch(Info({"bob", 2, 5000, "m2", othersReady}));
    Dispatch(Info({"carol", 4, 5000, "w3", othersReady}));
  }
  std::u16string Ticker(int line) {
    ListBox& l = Table().Sysmsg(line);
    return l.ListCount() > 0 ? l.List(0) : u"";
  }
  std::vector<uint32_t> LobbyMessages() {
    std::vector<uint32_t> out;
    for (const auto& m : dir->Get(lobby)->received)
      if (m.msg != WM_SYSCOMMAND) out.push_back(m.msg);
    return out;
  }
  frmOtherExit& Notice() { return c.forms.frmOtherExit(); }
  bool NoticeShown() { return c.forms.IsLoaded(u"frmOtherExit") && c.forms.frmOtherExit().Visible(); }
};

}  // namespace qv::test
