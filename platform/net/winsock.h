// The socket control: the client's one TCP connection, to the game server or
// to the SOCKS5 proxy.
//
// Connect returns at once; the connection shows later in State. A host name is
// looked up through the resolver while the loop runs (an address literal is
// used as it stands); a lookup that fails ends like a refused connection, in
// the error state. Bytes that
// arrive are collected and announced by the DataArrival event; GetData hands
// over everything that arrived since the last call. SendData queues bytes
// that the loop writes out in order, finishing short writes later. The peer's
// close is announced by the Close event, after any data that came before it.
// Close returns the control to state 0 at once, and no event follows; it
// also drops a lookup under way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/event_loop.h"
#include "platform/net/resolver.h"

namespace qv {

class Winsock {
 public:
  enum StateValue : int16_t {
    sckClosed = 0,
    sckConnecting = 6,
    sckConnected = 7,
    sckClosing = 8,  // the peer closed the connection
    sckError = 9,
  };

  // Names are looked up through `resolver`, which outlives the control.
  Winsock(EventLoop& loop, Resolver& resolver) : loop_(loop), resolver_(&resolver) {}
  // A control with a resolver of its own.
  explicit Winsock(EventLoop& loop);
  ~Winsock();
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;

  std::u16string RemoteHost;
  int32_t RemotePort = 0;

  void Connect();
  int16_t State() const { return state_; }
  // Raises the run-time error 40006 when not connected.
  void SendData(const uint8_t* data, size_t size);
  void SendData(const std::vector<uint8_t>& bytes) { SendData(bytes.data(), bytes.size()); }
  std::vector<uint8_t> GetData();
  void Close();

  // Names the current connection: every Connect and Close starts a new one.
  uint64_t ConnectionId() const { return generation_; }

  // Bytes queued by SendData that the loop has not written yet.
  size_t PendingSend() const { return out_.size() - outPos_; }

  // Events.
  std::function<void(int32_t bytesTotal)> onDataArrival;
  std::function<void()> onClose;
  std::function<void(int errnoValue)> onError;

 private:
  void Resolved(int error, const std::vector<std::string>& addresses);
  void TryNextAddress();
  void OnReady(short revents);
  void Fail(int err);
  void Flush();
  void UpdateWatch();
  void Teardown();

  EventLoop& loop_;
  std::unique_ptr<Resolver> ownResolver_;
  Resolver* resolver_ = nullptr;
  Resolver::LookupId lookup_ = 0;  // the lookup under way, or 0
  int fd_ = -1;
  EventLoop::WatchId watch_ = 0;
  int16_t state_ = sckClosed;
  std::vector<std::vector<uint8_t>> addrs_;  // sockaddr bytes still to try
  size_t nextAddr_ = 0;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> out_;
  size_t outPos_ = 0;
  uint64_t generation_ = 0;  // bumped by Close, so stale callbacks stop
};

}  // namespace qv
