#include "table/layout/layout.h"

#include <algorithm>

#include "chat/chat.h"
#include "core/client.h"
#include "core/main_form.h"
#include "table/interaction/action_buttons.h"

namespace qv {

namespace {

void ToFront(Control& control) { control.ZOrder(0); }

// A one-line list or text box is never lower than a line of its own font
// inside its frame (a list's row in its one-pixel frame, a text box's line
// in its margins): where the table's numbers make it lower, the box grows
// downwards, so its glyphs show whole rather than cut.
float OneLine(float height, const ListBox& list) {
  return std::max(height, static_cast<float>(list.RowHeight() + 2));
}
float OneLine(float height, const TextBox& box) {
  return std::max(height, static_cast<float>(TextBoxLineHeightPx(box.GetFont())));
}

// The table buttons' picture entries: 2n for buttons 0-2 (AnNiu(2) takes its
// first-ready picture), 2n + 2 for buttons 3-8.
int AnNiuEntry(int n) { return n <= 2 ? 2 * n : 2 * n + 2; }

// The seats' pictures and the video panes.
void LayoutSeats(MainForm& t, float sx, float sy) {
  // Props-overlay hover catchers: Top as it stands.
  t.ImgReplace(0).SetVisible(false);
  t.ImgReplace(1).SetVisible(false);
  t.ImgReplace(0).SetLeft(690 * sx);
  t.ImgReplace(0).SetTop(0);
  t.ImgReplace(1).SetLeft(690 * sx);
  t.ImgReplace(1).SetTop(0);

  t.Waring.Load(1);

  // Wild-card indicator: its created size scaled.
  t.Dravik.SetWidth(t.Dravik.Width() * sx);
  t.Dravik.SetHeight(t.Dravik.Height() * sy);
  t.Dravik.SetLeft(920 * sx);
  t.Dravik.SetTop(92 * sy);

  // Avatars: seats 1 and 2 are copies of the placed own avatar.
  t.Tou(0).Move(10 * sx, 666 * sy, 85 * sx, 90 * sy);
  ToFront(t.Tou(0));
  for (int seat : {1, 2}) {
    Image& tou = t.Tou.Load(seat);
    tou.SetWidth(70 * sx);
    tou.SetHeight(62 * sy);
    tou.SetVisible(true);
    ToFront(tou);
  }
  t.Tou(1).SetTop(13 * sy);
  t.Tou(1).SetLeft(7 * sx);
  t.Tou(2).SetTop(13 * sy);
  t.Tou(2).SetLeft(945 * sx);

  // Video frames: Top 3 and the left frame's Left -3 as they stand; the
  // right frame's right edge meets the table surface's.
  Image& k1 = t.ImgKuang(1);
  Image& k2 = t.ImgKuang(2);
  k1.SetWidth(126 * sx);
  k1.SetHeight(105 * sy);
  k1.SetTop(3);
  k1.SetLeft(-3);
  k1.SetVisible(false);
  k2.SetWidth(126 * sx);
  k2.SetHeight(105 * sy);
  k2.SetTop(3);
  k2.SetLeft(t.Pic1.Width() / kTwipsPerPixel - k2.Width());
  k2.SetVisible(false);

  // Caption strips, sizes first.
  t.PicLocal(0).SetWidth(87 * sx);
  t.PicLocal(0).SetHeight(17 * sy);
  t.PicLocal(1).SetWidth(145 * sx);
  t.PicLocal(1).SetHeight(17 * sy);
  t.PicLocal(2).SetWidth(145 * sx);
  t.PicLocal(2).SetHeight(17 * sy);
  t.PicLocal(0).SetTop(742 * sy);
  t.PicLocal(0).SetLeft(9 * sx);
  t.PicLocal(1).SetTop(88 * sy);
  t.PicLocal(2).SetTop(88 * sy);
  t.PicLocal(1).SetLeft(k1.Left() + k1.Width());
  t.PicLocal(2).SetLeft(k2.Left() - t.PicLocal(2).Width() - sx);
  for (int i = 0; i < 3; ++i) t.PicLocal(i).SetVisible(false);
  t.ImgShow(1).SetVisible(false);
  t.ImgShow(2).SetVisible(false);

  // Video panes inside their frames (both frames have the same height).
  for (int seat : {1, 2}) {
    VideoDisplay& pane = t.vshow1(seat);
    Image& frame = t.ImgKuang(seat);
    pane.SetSetting1(true);
    pane.SetTop(frame.Top() + 5 * sy);
    pane.SetLeft(frame.Left() + 5 * sx);
    pane.SetWidth(frame.Width() - 10 * sx);
    pane.SetHeight(k1.Height() - 10 * sx);
    pane.SetVisible(false);
  }
  t.vshow1(1).SetVisible(false);
  t.vshow1(2).SetVisible(false);

  // Open-video buttons.
  t.ImgShow(1).SetWidth(16 * sx);
  t.ImgShow(1).SetHeight(14 * sy);
  t.ImgShow(2).SetWidth(16 * sx);
  t.ImgShow(2).SetHeight(14 * sy);
  t.ImgShow(1).SetLeft(32 * sx);
  t.ImgShow(2).SetLeft(972 * sx);
  t.ImgShow(1).SetTop(80 * sy);
  t.ImgShow(2).SetTop(80 * sy);
  t.ImgShow(0).SetLeft(104 * sx);
  t.ImgShow(0).SetTop(688 * sy);

  // Video command buttons: the hand cursor of ImCmd(0); on a small screen
  // stretched and scaled in their strips.
  for (int n = 1; n <= 11; ++n) {
    t.ImCmd(n).SetMouseIcon(t.ImCmd(0).MouseIcon());
    t.ImCmd(n).SetMousePointer(t.ImCmd(0).MousePointer());
  }
  if (sx < 1.0f) {
    for (int n = 0; n <= 11; ++n) {
      Image& b = t.ImCmd(n);
      b.SetStretch(true);
      b.SetWidth(b.Width() * sx);
      b.SetHeight(b.Height() * sy);
      b.SetLeft(b.Left() * sx);
      b.SetTop(b.Top() * sy);
    }
  }

  t.lblShow.SetVisible(false);
}

// The table buttons, labels, room title, ready marks, clock, speech
// pictures and storehouse button.
void LayoutSeatControls(Client& c, MainForm& t, float sx, float sy) {
  const bool small = sx < 1.0f;
  InteractionState& in = c.interaction;

  // Table buttons.
  for (int n = 1; n <= 8; ++n) {
    Image& b = t.AnNiu.Load(n);
    b.SetVisible(true);
    ToFront(b);
  }
  for (int n = 0; n <= 8; ++n) t.AnNiu(n).SetStretch(false);
  for (int n = 0; n <= 8; ++n) {
    in.g_aAnNiuState[n] = 0;
    in.g_aAnNiuHover[n] = false;
    Image& b = t.AnNiu(n);
    b.SetWidth((n == 0 ? 50 : 60) * sx);
    b.SetHeight(30 * sy);
    LoadResourcePicture(c, c.layout.g_aAnNiuPicIds[AnNiuEntry(n)], u"GIF", b);
  }
  in.g_aAnNiuState[2] = -1;
  t.AnNiu(0).SetTop(730 * sy);
  t.AnNiu(0).SetLeft(570 * sx);
  if (small) t.AnNiu(0).SetTop(735 * sy);
  auto place = [&](int n, float top, float left) {
    t.AnNiu(n).SetTop(top);
    t.AnNiu(n).SetLeft(left);
  };
  place(1, 706 * sy, 648 * sx);
  place(2, t.AnNiu(1).Top() - 0.5f * sy, t.AnNiu(1).Left() + 68 * sx);
  place(3, t.AnNiu(1).Top() - 2 * sy, t.AnNiu(2).Left() + 66 * sx);
  place(4, t.AnNiu(1).Top() - 2 * sy, t.AnNiu(3).Left() + 65 * sx);
  place(5, t.AnNiu(1).Top() + 31 * sy, t.AnNiu(1).Left() - 1 * sx);
  place(6, t.AnNiu(5).Top(), t.AnNiu(5).Left() + 68 * sx);
  place(7, t.AnNiu(6).Top() - 2 * sy, t.AnNiu(6).Left() + 66 * sx);
  place(8, t.AnNiu(7).Top() + 1 * sy, t.AnNiu(7).Left() + 66 * sx);

  // Seat labels: names keep their font; coins and levels get 8 points on a
  // small screen, except the own coins.
  for (int seat : {1, 2}) {
    t.Nid.Load(seat).SetVisible(true);
    t.Cash.Load(seat).SetVisible(true);
    t.Level.Load(seat).SetVisible(true);
    if (small) {
      t.Cash(seat).style.font.size = 8;
      t.Level(seat).style.font.size = 8;
      t.Level(0).style.font.size = 8;
    }
  }
  struct SeatPlace {
    float nidX, nidY, cashX, cashY, levelX, levelY;
  };
  const SeatPlace seats[3] = {
      {181, 698, 181, 722, 181, 745}, {165, 13, 165, 38, 165, 62}, {698, 13, 698, 38, 698, 62}};
  for (int seat = 0; seat < 3; ++seat) {
    const SeatPlace& p = seats[seat];
    t.Nid(seat).SetTop(p.nidY * sy);
    t.Nid(seat).SetLeft(p.nidX * sx);
    t.Cash(seat).SetTop(p.cashY * sy);
    t.Cash(seat).SetLeft(p.cashX * sx);
    t.Level(seat).SetTop(p.levelY * sy);
    t.Level(seat).SetLeft(p.levelX * sx);
  }

  // Room title and its phrase buttons.
  t.Location.SetTop(669 * sy);
  t.Location.SetLeft(760 * sx);
  ToFront(t.Location);
  t.imgword1.Move(635.5f * sx, 658 * sy, 57 * sx, 13 * sy);
  t.imgword2.Move(636 * sx, 681 * sy, 57 * sx, 13 * sy);
  if (small) {
    t.imgword1.SetWidth(60 * sx);
    t.imgword1.SetHeight(20 * sy);
    t.imgword2.SetWidth(60 * sx);
    t.imgword2.SetHeight(20 * sy);
  }
  t.imgLocation.SetLeft(626 * sx);
  t.imgLocation.SetTop(653 * sy);
  if (small) {
    t.imgLocation.SetLeft(626 * sx);
    t.imgLocation.SetTop(654 * sy);
    t.imgLocation.SetLeft(625 * sx);
    LoadResourcePicture(c, 876, u"GIF", t.imgLocation);
  }

  // Ready marks.
  for (int seat : {1, 2}) t.OK.Load(seat).SetVisible(false);
  t.OK(0).SetTop(610 * sy);
  t.OK(0).SetLeft(460 * sx);
  t.OK(1).SetTop(280 * sy);
  t.OK(1).SetLeft(60 * sx);
  t.OK(2).SetTop(280 * sy);
  t.OK(2).SetLeft(910 * sx);

  // The turn clock below the wild-card indicator, its digits on it.
  t.Time_Img.SetLeft(t.Dravik.Left());
  t.Time_Img.SetTop(t.Dravik.Top() + t.Dravik.Height() + 20 * sy);
  t.Time_Img.ClearAnimatedGIF();
  ToFront(t.Time_Img);
  t.Number.SetLeft(t.Time_Img.Left() + 26 * sx);
  t.Number.SetTop(t.Time_Img.Top() + 26 * sy);
  ToFront(t.Number);
  if (small) {
    t.Number.SetLeft(t.Time_Img.Left() + 33 * sx);
    t.Number.SetTop(t.Time_Img.Top() + 31 * sy);
  }
  t.Time_Img.SetVisible(false);

  // Speech pictures of seats 1 and 2: on a small screen stretched at their
  // created size, with offsets of 4.5 and 10 as they stand; at full size
  // each takes its picture's size, at places that need no scale.
  if (small) {
    t.Speak(1).SetTop(330 * sy);
    t.Speak(1).SetLeft(110 * sx + 4.5f);
    t.Speak(2).SetTop(330 * sy);
    t.Speak(2).SetLeft(790 * sx - 10);
  } else {
    t.Speak(1).SetStretch(false);
    t.Speak(2).SetStretch(false);
    t.Speak(1).SetLeft(70);
    t.Speak(1).SetTop(330);
    t.Speak(2).SetLeft(760);
    t.Speak(2).SetTop(330);
  }
  t.Speak(1).SetVisible(false);
  t.Speak(2).SetVisible(false);

  // Phrase-button pictures by the exact scale.
  if (sx == 1.0f) {
    LoadResourcePicture(c, 516, u"GIF", t.imgword1);
    LoadResourcePicture(c, 517, u"GIF", t.imgword2);
  } else if (sx < 1.0f) {
    LoadResourcePicture(c, 520, u"GIF", t.imgword1);
    LoadResourcePicture(c, 521, u"GIF", t.imgword2);
  }
  ToFront(t.imgword1);
  ToFront(t.imgword2);

  c.login.g_sDialectIniPath = u"";
  c.props.g_bPropStopPending = 0;
  c.props.g_iSettlementStage = 0;

  // Storehouse button, frontmost.
  if (small) {
    t.Bank.SetWidth(t.Bank.Width() * sx);
    t.Bank.SetHeight(t.Bank.Height() * sy);
  }
  t.Bank.SetLeft(690 * sx);
  t.Bank.SetTop(666 * sy);
  t.Bank.SetVisible(true);
  ToFront(t.Bank);

  t.bombPlayer.SetVisible(false);
  t.UcDiZhu.SetVisible(false);
  t.Waring(0).SetVisible(false);
}

}  // namespace

void LayoutSeatArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  const float sx = c.layout.g_dScaleX;
  const float sy = c.layout.g_dScaleY;
  LayoutSeats(t, sx, sy);
  LayoutSeatControls(c, t, sx, sy);
}

