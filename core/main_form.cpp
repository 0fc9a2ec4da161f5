#include "core/main_form.h"

#include "chat/chat.h"
#include "core/client.h"
#include "core/countdowns.h"
#include "core/hotkeys.h"
#include "core/main_tick.h"
#include "core/title_bar.h"
#include "core/transport.h"
#include "props/chest_round.h"
#include "props/prop_plugin.h"
#include "table/interaction/clock.h"
#include "table/interaction/hand_cards.h"
#include "table/interaction/play_buttons.h"
#include "table/interaction/table_buttons.h"
#include "table/layout/banners.h"
#include "video/video.h"

namespace qv {

namespace {

constexpr Colour kSeatLabelInk = 0xFFFFFF;  // white

void Hold(Image& image, const char16_t* picture, int32_t w, int32_t h) {
  image.SetPicture(Picture::FromDesign(picture, w, h));
}
}  // namespace

MainForm::MainForm(Client& c) : Window(c.desktop, u"MainForm"), client(c) {
  TimerBong.onTimer = [this] { TimerBong_Timer(client); };
  TimerKeepAlive.onTimer = [this] { TimerKeepAlive_Timer(client); };
  trmMovePai.onTimer = [this] { trmMovePai_Timer(client); };
  Timerformer.onTimer = [this] { Timerformer_Timer(client); };
  TimerShuffle.onTimer = [this] { TimerShuffle_Timer(client); };
  Timer1.onTimer = [this] { Timer1_Timer(client); };
  WireChatEvents(*this);
  // The props plug-in's controls.
  TimerProp.onTimer = [this] { TimerProp_Timer(client); };
  ImgProp.on.Click = [this](int16_t i) { ImgProp_Click(client, i); };
  Bank.on.Click = [this] { Bank_Click(client); };
  Proponeself.on.MouseMove = [this](int16_t b, int16_t s, float x, float y) { Proponeself_MouseMove(client, b, s, x, y); };
  vshow1.on.MouseMove = [this](int16_t i, int16_t b, int16_t s, float x, float y) {
    vshow1_MouseMove(client, i, b, s, x, y);
  };
  ImgReplace.on.MouseMove = [this](int16_t, int16_t, int16_t, float, float) { ImgReplace_MouseMove(client); };
  WireTableInteraction(*this);
  ConnectBannerEvents(c, *this);
  WireVideoEvents(*this);
  SetCaption(u"Quonvale");
  SetIcon(Picture::FromDesign(u"quonvale icon", 32, 32));
  Move(0, 0, 15600, 11940);

  // The table surface and the backgrounds it can take.
  Pic1.SetScaleMode(vbPixels);
  Pic1.SetBorderStyle(0);
  Pic1.SetPicture(Picture::FromDesign(u"table green 1024x768", 1024, 768));
  struct Background {
    PictureBox* box;
    const char16_t* name;
    int32_t w, h;
  };
  const Background backgrounds[] = {
      {&Pic2, u"table green 800x600", 800, 600},       {&Pic3, u"table blue 1024x768", 1024, 768},
      {&Pic4, u"table blue 800x600", 800, 600},        {&Pic5, u"table green 1024x768", 1024, 768},
      {&Pic6, u"table 16-bit 1024x768", 1024, 768},    {&Pic7, u"table 16-bit 800x600", 800, 600},
  };
  for (const auto& b : backgrounds) {
    b.box->SetVisible(false);
    b.box->SetPicture(Picture::FromDesign(b.name, b.w, b.h));
  }

  // The animated pictures' design values (Waring keeps the defaults).
  Time_Img.SetStretch(0);
  Time_Img.SetEnabled(false);
  UcDiZhu.SetStretch(4);
  bombPlayer.SetStretch(4);

  // Title bar set.
  Skin.SetVisible(false);
  Skin.SetStretch(true);
  Skin.SetPicture(Picture::FromDesign(u"skin frame", 46, 220));
  lcaption.SetAutoSize(true);
  lcaption.SetCaption(u"Quonvale");
  lcaption.SetBackStyle(vbTransparent);
  LbMove.SetBackStyle(vbTransparent);
  const char16_t* minPictures[] = {u"min normal", u"min normal", u"min hover", u"min pressed"};
  const char16_t* closePictures[] = {u"close normal", u"close normal", u"close normal", u"close pressed"};
  for (int i = 0; i < 4; ++i) {
    Hold(ImgMin(i), minPictures[i], 16, 16);
    Hold(ImgClose(i), closePictures[i], 16, 16);
    ImgMin(i).SetVisible(i == 0);
    ImgClose(i).SetVisible(i == 0);
  }
  for (Image* b : {&ImgMin(0), &ImgClose(0)}) {
    b->SetMousePointer(vbCustom);
    b->SetMouseIcon(Picture::FromDesign(u"hand", 32, 32));
  }
  ImgMin(0).SetToolTipText(u"最小化");
  ImgClose(0).SetToolTipText(u"关闭");
  BindTitleBar(*this);
  BindHotkeys(*this);

  // Seats.
  ImgReplace(0).Move(674, 196, 212, 87);
  ImgReplace(1).Move(726, 310, 165, 68);
  Dravik.SetStretch(true);
  Dravik.SetVisible(false);
  Tou(0).SetStretch(true);
  for (int i : {1, 2}) {
    ImgKuang(i).SetStretch(true);
    PicLocal(i).SetScaleMode(vbPixels);
  }
  PicLocal(0).SetScaleMode(vbPixels);
  for (int i = 0; i < 3; ++i) ImgShow(i).SetStretch(true);
  ImgShow(0).Move(106, 692);
  ImgShow(0).SetVisible(false);
  struct Button {
    float x, y, w, h;
  };
  const Button commands[12] = {
      {50.0f / 15, 0, 16, 14}, {24, 0, 14, 12}, {40, 0, 18, 13},  {64, 0, 17, 12},
      {8, 0, 17, 12},          {40, 0, 14, 12}, {72, 0, 18, 13},  {104, 0, 19, 13},
      {14, 0, 17, 12},         {44, 0, 14, 12}, {72, 0, 18, 13},  {104, 0, 19, 13},
  };
  // The album button keeps its design picture (its pictures at rest and
  // under the pointer name none); the others take theirs at start-up.
  for (int i = 0; i < 12; ++i) {
    ImCmd(i).SetContainer(PicLocal(i / 4));
    ImCmd(i).SetPicture(Picture::FromDesign(i == 0 ? u"album button" : u"video button",
                                            static_cast<int32_t>(commands[i].w), static_cast<int32_t>(commands[i].h)));
    ImCmd(i).Move(commands[i].x, commands[i].y, commands[i].w, commands[i].h);
  }
  // The tooltip box, shown by a hover over the own pane's buttons and
  // never typed in.
  Tiplbl.SetVisible(false);
  Tiplbl.SetLocked(true);
  ImCmd(0).SetMousePointer(vbCustom);
  ImCmd(0).SetMouseIcon(Picture::FromDesign(u"hand", 32, 32));
  for (int i = 0; i < 3; ++i) {
    Speak(i).SetStretch(true);
    Hold(Speak(i), u"speech", 81, 81);
    Speak(i).SetVisible(false);
  }
  AnNiu(0).SetMousePointer(vbCustom);
  AnNiu(0).SetMouseIcon(Picture::FromDesign(u"hand", 32, 32));
  // The seats' name, coin and level lines stand on the felt: no box of
  // their own, light letters, so an empty seat shows only the felt.
  for (Label* l : {&Nid(0), &Cash(0), &Level(0)}) {
    l->SetBackStyle(vbTransparent);
    l->SetForeColor(kSeatLabelInk);
  }
  Level(0).style.font = Font{u"宋体", 9.75f, false, 134};
  Location.style.font = Font{u"宋体", 12, false, 134};
  Number.style.font = Font{u"黑体", 18, false, 134};
  Hold(imgLocation, u"room panel", 398, 50);
  Hold(OK(0), u"ready mark", 70, 29);
  OK(0).SetVisible(false);
  Bank.SetStretch(true);
  Hold(Bank, u"storehouse", 60, 29);

  // Play area: which pictures stretch at design time.
  for (Image* i : {&imgDravik(0), &imgDipai(0), &cardImage0(0), &cardImage1(0), &cardImage2(0),
                   &btnJiaofen(0), &imgDravikkuang(0), &Bird, &imgAd2, &imgBeishu_o, &imgDifen, &Imgwealth})
    i->SetStretch(true);
  // The deal's deck and flying card, the wild-card frames and mark, the
  // badges, the web panes' frames and the seat-change strip.
  Hold(imgFaPai, u"deck", 100, 140);
  Hold(imgCardMove, u"flying card", 80, 108);
  Hold(imgDravikkuang(0), u"wild frame", 80, 108);
  // The deck shows only while a deal runs and a wild-card frame only around
  // a played wild card; until then they wait hidden at their design place.
  imgFaPai.SetVisible(false);
  imgDravikkuang(0).SetVisible(false);
  Hold(Dravik, u"wild card", 97, 145);
  Hold(imgBeishu_o, u"multiplier badge", 80, 40);
  Hold(imgDifen, u"base score badge", 80, 40);
  Hold(Imgwealth, u"wealth badge", 80, 40);
  // Labels that lie on pictures or other controls and let them show
  // through: the numbers on the badges, the click area over the ticker's
  // arrows and the props label around the own avatar.
  for (Label* l : {&lblBeishu, &lblDifen_o, &lbwealth, &Lbchat, &Proponeself}) l->SetBackStyle(vbTransparent);
  Hold(Bird, u"banner frame", 75, 74);
  Hold(imgAd2, u"advertisement frame", 300, 75);
  Hold(ImgShuffle, u"seat change", 180, 24);
  const char16_t* notes[] = {u"游戏大小默认2倍", u"最少金币定倍数", u"个人金币数封顶"};
  for (int i = 0; i < 3; ++i) {
    lbfont(i).SetAutoSize(true);
    lbfont(i).SetCaption(notes[i]);
  }
  LblShuffle.SetAutoSize(true);
}

}  // namespace qv
