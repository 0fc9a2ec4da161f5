// Reaching the game server through a SOCKS5 proxy.
#pragma once

namespace qv {

class Client;
class Winsock;

void ConnectToSock5Server(Client& c, Winsock& sock);

}  // namespace qv
