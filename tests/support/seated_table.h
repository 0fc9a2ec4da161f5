// A table window shown beside a lobby window, with the table's pictures and
// the members its layout loads, on the virtual clock: what the hotkeys, the
// title bar and the countdowns work on. No start-up runs and nothing is
// connected unless a test connects it.
#pragma once

#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "support/table_driver.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv::test {

// A plug-in that records what the table hands it.
struct RecordingPropDll : PropDll {
  std::vector<std::string> calls;
  void Rec_MSG(Frame&) override {}
  void rec_state(int16_t, int16_t, int16_t) override {}
  void SetKeyDown(int16_t& keyCode) override { calls.push_back("SetKeyDown " + std::to_string(keyCode)); }
  void setbankstate(int16_t state) override { calls.push_back("setbankstate " + std::to_string(state)); }
};

struct SeatedTable : TableDriver {
  explicit SeatedTable(ClientOptions o = {}) : TableDriver(o) {
    dir = static_cast<FakeWindowDirectory*>(c.windows.get());
    lobby = dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    FillPictureTables(c);
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    Table().Show();  // which minimises the lobby: start from a normal one
    dir->Get(lobby)->show = FakeWindowDirectory::Window::Show::Normal;
    dir->Get(lobby)->received.clear();
  }
  FakeWindowDirectory* dir;
  HWND lobby;

  RecordingPropDll* UsePlugin() {
    auto p = std::make_unique<RecordingPropDll>();
    RecordingPropDll* raw = p.get();
    c.props.g_oPropDll = std::move(p);
    c.props.Prop_GameDllState = 1;
    return raw;
  }
  bool LobbyMinimised() { return dir->Get(lobby)->show == FakeWindowDirectory::Window::Show::Minimized; }
  bool TableMinimised() { return Table().WindowState() == vbMinimized; }
};

}  // namespace qv::test
