#include "platform/ui/ui_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui_picture.h"
#include "support/print.h"
#include "tests/platform/ui/ui_test_form.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Controls : ::testing::Test, UiFixture {
  TestForm& f = NewForm();

  std::vector<std::string> BoardOrder() const {
    std::vector<std::string> out;
    for (const Control* c : f.Board.Children().FrontToBack()) out.push_back(TextToUtf8(c->DisplayName()));
    return out;
  }
  static int ErrorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const RuntimeError& e) {
      return e.number;
    }
    return 0;
  }
};

TEST_F(Controls, ALoadedArrayMemberCopiesMemberZeroAsItStandsAndStartsHidden) {
  Image& zero = f.Cards(0);
  zero.SetStretch(true);
  zero.Move(12.5f, 666, 85, 90);
  zero.SetPicture(Picture::FromResource(240, 70, 62));
  zero.SetMousePointer(vbCustom);
  zero.SetMouseIcon(Picture::FromDesign(u"hand", 32, 32));
  zero.SetToolTipText(u"tip");
  zero.SetVisible(true);
  Image& one = f.Cards.Load(1);
  zero.SetLeft(500);  // later changes of member 0 stay its own
  EXPECT_EQ(one.Index(), 1);
  EXPECT_EQ(one.DisplayName(), u"Cards(1)");
  EXPECT_EQ(one.Left(), 12.5f);
  EXPECT_EQ(one.Top(), 666);
  EXPECT_EQ(one.Width(), 85);
  EXPECT_EQ(one.Height(), 90);
  EXPECT_TRUE(one.Stretch());
  EXPECT_EQ(one.GetPicture(), zero.GetPicture());
  EXPECT_EQ(one.MousePointer(), vbCustom);
  EXPECT_EQ(one.MouseIcon().designName, u"hand");
  EXPECT_EQ(one.ToolTipText(), u"tip");
  EXPECT_EQ(&one.container(), &f.Board);
  EXPECT_FALSE(one.Visible());
  EXPECT_EQ(one.ZPosition(), 1);  // in front of its layer, below the picture box

  ControlArray<Label> names{f.Board, u"Nid"};
  names(0).style.font = Font{u"宋体", 9.75f, true, 134};
  names(0).SetCaption(u"甲");
  names(0).SetForeColor(0xFFFFFF);
  Label& nid2 = names.Load(2);
  EXPECT_EQ(nid2.GetFont(), names(0).GetFont());
  EXPECT_EQ(nid2.ForeColor(), 0xFFFFFFu);
  EXPECT_EQ(names.Indexes(), (std::vector<int16_t>{0, 2}));
  EXPECT_EQ(names.UBound(), 2);
  EXPECT_EQ(names.Count(), 2);
}

TEST_F(Controls, AMissingIndexIsError340AndDesignMembersStay) {
  f.Cards.Load(1);
  struct Case {
    const char* what;
    std::function<void()> act;
    int error;
  };
  const Case cases[] = {
      {"read a member never loaded", [&] { f.Cards(5).Visible(); }, 340},
      {"negative index", [&] { f.Cards(-1); }, 340},
      {"index beyond 16 bits", [&] { f.Cards(40000); }, 340},
      {"unload a member never loaded", [&] { f.Cards.Unload(7); }, 340},
      {"load a member twice", [&] { f.Cards.Load(1); }, 360},
      {"unload a design member", [&] { f.Cards.Unload(0); }, 362},
      {"unload a run-time member", [&] { f.Cards.Unload(1); }, 0},
      {"read it afterwards", [&] { f.Cards(1); }, 340},
      {"load it again", [&] { f.Cards.Load(1); }, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.act), c.error) << c.what;
  EXPECT_TRUE(f.Cards.Exists(1));
  EXPECT_FALSE(f.Cards.Exists(2));
}

TEST_F(Controls, AMemberMayUnloadItselfFromItsOwnHandler) {
  f.Cards(0).SetVisible(true);
  f.Cards.Load(3).SetVisible(true);
  f.Cards.on.Click = [&](int16_t i) {
    f.Cards.Unload(i);
    log.push_back("after unload " + std::to_string(i));
  };
  EXPECT_TRUE(ui.Click(f.Cards(3)));
  EXPECT_THAT(log, ElementsAre("Cards_MouseDown 3 b1 675,900", "after unload 3"));
  EXPECT_FALSE(f.Cards.Exists(3));
}

