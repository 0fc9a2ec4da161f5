// The name resolver: host names to addresses without blocking the thread.
//
// A lookup's queries go out through sockets that the event loop watches, and
// their time limits run on the loop's timers; no thread waits for a name
// server. The answer comes back through the loop as a posted event, so a Done
// never runs inside Lookup or Cancel, and it may itself start or cancel
// lookups. Addresses come back as numeric text, in the resolver's order (the
// order to try them in).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/event_loop.h"

namespace qv {

class Resolver {
 public:
  explicit Resolver(EventLoop& loop);
  ~Resolver();
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  using LookupId = uint64_t;
  // error 0 and the addresses in the resolver's order as numeric text
  // ("192.0.2.10", "::1"), or a nonzero error and no addresses.
  using Done = std::function<void(int error, std::vector<std::string> addresses)>;

  // Returns at once; Done runs later from the loop, never inside Lookup.
  // Dotted IPv4 and IPv6 literals are answered without a query; a name that
  // cannot be looked up at all (empty, too long) fails the same way, later.
  LookupId Lookup(const std::string& host, Done done);
  void Cancel(LookupId id);  // no Done follows

  // The name servers to ask instead of the system's ("127.0.0.1:5353", a
  // comma-separated list); returns false when the list does not parse or a
  // lookup is under way.
  bool UseNameServers(const std::string& servers);

  // Lookups started and not yet answered or cancelled.
  size_t Pending() const;

  // True when `host` is a dotted IPv4 or an IPv6 literal.
  static bool IsAddressLiteral(const std::string& host);

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace qv
