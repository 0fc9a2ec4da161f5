#include "core/socks5.h"

namespace qv {

// The SOCKS5 client is not built yet: no connection is started.
void ConnectToSock5Server(Client&, Winsock&) {}

}  // namespace qv