TEST_F(Controls, WindowedControlsStayAboveLightweightOnesWhateverZOrderCallsAreMade) {
  struct Step {
    const char* call;
    std::function<void()> act;
    std::vector<std::string> order;  // frontmost first
  };
  const Step steps[] = {
      {"design order", [] {}, {"Panel", "Front", "Cards(0)", "Note", "Back"}},
      {"Back.ZOrder 0", [&] { f.Back.ZOrder(0); }, {"Panel", "Back", "Front", "Cards(0)", "Note"}},
      {"Panel.ZOrder 1", [&] { f.Panel.ZOrder(1); }, {"Panel", "Back", "Front", "Cards(0)", "Note"}},
      {"Front.ZOrder 1", [&] { f.Front.ZOrder(1); }, {"Panel", "Back", "Cards(0)", "Note", "Front"}},
      {"Note.ZOrder 0", [&] { f.Note.ZOrder(0); }, {"Panel", "Note", "Back", "Cards(0)", "Front"}},
      {"load Cards(1)", [&] { f.Cards.Load(1); }, {"Panel", "Cards(1)", "Note", "Back", "Cards(0)", "Front"}},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(BoardOrder(), s.order) << s.call;
  }
  EXPECT_EQ(f.Note.ZPosition(), 2);
}

TEST_F(Controls, HitTestingPicksTheTopmostVisibleEnabledControlAcrossLayersAndContainers) {
  // Window pixels; the board starts at (40, 20).
  struct Step {
    const char* what;
    std::function<void()> act;
    float xPx, yPx;
    const char* expected;  // nullptr: the window's own surface
  };
  const Step steps[] = {
      {"image over label and image", [] {}, 200, 150, "Front"},
      {"label brought to the front", [&] { f.Note.ZOrder(0); }, 200, 150, "Note"},
      {"label hidden", [&] { f.Note.SetVisible(false); }, 200, 150, "Front"},
      {"image disabled", [&] { f.Front.SetEnabled(false); }, 200, 150, "Back"},
      {"lightweight image on top of its layer", [&] { f.Back.ZOrder(0); }, 560, 150, "Inner"},
      {"picture box over the image brought forward", [&] { f.Back.SetLeft(500); }, 560, 150, "Inner"},
      {"inside the box, beside its child", [] {}, 700, 250, "Panel"},
      {"the board itself", [] {}, 45, 25, "Board"},
      {"outside the board", [] {}, 10, 10, nullptr},
      {"a hidden container hides its children", [&] { f.Panel.SetVisible(false); }, 560, 150, "Back"},
  };
  for (const auto& s : steps) {
    s.act();
    Control* hit = desktop.HitTest(f, s.xPx * 15, s.yPx * 15);
    std::string name = hit ? TextToUtf8(hit->DisplayName()) : "(surface)";
    EXPECT_EQ(name, s.expected ? s.expected : "(surface)") << s.what << "\n" << ui.Dump(f);
  }
}

TEST_F(Controls, MouseEventsReportTwipsFromTheControlsOwnCorner) {
  f.Cards(0).SetVisible(true);  // at (50, 420) window pixels, in a pixel container
  ASSERT_TRUE(ui.ClickAt(f, 60 * 15, 430 * 15));
  f.Note.ZOrder(0);  // at (190, 140)
  ASSERT_TRUE(ui.MoveAt(f, 200 * 15, 150 * 15));
  ASSERT_TRUE(ui.ClickAt(f, 10 * 15, 12 * 15, vbRightButton));  // the window's own surface
  EXPECT_THAT(log, ElementsAre("Cards_MouseDown 0 b1 150,150", "Cards_Click 0", "Note_MouseMove 150,150",
                               "Form_MouseDown b2 150,180"));
}

TEST_F(Controls, InputToAHiddenOrDisabledControlOrContainerIsDropped) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"control hidden", [&] { f.Cards(0).SetVisible(false); }},
      {"control disabled", [&] { f.Cards(0).SetEnabled(false); }},
      {"container hidden", [&] { f.Board.SetVisible(false); }},
      {"container disabled", [&] { f.Board.SetEnabled(false); }},
  };
  for (const auto& c : cases) {
    f.Board.SetVisible(true);
    f.Board.SetEnabled(true);
    f.Cards(0).SetVisible(true);
    f.Cards(0).SetEnabled(true);
    c.prepare();
    log.clear();
    EXPECT_FALSE(ui.Click(f.Cards(0))) << c.what;
    EXPECT_FALSE(ui.MoveOver(f.Cards(0), 10, 10)) << c.what;
    EXPECT_TRUE(log.empty()) << c.what;
  }
}

