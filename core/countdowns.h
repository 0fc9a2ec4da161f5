// The one-second turn and bid/ready countdowns of the main tick.
//
// The tick calls both tasks at every firing. A task acts when its slot is
// armed, the countdowns are switched on (g_bCountdownsOn) and the clock
// reading (seconds since midnight) has moved at least one second past the
// slot's stamp, or back across midnight; it counts at most one second per
// firing, so late firings make a countdown fall behind the clock, never run
// ahead of it. Each counted second shows the seconds left in `Number`, red
// from 5 down. At 0 the next second is the time-out:
//
//   turn (slot 6): the own turn passes, or plays the last hand card on a
//   free lead, with message 7; too many idle turns in a row press the boss
//   key first. Another seat's time-out only hides the clock. With the socket
//   down nothing happens and the time-out is tried again a second later.
//
//   bid and ready (slot 7): a bid offer is declined with message 3; after a
//   hand the table is made ready for the next one and message 16 says ready.
//
// The time-outs act on values that came from the server (the hand, its
// picture slots, the wild card): a value that does not fit sends nothing for
// that time-out and never stops the tick.
#pragma once

namespace qv {

class Client;

void TurnCountdownTask(Client& c);
void BidCountdownTask(Client& c);

// The seat-change caption's next step: the caption shown, then the next of
// the four, round and round.
void TimerShuffle_Timer(Client& c);

}  // namespace qv
