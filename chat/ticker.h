// The two-line system-message ticker on the table (Sysmsg(0) and (1)).
#pragma once

#include <string>

namespace qv {

class Client;

// Puts one line onto the ticker: the first line fills line 0, the second
// line 1; after that the newest line is always line 1 and the one before it
// moves up to line 0. The text goes in unchanged.
void PushTickerLine(Client& c, const std::u16string& text);

}  // namespace qv
