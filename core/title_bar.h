// The table window's own frame and title bar: the border painted from the
// skin picture, the icon, the caption, the minimise and close buttons with
// their normal, hover and pressed pictures, and the drag strip that moves
// the window.
//
// Every length here is in the table window's twips, without the screen
// scale. The frame is painted by the start-up only; the window keeps its
// paint calls, so covering and restoring it needs no repaint.
#pragma once

#include <cstdint>

namespace qv {

class Client;
class MainForm;

// Paints the border for the window's size of this moment and places the
// title controls. The start-up calls it once per axis that fits the screen.
void PaintSkinFrame(Client& c);

// The title controls' events (each acts for element 0 only).
void ImgClose_Click(Client& c, int16_t index);
void ImgClose_MouseDown(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgClose_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgClose_MouseUp(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_Click(Client& c, int16_t index);
void ImgMin_MouseDown(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_MouseMove(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void ImgMin_MouseUp(Client& c, int16_t index, int16_t button, int16_t shift, float x, float y);
void LbMove_MouseDown(Client& c, int16_t button, int16_t shift, float x, float y);
void LbMove_MouseMove(Client& c, int16_t button, int16_t shift, float x, float y);
// The pointer over the window's own surface (MainForm::Form_MouseMove).
void TitleBar_FormMouseMove(Client& c);

// Connects the title controls' events to the handlers above.
void BindTitleBar(MainForm& table);

}  // namespace qv
