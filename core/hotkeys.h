// The keys the table answers itself: F1, the boss key (every pop-up hidden,
// the table and the lobby minimised, the game played on by time-outs); Esc,
// the leave dialog opened or closed; Alt then C, the chat history; and F1 to
// F6 handed to the props plug-in while it runs.
//
// Six handlers do this, one for each place a key can arrive: the window
// itself (MainForm::Form_KeyDown, which under key preview sees every key
// first), the chat input and the picture boxes Pic1 to Pic4. They differ in
// small ways (the turn time they leave, the windows they hide, what they
// hand the plug-in), and each difference is kept. The chat input's and the
// picture boxes' handlers run every step on its own: a step that fails with
// a run-time error is skipped. The window's handler traps nothing.
#pragma once

#include <cstdint>

namespace qv {

class Client;
class MainForm;

inline constexpr int16_t KEY_F1 = 112;
inline constexpr int16_t KEY_F6 = 117;
inline constexpr int16_t KEY_ESCAPE = 27;
inline constexpr int16_t KEY_ALT = 18;
inline constexpr int16_t KEY_C = 67;

// The key code is by reference, as the controls' events pass it; the shift
// state is not read. Each may end the process (the boss key with the lobby
// window gone).
void Chat_KeyDown(Client& c, int16_t& keyCode, int16_t shift);
void Pic1_KeyDown(Client& c, int16_t& keyCode, int16_t shift);
void Pic2_KeyDown(Client& c, int16_t& keyCode, int16_t shift);
void Pic3_KeyDown(Client& c, int16_t& keyCode, int16_t shift);
void Pic4_KeyDown(Client& c, int16_t& keyCode, int16_t shift);

// Connects the controls' KeyDown events to the handlers above.
void BindHotkeys(MainForm& table);

}  // namespace qv
