// The table window: the program's start-up window and the owner of every
// table control.
//
// The window measures in twips. Its title bar set (icon, caption, drag strip,
// minimise and close buttons) and the hidden background boxes `Pic2`..`Pic7`
// are its own children; every other table control is a child of the table
// surface `Pic1`, which measures in pixels of the 1024 x 768 design table.
#pragma once

#include "controls/anigif/uc_ani_gif.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"
#include "platform/media/video_component.h"
#include "platform/ui/web_browser.h"

namespace qv {

class Client;

class MainForm : public Window {
 public:
  explicit MainForm(Client& client);

  // The start-up, and the table window's resize and unload.
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int16_t& cancel) override;
  // The hotkeys (core/hotkeys.cpp) and the title bar's picture reset
  // (core/title_bar.cpp).
  void Form_KeyDown(int16_t& keyCode, int16_t shift) override;
  void Form_MouseMove(int16_t button, int16_t shift, float x, float y) override;
  // The window manager's minimise and close are the title bar's buttons
  // (core/title_bar.cpp).
  void Form_SystemCommand(int32_t command) override;

  Client& client;

  // --- The table surface and the hidden background boxes ---
  PictureBox Pic1{*this, u"Pic1", {0, 0, 15360, 11520}};
  PictureBox Pic2{*this, u"Pic2"};  // green, 800 x 600
  PictureBox Pic3{*this, u"Pic3"};  // blue, 1024 x 768
  PictureBox Pic4{*this, u"Pic4"};  // blue, 800 x 600
  PictureBox Pic5{*this, u"Pic5"};  // green, 1024 x 768 (the design picture of Pic1)
  PictureBox Pic6{*this, u"Pic6"};  // 16-bit colour, 1024 x 768
  PictureBox Pic7{*this, u"Pic7"};  // 16-bit colour, 800 x 600

  // --- Title bar set (twips, unscaled) ---
  Image Skin{*this, u"Skin", {0, 0, 690, 3300}};
  Image ImgIcon{*this, u"ImgIcon"};
  Label lcaption{*this, u"lcaption"};
  Label LbMove{*this, u"LbMove"};
  ControlArray<Image> ImgMin{*this, u"ImgMin", {0, 1, 2, 3}, {0, 0, 240, 240}};
  ControlArray<Image> ImgClose{*this, u"ImgClose", {0, 1, 2, 3}, {0, 0, 240, 240}};

