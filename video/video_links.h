// The video chat's calls at the hand's start, plays and end. Video runs only
// behind the two switches the start-up leaves as g_bVideoOff -1 and
// g_bVideoOn 0, so these keep their once-flags and open nothing.
#pragma once

namespace qv {

class Client;

// At the deal: logs in to the video server while video is on. Stands for
// the video-server login and the own pane, which nothing switches on.
void LoginVideoServer(Client& c);

// At each play message: the peers' video is asked for once a hand.
// Stands for the peer requests; only the once-flags are kept.
void RequestPeerVideo(Client& c);

// At the settlement: the camera opening and the peer request may run again
// at the next hand. Stands for leaving the video chat; only the once-flags
// are kept.
void ExitVideo(Client& c);

}  // namespace qv
