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
  // The window manager's minimise is the title bar's button; its close
  // unloads the window (core/title_bar.cpp).
  void Form_SystemCommand(int32_t command) override;

  Client& client;

  // --- The table surface and the hidden background boxes ---
  PictureBox Pic1{*this, u"Pic1", {0, 0, 15360, 11520}};  // the felt: every table control lies on it
  PictureBox Pic2{*this, u"Pic2"};  // green, 800 x 600
  PictureBox Pic3{*this, u"Pic3"};  // blue, 1024 x 768
  PictureBox Pic4{*this, u"Pic4"};  // blue, 800 x 600
  PictureBox Pic5{*this, u"Pic5"};  // green, 1024 x 768 (the design picture of Pic1)
  PictureBox Pic6{*this, u"Pic6"};  // 16-bit colour, 1024 x 768
  PictureBox Pic7{*this, u"Pic7"};  // 16-bit colour, 800 x 600

  // --- Title bar set (twips, unscaled) ---
  Image Skin{*this, u"Skin", {0, 0, 690, 3300}};  // the skin bitmap the title bar and frame are cut from; never shown
  Image ImgIcon{*this, u"ImgIcon"};  // the window icon at the left of the title bar
  Label lcaption{*this, u"lcaption"};  // the title text, the game's name
  Label LbMove{*this, u"LbMove"};  // the transparent drag strip over the title bar
  // The minimise button (0 shown; 1-3 hold its normal, hover and pressed pictures).
  ControlArray<Image> ImgMin{*this, u"ImgMin", {0, 1, 2, 3}, {0, 0, 240, 240}};
  // The close button (0 shown; 1-3 hold its pictures).
  ControlArray<Image> ImgClose{*this, u"ImgClose", {0, 1, 2, 3}, {0, 0, 240, 240}};

  // --- Seats ---
  // Two pictures over the right seat's video pane that stand in for it.
  ControlArray<Image> ImgReplace{Pic1, u"ImgReplace", {0, 1}};
  ControlArray<ucAniGIF> Waring{Pic1, u"Waring", {0}};  // the warning animations of the left (0) and right (1) seat
  // The hand's wild card, shown face up; its place also places the right seat's clock.
  Image Dravik{Pic1, u"Dravik", {6, 148, 97, 145}};
  ControlArray<Image> Tou{Pic1, u"Tou", {0}, {8, 16, 70, 62}};  // the avatars of the three seats
  // The frames around the left and right video panes.
  ControlArray<Image> ImgKuang{Pic1, u"ImgKuang", {1, 2}, {0, 0, 126, 105}};
  // The video panes' button strips (0 the own camera's).
  ControlArray<PictureBox> PicLocal{Pic1, u"PicLocal", {0, 1, 2}};
  ControlArray<VideoDisplay> vshow1{Pic1, u"vshow1", {1, 2}};  // the left and right seats' video panes
  // The show-video buttons of the three seats.
  ControlArray<Image> ImgShow{Pic1, u"ImgShow", {0, 1, 2}, {0, 0, 16, 14}};
  // The video buttons, four in each strip of PicLocal (album, photo, sizes, ...).
  ControlArray<Image> ImCmd{Pic1, u"ImCmd", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  TextBox lblShow{Pic1, u"lblShow"};  // the tooltip box of the table's pictures and buttons
  TextBox Tiplbl{Pic1, u"Tiplbl"};  // the tooltip box of the video buttons (above their strip)
  // The table buttons under the hand (settings, leave, ready, chat history, ...).
  ControlArray<Image> AnNiu{Pic1, u"AnNiu", {0}};
  ControlArray<Label> Nid{Pic1, u"Nid", {0}, {0, 0, 161, 25}};  // the seats' nicknames
  ControlArray<Label> Cash{Pic1, u"Cash", {0}, {0, 0, 161, 17}};  // the seats' coins
  ControlArray<Label> Level{Pic1, u"Level", {0}, {0, 0, 161, 17}};  // the seats' level titles
  Image imgLocation{Pic1, u"imgLocation", {0, 0, 398, 50}};  // the plate under the room title
  Label Location{Pic1, u"Location", {0, 0, 161, 25}};  // the room title
  Image imgword1{Pic1, u"imgword1"};  // the quick-phrase button 短语一
  Image imgword2{Pic1, u"imgword2"};  // the quick-phrase button 短语二
  ControlArray<Image> OK{Pic1, u"OK", {0}, {0, 0, 70, 29}};  // the seats' ready marks
  ucAniGIF Time_Img{Pic1, u"Time_Img", {0, 0, 57, 41}};  // the turn and bid clock animation
  Label Number{Pic1, u"Number", {0, 0, 24, 24}};  // the seconds on the clock
  // The seats' speech pictures (their bids and passes).
  ControlArray<Image> Speak{Pic1, u"Speak", {0, 1, 2}, {0, 0, 81, 81}};
  Image Words{Pic1, u"Words"};  // a speech picture the bubble task hides after 2 s
  Image Bank{Pic1, u"Bank", {0, 0, 60, 29}};  // the props bank button
  ucAniGIF bombPlayer{Pic1, u"bombPlayer"};  // the bomb animation
  ucAniGIF UcDiZhu{Pic1, u"UcDiZhu"};  // the landlord marker animation

  // --- Play area ---
  Image imgCardMove{Pic1, u"imgCardMove"};  // the card that flies across the table during the deal
  Image imgFaPai{Pic1, u"imgFaPai"};  // the deck in the middle of the table during the deal
  // The fans of card backs of the left (0) and right (1) seat.
  ControlArray<Image> shanImage{Pic1, u"shanImage", {0, 1}};
  ControlArray<Image> imgDravik{Pic1, u"imgDravik", {0}};  // the wild-card pictures beside the hand
  ControlArray<Image> Operation{Pic1, u"Operation", {0}};  // the turn buttons: 0 play, 1 hint, 2 pass
  ControlArray<Image> imgDipai{Pic1, u"imgDipai", {0}};  // the bottom cards
  Image imgDipaiTask{Pic1, u"imgDipaiTask"};  // the bottom-card task picture (sized, never shown)
  ControlArray<Image> cardImage0{Pic1, u"cardImage0", {0}};  // the own hand's card pictures (27)
  ControlArray<Image> cardImage1{Pic1, u"cardImage1", {0}};  // the left seat's card pictures on the table (27)
  ControlArray<Image> cardImage2{Pic1, u"cardImage2", {0}};  // the right seat's card pictures on the table (27)
  // The bid buttons: 0 call, 1 grab, 2 kick accept the offered kind, 3 declines.
  ControlArray<Image> btnJiaofen{Pic1, u"btnJiaofen", {0}};
  ControlArray<Image> imgDravikkuang{Pic1, u"imgDravikkuang", {0}};  // the frames that mark the wild cards shown in a play
  Image imgBeishu_o{Pic1, u"imgBeishu_o"};  // the multiplier badge
  Label lblBeishu{Pic1, u"lblBeishu"};  // the multiplier on its badge
  Image imgDifen{Pic1, u"imgDifen"};  // the base-stake badge
  Label lblDifen_o{Pic1, u"lblDifen_o"};  // the base stake on its badge
  Image Imgwealth{Pic1, u"Imgwealth"};  // the wealth badge, over the multiplier badge
  Label lbwealth{Pic1, u"lbwealth"};  // the wealth factor on its badge
  ControlArray<ListBox> Sysmsg{Pic1, u"Sysmsg", {0, 1}};  // the two lines of the system-message ticker
  ControlArray<Image> sc_chat{Pic1, u"sc_chat", {0, 1}};  // the two small arrows right of the ticker
  Label Lbchat{Pic1, u"Lbchat"};  // the click area over the arrows that opens the chat history
  TextBox Chat{Pic1, u"Chat"};  // the chat input
  Image Bird{Pic1, u"Bird"};  // the place of the upper banner
  WebBrowser WebBrowser1{Pic1, u"WebBrowser1"};  // the upper banner page, over Bird
  Image imgAd2{Pic1, u"imgAd2"};  // the place of the advertisement strip
  WebBrowser WebBrowser2{Pic1, u"WebBrowser2"};  // the advertisement page, over imgAd2
  ControlArray<Label> lbfont{Pic1, u"lbfont", {0, 1, 2}};  // three rule notes in the middle of the table
  VideoCapture vcap1{Pic1, u"vcap1"};  // the own camera's capture and preview
  Label Proponeself{Pic1, u"Proponeself"};  // the player's own props label
  VideoLink P2PSocket1{Pic1, u"P2PSocket1"};  // the video link to the other seats

  // --- Seat change ---
  // The seat-change picture's place (the picture itself is the design's and
  // not in the program): the caption sits on it, the seat-change page below.
  Image ImgShuffle{Pic1, u"ImgShuffle", {0, 0, 150, 30}};
  Label LblShuffle{Pic1, u"LblShuffle"};  // the seat change's caption on ImgShuffle
  WebBrowser WebBrowser3{Pic1, u"WebBrowser3"};  // the seat-change page, below ImgShuffle

  // --- Props ---
  Label LbProp{Pic1, u"LbProp"};  // the props plug-in's texts and the chest captions
  ControlArray<Image> ImgProp{Pic1, u"ImgProp", {0}};  // the chest pictures

  // --- Timers ---
  TimerControl TimerBong{*this, u"TimerBong", 50, false};  // the main tick: the task scheduler every 50 ms
  TimerControl TimerKeepAlive{*this, u"TimerKeepAlive", 5000, false};  // the keep-alive frame every 5 s
  TimerControl TimerChat{*this, u"TimerChat", 800, false};  // the pause between two chat lines (800 ms)
  TimerControl Timerformer{*this, u"Timerformer", 3000, false};  // keeps the previous play on the table for 3 s
  TimerControl trmMovePai{*this, u"trmMovePai", 20, false};  // moves the flying card of the deal
  TimerControl Timer1{*this, u"Timer1", 1, false};  // the one-shot that loads the clock animation
  TimerControl TimerShuffle{*this, u"TimerShuffle", 300, false};  // cycles the seat change's captions
  TimerControl TimerProp{*this, u"TimerProp", 50, false};  // the props label's time and the prize animation
  TimerControl TimerMusic{*this, u"TimerMusic", 0, false};  // plays the queued bomb sound
  TimerControl Timer_Zoom{*this, u"Timer_Zoom", 100, false};  // shows the kept frame in a zoomed video window
  TimerControl Timer_Vshow1{*this, u"Timer_Vshow1", 30, false};  // draws the left seat's video frames
  TimerControl Timer_Vshow2{*this, u"Timer_Vshow2", 30, false};  // draws the right seat's video frames
};

}  // namespace qv
