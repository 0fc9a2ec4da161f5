// What a player sees of a laid-out table with a dealt hand, a played wild
// card, the reading chooser, the notices and every dialog open, at both
// scales and on both table colours: every picture that the display draws is
// in the program and has pixels of its own, every shown image has a picture,
// and everything lies inside its window.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chat/chat_forms.h"
#include "controls/anigif/gif_first_frame.h"
#include "core/exit_forms.h"
#include "core/title_bar.h"
#include "dispatch/dispatcher.h"
#include "game/deal.h"
#include "game/panel_forms.h"
#include "game/play.h"
#include "game/play_forms.h"
#include "platform/display/display_scene.h"
#include "table/layout/layout.h"
#include "table/layout/picture_tables.h"
#include "table/layout/vos_set.h"
#include "tests/game/card_fixtures.h"
#include "tests/game/table_fixture.h"
#include "tests/game/seat_flags.h"

namespace qv {
namespace {

using test::Card;
using test::GameTable;
using test::kSmall;
using test::Wild;

using test::kOwn, test::kLeft, test::kRight;

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t ch : s) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out += static_cast<char>(0xC0 | (ch >> 6)), out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (ch >> 12)), out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// The bytes the display draws a picture from.
std::span<const uint8_t> Bytes(const Client& c, const Picture& p) {
  if (p.gifBytes) return *p.gifBytes;
  if (p.resourceId != 0) return c.desktop.resources.Data(u"GIF", p.resourceId);
  return c.desktop.resources.DesignData(p.designName);
}

std::string Named(const Picture& p) {
  return p.resourceId != 0 ? "picture " + std::to_string(p.resourceId) : "\"" + Utf8(p.designName) + "\"";
}

// The table window and its surface as the start-up sizes them for a screen
// of 1024 x 768 or more (scale 1) or of 800 x 600.
void FitTable(MainForm& t, float scale) {
  const bool full = scale == 1.0f;
  t.Move(0, 0, full ? 15600 : 12000, full ? 11940 : 9000);
  t.Pic1.Move(full ? 120 : 0, full ? 300 : 0, (full ? 1024 : 800) * 15.0f, (full ? 768 : 600) * 15.0f);
}

// The start-up's skin round the full-size table (with the title-bar icon).
void SkinTable(Client& c, float scale) {
  if (scale == 1.0f) PaintSkinFrame(c);
}

// A table after a deal of 17 cards, with the left seat's wild card played,
// the badges shown and the dialogs open.
struct OpenTable : GameTable {
  OpenTable(float scale, int16_t colour) : GameTable(scale) {
    FitTable(Table(), scale);
    SkinTable(c, scale);
    NewHand();
    c.game.custom[0].seatFlag = kOwn;
    Frame deal = NewFrame(MSG_DEAL);
    deal[15] = 17;
    for (int j = 0; j < 17; ++j) FramePutU32LE(deal, 16 + 4 * j, static_cast<uint32_t>(Card(3 + j % 13, 1, j + 1)));
    FramePutU32LE(deal, 88, static_cast<uint32_t>(Card(5, 2, 40)));  // the two bottom cards
    FramePutU32LE(deal, 92, static_cast<uint32_t>(Card(14, 4, 41)));
    DealCards(c, test::DecodedDeal(deal));
    Frame play = NewFrame(MSG_PLAY, kLeft);
    play[11] = kRight;
    play[17] = 2;
    play[18] = static_cast<uint8_t>(HAND_PAIR);
    FramePutU32LE(play, 20, static_cast<uint32_t>(Card(9, 1, 30)));
    FramePutU32LE(play, 24, static_cast<uint32_t>(Wild(9, SUIT_HEART, 31)));
    DispatchFrame(c, play);
    MainForm& t = Table();
    for (Image* b : {&t.imgBeishu_o, &t.imgDifen, &t.imgFaPai, &t.imgCardMove, &t.Dravik, &t.ImgShuffle})
      b->SetVisible(true);
    c.layout.g_bAltTableColour = colour;
    ApplyTableColour(c);
  }
};