TEST_F(Controls, AnImageWithoutStretchTakesTheSizeOfEachPictureInItsContainersUnits) {
  desktop.resources.AddSized(u"GIF", 280, 70, 29);
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 17, 0, 16, 0, 0, 0, 0};
  desktop.resources.AddData(u"GIF", 571, gif);
  desktop.resources.AddData(u"GIF", 9, {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f', '!'});
  struct Case {
    const char* what;
    Image* image;
    bool stretch;
    int id;
    bool loaded;
    float width, height;
  };
  f.Back.SetStretch(false);
  f.Front.SetStretch(true);
  f.Inner.SetStretch(false);
  const Case cases[] = {
      {"pixels", &f.Back, false, 280, true, 70, 29},
      {"twips", &f.Inner, false, 280, true, 1050, 435},
      {"stretch keeps its size", &f.Front, true, 280, true, 50, 50},
      {"read from GIF data", &f.Back, false, 571, true, 17, 16},
      {"no such resource: unchanged", &f.Back, false, 180, false, 17, 16},
      {"not a picture: unchanged", &f.Back, false, 9, false, 17, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadResourcePicture(desktop.resources, c.id, u"GIF", *c.image), c.loaded) << c.what;
    EXPECT_EQ(c.image->Width(), c.width) << c.what;
    EXPECT_EQ(c.image->Height(), c.height) << c.what;
  }
  EXPECT_EQ(f.Back.GetPicture().resourceId, 571);
  // Switching stretch off gives a stretched image its picture's size at once.
  f.Front.SetStretch(false);
  EXPECT_EQ(f.Front.Width(), 70);
  // A picture box with AutoSize does the same; a window keeps its size.
  f.Panel.SetAutoSize(true);
  EXPECT_TRUE(LoadResourcePicture(desktop.resources, 571, u"GIF", f.Panel));
  EXPECT_EQ(f.Panel.Width(), 17);
  EXPECT_TRUE(LoadResourcePicture(desktop.resources, 571, u"GIF", f));
  EXPECT_EQ(f.Width(), 15000);
  Picture held;
  EXPECT_FALSE(LoadResourcePicture(desktop.resources, 572, u"GIF", held));
  EXPECT_TRUE(held.IsNothing());
}

TEST_F(Controls, ListItemsClicksAndDoubleClicks) {
  f.Items.AddItem(u"你好");
  f.Items.AddItem(u"再见");
  f.Items.AddItem(u"第一", 0);
  EXPECT_EQ(f.Items.ListCount(), 3);
  EXPECT_EQ(f.Items.ListIndex(), -1);
  EXPECT_EQ(f.Items.List(0), u"第一");
  EXPECT_EQ(f.Items.List(7), u"");
  ASSERT_TRUE(ui.ClickItem(f.Items, 1));
  ASSERT_TRUE(ui.DblClickItem(f.Items, 2));
  EXPECT_THAT(log, ElementsAre("Items_Click 1", "Items_Click 2", "Items_DblClick 2"));
  EXPECT_EQ(f.Items.Text(), u"再见");
  f.Items.RemoveItem(0);
  EXPECT_EQ(f.Items.ListIndex(), 1);
  EXPECT_EQ(ErrorOf([&] { f.Items.SetListIndex(2); }), 380);
  f.Items.Clear();
  EXPECT_EQ(f.Items.ListIndex(), -1);
  f.Items.SetVisible(false);
  EXPECT_FALSE(ui.DblClickItem(f.Items, 0));
}

TEST_F(Controls, APressOnARowSelectsTheItemUnderThePointerBeforeClickAndDoubleClick) {
  for (const char16_t* t : {u"一", u"二", u"三"}) f.Items.AddItem(t);
  const float row = static_cast<float>(f.Items.RowHeight()) * kTwipsPerPixel;
  // The press alone selects, quietly; the click at its release reports it.
  ASSERT_TRUE(desktop.MouseDown(f.Items, vbLeftButton, 0, 300, 15 + row * 2.5f));
  EXPECT_EQ(f.Items.ListIndex(), 2);
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(ui.ClickControlAt(f.Items, 300, 15 + row * 1.5f));
  ASSERT_TRUE(ui.DblClickItem(f.Items, 0));
  EXPECT_THAT(log, ElementsAre("Items_Click 1", "Items_Click 0", "Items_DblClick 0"));
  // Below the last item, or with the right button, the selection stays.
  ASSERT_TRUE(ui.ClickControlAt(f.Items, 300, 15 + row * 4.5f));
  ASSERT_TRUE(ui.ClickControlAt(f.Items, 300, 15 + row * 1.5f, vbRightButton));
  EXPECT_EQ(f.Items.ListIndex(), 0);
}

// Twelve items in a list of six full rows (100 pixels, rows of 15).
TEST_F(Controls, AListScrollsNoFurtherThanItsLastFullPageByBarWheelAndKeys) {
  for (int i = 0; i < 12; ++i) f.Items.AddItem(u"行" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
  ASSERT_EQ(f.Items.PageRows(), 6);
  ASSERT_TRUE(f.Items.HasScrollBar());
  const ListBox::BarPlace bar = f.Items.ScrollBar();
  const float barX = static_cast<float>(bar.track.left + 2) * kTwipsPerPixel;
  auto press = [&](float yPx) {
    desktop.MouseDown(f.Items, vbLeftButton, 0, barX, yPx * kTwipsPerPixel);
    desktop.MouseUp(f.Items, vbLeftButton, 0, barX, yPx * kTwipsPerPixel);
  };
  auto pressRow = [&](float row) {  // left of the bar, inside the frame
    const float y = (1 + row * static_cast<float>(f.Items.RowHeight())) * kTwipsPerPixel;
    desktop.MouseDown(f.Items, vbLeftButton, 0, 300, y);
    desktop.MouseUp(f.Items, vbLeftButton, 0, 300, y);
  };
  auto key = [&](int16_t code) { ui.PressKey(f, code); };
  struct Case {
    const char* label;
    std::function<void()> act;
    int top, selected;
  };
  const Case cases[] = {
      {"the newest item as the top one shows the last page", [&] { f.Items.SetTopIndex(11); }, 6, -1},
      {"the wheel turned away from the user scrolls up three rows",
       [&] { desktop.MouseWheel(f.Items, 1, 0, 300, 300); }, 3, -1},
      {"and stops at the first row", [&] { desktop.MouseWheel(f.Items, 5, 0, 300, 300); }, 0, -1},
      {"the wheel turned back", [&] { desktop.MouseWheel(f.Items, -1, 0, 300, 300); }, 3, -1},
      {"a press on the bar below the thumb pages down", [&] { press(97); }, 6, -1},
      {"a press above the thumb pages up", [&] { press(3); }, 0, -1},
      {"the thumb dragged to the bottom",
       [&] {
         const ListBox::BarPlace b = f.Items.ScrollBar();
         const float from = static_cast<float>(b.thumb.top + 2) * kTwipsPerPixel;
         desktop.MouseDown(f.Items, vbLeftButton, 0, barX, from);
         desktop.MouseMove(f.Items, vbLeftButton, 0, barX, from + 40 * kTwipsPerPixel);
         desktop.MouseMove(f.Items, vbLeftButton, 0, barX, from + 200 * kTwipsPerPixel);
         desktop.MouseUp(f.Items, vbLeftButton, 0, barX, from + 200 * kTwipsPerPixel);
       },
       6, -1},
      {"a press on the third row shown selects the item there, counted from the top one",
       [&] { pressRow(2.5f); }, 6, 8},
      {"Home selects the first item and shows it", [&] { key(36); }, 0, 0},
      {"Down moves the selection", [&] { key(40); }, 0, 1},
      {"PgDn moves it a page less a row", [&] { key(34); }, 1, 6},
      {"End selects the last item at the bottom", [&] { key(35); }, 6, 11},
      {"Up keeps the page while the item shows", [&] { key(38); }, 6, 10},
      {"PgUp", [&] { key(33); }, 5, 5},
  };
  f.Items.SetFocus();
  for (const Case& k : cases) {
    k.act();
    EXPECT_EQ(f.Items.TopIndex(), k.top) << k.label;
    EXPECT_EQ(f.Items.ListIndex(), k.selected) << k.label;
  }
  // A higher list shows more of the rows above its last item.
  f.Items.SetTopIndex(11);
  f.Items.SetHeight(152 * kTwipsPerPixel);
  EXPECT_EQ(f.Items.TopIndex(), 2);
  f.Items.SetHeight(400 * kTwipsPerPixel);
  EXPECT_EQ(f.Items.TopIndex(), 0);
  EXPECT_FALSE(f.Items.HasScrollBar());
}

TEST_F(Controls, AOneLineTextBoxScrollsSoThatTheCaretAndTheTextsEndStayInside) {
  // 200 pixels less the margins: 32 columns of 6 pixels at 9 points.
  ASSERT_FLOAT_EQ(f.Input.TextWidthPx(), 195);
  f.Input.SetFocus();
  for (int i = 0; i < 40; ++i) f.Input.TakeCharacter('a');
  EXPECT_EQ(f.Input.ScrollStart(), 8) << "the caret at the right edge";
  f.Input.SetSelStart(0);
  EXPECT_EQ(f.Input.ScrollStart(), 0) << "the caret at the start shows the start";
  f.Input.SetSelStart(40);
  EXPECT_EQ(f.Input.ScrollStart(), 8);
  for (int i = 0; i < 5; ++i) f.Input.TakeCharacter(8);
  EXPECT_EQ(f.Input.ScrollStart(), 3) << "a shorter text comes back to the right edge";
  for (int i = 0; i < 10; ++i) f.Input.TakeCharacter(8);
  EXPECT_EQ(f.Input.ScrollStart(), 0);
  // A CJK character is two columns.
  f.Input.SetText(u"");
  f.Input.SetSelText(std::u16string(20, u'字'));
  EXPECT_EQ(f.Input.ScrollStart(), 4);
  f.Input.SetText(u"");
  EXPECT_EQ(f.Input.ScrollStart(), 0);
}

TEST_F(Controls, TextMeasuresInPixelsAndColumnsAndTheAutoSizedLabel) {
  struct Case {
    float points;
    int32_t px, row;
  };
  for (const Case& k : {Case{9, 12, 15}, Case{8, 11, 14}, Case{12, 16, 20}, Case{6, 9, 11}, Case{2, 9, 11}}) {
    EXPECT_EQ(FontPx(Font{u"宋体", k.points}), k.px) << k.points;
    EXPECT_EQ(RowHeightPx(Font{u"宋体", k.points}), k.row) << k.points;
  }
  EXPECT_EQ(TextColumns(u"玩家昵称"), 8);
  EXPECT_EQ(TextColumns(u"Bob说：hi"), 9);
  // A label in a pixel container and one in twips, each as its caption.
  Label& inPixels = f.Note;
  inPixels.SetAutoSize(true);
  inPixels.SetCaption(u"玩家昵称");
  EXPECT_EQ(inPixels.Width(), 48);
  EXPECT_EQ(inPixels.Height(), 15);
  Label inTwips{f, u"Caption", {300, 25, 0, 0}};
  inTwips.style.font.size = 12;
  inTwips.SetAutoSize(true);
  inTwips.SetCaption(u"Quonvale");
  EXPECT_EQ(inTwips.Width(), 64 * 15);
  EXPECT_EQ(inTwips.Height(), 20 * 15);
  EXPECT_EQ(inTwips.Left(), 300);
}

TEST_F(Controls, TheDumpShowsKindGeometryVisibilityPictureAndZPosition) {
  f.SetCaption(u"桌面");
  f.Note.SetCaption(u"第一");
  f.Cards(0).SetPicture(Picture::FromResource(18, 90, 120));
  std::string dump = ui.Dump(f);
  EXPECT_THAT(dump, HasSubstr("TestForm hWnd="));
  EXPECT_THAT(dump, HasSubstr("caption=\"桌面\""));
  EXPECT_THAT(dump, HasSubstr("  Board PictureBox (600,300 13500x9000) visible z="));
  EXPECT_THAT(dump, HasSubstr("    Note Label (150,120 100x40) visible z=3 caption=\"第一\""));
  EXPECT_THAT(dump, HasSubstr("    Cards(0) Image (10,400 90x120) visible z=2 pic=#18 90x120"));
  EXPECT_THAT(dump, HasSubstr("      Inner Image"));
}

}  // namespace
}  // namespace qv::test
