// Hand comparison: whether a play beats the play on the table.
#pragma once

#include <cstdint>
#include <span>

namespace qv {

// True when the new play beats the table play. Only the two types, the two
// card counts and the highest rank of each play count:
//  - different types: the new one wins when its type is higher and above the
//    chains (triple, bomb, two 4s, three 4s);
//  - same type, different counts: only a bomb wins (any bomb beats a bomb);
//  - same type and count: singles, pairs, straights, pair chains and triples
//    by the highest rank in the order of the game (the 3 above the 2, below
//    the jokers); a bomb always wins; two 4s and three 4s never do.
//
// Side effect: the first newCount ranks of newRanks and the first tableCount
// ranks of tableRanks end up sorted highest first. Callers pass the table's
// rank array itself, so it stands in descending order afterwards. Counts
// beyond an array sort only the ranks the array holds.
bool CompareHands(std::span<int16_t> newRanks, int16_t newCount, int16_t newType, std::span<int16_t> tableRanks,
                  int16_t tableCount, int16_t tableType);

}  // namespace qv
