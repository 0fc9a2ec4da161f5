// What the dispatcher's session branches share: emptying a seat's labels and
// records, the prompt and panels placed over the table, the clock's time of
// day as the ticker writes it, and the ends a session message can bring.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class Client;
class Window;
struct PlayerInfo;

// The fields a departure clears, voice number aside: nickname, avatar,
// location and level emptied, gender and every amount and counter 0.
// Account, extra text, voice code, gender tag and seat value stay.
void ClearDepartedPlayer(PlayerInfo& p);

// Seat `seat`'s place at the table emptied: ready mark hidden, avatar
// picture removed, name, coin and level captions "".
void EmptySeatControls(Client& c, int seat);

// The time of day as "H:M:S", each number without leading zeros.
std::u16string ClockText(Client& c);

// The prompt over the table: topmost and centred over the table window, its
// size kept; not shown (closing the table shows it).
void PlaceNoticeOverTable(Client& c);
// A panel (Hero, Score) centred over the table window and shown.
void ShowOverTable(Client& c, Window& w);

// The props plug-in stops with the table: after the waiting settlement when
// one waits for the chest round, else at once while it runs.
void StopPluginWithTable(Client& c);

// The wealth badge shows `value`: the caption, its font and place by the
// table's scale and the value, the badge and caption visible.
void ShowWealthBadge(Client& c, int32_t value);

// Before the first deal of a connection, both other players ready clears
// the table for the hand.
void ClearTableWhenOthersReady(Client& c);

// The seat-change display shown: picture, caption from the first of its
// four, the caption timer at 300 ms, the seat-change page; the display runs.
void StartSeatChangeDisplay(Client& c);
// The seat change forgotten: its caption timer off, its picture and caption
// hidden, no change requested or running.
void ResetSeatChange(Client& c);

// Seat i's (1 or 2) video place emptied: panes hidden, states 0, its video
// window hidden when loaded, its last frame dropped.
void ClearPeerVideoSeat(Client& c, int i);

// A watching client's watch ends: the message box, then the process.
[[noreturn]] void EndWatching(Client& c);

// The coins as a seat's coin label shows them: whole amounts in full
// decimal digits, then "金币".
std::u16string CoinCaption(double coins);

}  // namespace qv
