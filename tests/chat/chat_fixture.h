// A client at a table of three for the chat's tests: Ann in the own seat
// (flag 2), Bob on the left (flag 4), Carol on the right (flag 1); a program
// folder with chat.ini beside a common folder, on a temporary tree.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/chat.h"
#include "chat/chat_forms.h"
#include "chat/sound.h"
#include "core/client.h"
#include "core/main_form.h"
#include "core/transport.h"
#include "platform/text/gbk.h"
#include "platform/text/profile.h"
#include "platform/media/wav.h"
#include "support/print.h"
#include "support/ui_driver.h"

namespace qv::test {

namespace fs = std::filesystem;

// Two lists of eight phrases, as the program's own chat.ini.
inline const char16_t* const kPhrases1[] = {u"快点吧", u"你好", u"再见", u"谢谢", u"加油", u"好牌", u"不要走", u"我们交个朋友吧"};
inline const char16_t* const kPhrases2[] = {u"大家好", u"真厉害", u"别吵了", u"等一下", u"再来一局", u"手气不错", u"有事先走", u"合作愉快"};

inline void WriteGbk(const fs::path& path, const std::u16string& text) {
  std::ofstream(path, std::ios::binary) << TextToGbk(text);
}

inline std::u16string ChatIni(const char16_t* const* one, int n1, const char16_t* const* two, int n2) {
  std::u16string s = u"[Phrase1]\r\nnum=" + Utf8ToText(std::to_string(n1)) + u"\r\n";
  for (int i = 0; i < n1; ++i) s += Utf8ToText(std::to_string(i + 1)) + u"=" + one[i] + u"\r\n";
  s += u"[Phrase2]\r\nnum=" + Utf8ToText(std::to_string(n2)) + u"\r\n";
  for (int i = 0; i < n2; ++i) s += Utf8ToText(std::to_string(i + 1)) + u"=" + two[i] + u"\r\n";
  return s;
}

// A short tone as a WAV file.
inline void WriteTone(const fs::path& path, double hz, double seconds = 0.2, double amplitude = 0.5,
                      uint32_t rate = 22050) {
  std::vector<int16_t> s(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * i / rate)));
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(WriteWavFile(path.string(), MonoPcm16(rate, s)));
}

struct ChatFixture : ::testing::Test {
  fs::path dir;
  fs::path app;
  fs::path common;
  Client c;
  MainForm* t = nullptr;

  void SetUp() override {
    char tmpl[] = "/tmp/qv-chat-XXXXXX";
    dir = mkdtemp(tmpl);
    app = dir / "app";
    common = dir / "common";
    fs::create_directories(app);
    fs::create_directories(common / "pk");
    WriteGbk(app / "chat.ini", ChatIni(kPhrases1, 8, kPhrases2, 8));
    c.process.SetAppPath(app.string());
    SetResourcePaths(c);
    t = &c.forms.MainForm();
    t->Move(1500, 600, 15600, 11940);
    t->Pic1.Move(120, 300, 15360, 11520);
    for (int i : {1, 2}) t->Tou.Load(i).SetVisible(true);
    const char16_t* names[] = {u"Ann", u"Bob", u"Carol"};
    const uint8_t flags[] = {2, 4, 1};
    for (int s = 0; s < 3; ++s) {
      c.players.g_aPlayerInfo[s].nickname = names[s];
      c.players.g_aPlayerInfo[s].voiceNo = u"2";
      c.players.g_aPlayerInfo[s].gender = 1;
      c.players.g_aPlayerInfo[s].voiceCode = u"0010";
      c.game.custom[s].seatFlag = flags[s];
    }
    c.sched.g_bCountdownsOn = -1;
  }
  void TearDown() override { fs::remove_all(dir); }

  RecordingAudio& rec() { return *c.recordedAudio(); }

  // The frames waiting in the send ring, oldest first.
  std::vector<Frame> Sent() {
    std::vector<Frame> out;
    for (int at = c.net.g_iSendReadPos; at != c.net.g_iSendWritePos; at = (at + kFrameSize) % kRingSize) {
      Frame f{};
      for (int i = 0; i < kFrameSize; ++i) f[i] = c.net.g_aSendRing[(at + i) % kRingSize];
      out.push_back(f);
    }
    return out;
  }
  static std::u16string TextOf(const Frame& f) { return FrameText(f, kFrameChatText, 215); }

  // A message 19 from the server.
  static Frame Incoming(uint8_t seatFlag, const std::u16string& text, uint8_t list = 0, uint8_t phraseNo = 0,
                        uint8_t whisper = 0) {
    Frame f = NewFrame(MSG_CHAT, seatFlag);
    f[kFramePhraseList] = list;
    f[kFramePhraseNo] = phraseNo;
    f[kFrameWhisperSeat] = whisper;
    std::string bytes = TextToGbk(text);
    for (size_t i = 0; i < bytes.size() && i < 200; ++i) f[kFrameChatText + i] = static_cast<uint8_t>(bytes[i]);
    return f;
  }

  std::vector<std::u16string> History() { return c.forms.Talk().Text1.Items(); }
  std::u16string Ticker(int i) { return t->Sysmsg(i).ListCount() ? t->Sysmsg(i).List(0) : u"(none)"; }
};

}  // namespace qv::test
