// A table laid out for the card game at a given scale, on the virtual clock,
// with a lobby window to post to.
#pragma once

#include <cstdint>
#include <vector>

#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "game/clear_table.h"
#include "game/seats.h"
#include "support/table_driver.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv::test {

inline constexpr float kSmall = 0.78125f;

struct GameTable : TableDriver {
  explicit GameTable(float scale = 1.0f) {
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    lobbyDir = static_cast<FakeWindowDirectory*>(c.windows.get());
    lobby = lobbyDir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    c.process.SetAppPath("/app");
    SetResourcePaths(c);
    FillPictureTables(c);
    MainForm& t = Table();
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    // What the table's layout gives the elements the card game sizes from.
    t.cardImage1(0).Move(0, 0, 80 * scale, 108 * scale);
    for (int i = 0; i < 6; ++i) t.Operation(i).Move(0, 500 * scale, 69 * scale, 23 * scale);
    t.Show();  // hands the screen over: the lobby is minimised
    LobbyGot().clear();
  }

  // The new-hand sequence, as the ready button runs it.
  void NewHand() {
    ClearTable(c);
    InitHandState(c.game);
    c.game.g_bTableCleared = -1;
  }

  std::vector<WindowMessage>& LobbyGot() { return lobbyDir->Get(lobby)->received; }

  // The own hand's images that are shown.
  int VisibleOwnCards() {
    int n = 0;
    for (int i = 0; i < 27; ++i) n += Table().cardImage0(i).Visible();
    return n;
  }

  // Whether the control stands in front of every sibling of its layer.
  static bool InFront(const Control& x) {
    for (Control* y : x.container().Children().FrontToBack())
      if (y->Windowed() == x.Windowed()) return y == &x;
    return false;
  }

  FakeWindowDirectory* lobbyDir = nullptr;
  HWND lobby = 0;
};

}  // namespace qv::test
