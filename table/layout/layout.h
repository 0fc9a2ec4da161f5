// Laying out the table's seat and play areas for the screen scale.
//
// Both run once, from the start-up: `LayoutSeatArea` after the picture
// tables are filled and before the command line is read, `LayoutPlayArea`
// after the table window is shown. Coordinates are design pixels of a
// 1024 x 768 table times `g_dScaleX` (Left, Width) or `g_dScaleY` (Top,
// Height), unless a step says a value is used as it stands; a formula that
// names another control reads that control as the earlier steps left it.
// Geometry stays single precision, unrounded. Members created here are
// copies of member 0 as it stands at that moment, hidden.
#pragma once

namespace qv {

class Client;

// The seats: avatars, video frames, strips, panes and buttons, the table
// buttons, the name, coin and level labels, the room-title panel, the ready
// marks, the clock, the speech pictures and the storehouse button, with the
// start values of the table buttons' states.
void LayoutSeatArea(Client& c);
// The middle and lower table: wild cards, clock, action and bid buttons,
// bottom cards, card slots, badges, ticker, chat box, banner frames, rule
// notes and the own camera area.
void LayoutPlayArea(Client& c);

}  // namespace qv
