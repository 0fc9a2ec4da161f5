// The settings dialog: the dialect, music, sound, table colour and video
// rows, OK and Cancel. A row button acts at once; Cancel undoes, by one more
// toggle, every switch whose row was pressed an odd number of times since the
// last OK or Cancel. The switches live in memory only. The dialog measures in
// pixels; its image buttons take their pictures' sizes.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ui/ui_controls.h"
#include "platform/ui/ui_window.h"

namespace qv {

class Client;

enum SettingsRow : int16_t {
  SETTINGS_ROW_DIALECT = 0,
  SETTINGS_ROW_MUSIC = 1,
  SETTINGS_ROW_SOUND = 2,
  SETTINGS_ROW_TABLE_COLOUR = 3,
  SETTINGS_ROW_VIDEO = 4,
};
inline constexpr int kSettingsRows = 5;

class VosSet : public Window {
 public:
  explicit VosSet(Client& client);
  // Translucent on the NT family 5 and 6; places the buttons and gives the
  // rows their pictures.
  void Form_Load() override;
  // A row button: every step that cannot be done is passed over.
  void Command2_Click(int16_t index);
  // OK (0) and Cancel (1).
  void Command1_Click(int16_t index);

  Client& client;
  ControlArray<Image> Command1{*this, u"Command1", {0, 1}};  // OK, Cancel
  ControlArray<Image> Command2{*this, u"Command2", {0}};     // the row buttons
  // Per row: -1 after an odd number of presses since the last OK or Cancel.
  // Hiding the dialog any other way keeps them.
  std::array<int16_t, kSettingsRows> g_aRowChanged{};

 private:
  void ToggleDialectChooser();
  void ApplyMusic();
  void ShowSoundSwitch();
};

// Makes the table show the colour g_bAltTableColour names: the table
// surface's background, the bid bubble or the speech pictures and the
// warning lamps that are showing, and the colour row's button.
void ApplyTableColour(Client& c);

}  // namespace qv
