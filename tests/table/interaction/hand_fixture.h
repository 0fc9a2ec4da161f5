// The dealt table with a hand of five own cards, and helpers that read the
// own row as a person sees it.
#pragma once

#include <string>
#include <vector>

#include "core/main_tick.h"
#include "game/cards.h"
#include "props/prop_dll.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/dealt_table.h"

namespace qv::test {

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

struct HandTable : DealtTable {
  // The own hand, lowest card on the left: 4, 4, 6, 8, 9.
  static std::vector<CardCode> DefaultHand() { return Cards({4, 4, 6, 8, 9}); }

  explicit HandTable(float scale = 1.0f, std::vector<CardCode> hand = DefaultHand()) : DealtTable(hand, scale) {}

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
};

}  // namespace qv::test