// Every shown window's drawn pictures and shown images.
void ExpectPictured(OpenTable& g, const std::string& at, std::set<std::string>& windowsSeen) {
  for (const WindowScene& w : BuildScene(g.c.desktop)) {
    const std::string window = Utf8(w.caption) + " " + at;
    windowsSeen.insert(Utf8(w.caption));
    const int32_t width = w.bounds.right - w.bounds.left, height = w.bounds.bottom - w.bounds.top;
    for (const DrawStep& s : w.steps) {
      if (s.kind != DrawStep::Kind::Picture || s.picture.HasPixels()) continue;
      const std::string what = Named(s.picture) + " in " + window;
      std::span<const uint8_t> bytes = Bytes(g.c, s.picture);
      ASSERT_FALSE(bytes.empty()) << what << " is not in the program";
      auto d = DecodeGifFirstFrame(bytes);
      ASSERT_TRUE(d) << what;
      // Two colours at least (a see-through picture: its shape and the
      // table behind it).
      std::set<uint32_t> colours(d->argb.begin(), d->argb.end());
      EXPECT_GE(colours.size(), 2u) << what << " is one flat colour";
      // The chat history window is one pixel lower than its picture (the
      // window's design size): the picture's last row is cut.
      const bool chatHistory = s.picture.designName == u"chat history";
      EXPECT_GE(s.rect.left, 0) << what;
      EXPECT_GE(s.rect.top, 0) << what;
      EXPECT_LE(s.rect.right, width) << what;
      EXPECT_LE(s.rect.bottom, height + (chatHistory ? 1 : 0)) << what;
    }
  }
  // An image shown with no picture would be a blank place.
  for (Window* w : g.c.desktop.Windows()) {
    if (!w->Visible()) continue;
    for (Control* k : w->Controls()) {
      auto* image = dynamic_cast<Image*>(k);
      if (!image || !image->Visible() || image->WidthPx() < 1 || image->HeightPx() < 1) continue;
      // An empty seat shows no avatar.
      if (image->Name() == u"Tou" && g.c.game.custom[image->Index()].name.empty()) continue;
      bool shown = true;
      for (Control* up = dynamic_cast<Control*>(&image->container()); up; up = dynamic_cast<Control*>(&up->container()))
        shown = shown && up->Visible();
      if (shown) {
        EXPECT_FALSE(image->GetPicture().IsNothing()) << Utf8(k->DisplayName()) << " in " << Utf8(w->Name()) << " " << at;
      }
    }
  }
}

TEST(PicturesShown, EveryPlaceOfTheTableAndItsDialogsHasItsPicture) {
  std::set<std::string> windowsSeen;
  for (float scale : {1.0f, kSmall})
    for (int16_t colour : {int16_t{0}, int16_t{-1}}) {
      const std::string at = std::string(scale == 1.0f ? "full" : "small") + (colour ? " blue" : " green");
      // The table with the dialogs that open over it.
      {
        OpenTable g(scale, colour);
        OpenReadingChooser(g.c);
        g.c.forms.VosSet().Show();
        g.c.forms.frmExit().Show();
        g.c.forms.ChuPai().Show();
        ExpectPictured(g, at, windowsSeen);
      }
      // The notice and the panels, each over the table.
      {
        OpenTable g(scale, colour);
        g.c.forms.frmOtherExit().Label1.SetCaption(u"本桌已关闭");
        g.c.forms.frmOtherExit().Show();
        g.c.forms.Score().Show();
        g.c.forms.Hero().Show();
        g.c.forms.Talk().Show();
        g.c.forms.huifu().Show();
        g.c.forms.FrmDialect().Show();
        ExpectPictured(g, at, windowsSeen);
      }
    }
  for (const char* caption : {"Quonvale", "退出", "音效设置", "出牌非法"}) EXPECT_TRUE(windowsSeen.count(caption)) << caption;
}

// The controls of a laid-out table, the action buttons of the right edge
// among them, stand inside the table surface at both scales.
TEST(PicturesShown, TheTablesControlsLieInsideTheTable) {
  for (float scale : {1.0f, kSmall}) {
    Client c;
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    MainForm& t = c.forms.MainForm();
    FitTable(t, scale);
    FillPictureTables(c);
    LayoutSeatArea(c);
    LayoutPlayArea(c);
    for (int i = 0; i < 6; ++i) t.Operation(i).SetVisible(true);
    for (int i = 0; i < 4; ++i) t.btnJiaofen(i).SetVisible(true);
    const float right = t.Pic1.Width() / 15, bottom = t.Pic1.Height() / 15;
    int checked = 0;
    for (Control* k : t.Controls()) {
      if (&k->container() != &t.Pic1 || !k->Visible()) continue;
      // The design's exception: the own props label frames the own avatar
      // with offsets in whole pixels at either scale, so it reaches past the
      // table's lower (and on the small table its left) edge; it has no
      // picture and no caption of its own.
      if (k == &t.Proponeself) continue;
      ++checked;
      const std::string what = Utf8(k->DisplayName()) + (scale == 1.0f ? " full" : " small");
      EXPECT_GE(k->Left(), 0) << what;
      EXPECT_GE(k->Top(), 0) << what;
      EXPECT_LE(k->Left() + k->Width(), right + 0.5f) << what;
      EXPECT_LE(k->Top() + k->Height(), bottom + 0.5f) << what;
    }
    EXPECT_GT(checked, 20);
    // The right column of action buttons fits its width.
    for (int i = 3; i <= 5; ++i) EXPECT_LE(t.Operation(i).Width(), scale == 1.0f ? 54 : 42) << i;
  }
}

}  // namespace
}  // namespace qv
