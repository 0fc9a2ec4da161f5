// The score sheet, the list of rounds and the player card: pop-ups hidden
// when closed, keeping their contents. Geometry in twips.
#pragma once

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

class Client;

// Translucent where the system allows it; hidden when closed; dragged by its
// background with the left button.
class Score : public Window {
 public:
  explicit Score(Client& client);
  void Form_Load() override;
  void Form_MouseDown(int16_t button, int16_t shift, float x, float y) override;
  Client& client;
  // Sheets of seats 0-2, and under each its final-amount line (4-6).
  ControlArray<ListBox> State{*this, u"State", {0, 1, 2, 4, 5, 6}};
  ControlArray<Image> Tou{*this, u"Tou", {0, 1, 2}, {0, 720, 675, 615}};
  ControlArray<Label> ID{*this, u"ID", {0, 1, 2}};
  ControlArray<Image> Image1{*this, u"Image1", {0, 1}};
};

// One row per settled hand; the four lists keep to the same row, and a
// double-click shows that hand's sheets from the history file.
class Hero : public Window {
 public:
  explicit Hero(Client& client);
  void Form_Load() override;
  void Form_MouseDown(int16_t button, int16_t shift, float x, float y) override;
  void Num_Click();
  void Grade_Click(int16_t index);
  void Num_DblClick();
  Client& client;
  ListBox Num{*this, u"Num", {120, 1440, 1815, 3390}};
  ControlArray<ListBox> Grade{*this, u"Grade", {0, 1, 2}, {0, 1440, 1725, 3390}};
  ControlArray<Label> sunScore{*this, u"sunScore", {0, 1, 2}, {0, 5160, 0, 0}};
  ControlArray<Image> Tou{*this, u"Tou", {0, 1, 2}, {0, 630, 615, 615}};
  ControlArray<Label> ID{*this, u"ID", {0, 1, 2}};
  Image Image1{*this, u"Image1"};
};

class Information : public Window {
 public:
  explicit Information(Client& client);
  void Form_Load() override;
  Client& client;
  Label Label1{*this, u"Label1"};
  Label Label2{*this, u"Label2"};
  Label Label3{*this, u"Label3"};
  Label Label4{*this, u"Label4"};
  Label Label5{*this, u"Label5"};
  Label Label6{*this, u"Label6"};
  Label Label7{*this, u"Label7"};
  Label Label8{*this, u"Label8"};
  Label Label9{*this, u"Label9"};
  ControlArray<Label> Inf{*this, u"Inf", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
};

// The smallest positive wealth factor of the four seats' slots, 0 when none.
int32_t MinWealthFactor(const Client& c);

}  // namespace qv
