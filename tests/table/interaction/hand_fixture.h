// A laid-out table connected to a peer on loopback, logged in, with a hand
// of five own cards dealt after the table was cleared, and helpers that read
// the own row as a person sees it.
#pragma once

#include <string>
#include <vector>

#include "core/main_tick.h"
#include "dispatch/dispatcher.h"
#include "game/cards.h"
#include "props/prop_dll.h"
#include "support/loopback.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"

namespace qv::test {

inline constexpr uint8_t kOwnFlag = 2;

// A plug-in that writes down the calls these handlers make.
struct RecordingPropDll : PropDll {
  std::vector<std::string> calls;
  void rec_state(int16_t kind, int16_t state, int16_t) override {
    calls.push_back("rec_state " + std::to_string(kind) + " " + std::to_string(state));
  }
  void setbankstate(int16_t state) override { calls.push_back("setbankstate " + std::to_string(state)); }
  bool ShowDravikVideo(int16_t pane, bool show, int16_t zero) override {
    calls.push_back("ShowDravikVideo " + std::to_string(pane) + " " + std::to_string(show) + " " +
                    std::to_string(zero));
    return false;
  }
};

struct HandTable : GameTable {
  // The own hand, lowest card on the left: 4, 4, 6, 8, 9.
  static std::vector<CardCode> DefaultHand() { return Cards({4, 4, 6, 8, 9}); }

  explicit HandTable(float scale = 1.0f, std::vector<CardCode> hand = DefaultHand()) : GameTable(scale) {
    c.Winsock1.RemoteHost = u"127.0.0.1";
    c.Winsock1.RemotePort = peer.Port();
    c.loop.SetRealPollMicros(1000);
    c.Winsock1.Connect();
    c.loop.RunUntil([&] { return c.Winsock1.State() == Winsock::sckConnected; }, c.loop.NowMicros() + 60'000'000);
    peer.Accept();
    NewHand();
    c.game.custom[0].seatFlag = kOwnFlag;
    c.sched.g_bCountdownsOn = -1;
    Frame deal = NewFrame(MSG_DEAL);
    deal[15] = static_cast<uint8_t>(hand.size());
    for (size_t j = 0; j < hand.size(); ++j)
      FramePutU32LE(deal, 16 + 4 * static_cast<int>(j), static_cast<uint32_t>(hand[j]));
    DispatchFrame(c, deal);
    c.sound.played.clear();
  }

  // Message 6 giving the turn to the own seat, on a new lead or after
  // another seat's play; or giving it to the left seat.
  void GiveTurn(bool newLead) {
    Frame f = NewFrame(MSG_PLAY, 1);
    f[11] = kOwnFlag, f[15] = newLead ? 1 : 0, f[255] = 20;
    DispatchFrame(c, f);
  }
  void TableHolds(int type, std::initializer_list<int> ranks) { SetTable(c.game, type, ranks); }

  Image& Card(int entry) { return Table().cardImage0(c.game.custom[0].cards[entry].slot); }
  int16_t Slot(int entry) { return c.game.custom[0].cards[entry].slot; }
  float Rest() { return static_cast<float>(c.game.g_iCardTop); }

  // The own row: '.' at rest, 'l' lifted by the hover, 'R' raised, '?'
  // anywhere else.
  std::string Row() {
    std::string row;
    for (int i = 0; i < c.game.custom[0].cardCount; ++i) {
      const float top = Card(i).Top();
      const float raisedTop = Rest() - Card(i).Height() / 5;
      row += top == Rest() ? '.' : top == Rest() - 5 ? 'l' : top == raisedTop ? 'R' : '?';
    }
    return row;
  }

  // The file names of the sounds played, in order.
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (const std::u16string& path : c.sound.played) {
      const size_t at = path.find_last_of(u"\\/");
      std::string name;
      for (char16_t ch : path.substr(at == std::u16string::npos ? 0 : at + 1)) name += static_cast<char>(ch);
      out.push_back(name);
    }
    return out;
  }

  RecordingPropDll& InstallPlugin(int16_t state = PROP_STATE_RUNNING) {
    auto plugin = std::make_unique<RecordingPropDll>();
    RecordingPropDll& r = *plugin;
    c.props.g_oPropDll = std::move(plugin);
    c.props.Prop_GameDllState = state;
    return r;
  }

  LoopbackPeer peer;
};

}  // namespace qv::test
