// Playing the selection: the raised own cards become a play or a pass.
//
// PlaySelectedCards collects the raised cards (ordinary cards in hand order,
// then wild cards in hand order), classifies them and either shows the
// illegal-play notice, opens the reading chooser when wild cards allow
// several readings, or commits the one reading: the cards move into the own
// play area, the hand closes up, the type's sound plays and message 7 is
// queued last. The commit lets window events run (the slide, the bomb's
// 70 ms); it queues the frame only while g_bMyTurn is still set after them.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_state.h"

namespace qv {

class Client;

// The play button and the right click. Does nothing while the socket is not
// connected.
void PlaySelectedCards(Client& c, int16_t unused);

// Opens the reading chooser on the readings of the last classification:
// their option texts, page 1 shown, the table window disabled.
void OpenReadingChooser(Client& c);

// The chooser's confirmation of reading `index`.
void ConfirmReading(Client& c, int16_t index);

// The printed names of a reading's ranks, one per card ("5678", "JJQQKK").
std::u16string OptionText(const PlayReading& reading);

// The bomb: the animation at the table's centre, played once, and its sound
// soundDelayMs later (the wait lets events run). With stopWhenLeaving, a
// leave during the wait stops it before the sound: false.
bool ShowBombAnimation(Client& c, int32_t soundDelayMs, bool stopWhenLeaving);

}  // namespace qv
