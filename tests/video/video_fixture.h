// A laid-out table with three players seated (alice the own seat, bob on
// the left, carol on the right), a program folder of its own for photos, and
// a props plug-in that records its video notices when a test runs one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "platform/media/bmp.h"
#include "props/prop_dll.h"
#include "support/seated_table.h"
#include "video/frm_video.h"
#include "video/video.h"

namespace qv::test {

// Records every rec_state as "kind state seat".
struct NoticePropDll : PropDll {
  std::vector<std::string>* notices;
  explicit NoticePropDll(std::vector<std::string>* n) : notices(n) {}
  void Rec_MSG(Frame&) override {}
  void rec_state(int16_t kind, int16_t state, int16_t seat) override {
    notices->push_back(std::to_string(kind) + " " + std::to_string(state) + " " + std::to_string(seat));
  }
};

inline ClientOptions WithCamera(std::string camera) {
  ClientOptions o;
  o.camera = std::move(camera);
  return o;
}

struct VideoTable : SeatedTable {
  explicit VideoTable(ClientOptions o = {}) : SeatedTable(std::move(o)) {
    app = std::filesystem::temp_directory_path() /
          ("qv-video-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(app);
    c.process.SetAppPath(app.string());
    c.game.custom[0].name = u"alice";
    c.game.custom[1].name = u"bob";
    c.game.custom[2].name = u"carol";
  }
  ~VideoTable() {
    std::error_code ec;
    std::filesystem::remove_all(app, ec);
  }

  MainForm& T() { return Table(); }
  VideoLink& Link() { return T().P2PSocket1; }

  // The props plug-in runs and records its notices.
  void RunPlugin() {
    c.props.g_oPropDll = std::make_unique<NoticePropDll>(&notices);
    c.props.Prop_GameDllState = 1;
  }
  void VideoOn() { c.core.g_bVideoOn = -1; }
  // The ticker's two lines, joined.
  std::vector<std::u16string> Ticker() {
    std::vector<std::u16string> all = T().Sysmsg(0).Items();
    for (const auto& l : T().Sysmsg(1).Items()) all.push_back(l);
    return all;
  }
  int TickerCount(std::u16string_view line) {
    int n = 0;
    for (const auto& l : Ticker()) n += l == line;
    return n;
  }
  // Runs what is posted and due now.
  void Pump() { c.loop.DoEvents(); }

  std::filesystem::path app;
  std::vector<std::string> notices;
};

// The video steps of the dispatcher's branches, in its order.
inline void OwnSeatDescribed(Client& c) { OpenLocalVideo(c); }  // message 20, last step
inline void Deal(Client& c) {  // message 1, first steps
  OpenLocalVideo(c);
  LoginVideoServer(c);
}
inline void Play(Client& c) { RequestPeerVideo(c); }  // message 6, first step
inline void Settle(Client& c) { ExitVideo(c); }       // message 9, last step

inline const std::u16string kNoCameraLine = u"您没有视频设备或您的视频源正在使用。";

}  // namespace qv::test