  // --- Seats ---
  ControlArray<Image> ImgReplace{Pic1, u"ImgReplace", {0, 1}};
  ControlArray<ucAniGIF> Waring{Pic1, u"Waring", {0}};
  Image Dravik{Pic1, u"Dravik", {6, 148, 97, 145}};
  ControlArray<Image> Tou{Pic1, u"Tou", {0}, {8, 16, 70, 62}};
  ControlArray<Image> ImgKuang{Pic1, u"ImgKuang", {1, 2}, {0, 0, 126, 105}};
  ControlArray<PictureBox> PicLocal{Pic1, u"PicLocal", {0, 1, 2}};
  ControlArray<VideoDisplay> vshow1{Pic1, u"vshow1", {1, 2}};
  ControlArray<Image> ImgShow{Pic1, u"ImgShow", {0, 1, 2}, {0, 0, 16, 14}};
  ControlArray<Image> ImCmd{Pic1, u"ImCmd", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  TextBox lblShow{Pic1, u"lblShow"};
  Label Tiplbl{Pic1, u"Tiplbl"};
  ControlArray<Image> AnNiu{Pic1, u"AnNiu", {0}};
  ControlArray<Label> Nid{Pic1, u"Nid", {0}, {0, 0, 161, 25}};
  ControlArray<Label> Cash{Pic1, u"Cash", {0}, {0, 0, 161, 17}};
  ControlArray<Label> Level{Pic1, u"Level", {0}, {0, 0, 161, 17}};
  Image imgLocation{Pic1, u"imgLocation", {0, 0, 398, 50}};
  Label Location{Pic1, u"Location", {0, 0, 161, 25}};
  Image imgword1{Pic1, u"imgword1"};
  Image imgword2{Pic1, u"imgword2"};
  ControlArray<Image> OK{Pic1, u"OK", {0}, {0, 0, 70, 29}};
  ucAniGIF Time_Img{Pic1, u"Time_Img", {0, 0, 57, 41}};
  Label Number{Pic1, u"Number", {0, 0, 24, 24}};
  ControlArray<Image> Speak{Pic1, u"Speak", {0, 1, 2}, {0, 0, 81, 81}};
  Image Words{Pic1, u"Words"};
  Image Bank{Pic1, u"Bank", {0, 0, 60, 29}};
  ucAniGIF bombPlayer{Pic1, u"bombPlayer"};
  ucAniGIF UcDiZhu{Pic1, u"UcDiZhu"};

  // --- Play area ---
  Image imgCardMove{Pic1, u"imgCardMove"};
  Image imgFaPai{Pic1, u"imgFaPai"};
  ControlArray<Image> shanImage{Pic1, u"shanImage", {0, 1}};
  ControlArray<Image> imgDravik{Pic1, u"imgDravik", {0}};
  ControlArray<Image> Operation{Pic1, u"Operation", {0}};
  ControlArray<Image> imgDipai{Pic1, u"imgDipai", {0}};
  Image imgDipaiTask{Pic1, u"imgDipaiTask"};
  ControlArray<Image> cardImage0{Pic1, u"cardImage0", {0}};
  ControlArray<Image> cardImage1{Pic1, u"cardImage1", {0}};
  ControlArray<Image> cardImage2{Pic1, u"cardImage2", {0}};
  ControlArray<Image> btnJiaofen{Pic1, u"btnJiaofen", {0}};
  ControlArray<Image> imgDravikkuang{Pic1, u"imgDravikkuang", {0}};
  Image imgBeishu_o{Pic1, u"imgBeishu_o"};
  Label lblBeishu{Pic1, u"lblBeishu"};
  Image imgDifen{Pic1, u"imgDifen"};
  Label lblDifen_o{Pic1, u"lblDifen_o"};
  Image Imgwealth{Pic1, u"Imgwealth"};
  Label lbwealth{Pic1, u"lbwealth"};
  ControlArray<ListBox> Sysmsg{Pic1, u"Sysmsg", {0, 1}};
  ControlArray<Image> sc_chat{Pic1, u"sc_chat", {0, 1}};
  Label Lbchat{Pic1, u"Lbchat"};
  TextBox Chat{Pic1, u"Chat"};
  Image Bird{Pic1, u"Bird"};
  WebBrowser WebBrowser1{Pic1, u"WebBrowser1"};
  Image imgAd2{Pic1, u"imgAd2"};
  WebBrowser WebBrowser2{Pic1, u"WebBrowser2"};
  ControlArray<Label> lbfont{Pic1, u"lbfont", {0, 1, 2}};
  VideoCapture vcap1{Pic1, u"vcap1"};
  Label Proponeself{Pic1, u"Proponeself"};
  VideoLink P2PSocket1{Pic1, u"P2PSocket1"};

  // --- Seat change ---
  // The seat-change picture's place (the picture itself is the design's and
  // not in the program): the caption sits on it, the seat-change page below.
  Image ImgShuffle{Pic1, u"ImgShuffle", {0, 0, 150, 30}};
  Label LblShuffle{Pic1, u"LblShuffle"};
  WebBrowser WebBrowser3{Pic1, u"WebBrowser3"};

  // --- Props ---
  Label LbProp{Pic1, u"LbProp"};
  ControlArray<Image> ImgProp{Pic1, u"ImgProp", {0}};

  // --- Timers ---
  TimerControl TimerBong{*this, u"TimerBong", 50, false};
  TimerControl TimerKeepAlive{*this, u"TimerKeepAlive", 5000, false};
  TimerControl TimerChat{*this, u"TimerChat", 800, false};
  TimerControl Timerformer{*this, u"Timerformer", 3000, false};
  TimerControl trmMovePai{*this, u"trmMovePai", 20, false};
  TimerControl Timer1{*this, u"Timer1", 1, false};
  TimerControl TimerShuffle{*this, u"TimerShuffle", 300, false};
  TimerControl TimerProp{*this, u"TimerProp", 50, false};
  TimerControl TimerMusic{*this, u"TimerMusic", 0, false};
  TimerControl Timer_Zoom{*this, u"Timer_Zoom", 100, false};
  TimerControl Timer_Vshow1{*this, u"Timer_Vshow1", 30, false};
  TimerControl Timer_Vshow2{*this, u"Timer_Vshow2", 30, false};
};

}  // namespace qv