void LayoutPlayArea(Client& c) {
  MainForm& t = c.forms.MainForm();
  LayoutState& l = c.layout;
  InteractionState& in = c.interaction;
  const float x = l.g_dScaleX;
  const float y = l.g_dScaleY;
  const bool full = x == 1.0f;
  const bool small = x < 1.0f;

  // 1. The moving card.
  t.imgCardMove.SetWidth(80 * x);
  t.imgCardMove.SetHeight(108 * y);
  t.imgCardMove.SetVisible(false);
  t.imgCardMove.SetStretch(!full);

  // 2-3. Wild cards beside the hand, each a quarter card right of the last.
  t.imgDravik(0).SetWidth(50 * x);
  t.imgDravik(0).SetHeight(75 * y);
  t.imgDravik(0).SetTop(t.Dravik.Top() + 64 * y);
  t.imgDravik(0).SetLeft(t.Dravik.Left() + 5 * x);
  for (int i = 1; i <= 3; ++i) {
    Image& w = t.imgDravik.Load(i);
    w.SetWidth(50 * x);
    w.SetHeight(75 * y);
    w.SetTop(t.imgDravik(0).Top());
    w.SetLeft(t.imgDravik(i - 1).Left() + 0.25f * w.Width());
  }

  // 4-5. The clock and its digits.
  t.Time_Img.SetWidth((full ? 62 : 70) * x);
  t.Time_Img.SetHeight((full ? 58 : 66) * y);
  t.Time_Img.SetLeft(t.Dravik.Left());
  t.Time_Img.SetTop(t.Dravik.Top() + t.Dravik.Height() + 20 * y);
  t.Time_Img.SetVisible(false);
  // The digits stand on the clock's face, which shows around them.
  t.Number.SetBackStyle(vbTransparent);
  t.Number.SetWidth(27 * x);
  t.Number.SetHeight(24 * y);
  t.Number.SetLeft(t.Time_Img.Left() + 26 * x);
  t.Number.SetTop(t.Time_Img.Top() + 26 * y);
  if (small) {
    t.Number.SetLeft(t.Time_Img.Left() + 33 * x);
    t.Number.SetTop(t.Time_Img.Top() + 31 * y);
    t.Number.SetHeight(28 * y);
  }

  // 6-8. Action buttons: 0-2 in a row, 3-5 in a column at the right edge,
  // each placed by the size of the picture it just took.
  t.Operation(0).SetTop(470 * y);
  LoadResourcePicture(c, l.g_aOperationPicIds[0], u"GIF", t.Operation(0));
  for (int i = 1; i <= 5; ++i) t.Operation.Load(i);
  for (int i = 0; i <= 5; ++i) {
    in.g_aOperationHover[i] = false;
    Image& b = t.Operation(i);
    if (i == 1 || i == 2) {
      LoadResourcePicture(c, l.g_aOperationPicIds[3 * i], u"GIF", b);
      b.SetTop(t.Operation(0).Top());
    } else if (i >= 3) {
      LoadResourcePicture(c, l.g_aOperationPicIds[2 * i + 3], u"GIF", b);
      b.SetTop(650 * y - b.Height() * static_cast<float>(i - 2));
      b.SetLeft(970 * x);
    }
    b.SetEnabled(false);
    b.SetVisible(false);
  }
  PlaceTurnButtons(c, false);

  // 9-10. Bottom cards, 30 pixels apart at either scale, and their task picture.
  t.imgDipai.Load(1);
  for (int i = 0; i <= 1; ++i) {
    Image& d = t.imgDipai(i);
    d.SetWidth(82 * x);
    d.SetHeight(108 * y);
    d.SetVisible(false);
    if (i == 0) {
      d.SetTop(105 * y);
      d.SetLeft(415 * x);
    } else {
      d.SetTop(t.imgDipai(0).Top());
      d.SetLeft(t.imgDipai(0).Left() + t.imgDipai(1).Width() + 30);
    }
  }
  t.imgDipaiTask.Move(480 * x, 113 * y, 90 * x, 60 * y);
  if (small) t.imgDipaiTask.SetStretch(true);

  // 11. Card slots: sizes only; the card display places them.
  for (int i = 1; i <= 26; ++i) {
    t.cardImage0.Load(i);
    t.cardImage1.Load(i);
    t.cardImage2.Load(i);
  }
  for (int i = 0; i <= 26; ++i) {
    t.cardImage0(i).SetWidth(90 * x);
    t.cardImage0(i).SetHeight(120 * y);
    t.cardImage0(i).SetVisible(false);
    for (auto* row : {&t.cardImage1, &t.cardImage2}) {
      (*row)(i).SetWidth(80 * x);
      (*row)(i).SetHeight(108 * y);
      (*row)(i).SetVisible(false);
    }
  }

  // 12-14. Bid buttons; the last one shows the pass picture of Operation(2).
  Image& bid0 = t.btnJiaofen(0);
  bid0.Move(360 * x, t.Operation(0).Top(), 60 * x, 40 * y);
  LoadResourcePicture(c, l.g_aJiaofenPicIds[0], u"GIF", bid0);
  bid0.SetEnabled(false);
  bid0.SetVisible(false);
  for (int i = 0; i <= 6; ++i) in.g_aJiaofenHover[i] = false;
  for (int i = 1; i <= 3; ++i) {
    Image& b = t.btnJiaofen.Load(i);
    b.SetEnabled(false);
    b.SetVisible(false);
    LoadResourcePicture(c, i < 3 ? l.g_aJiaofenPicIds[2 * i] : l.g_aOperationPicIds[6], u"GIF", b);
    b.SetTop(bid0.Top());
    b.SetLeft(t.btnJiaofen(i - 1).Left() + 1.2f * b.Width());
    b.SetWidth(bid0.Width());
    b.SetHeight(bid0.Height());
  }

  // 15. Frames around wild cards: sizes only.
  t.imgDravikkuang(0).SetWidth(80 * x);
  t.imgDravikkuang(0).SetHeight(108 * y);
  for (int i = 1; i <= 3; ++i) {
    Image& f = t.imgDravikkuang.Load(i);
    f.SetVisible(false);
    f.SetWidth(80 * x);
    f.SetHeight(108 * y);
  }

  // 16-17. Multiplier, base-score and wealth badges.
  t.imgBeishu_o.Move(8 * x, 608 * y, 80 * x, 40 * y);
  t.lblBeishu.Move(48 * x, 616 * y, 36 * x, 28 * y);
  t.imgDifen.SetHeight(40 * y);
  t.imgDifen.SetWidth(80 * x);
  t.imgDifen.SetTop(t.imgBeishu_o.Top() - 1.05f * t.imgDifen.Height());
  t.imgDifen.SetLeft(8 * x);
  t.lblDifen_o.Move(40 * x, 576 * y, 36 * x, 28 * y);
  if (small) {
    t.lblBeishu.style.font.size = 12;
    t.lblDifen_o.style.font.size = 12;
  }
  t.Imgwealth.Move(t.imgBeishu_o.Left(), t.imgBeishu_o.Top(), t.imgBeishu_o.Width(), t.imgBeishu_o.Height());
  t.lbwealth.style.font.size = 18;
  t.lbwealth.Move(t.lblBeishu.Left() + 10 * x, t.lblBeishu.Top(), t.lblBeishu.Width(), t.lblBeishu.Height());
  ToFront(t.Imgwealth);
  t.Imgwealth.SetVisible(false);
  ToFront(t.lbwealth);
  t.lbwealth.SetVisible(false);

  // 18-19. Ticker lines, arrows and the chat-history click area.
  ListBox& s0 = t.Sysmsg(0);
  ListBox& s1 = t.Sysmsg(1);
  if (full) {
    s0.SetHeight(OneLine(12, s0));
    s1.SetHeight(s0.Height());
    s0.SetTop(693);
    s1.SetTop(s0.Top() + s0.Height() - 1);
    t.Lbchat.Move(594, 695, 25, 33);
    t.sc_chat(0).Move(594, 695);
    t.sc_chat(1).Move(594, 717.5f);
    LoadResourcePicture(c, 201, u"GIF", t.sc_chat(0));
    LoadResourcePicture(c, 202, u"GIF", t.sc_chat(1));
  } else {
    s0.SetHeight(OneLine(11 * y, s0));
    s1.SetHeight(s0.Height());
    s0.SetTop(690 * y);
    // Lines grown to their font overlap by their frame only, as at full
    // size: an overlap of 3y would cover the first line's lowest row.
    s1.SetTop(s0.Top() + s0.Height() - 1);
    t.Lbchat.Move(594 * x, 695 * y, 25 * x, 33 * y);
    t.sc_chat(0).Move(595 * x, 695 * y);
    t.sc_chat(1).Move(594 * x, 723 * y);
    LoadResourcePicture(c, 203, u"GIF", t.sc_chat(0));
    LoadResourcePicture(c, 204, u"GIF", t.sc_chat(1));
  }
  ToFront(t.sc_chat(0));
  ToFront(t.sc_chat(1));
  ToFront(t.Lbchat);
  s0.SetWidth(281 * x);
  s0.SetLeft(312 * x);
  s1.SetWidth(s0.Width());
  s1.SetLeft(s0.Left());
  s0.SetVisible(true);
  s1.SetVisible(true);
  t.FontRef().size = 10;
  t.Chat.SetVisible(true);

  // 20. The chat box.
  if (full)
    t.Chat.Move(312, 728, 250, OneLine(26, t.Chat));
  else
    t.Chat.Move(312 * x, 730 * y, 250 * x, OneLine(10 * y, t.Chat));

  // 21-22. Banner frames and their panes (placed again when their pages
  // complete).
  t.Bird.Move(938 * x, 682 * y, 75 * x, 74 * y);
  ToFront(t.Bird);
  t.WebBrowser1.Move(t.Bird.Left() + 1 * x, t.Bird.Top() + 1 * y, 79 * x, 78 * y);
  t.imgAd2.Move(360 * x, 8 * y, 300 * x, 75 * y);
  ToFront(t.imgAd2);
  t.WebBrowser2.Move(t.imgAd2.Left(), t.imgAd2.Top(), 300 * x, 75 * y);

  // 23. Rule notes, ten pixels further left on a small screen.
  const float noteTops[3] = {280, 312, 344};
  for (int i = 0; i < 3; ++i) {
    t.lbfont(i).SetVisible(false);
    t.lbfont(i).SetTop(noteTops[i] * y);
  }
  for (int i = 0; i < 3; ++i) t.lbfont(i).SetLeft(small ? 424 * x - 10 : 424 * x);

  // 24. No seat has a wealth factor yet.
  l.g_aWealthFactor.fill(0);

  // 25. The camera opens only with video on, which the start-up leaves off.
  if (c.video.g_bVideoOff == 0) t.vcap1.OpenDevice();

  // 26. The own camera picture over the own avatar, the props label around
  // it (offsets in pixels at either scale).
  Image& tou = t.Tou(0);
  t.vcap1.Move(tou.Left(), tou.Top() - 5, tou.Width(), tou.Height() - 7 * y);
  t.Proponeself.Move(t.vcap1.Left() - 10, t.vcap1.Top() - 10, t.vcap1.Width() + 15, t.vcap1.Height() + 35);
  t.Proponeself.SetEnabled(true);
  ToFront(t.Proponeself);
  t.vcap1.SetVisible(false);

  // 27. Camera start, behind the same switches.
  if (c.video.g_bVideoOff == 0 && c.core.g_bVideoOn != 0) {
    if (t.vcap1.StartCapture() == 0) {
      c.video.g_bCapturing = -1;
      t.PicLocal(0).SetVisible(true);
      t.vcap1.SetVisible(true);
      ToFront(t.vcap1);
    } else {
      c.video.g_bCapturing = 0;
      t.vcap1.SetVisible(false);
    }
    if (c.video.g_bCapturing == 0) PushTickerLine(c, u"您没有视频设备或您的视频源正在使用。");
  }
}

}  // namespace qv
