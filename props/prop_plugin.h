// Starting and stopping the props plug-in.
#pragma once

#include <cstdint>

namespace qv {

class Client;

void StopPropPlugin(Client& c, int16_t code);

}  // namespace qv
