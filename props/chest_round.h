// The treasure-chest round after a hand, while the plug-in offers chests
// (state 2): each taking-part player picks one of five chests within five
// seconds (or gets a random one), the chests fly to the table's centre, a
// gold counter runs in LbProp, the prizes fly to the seats, the result lines
// go to the chat history and the ticker, and only then is the kept-back
// settlement shown.
//
// Glides wait with the event loop running, so the main tick, TimerProp and
// clicks run in between; a stop of the plug-in in such a wait unloads the
// chest images, and every later step skips images that are gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class Client;
class Image;
template <class T>
class ControlArray;

// Starts the round from the score information (no round when no seat is
// named: the settlement is shown at once). A run-time error on the way shows
// the kept-back settlement too, so the hand is never lost.
void BeginChestRound(Client& c);

// Opens the player's pick (a chest 0 to 4), or with -1 the other seats'
// picks, and starts the prize counter.
void OpenChests(Client& c, int16_t choice);

// A chest flying to the centre (opening), or its seat's prize flying from
// the centre to the seat.
void FlyChest(Client& c, int16_t index, bool opening, int16_t seat);

// Moves member `index` of `images` to (x1, y1) in five steps, waiting 37 ms
// after each with events running. False when the image went away meanwhile.
bool GlideControl(Client& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, ControlArray<Image>& images,
                  int16_t index);

// The prize counter: -1 sets it up, 0 to frames - 1 count, frames or more
// show the final lines (and send them to the chat history and the ticker).
void ShowPrizeFrame(Client& c, int16_t n);

// The text's width in GBK bytes: 2 for a double-byte character, 1 for any
// other (a character GBK cannot write counts 1).
int16_t AnsiByteLen(std::u16string_view text);

// A new hand: the chests and the caption go, the plug-in hears of it, the
// score information is erased.
void ResetChests(Client& c);

// A click on a chest.
void ImgProp_Click(Client& c, int16_t index);

// TimerProp's prize half: the next counter frame, or the end of the round.
void PrizeAnimationStep(Client& c);

// An amount as the sheets write it: whole numbers in plain decimal, others
// with at most 15 significant digits and no trailing zeros; never an
// exponent. A value that is not finite is written as 0.
std::u16string GoldText(double amount);

}  // namespace qv
