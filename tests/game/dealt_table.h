// A laid-out table connected to a peer on loopback, with a hand dealt to the
// own seat by message 1 after the table was cleared, the countdowns on; and
// the messages that give the turn.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/frame.h"
#include "dispatch/dispatcher.h"
#include "game/cards.h"
#include "support/loopback.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"

namespace qv::test {

inline constexpr uint8_t kOwnFlag = 2;

struct DealtTable : GameTable {
  explicit DealtTable(const std::vector<CardCode>& hand, float scale = 1.0f) : GameTable(scale) {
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
  // another seat's play.
  void GiveTurn(bool newLead) {
    Frame f = NewFrame(MSG_PLAY, 1);
    f[11] = kOwnFlag, f[15] = newLead ? 1 : 0, f[255] = 20;
    DispatchFrame(c, f);
  }
  void TableHolds(int type, std::initializer_list<int> ranks) { SetTable(c.game, type, ranks); }

  LoopbackPeer peer;
};

}  // namespace qv::test
