// The stand-in game server: accepts the client's connection on a loopback
// port and plays a script against it, printing what passes both ways.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/loop/event_loop.h"
#include "platform/loop/timer.h"
#include "script.h"

namespace qv::tools {

class TableServer {
 public:
  TableServer(EventLoop& loop, Script script, std::ostream* log);
  ~TableServer();

  // Listens on 127.0.0.1 (port 0: any free port); returns the port, or -1.
  int Listen(int port = 0);

  bool Finished() const { return finished_; }  // the script ran to its end
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  // Every frame the client sent, in order.
  const std::vector<Frame>& Received() const { return received_; }
  bool ClientConnected() const { return conn_ >= 0; }
  bool ClientLeft() const { return clientLeft_; }

 private:
  void OnAccept();
  void OnReadable();
  void Advance();
  void Fail(const std::string& why);
  void Print(const std::string& line);
  void CloseConnection();
  bool StartListening();
  void StopListening();

  EventLoop& loop_;
  Script script_;
  std::ostream* log_;
  int listen_ = -1;
  int port_ = 0;
  int conn_ = -1;
  EventLoop::WatchId listenWatch_ = 0;
  EventLoop::WatchId connWatch_ = 0;
  std::vector<uint8_t> partial_;
  std::vector<Frame> received_;
  std::vector<Frame> pending_;  // received, not yet matched
  size_t step_ = 0;
  int64_t stepStarted_ = 0;
  int64_t lastSend_ = -1000000;
  Timer pace_;
  bool finished_ = false;
  bool clientLeft_ = false;
  std::string failure_;
};

}  // namespace qv::tools
