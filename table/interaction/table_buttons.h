// The table's picture buttons AnNiu.
#pragma once

#include <cstdint>

namespace qv {

class Client;

// A click on table button `index`.
void AnNiu_Click(Client& c, int16_t index);

}  // namespace qv
