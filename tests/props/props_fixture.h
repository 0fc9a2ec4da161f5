// A table with the props plug-in: a fake plug-in that journals its calls and
// hands out queued outputs, or the stand-in library copied with its script
// into plugin/tools/ of a temporary working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "core/main_tick.h"
#include "props/prop_dll.h"
#include "props/prop_plugin.h"
#include "support/table_driver.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"

namespace qv::test {

// Journals every call; answers from its fields.
struct FakeProp : PropDll {
  std::vector<std::string>* journal;
  explicit FakeProp(std::vector<std::string>* j) : journal(j) {}

  bool initdll = true;
  bool baoinfo = false;
  ChestLayout layout;
  std::deque<std::function<void(PluginOutput&)>> outputs;  // each fills the record
  int16_t count = -100;                                     // CheckSendBuff; -100: the queue's size
  std::function<void()> onFetch;                           // runs inside each GetSendBuff
  int scoreAfter = 0;  // asks answered 0 before the answer 1
  SeatExtraLines lines;
  SeatExtraValues gold{};
  ChestSeatTexts texts;
  bool video = false;
  int asks = 0;

  void J(std::string s) { journal->push_back(std::move(s)); }
  bool Initdll(std::u16string&, std::u16string&, std::u16string_view, int32_t, std::u16string_view, int16_t& mode,
               int16_t& arg, int16_t, int16_t) override {
    J("Initdll " + std::to_string(mode) + " " + std::to_string(arg));
    return initdll;
  }
  bool GetBaoInfo(ChestLayout& l) override {
    J("GetBaoInfo");
    if (baoinfo) l = layout;
    return baoinfo;
  }
  int16_t CheckSendBuff() override { return count == -100 ? static_cast<int16_t>(outputs.size()) : count; }
  void GetSendBuff(PluginOutput& o) override {
    J("GetSendBuff");
    if (onFetch) onFetch();
    if (outputs.empty()) return;
    auto f = outputs.front();
    outputs.pop_front();
    f(o);
  }
  int16_t GetScoreInfo(SeatExtraLines& l, SeatExtraValues& g, ChestSeatTexts& t) override {
    J("GetScoreInfo");
    if (asks++ < scoreAfter) return 0;
    l = lines, g = gold, t = texts;
    return 1;
  }
  void InitShowEnd() override { J("InitShowEnd"); }
  void InitShowNext(bool v) override { J(std::string("InitShowNext ") + (v ? "1" : "0")); }
  void ShowGif(int16_t w, bool v) override { J("ShowGif " + std::to_string(w) + (v ? " 1" : " 0")); }
  void InitExit(int16_t& code) override { J("InitExit " + std::to_string(code)); }
  void Rec_MSG(Frame& f) override { J("Rec_MSG " + std::to_string(f[kFrameMsgNo])); }
  void setbankstate(int16_t s) override { J("setbankstate " + std::to_string(s)); }
  bool ShowDravikVideo(int16_t pane, bool show, int16_t) override {
    J("ShowDravikVideo " + std::to_string(pane) + (show ? " 1" : " 0"));
    return video;
  }
};

// A logged-in table on the virtual clock with its main tick running.
struct PropsTable : TableDriver {
  explicit PropsTable(ClientOptions o = {}) : TableDriver(o) {
    FillPictureTables(c);
    // Laid out as the start-up lays the table out: the settlement the
    // round hands over is shown on it.
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    auto* dir = static_cast<FakeWindowDirectory*>(c.windows.get());
    dir->Add(u"Dravik山庄");
    c.lobby.g_sLobbyTitle = u"Dravik山庄";
    c.sched.g_bCountdownsOn = -1;  // logged in
    Table().Show();
    Table().LbProp.SetVisible(false);
    Table().TimerBong.SetEnabled(true);
  }
  std::vector<std::string> journal;
  FakeProp* fake = nullptr;

  // The next start makes this fake.
  // The next start makes this fake; later ones make fresh fakes.
  FakeProp& UseFake() {
    auto first = std::make_shared<std::unique_ptr<FakeProp>>(std::make_unique<FakeProp>(&journal));
    fake = first->get();
    c.props.createPropDll = [this, first](Client&) -> std::unique_ptr<PropDll> {
      journal.push_back("create");
      if (*first) return std::move(*first);
      auto p = std::make_unique<FakeProp>(&journal);
      fake = p.get();
      return p;
    };
    return *fake;
  }
  // A running plug-in, 1 or (with a layout) 2.
  FakeProp& Running(const ChestLayout* layout = nullptr) {
    auto p = std::make_unique<FakeProp>(&journal);
    fake = p.get();
    if (layout) fake->baoinfo = true, fake->layout = *layout;
    c.props.g_oPropDll = std::move(p);
    EXPECT_TRUE(StartPropPlugin(c));
    journal.clear();
    return *fake;
  }
  // Runs the virtual clock for `ms`, firing the main tick every 50 ms.
  void Run(int64_t ms) { c.loop.RunFor(ms); }
};

// A working folder with plugin/tools/ holding a library and its script.
struct PluginFolder {
  std::filesystem::path root;
  explicit PluginFolder(const std::string& library, const std::string& script = "") {
    root = std::filesystem::temp_directory_path() /
           ("qv-props-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(root / "plugin/tools");
    if (!library.empty()) std::filesystem::copy_file(library, root / "plugin/tools/PropDll.so");
    std::ofstream(root / "plugin/tools/PropDll.txt") << "journal journal.txt\n" << script;
  }
  ~PluginFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::vector<std::string> Journal() const {
    std::vector<std::string> lines;
    std::ifstream in(root / "plugin/tools/journal.txt");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

inline std::string StandIn(const std::string& name = "PropDll") {
  return std::string(QV_PROP_PLUGIN_DIR) + "/" + name + ".so";
}

}  // namespace qv::test
