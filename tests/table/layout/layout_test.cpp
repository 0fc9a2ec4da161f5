// The seat and play areas laid out at both screen scales, against the
// resulting-layout tables and the edge cases of the table's design.
#include "table/layout/layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/client.h"
#include "core/main_form.h"
#include "table/layout/picture_tables.h"

namespace qv {
namespace {

constexpr float kSmall = 0.78125f;

// A table at a scale, its surface 1024 or 800 pixels wide.
struct Table {
  Client c;
  explicit Table(float scale) {
    c.layout.g_dScaleX = c.layout.g_dScaleY = scale;
    T().Pic1.SetWidth((scale == 1.0f ? 1024.0f : 800.0f) * kTwipsPerPixel);
    FillPictureTables(c);
  }
  MainForm& T() { return c.forms.MainForm(); }
  Table& Seats() {
    LayoutSeatArea(c);
    return *this;
  }
  Table& Play() {
    LayoutPlayArea(c);
    return *this;
  }
};

struct Place {
  const char* label;
  std::function<Control&(MainForm&)> control;
  float left, top, width, height;
  bool visible;
};

void ExpectPlaces(MainForm& t, const std::vector<Place>& places, const char* scale) {
  for (const Place& p : places) {
    Control& k = p.control(t);
    std::string at = std::string(p.label) + " at " + scale;
    EXPECT_NEAR(k.Left(), p.left, 1e-4) << at;
    EXPECT_NEAR(k.Top(), p.top, 1e-4) << at;
    EXPECT_NEAR(k.Width(), p.width, 1e-4) << at;
    EXPECT_NEAR(k.Height(), p.height, 1e-4) << at;
    EXPECT_EQ(k.Visible(), p.visible) << at;
  }
}

#define AT(expr) [](MainForm& t) -> Control& { return t.expr; }

TEST(LayoutSeatArea, FullSizeTable) {
  Table s(1.0f);
  s.Seats();
  ExpectPlaces(s.T(), {
      {"ImgReplace(0)", AT(ImgReplace(0)), 690, 0, 212, 87, false},
      {"ImgReplace(1)", AT(ImgReplace(1)), 690, 0, 165, 68, false},
      {"Dravik", AT(Dravik), 920, 92, 97, 145, false},
      {"Tou(0)", AT(Tou(0)), 10, 666, 85, 90, true},
      {"Tou(1)", AT(Tou(1)), 7, 13, 70, 62, true},
      {"Tou(2)", AT(Tou(2)), 945, 13, 70, 62, true},
      {"ImgKuang(1)", AT(ImgKuang(1)), -3, 3, 126, 105, false},
      {"ImgKuang(2)", AT(ImgKuang(2)), 898, 3, 126, 105, false},
      {"PicLocal(0)", AT(PicLocal(0)), 9, 742, 87, 17, false},
      {"PicLocal(1)", AT(PicLocal(1)), 123, 88, 145, 17, false},
      {"PicLocal(2)", AT(PicLocal(2)), 752, 88, 145, 17, false},
      {"vshow1(1)", AT(vshow1(1)), 2, 8, 116, 95, false},
      {"vshow1(2)", AT(vshow1(2)), 903, 8, 116, 95, false},
      {"ImgShow(0)", AT(ImgShow(0)), 104, 688, 16, 14, false},
      {"ImgShow(1)", AT(ImgShow(1)), 32, 80, 16, 14, false},
      {"ImgShow(2)", AT(ImgShow(2)), 972, 80, 16, 14, false},
      {"ImCmd(0)", AT(ImCmd(0)), 50.0f / 15, 0, 16, 14, true},
      {"ImCmd(11)", AT(ImCmd(11)), 104, 0, 19, 13, true},
      {"AnNiu(0)", AT(AnNiu(0)), 570, 730, 50, 30, true},
      {"AnNiu(1)", AT(AnNiu(1)), 648, 706, 60, 30, true},
      {"AnNiu(2)", AT(AnNiu(2)), 716, 705.5, 60, 30, true},
      {"AnNiu(3)", AT(AnNiu(3)), 782, 704, 60, 30, true},
      {"AnNiu(4)", AT(AnNiu(4)), 847, 704, 60, 30, true},
      {"AnNiu(5)", AT(AnNiu(5)), 647, 737, 60, 30, true},
      {"AnNiu(6)", AT(AnNiu(6)), 715, 737, 60, 30, true},
      {"AnNiu(7)", AT(AnNiu(7)), 781, 735, 60, 30, true},
      {"AnNiu(8)", AT(AnNiu(8)), 847, 736, 60, 30, true},
      {"Nid(0)", AT(Nid(0)), 181, 698, 161, 25, true},
      {"Cash(0)", AT(Cash(0)), 181, 722, 161, 17, true},
      {"Level(0)", AT(Level(0)), 181, 745, 161, 17, true},
      {"Nid(1)", AT(Nid(1)), 165, 13, 161, 25, true},
      {"Cash(1)", AT(Cash(1)), 165, 38, 161, 17, true},
      {"Level(1)", AT(Level(1)), 165, 62, 161, 17, true},
      {"Nid(2)", AT(Nid(2)), 698, 13, 161, 25, true},
      {"Cash(2)", AT(Cash(2)), 698, 38, 161, 17, true},
      {"Level(2)", AT(Level(2)), 698, 62, 161, 17, true},
      {"Location", AT(Location), 760, 669, 161, 25, true},
      {"imgword1", AT(imgword1), 635.5, 658, 54, 13, true},
      {"imgword2", AT(imgword2), 636, 681, 54, 13, true},
      {"imgLocation", AT(imgLocation), 626, 653, 398, 50, true},
      {"OK(0)", AT(OK(0)), 460, 610, 70, 29, false},
      {"OK(1)", AT(OK(1)), 60, 280, 70, 29, false},
      {"OK(2)", AT(OK(2)), 910, 280, 70, 29, false},
      {"Time_Img", AT(Time_Img), 920, 257, 57, 41, false},
      {"Number", AT(Number), 946, 283, 24, 24, true},
      {"Speak(1)", AT(Speak(1)), 70, 330, 81, 81, false},
      {"Speak(2)", AT(Speak(2)), 760, 330, 81, 81, false},
      {"Bank", AT(Bank), 690, 666, 60, 29, true},
  }, "1.0");
  MainForm& t = s.T();
  for (int n = 0; n < 12; ++n) EXPECT_FALSE(t.ImCmd(n).Stretch()) << n;
  EXPECT_FALSE(t.Speak(1).Stretch());
  EXPECT_EQ(t.imgword1.GetPicture().resourceId, 516);
  EXPECT_EQ(t.imgword2.GetPicture().resourceId, 517);
  EXPECT_EQ(t.imgLocation.GetPicture().designName, u"room panel");
  const int pictures[9] = {150, 152, 154, 158, 160, 162, 164, 166, 168};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(t.AnNiu(n).GetPicture().resourceId, pictures[n]) << n;
  // At full size no font changes.
  EXPECT_EQ(t.Level(0).GetFont().size, 9.75f);
  EXPECT_EQ(t.Level(1).GetFont().size, 9.75f);
  EXPECT_EQ(t.Cash(2).GetFont().size, 9.0f);
}

TEST(LayoutSeatArea, SmallTable) {
  Table s(kSmall);
  s.Seats();
  ExpectPlaces(s.T(), {
      {"ImgReplace(0)", AT(ImgReplace(0)), 539.0625, 0, 212, 87, false},
      {"ImgReplace(1)", AT(ImgReplace(1)), 539.0625, 0, 165, 68, false},
      {"Dravik", AT(Dravik), 718.75, 71.875, 75.78125, 113.28125, false},
      {"Tou(0)", AT(Tou(0)), 7.8125, 520.3125, 66.40625, 70.3125, true},
      {"Tou(1)", AT(Tou(1)), 5.46875, 10.15625, 54.6875, 48.4375, true},
      {"Tou(2)", AT(Tou(2)), 738.28125, 10.15625, 54.6875, 48.4375, true},
      {"ImgKuang(1)", AT(ImgKuang(1)), -3, 3, 98.4375, 82.03125, false},
      {"ImgKuang(2)", AT(ImgKuang(2)), 701.5625, 3, 98.4375, 82.03125, false},
      {"PicLocal(0)", AT(PicLocal(0)), 7.03125, 579.6875, 67.96875, 13.28125, false},
      {"PicLocal(1)", AT(PicLocal(1)), 95.4375, 68.75, 113.28125, 13.28125, false},
      {"PicLocal(2)", AT(PicLocal(2)), 587.5, 68.75, 113.28125, 13.28125, false},
      {"vshow1(1)", AT(vshow1(1)), 0.90625, 6.90625, 90.625, 74.21875, false},
      {"vshow1(2)", AT(vshow1(2)), 705.46875, 6.90625, 90.625, 74.21875, false},
      {"ImgShow(0) keeps its created size", AT(ImgShow(0)), 81.25, 537.5, 16, 14, false},
      {"ImgShow(1)", AT(ImgShow(1)), 25, 62.5, 12.5, 10.9375, false},
      {"ImgShow(2)", AT(ImgShow(2)), 759.375, 62.5, 12.5, 10.9375, false},
      {"ImCmd(0)", AT(ImCmd(0)), 2.6041667f, 0, 12.5, 10.9375, true},
      {"ImCmd(7)", AT(ImCmd(7)), 81.25, 0, 14.84375, 10.15625, true},
      {"AnNiu(0)", AT(AnNiu(0)), 445.3125, 574.21875, 39, 23, true},
      {"AnNiu(1)", AT(AnNiu(1)), 506.25, 551.5625, 47, 23, true},
      {"AnNiu(2)", AT(AnNiu(2)), 559.375, 551.171875, 47, 23, true},
      {"AnNiu(3)", AT(AnNiu(3)), 610.9375, 550, 47, 23, true},
      {"AnNiu(5)", AT(AnNiu(5)), 505.46875, 575.78125, 47, 23, true},
      {"AnNiu(8)", AT(AnNiu(8)), 661.71875, 575, 47, 23, true},
      {"Nid(1)", AT(Nid(1)), 128.90625, 10.15625, 161, 25, true},
      {"Cash(2)", AT(Cash(2)), 545.3125, 29.6875, 161, 17, true},
      {"Level(0)", AT(Level(0)), 141.40625, 582.03125, 161, 17, true},
      {"Location", AT(Location), 593.75, 522.65625, 161, 25, true},
      {"imgword1 takes picture 520's size", AT(imgword1), 496.484375, 514.0625, 42, 10, true},
      {"imgLocation", AT(imgLocation), 488.28125, 510.9375, 311, 39, true},
      {"OK(2)", AT(OK(2)), 710.9375, 218.75, 70, 29, false},
      {"Time_Img", AT(Time_Img), 718.75, 200.78125, 57, 41, false},
      {"Number", AT(Number), 744.53125, 225, 24, 24, true},
      {"Speak(1)", AT(Speak(1)), 90.4375, 257.8125, 81, 81, false},
      {"Speak(2)", AT(Speak(2)), 607.1875, 257.8125, 81, 81, false},
      {"Bank", AT(Bank), 539.0625, 520.3125, 46.875, 22.65625, true},
  }, "0.78125");
  MainForm& t = s.T();
  for (int n = 0; n < 12; ++n) EXPECT_TRUE(t.ImCmd(n).Stretch()) << n;
  EXPECT_TRUE(t.Speak(2).Stretch());
  EXPECT_EQ(t.imgLocation.GetPicture().resourceId, 876);
  EXPECT_EQ(t.imgword1.GetPicture().resourceId, 520);
  EXPECT_EQ(t.imgword2.GetPicture().resourceId, 521);
  EXPECT_EQ(t.AnNiu(0).GetPicture().resourceId, 524);
  EXPECT_EQ(t.AnNiu(2).GetPicture().resourceId, 285);
  // Names and the own coins keep their font; the rest 8 points.
  for (int seat = 0; seat < 3; ++seat) {
    EXPECT_EQ(t.Nid(seat).GetFont().size, 9.0f) << seat;
    EXPECT_EQ(t.Level(seat).GetFont().size, 8.0f) << seat;
    EXPECT_EQ(t.Cash(seat).GetFont().size, seat == 0 ? 9.0f : 8.0f) << seat;
    EXPECT_EQ(t.Level(seat).GetFont().name, u"宋体") << seat;
  }
}

TEST(LayoutSeatArea, MembersStartValuesAndTheFrontOrder) {
  Table s(1.0f);
  MainForm& t = s.T();
  s.c.login.g_sDialectIniPath = u"old.ini";
  s.c.props.g_bPropStopPending = -1;
  s.c.props.g_iSettlementStage = 1;
  s.c.interaction.g_aAnNiuHover.fill(true);
  t.Time_Img.SetVisible(true);
  t.bombPlayer.SetVisible(true);
  t.UcDiZhu.SetVisible(true);
  t.Waring(0).SetVisible(true);
  s.Seats();
  EXPECT_EQ(t.Waring.Indexes(), (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(t.Tou.Indexes(), (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(t.AnNiu.Count(), 9);
  for (auto* a : {&t.Nid, &t.Cash, &t.Level}) EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(t.OK.Count(), 3);
  EXPECT_EQ(s.c.interaction.g_aAnNiuState, (std::array<int16_t, 9>{0, 0, -1, 0, 0, 0, 0, 0, 0}));
  for (bool h : s.c.interaction.g_aAnNiuHover) EXPECT_FALSE(h);
  EXPECT_EQ(s.c.login.g_sDialectIniPath, u"");
  EXPECT_EQ(s.c.props.g_bPropStopPending, 0);
  EXPECT_EQ(s.c.props.g_iSettlementStage, 0);
  for (Control* k : std::vector<Control*>{&t.Time_Img, &t.bombPlayer, &t.UcDiZhu, &t.Waring(0), &t.Waring(1)})
    EXPECT_FALSE(k->Visible()) << ArrayNameUtf8(k->DisplayName());
  for (int seat : {1, 2}) {
    EXPECT_TRUE(t.vshow1(seat).Setting1()) << seat;
    EXPECT_EQ(t.Tou(seat).MousePointer(), t.Tou(0).MousePointer());
  }
  for (int n = 1; n < 12; ++n) {
    EXPECT_EQ(t.ImCmd(n).MousePointer(), vbCustom) << n;
    EXPECT_EQ(t.ImCmd(n).MouseIcon(), t.ImCmd(0).MouseIcon()) << n;
  }
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(t.AnNiu(n).MouseIcon(), t.AnNiu(0).MouseIcon()) << n;
  // The front calls in order: each stands above the one before; Bank ends
  // above every lightweight control of the table.
  std::vector<Control*> order = {&t.Tou(0), &t.Tou(1), &t.Tou(2)};
  for (int n = 1; n <= 8; ++n) order.push_back(&t.AnNiu(n));
  for (Control* k : std::vector<Control*>{&t.Location, &t.Time_Img, &t.Number, &t.imgword1, &t.imgword2, &t.Bank})
    order.push_back(k);
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(order[i]->ZPosition(), order[i - 1]->ZPosition()) << ArrayNameUtf8(order[i]->DisplayName());
  for (Control* k : t.Pic1.Children().FrontToBack()) {
    if (k->Windowed() || k == &t.Bank) continue;
    EXPECT_GT(k->ZPosition(), t.Bank.ZPosition()) << ArrayNameUtf8(k->DisplayName());
  }
}

TEST(LayoutSeatArea, AFailedLoadKeepsThePresetSize) {
  Table s(kSmall);
  s.c.desktop.resources.Remove(u"GIF", 285);  // AnNiu(2), first ready
  s.c.desktop.resources.Remove(u"GIF", 520);  // imgword1
  s.c.desktop.resources.Remove(u"GIF", 876);  // the room-title panel
  s.Seats();
  MainForm& t = s.T();
  EXPECT_FLOAT_EQ(t.AnNiu(2).Width(), 46.875f);
  EXPECT_FLOAT_EQ(t.AnNiu(2).Height(), 23.4375f);
  EXPECT_TRUE(t.AnNiu(2).GetPicture().IsNothing());
  EXPECT_FLOAT_EQ(t.imgword1.Width(), 46.875f);
  EXPECT_FLOAT_EQ(t.imgword1.Height(), 15.625f);
  EXPECT_EQ(t.imgLocation.GetPicture().designName, u"room panel");
  EXPECT_EQ(t.imgLocation.Width(), 398);
  EXPECT_EQ(t.AnNiu(3).Width(), 47);  // the others load as usual
}

// The room panel's buttons stand side by side, none over another, at both
// scales and with either of their pictures (at rest and under the pointer):
// the phrase buttons take their pictures' sizes and end where the
// storehouse button begins.
TEST(LayoutSeatArea, ThePhraseButtonsAndTheStorehouseStandApart) {
  struct Case {
    float scale;
    int32_t rest1, rest2, hover1, hover2;
  } cases[] = {{1.0f, 516, 517, 518, 519}, {kSmall, 520, 521, 522, 523}};
  auto apart = [](const Control& a, const Control& b) {
    return a.Left() + a.Width() <= b.Left() || b.Left() + b.Width() <= a.Left() || a.Top() + a.Height() <= b.Top() ||
           b.Top() + b.Height() <= a.Top();
  };
  for (const Case& k : cases) {
    Table s(k.scale);
    s.Seats();
    MainForm& t = s.T();
    for (bool hover : {false, true}) {
      if (hover) {
        ASSERT_TRUE(LoadResourcePicture(s.c, k.hover1, u"GIF", t.imgword1));
        ASSERT_TRUE(LoadResourcePicture(s.c, k.hover2, u"GIF", t.imgword2));
      }
      const std::string at = std::to_string(k.scale) + (hover ? " hover" : " at rest");
      ASSERT_EQ(t.imgword1.GetPicture().resourceId, hover ? k.hover1 : k.rest1) << at;
      EXPECT_TRUE(apart(t.imgword1, t.Bank)) << at << ": 短语一 ends at " << t.imgword1.Left() + t.imgword1.Width()
                                             << ", 仓库 begins at " << t.Bank.Left();
      EXPECT_TRUE(apart(t.imgword2, t.Bank)) << at << ": 短语二 ends at " << t.imgword2.Left() + t.imgword2.Width();
      EXPECT_TRUE(apart(t.imgword1, t.imgword2)) << at;
      EXPECT_TRUE(apart(t.Bank, t.Location)) << at;
      // On the room panel.
      for (const Control* b : {static_cast<const Control*>(&t.imgword1), static_cast<const Control*>(&t.imgword2),
                               static_cast<const Control*>(&t.Bank)}) {
        EXPECT_GE(b->Left(), t.imgLocation.Left()) << at;
        EXPECT_LE(b->Top() + b->Height(), t.imgLocation.Top() + t.imgLocation.Height()) << at;
      }
    }
  }
}

TEST(LayoutPlayArea, FullSizeTable) {
  Table s(1.0f);
  s.Seats().Play();
  ExpectPlaces(s.T(), {
      {"imgCardMove", AT(imgCardMove), 0, 0, 80, 108, false},
      {"imgDravik(0)", AT(imgDravik(0)), 925, 156, 50, 75, true},
      {"imgDravik(1)", AT(imgDravik(1)), 937.5, 156, 50, 75, false},
      {"imgDravik(2)", AT(imgDravik(2)), 950, 156, 50, 75, false},
      {"imgDravik(3)", AT(imgDravik(3)), 962.5, 156, 50, 75, false},
      {"Time_Img", AT(Time_Img), 920, 257, 62, 58, false},
      {"Number", AT(Number), 946, 283, 27, 24, true},
      {"Operation(0)", AT(Operation(0)), 400, 470, 69, 23, false},
      {"Operation(1)", AT(Operation(1)), 489.7f, 470, 69, 23, false},
      {"Operation(2)", AT(Operation(2)), 579.4f, 470, 69, 23, false},
      {"Operation(3)", AT(Operation(3)), 970, 627, 54, 23, false},
      {"Operation(4)", AT(Operation(4)), 970, 604, 54, 23, false},
      {"Operation(5)", AT(Operation(5)), 970, 581, 54, 23, false},
      {"imgDipai(0)", AT(imgDipai(0)), 415, 105, 82, 108, false},
      {"imgDipai(1)", AT(imgDipai(1)), 527, 105, 82, 108, false},
      {"imgDipaiTask", AT(imgDipaiTask), 480, 113, 90, 60, true},
      {"btnJiaofen(0)", AT(btnJiaofen(0)), 360, 470, 60, 40, false},
      {"btnJiaofen(1)", AT(btnJiaofen(1)), 432, 470, 60, 40, false},
      {"btnJiaofen(2)", AT(btnJiaofen(2)), 504, 470, 60, 40, false},
      {"btnJiaofen(3)", AT(btnJiaofen(3)), 576, 470, 60, 40, false},
      {"imgDravikkuang(3)", AT(imgDravikkuang(3)), 0, 0, 80, 108, false},
      {"imgBeishu_o", AT(imgBeishu_o), 8, 608, 80, 40, true},
      {"lblBeishu", AT(lblBeishu), 48, 616, 36, 28, true},
      {"imgDifen", AT(imgDifen), 8, 566, 80, 40, true},
      {"lblDifen_o", AT(lblDifen_o), 40, 576, 36, 28, true},
      {"Imgwealth", AT(Imgwealth), 8, 608, 80, 40, false},
      {"lbwealth", AT(lbwealth), 58, 616, 36, 28, false},
      // The ticker's 12-pixel lines grow to a line of their 9-point font
      // and its frame; the second still overlaps the first by a pixel.
      {"Sysmsg(0)", AT(Sysmsg(0)), 312, 693, 281, 17, true},
      {"Sysmsg(1)", AT(Sysmsg(1)), 312, 709, 281, 17, true},
      {"Lbchat", AT(Lbchat), 594, 695, 25, 33, true},
      {"sc_chat(0)", AT(sc_chat(0)), 594, 695, 12, 11, true},
      {"sc_chat(1)", AT(sc_chat(1)), 594, 717.5, 12, 11, true},
      {"Chat", AT(Chat), 312, 728, 250, 26, true},
      {"Bird", AT(Bird), 938, 682, 75, 74, true},
      {"WebBrowser1", AT(WebBrowser1), 939, 683, 79, 78, true},
      {"imgAd2", AT(imgAd2), 360, 8, 300, 75, true},
      {"WebBrowser2", AT(WebBrowser2), 360, 8, 300, 75, true},
      {"lbfont(0)", AT(lbfont(0)), 424, 280, 90, 15, false},  // sized to its note
      {"lbfont(2)", AT(lbfont(2)), 424, 344, 84, 15, false},
      {"vcap1", AT(vcap1), 10, 661, 85, 83, false},
      {"Proponeself", AT(Proponeself), 0, 651, 100, 118, true},
  }, "1.0");
  MainForm& t = s.T();
  EXPECT_FALSE(t.imgCardMove.Stretch());
  EXPECT_FALSE(t.imgDipaiTask.Stretch());
  EXPECT_EQ(t.sc_chat(0).GetPicture().resourceId, 201);
  EXPECT_EQ(t.sc_chat(1).GetPicture().resourceId, 202);
  EXPECT_EQ(t.btnJiaofen(3).GetPicture(), t.Operation(2).GetPicture());
  const int operations[6] = {178, 181, 184, 187, 189, 191};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.Operation(i).GetPicture().resourceId, operations[i]) << i;
    EXPECT_FALSE(t.Operation(i).Enabled()) << i;
  }
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.btnJiaofen(i).Enabled()) << i;
  EXPECT_EQ(t.GetFont().size, 10.0f);
  EXPECT_EQ(t.lbwealth.GetFont().size, 18.0f);
  EXPECT_EQ(t.lblBeishu.GetFont().size, 9.0f);
}

TEST(LayoutPlayArea, SmallTable) {
  Table s(kSmall);
  // As the start-up leaves the ticker on the small table.
  s.T().Sysmsg(0).style.font.size = s.T().Sysmsg(1).style.font.size = 8;
  s.Seats().Play();
  ExpectPlaces(s.T(), {
      {"imgCardMove", AT(imgCardMove), 0, 0, 62.5, 84.375, false},
      {"imgDravik(1)", AT(imgDravik(1)), 732.421875, 121.875, 39.0625, 58.59375, false},
      {"Time_Img", AT(Time_Img), 718.75, 200.78125, 54.6875, 51.5625, false},
      {"Number", AT(Number), 744.53125, 225, 21.09375, 21.875, true},
      {"Operation(0)", AT(Operation(0)), 312.5, 367.1875, 54, 18, false},
      {"Operation(1)", AT(Operation(1)), 382.7f, 367.1875, 54, 18, false},
      {"Operation(2)", AT(Operation(2)), 452.9f, 367.1875, 54, 18, false},
      {"Operation(3)", AT(Operation(3)), 757.8125, 489.8125, 42, 18, false},
      {"Operation(5)", AT(Operation(5)), 757.8125, 453.8125, 42, 18, false},
      {"imgDipai(0)", AT(imgDipai(0)), 324.21875, 82.03125, 64.0625, 84.375, false},
      {"imgDipai(1)", AT(imgDipai(1)), 418.28125, 82.03125, 64.0625, 84.375, false},
      {"btnJiaofen(3)", AT(btnJiaofen(3)), 450, 367.1875, 46.875, 31.25, false},
      {"imgDifen", AT(imgDifen), 6.25, 475 - 1.05f * 31.25f, 62.5, 31.25, true},
      // A line of the 8-point font with the frame (14 + 2 pixels), where
      // 11y is 8.6; the lines overlap by their frame, not by 3y.
      {"Sysmsg(0)", AT(Sysmsg(0)), 243.75, 539.0625, 219.53125, 16, true},
      {"Sysmsg(1)", AT(Sysmsg(1)), 243.75, 554.0625, 219.53125, 16, true},
      {"Lbchat", AT(Lbchat), 464.0625, 542.96875, 19.53125, 25.78125, true},
      {"sc_chat(0)", AT(sc_chat(0)), 464.84375, 542.96875, 9, 9, true},
      {"sc_chat(1)", AT(sc_chat(1)), 464.0625, 564.84375, 9, 9, true},
      // A line of the 9-point font (15 + 2 pixels), where 10y is 7.8.
      {"Chat", AT(Chat), 243.75, 570.3125, 195.3125, 17, true},
      {"lbfont(1)", AT(lbfont(1)), 321.25, 243.75, 84, 15, false},
      {"vcap1", AT(vcap1), 7.8125, 515.3125, 66.40625, 64.84375, false},
      {"Proponeself", AT(Proponeself), -2.1875, 505.3125, 81.40625, 99.84375, true},
  }, "0.78125");
  MainForm& t = s.T();
  EXPECT_TRUE(t.imgCardMove.Stretch());
  EXPECT_TRUE(t.imgDipaiTask.Stretch());
  EXPECT_EQ(t.sc_chat(0).GetPicture().resourceId, 203);
  EXPECT_EQ(t.sc_chat(1).GetPicture().resourceId, 204);
  EXPECT_EQ(t.btnJiaofen(3).GetPicture().resourceId, 484);
  EXPECT_EQ(t.lblBeishu.GetFont().size, 12.0f);
  EXPECT_EQ(t.lblDifen_o.GetFont().size, 12.0f);
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(t.imgDravik(i).Left() - t.imgDravik(i - 1).Left(), 9.765625, 1e-4) << i;
}

TEST(LayoutPlayArea, MembersFlagsAndTheCardSlots) {
  for (float scale : {1.0f, kSmall}) {
    Table s(scale);
    s.c.interaction.g_aOperationHover.fill(true);
    s.c.interaction.g_aJiaofenHover.fill(true);
    s.c.layout.g_aWealthFactor.fill(3);
    s.Seats().Play();
    MainForm& t = s.T();
    SCOPED_TRACE(scale);
    EXPECT_EQ(t.imgDravik.Count(), 4);
    EXPECT_EQ(t.Operation.Count(), 6);
    EXPECT_EQ(t.imgDipai.Count(), 2);
    EXPECT_EQ(t.btnJiaofen.Count(), 4);
    EXPECT_EQ(t.imgDravikkuang.Count(), 4);
    for (bool h : s.c.interaction.g_aOperationHover) EXPECT_FALSE(h);
    for (bool h : s.c.interaction.g_aJiaofenHover) EXPECT_FALSE(h);
    for (int16_t w : s.c.layout.g_aWealthFactor) EXPECT_EQ(w, 0);
    struct Row {
      ControlArray<Image>* slots;
      float width, height;
    } rows[] = {{&t.cardImage0, 90, 120}, {&t.cardImage1, 80, 108}, {&t.cardImage2, 80, 108}};
    for (const Row& r : rows) {
      ASSERT_EQ(r.slots->Indexes().size(), 27u);
      for (int i = 0; i <= 26; ++i) {
        Image& slot = (*r.slots)(i);
        EXPECT_FALSE(slot.Visible()) << i;
        EXPECT_FLOAT_EQ(slot.Width(), r.width * scale) << i;
        EXPECT_FLOAT_EQ(slot.Height(), r.height * scale) << i;
        EXPECT_EQ(slot.Left(), (*r.slots)(0).Left()) << i;
        EXPECT_EQ(slot.Top(), (*r.slots)(0).Top()) << i;
      }
    }
  }
}

TEST(LayoutPlayArea, TheCameraStepsStayBehindTheVideoSwitches) {
  struct Case {
    const char* label;
    int16_t videoOff, videoOn;
    VideoCamera camera;
    std::vector<std::u16string> before0, before1;
    int16_t capturing;
    std::vector<std::u16string> after0, after1;
    bool shown;    // the own camera over the own avatar
    int opens;     // times the device was opened
  } cases[] = {
      {"the start-up's switches: nothing happens", -1, 0, VideoCamera::Model, {}, {u"正在连接服务器..."}, 7, {},
       {u"正在连接服务器..."}, false, 0},
      {"video off, setting on", -1, -1, VideoCamera::Model, {}, {}, 7, {}, {}, false, 0},
      {"no camera, empty ticker", 0, -1, VideoCamera::None, {}, {}, 0, {u"您没有视频设备或您的视频源正在使用。"}, {}, false, 1},
      {"no camera, first line held", 0, -1, VideoCamera::None, {u"a"}, {}, 0, {u"a"},
       {u"您没有视频设备或您的视频源正在使用。"}, false, 1},
      {"a camera in use, both lines held", 0, -1, VideoCamera::Busy, {u"a"}, {u"b"}, 0, {u"b"},
       {u"您没有视频设备或您的视频源正在使用。"}, false, 1},
      {"a camera: it opens and starts", 0, -1, VideoCamera::Model, {}, {}, -1, {}, {}, true, 1},
      {"video on, setting off: opened, not started", 0, 0, VideoCamera::Model, {}, {}, 7, {}, {}, false, 1},
  };
  for (const Case& k : cases) {
    Table s(1.0f);
    MainForm& t = s.T();
    t.vcap1.SetCamera(CameraChoice{k.camera, {}});
    s.c.video.g_bVideoOff = k.videoOff;
    s.c.core.g_bVideoOn = k.videoOn;
    s.c.video.g_bCapturing = 7;
    for (const auto& line : k.before0) t.Sysmsg(0).AddItem(line);
    for (const auto& line : k.before1) t.Sysmsg(1).AddItem(line);
    const int opensBefore = t.vcap1.DeviceOpens();
    s.Seats().Play();
    EXPECT_EQ(s.c.video.g_bCapturing, k.capturing) << k.label;
    EXPECT_EQ(t.Sysmsg(0).Items(), k.after0) << k.label;
    EXPECT_EQ(t.Sysmsg(1).Items(), k.after1) << k.label;
    EXPECT_EQ(t.vcap1.Visible(), k.shown) << k.label;
    EXPECT_EQ(t.PicLocal(0).Visible(), k.shown) << k.label;
    EXPECT_EQ(t.vcap1.DeviceOpens() - opensBefore, k.opens) << k.label;
    EXPECT_EQ(t.vcap1.Left(), t.Tou(0).Left()) << k.label;
    t.vcap1.CloseDevice();
  }
}

// The start-up lays out both areas, at each screen size.
TEST(LayoutStartup, BothAreasAtEachScreen) {
  struct Case {
    ScreenInfo screen;
    float operation2Left, anNiu0Top, imgKuang2Left;
  } cases[] = {
      {{1280, 1024, 32}, 579.4f, 730, 898},
      {{800, 600, 32}, 452.9f, 574.21875f, 701.5625f},
  };
  for (const Case& k : cases) {
    char tmpl[] = "/tmp/qv-layout-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    {
      ClientOptions o;
      o.runStartup = true;
      o.screen = k.screen;
      Client c(o);
      c.process.SetAppPath(dir.string());
      c.process.SetInstanceLockPath((dir / "instance.lock").string());
      static_cast<FakeWindowDirectory*>(c.windows.get())->Add(u"Dravik山庄");
      c.process.SetCommandLine("ab12$pw$127.0.0.1$4000$新手房$3$$$$$0$$$0$0$");
      MainForm& t = c.forms.MainForm();
      SCOPED_TRACE(k.screen.widthPx);
      EXPECT_TRUE(t.Visible());
      EXPECT_EQ(t.AnNiu.Count(), 9);
      EXPECT_EQ(t.Tou.Count(), 3);
      EXPECT_EQ(t.cardImage2.Count(), 27);
      EXPECT_NEAR(t.Operation(2).Left(), k.operation2Left, 1e-3);
      EXPECT_NEAR(t.AnNiu(0).Top(), k.anNiu0Top, 1e-3);
      EXPECT_NEAR(t.ImgKuang(2).Left(), k.imgKuang2Left, 1e-3);
      EXPECT_TRUE(t.Sysmsg(1).Visible());
      EXPECT_EQ(t.Sysmsg(1).List(0), u"正在连接服务器...");
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace qv
