// The faces of the dialogs and of the settings window: where the picture
// generator (tools/gifpack) writes their words and where the windows lay
// their buttons over them. Both sides take the numbers from here, so the
// words of a face and the buttons over it cannot drift apart. Pixels of the
// window at scale 1.0.
#pragma once

#include <cstdint>

namespace qv::dialog_face {

// The leave dialog's three faces and the notice (295 x 164).
inline constexpr int32_t kWidth = 295;
inline constexpr int32_t kHeight = 164;
// The title band at the top; a face's words start under it.
inline constexpr int32_t kTitleBand = 34;
// The band at the bottom that the face leaves to the dialog's buttons; the
// buttons' tops lie on its upper edge.
inline constexpr int32_t kButtonBand = 48;
inline constexpr int32_t kButtonTop = kHeight - kButtonBand;

// The settings window: one row per setting, its title on the face at the
// left and its button at the right, 48 pixels apart; every row after the
// first sits 3 pixels higher.
inline constexpr int32_t kSettingsFirstRow = 56;
inline constexpr int32_t kSettingsRowPitch = 48;
inline constexpr int32_t kSettingsRowLift = 3;
constexpr int32_t SettingsRowTop(int32_t row) {
  return kSettingsFirstRow + kSettingsRowPitch * row - (row > 0 ? kSettingsRowLift : 0);
}

}  // namespace qv::dialog_face
