// A small window for the tests of the window model: a picture box measuring
// in pixels with children of both layers, a text box, a list, a timer, and a
// log of the events that reach it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/loop/event_loop.h"
#include "platform/text/gbk.h"
#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"
#include "support/ui_driver.h"

namespace qv::test {

struct TestForm : Window {
  explicit TestForm(Desktop& d, std::u16string name = u"TestForm") : Window(d, std::move(name)) {
    Move(0, 0, 15000, 12000);
    Board.SetScaleMode(vbPixels);
    Back.SetStretch(true);
    Front.SetStretch(true);
    Cards.on.Click = [this](int16_t i) { Log("Cards_Click " + std::to_string(i)); };
    Cards.on.MouseDown = [this](int16_t i, int16_t b, int16_t, float x, float y) {
      Log("Cards_MouseDown " + std::to_string(i) + " b" + std::to_string(b) + " " + Num(x) + "," + Num(y));
    };
    Back.on.Click = [this] { Log("Back_Click"); };
    Front.on.Click = [this] { Log("Front_Click"); };
    Panel.on.Click = [this] { Log("Panel_Click"); };
    Note.on.MouseMove = [this](int16_t, int16_t, float x, float y) { Log("Note_MouseMove " + Num(x) + "," + Num(y)); };
    Board.on.KeyDown = [this](int16_t& k, int16_t) {
      Log("Board_KeyDown " + std::to_string(k));
      if (k == swallowInControl) k = 0;
    };
    Input.on.KeyDown = [this](int16_t& k, int16_t) { Log("Input_KeyDown " + std::to_string(k)); };
    Input.on.KeyPress = [this](int16_t& a) {
      Log("Input_KeyPress " + std::to_string(a));
      if (a == swallowChar) a = 0;
    };
    Input.on.GotFocus = [this] { Log("Input_GotFocus"); };
    Input.on.LostFocus = [this] { Log("Input_LostFocus"); };
    Items.on.Click = [this] { Log("Items_Click " + std::to_string(Items.ListIndex())); };
    Items.on.DblClick = [this] { Log("Items_DblClick " + std::to_string(Items.ListIndex())); };
    Tick.onTimer = [this] {
      Log("Tick");
      if (unloadOnTick) Unload();
    };
  }

  // The table surface: children in pixels.
  PictureBox Board{*this, u"Board", {600, 300, 13500, 9000}};  // 40,20 px; 900 x 600 px
  Image Back{Board, u"Back", {100, 100, 200, 100}};
  Label Note{Board, u"Note", {150, 120, 100, 40}};
  ControlArray<Image> Cards{Board, u"Cards", {0}, {10, 400, 90, 120}};
  Image Front{Board, u"Front", {120, 110, 50, 50}};
  PictureBox Panel{Board, u"Panel", {500, 100, 200, 150}};  // twips inside
  Image Inner{Panel, u"Inner", {300, 300, 600, 600}};
  TextBox Input{*this, u"Input", {600, 9600, 3000, 300}};
  ListBox Items{*this, u"Items", {4000, 9600, 3000, 1500}};
  TimerControl Tick{*this, u"Tick", 100, false};

  int16_t swallowInForm = -1;
  bool minimiseInForm = false;  // the window's key handler minimises it
  int16_t swallowInControl = -1;
  int16_t swallowChar = -1;
  bool cancelUnload = false;
  bool unloadOnTick = false;
  std::vector<std::string>* log = nullptr;  // outlives the window

  void Log(const std::string& s) {
    if (log) log->push_back(s);
  }
  static std::string Num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  void Form_Load() override { Log("Form_Load"); }
  void Form_Unload(int16_t& cancel) override {
    Log("Form_Unload");
    if (cancelUnload) cancel = 1;
  }
  void Form_Resize() override { Log("Form_Resize " + std::to_string(WindowState())); }
  void Form_KeyDown(int16_t& k, int16_t) override {
    Log("Form_KeyDown " + std::to_string(k));
    if (k == swallowInForm) k = 0;
    if (minimiseInForm) SetWindowState(vbMinimized);
  }
  void Form_KeyPress(int16_t& a) override { Log("Form_KeyPress " + std::to_string(a)); }
  void Form_MouseDown(int16_t b, int16_t, float x, float y) override {
    Log("Form_MouseDown b" + std::to_string(b) + " " + Num(x) + "," + Num(y));
  }
  void Form_Click() override { Log("Form_Click"); }
};

// A desktop on a virtual clock with one loaded, shown test window.
struct UiFixture {
  EventLoop loop{Clock::Virtual()};
  Desktop desktop{loop};
  UiDriver ui{desktop};
  std::vector<std::string> log;

  TestForm& NewForm(bool show = true, std::u16string name = u"TestForm") {
    auto form = std::make_unique<TestForm>(desktop, std::move(name));
    form->log = &log;
    auto& f = static_cast<TestForm&>(desktop.Load(std::move(form)));
    if (show) f.Show();
    log.clear();
    return f;
  }
};

}  // namespace qv::test
