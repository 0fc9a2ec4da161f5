#include "table/layout/vos_set.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/chat_forms.h"
#include "core/main_form.h"
#include "platform/text/gbk.h"
#include "tests/table/interaction/hand_fixture.h"

namespace qv {
namespace {

using test::HandTable;
using test::RecordingPropDll;

// What the player does with the dialog: a row button, OK, Cancel, a click on
// the table that hides the dialog, and the settings button.
enum Press : int { kOk = 100, kCancel = 101, kTableClick = 102, kSettingsButton = 103 };

struct Dialog : HandTable {
  Dialog() : plugin(InstallPlugin()) {
    c.sound.g_aSoundFiles[1] = u"/app\\..\\common\\music\\music1.wav";
    c.game.g_bGameRunning = 0;
    Open();
  }
  VosSet& Settings() { return c.forms.VosSet(); }
  void Open() {
    if (!Settings().Visible()) {
      ASSERT_TRUE(ui.Click(Table().AnNiu(3)));
    }
  }
  void Do(int press) {
    VosSet& s = Settings();
    switch (press) {
      case kOk: ASSERT_TRUE(ui.Click(s.Command1(0))); break;
      case kCancel: ASSERT_TRUE(ui.Click(s.Command1(1))); break;
      case kTableClick:
        Table().Show();
        ASSERT_TRUE(ui.Click(Table().Pic1));
        break;
      case kSettingsButton:
        Table().Show();
        ASSERT_TRUE(ui.Click(Table().AnNiu(3)));
        break;
      default: ASSERT_TRUE(ui.Click(s.Command2(static_cast<int16_t>(press))));
    }
  }
  int MusicStarts() {
    int n = 0;
    for (const std::u16string& p : c.sound.played) n += p == c.sound.g_aSoundFiles[1];
    return n;
  }
  RecordingPropDll& plugin;
};

TEST(SettingsDialog, LoadsItsButtonsAndOpacity) {
  for (int major : {6, 5, 10}) {
    ClientOptions o;
    o.screen.majorVersion = major;
    test::TableDriver d(o);
    d.c.layout.g_dScaleX = d.c.layout.g_dScaleY = 1.0f;
    FillPictureTables(d.c);
    VosSet& s = d.c.forms.VosSet();
    EXPECT_EQ(s.Alpha(), major == 10 ? 255 : 200) << major;
    EXPECT_EQ(s.Layered(), major != 10) << major;
    EXPECT_EQ(s.Command1(0).GetPicture().resourceId, 170);
    EXPECT_EQ(s.Command1(1).GetPicture().resourceId, 172);
    EXPECT_FLOAT_EQ(s.Command1(0).Top(), 280);
    EXPECT_FLOAT_EQ(s.Command1(0).Left(), 34);
    EXPECT_FLOAT_EQ(s.Command1(0).Width(), 62);
    EXPECT_FLOAT_EQ(s.Command1(0).Height(), 27);
    EXPECT_FLOAT_EQ(s.Command1(1).Top(), 280);
    EXPECT_FLOAT_EQ(s.Command1(1).Left(), 120.8f);
    const float tops[5] = {56, 101, 149, 197, 245};
    const int pictures[5] = {877, 174, 174, 176, 175};
    const float heights[5] = {23, 27, 27, 27, 26};
    for (int16_t i = 0; i < 5; ++i) {
      EXPECT_TRUE(s.Command2(i).Visible()) << i;
      EXPECT_FLOAT_EQ(s.Command2(i).Top(), tops[i]) << i;
      EXPECT_FLOAT_EQ(s.Command2(i).Left(), 136) << i;
      EXPECT_FLOAT_EQ(s.Command2(i).Height(), heights[i]) << i;
      EXPECT_EQ(s.Command2(i).GetPicture().resourceId, pictures[i]) << i;
      EXPECT_EQ(s.g_aRowChanged[i], 0) << i;
    }
  }
}

TEST(SettingsDialog, PressSequences) {
  struct Case {
    const char* label;
    std::vector<int> presses;
    int16_t music, sound, alt;
    int musicPicture, soundPicture, colourPicture;
    int musicStarts;
    std::vector<std::string> plugin;  // after the opening's setbankstate
    bool blueTable;
  } cases[] = {
      {"music off, then Cancel: on again from the start", {1, kCancel}, -1, -1, 0, 174, 174, 176, 1, {}, false},
      {"music off, then OK", {1, kOk}, 0, -1, 0, 175, 174, 176, 0, {}, false},
      {"music pressed twice, then Cancel: nothing changes", {1, 1, kCancel}, -1, -1, 0, 174, 174, 176, 1, {}, false},
      {"dialect row, then Cancel", {0, kCancel}, -1, -1, 0, 174, 174, 176, 0, {}, false},
      {"sound off, then OK: the plug-in told at the press", {2, kOk}, -1, 0, 0, 174, 175, 176, 0,
       {"rec_state 1 0"}, false},
      {"sound off, then Cancel", {2, kCancel}, -1, -1, 0, 174, 174, 176, 0, {"rec_state 1 0", "rec_state 1 -1"},
       false},
      {"sound off, hidden by the table, reopened, Cancel", {2, kTableClick, kSettingsButton, kCancel}, -1, -1, 0, 174,
       174, 176, 0, {"rec_state 1 0", "setbankstate 2", "rec_state 1 -1"}, false},
      {"sound off, hidden by the settings button, reopened, OK", {2, kSettingsButton, kSettingsButton, kOk}, -1, 0,
       0, 174, 175, 176, 0, {"rec_state 1 0", "setbankstate 2", "setbankstate 2"}, false},
      {"table colour, then OK", {3, kOk}, -1, -1, -1, 174, 174, 177, 0, {}, true},
      {"table colour, then Cancel", {3, kCancel}, -1, -1, 0, 174, 174, 176, 0, {}, false},
      {"table colour twice", {3, 3, kCancel}, -1, -1, 0, 174, 174, 176, 0, {}, false},
      {"OK, then Cancel undoes nothing", {1, 2, 3, kOk, kSettingsButton, kCancel}, 0, 0, -1, 175, 175, 177, 0,
       {"rec_state 1 0", "setbankstate 2"}, true},
      {"the video row changes nothing", {4, kCancel}, -1, -1, 0, 174, 174, 176, 0, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Dialog g;
    for (int p : k.presses) g.Do(p);
    VosSet& s = g.Settings();
    EXPECT_FALSE(s.Visible());
    EXPECT_FALSE(g.c.forms.FrmDialect().Visible());
    EXPECT_EQ(g.c.sound.g_bMusicOn, k.music);
    EXPECT_EQ(g.c.sound.g_bSoundOn, k.sound);
    EXPECT_EQ(g.c.layout.g_bAltTableColour, k.alt);
    EXPECT_EQ(s.Command2(1).GetPicture().resourceId, k.musicPicture);
    EXPECT_EQ(s.Command2(2).GetPicture().resourceId, k.soundPicture);
    EXPECT_EQ(s.Command2(3).GetPicture().resourceId, k.colourPicture);
    EXPECT_EQ(s.Command2(4).GetPicture().resourceId, 175);
    EXPECT_EQ(g.MusicStarts(), k.musicStarts);
    std::vector<std::string> plugin = k.plugin;
    plugin.insert(plugin.begin(), "setbankstate 2");
    EXPECT_EQ(g.plugin.calls, plugin);
    EXPECT_EQ(g.Table().Pic1.GetPicture(), k.blueTable ? g.Table().Pic3.GetPicture() : g.Table().Pic5.GetPicture());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.g_aRowChanged[i], 0) << i;
  }
}

TEST(SettingsDialog, RowFlagsSurviveHidingAndRowFourKeepsItsFlag) {
  Dialog g;
  for (int p : {1, 2, 3, 4, 0, 0}) g.Do(p);
  VosSet& s = g.Settings();
  EXPECT_EQ(s.g_aRowChanged, (std::array<int16_t, 5>{0, -1, -1, -1, -1}));
  g.Do(kTableClick);
  EXPECT_EQ(s.g_aRowChanged, (std::array<int16_t, 5>{0, -1, -1, -1, -1}));
  g.Do(kSettingsButton);
  g.Do(kOk);
  EXPECT_EQ(s.g_aRowChanged, (std::array<int16_t, 5>{0, 0, 0, 0, -1}));
}

TEST(SettingsDialog, TheTableColourRowAtSixteenBits) {
  Dialog g;
  g.c.core.g_iColourDepth = 16;
  const float location = g.Table().imgLocation.Top();
  g.Do(3);
  EXPECT_EQ(g.Settings().g_aRowChanged[3], 0);
  EXPECT_EQ(g.c.layout.g_bAltTableColour, 0);
  EXPECT_TRUE(g.Settings().Visible());
  g.Do(kCancel);
  EXPECT_EQ(g.c.layout.g_bAltTableColour, 0);
  EXPECT_EQ(g.Table().Pic1.GetPicture(), g.Table().Pic5.GetPicture());
  EXPECT_EQ(g.Table().imgLocation.Top(), location);
}

TEST(SettingsDialog, TheColourRowMovesTheRoomPanelOnlyAtFullSize) {
  Dialog g;
  g.Table().imgLocation.SetTop(653);
  g.Do(3);
  EXPECT_EQ(g.Table().imgLocation.Top(), 654);
  g.Table().imgLocation.SetTop(653);
  g.Do(kCancel);
  EXPECT_EQ(g.Table().imgLocation.Top(), 653) << "Cancel does not move it";
}

// The per-user dialect file in a folder of its own.
struct DialectFile {
  DialectFile() {
    std::string t = (std::filesystem::temp_directory_path() / "qv-settings-XXXXXX").string();
    dir = ::mkdtemp(t.data());
  }
  ~DialectFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::u16string Write(const std::string& count, const std::string& def) {
    std::ofstream(dir + "/alice_dialect.ini") << "[dialect1]\nnum=" << count << "\n[default]\nnum=" << def << "\n";
    return Utf8ToText(dir + "/alice_dialect.ini");
  }
  std::string dir;
};

TEST(SettingsDialog, TheDialectRowPagesTheChooserFromThePerUserFile) {
  struct Case {
    const char* label;
    const char* count;  // nullptr: no file
    const char* def;
    bool shown;
    int firstVisible, lastVisible;  // -1: none
    int red;                        // -1: none
    int16_t first, last;
  } cases[] = {
      {"15 dialects, the 12th chosen", "15", "12", true, 9, 14, 11, 9, 14},
      {"5 dialects, the 12th chosen: the chooser stays hidden", "5", "12", false, -1, -1, 11, 7, 7},
      {"5 dialects, the 2nd chosen", "5", "2", true, 0, 4, 1, 0, 4},
      {"12 dialects, the 3rd chosen", "12", "3", true, 0, 8, 2, 0, 8},
      {"20 dialects: no page", "20", "3", true, -1, -1, 2, 7, 7},
      {"no number: count and choice 0", "many", "x", true, 0, 0, -1, 0, -1},
      {"past 16 bits: the steps are passed over", "99999", "70000", true, 0, 0, -1, 0, -1},
      {"too large for a number: the steps are passed over", "1e999", "1e999", true, 0, 0, -1, 0, -1},
      {"a choice too large for a number", "4", "-1e999", true, 0, 3, -1, 0, 3},
      {"a choice of 0", "4", "0", true, 0, 3, -1, 0, 3},
      {"no per-user file: the labels as they stand", nullptr, nullptr, true, 0, 0, -1, 7, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Dialog g;
    DialectFile file;
    g.c.login.g_sDialectIniPath = k.count ? file.Write(k.count, k.def) : u"";
    FrmDialect& chooser = g.c.forms.FrmDialect();
    for (int16_t i = 1; i < 18; ++i) chooser.Lbl_dialect.Load(i).SetVisible(false);
    chooser.Lbl_dialect(0).SetVisible(true);
    chooser.Lbl_dialect(0).SetForeColor(0x123456);
    g.c.chat.g_iDialectFirst = g.c.chat.g_iDialectLast = 7;
    MainForm& t = g.Table();
    t.SetLeft(600);
    g.Do(0);
    EXPECT_EQ(chooser.Visible(), k.shown);
    for (int16_t i = 0; i < 18; ++i) {
      const bool visible = k.firstVisible >= 0 && i >= k.firstVisible && i <= k.lastVisible;
      EXPECT_EQ(chooser.Lbl_dialect(i).Visible(), visible) << i;
    }
    if (k.red >= 0) {
      EXPECT_EQ(chooser.Lbl_dialect(k.red).ForeColor(), 0x0000FFu);
    }
    if (k.count && std::string(k.count) == "15") {
      EXPECT_EQ(chooser.Lbl_dialect(0).ForeColor(), 0x00FFFFu);
      EXPECT_EQ(chooser.Lbl_dialect(14).ForeColor(), 0x00FFFFu);
    }
    if (!k.count) {
      EXPECT_EQ(chooser.Lbl_dialect(0).ForeColor(), 0x123456u);
    }
    EXPECT_EQ(g.c.chat.g_iDialectFirst, k.first);
    EXPECT_EQ(g.c.chat.g_iDialectLast, k.last);
    if (k.shown) {
      EXPECT_TRUE(chooser.Topmost());
      EXPECT_FLOAT_EQ(chooser.Top(), t.Height() * 0.298f) << "the table's Top is not added";
      EXPECT_FLOAT_EQ(chooser.Left(), t.Pic1.Left() + 15600 * 2 / 3 + 600 + 1750);
      g.Do(0);
      EXPECT_FALSE(chooser.Visible()) << "a second press hides it";
    }
  }
}

}  // namespace
}  // namespace qv
