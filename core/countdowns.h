// The one-second turn and bid/ready countdowns of the main tick.
#pragma once

namespace qv {

class Client;

void TurnCountdownTask(Client& c);
void BidCountdownTask(Client& c);

}  // namespace qv
