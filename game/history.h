// The score history file "info.dravik" in the program's folder: one INI
// section "juNum:" + n per settled hand, holding the names, avatar numbers
// and the six sheet lists of the score window. A save edits only its own
// section (a new one goes on the end of the file), after cutting off a last
// round that a save killed in the middle of its write left unfinished; a
// load reads its section once.
//
// Any program of the user can write the file, so a load trusts nothing in
// it: a count that is not a whole number from 0 to 1,000 ends the load, a
// colour that is not one from 0 to 16,777,215 and an avatar number outside
// 0..19 are ignored. Nothing raises an error.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class Client;
class Image;

inline constexpr int kHistoryMaxLines = 1000;

void SaveRoundSheet(Client& c, int16_t n);
// Hand number 0 (no row chosen) does nothing.
void LoadRoundSheet(Client& c, int16_t n);

// Loads avatar `number` (decimal text, 0 to 19) into the picture; any other
// text leaves the picture as it was.
void ShowAvatar(Client& c, Image& picture, const std::u16string& number);

}  // namespace qv
