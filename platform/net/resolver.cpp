#include "platform/net/resolver.h"

#include <arpa/inet.h>
#include <ares.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>

#include "platform/loop/timer.h"

namespace qv {

namespace {

// A name server that does not answer is asked again after 5 s and given up
// after 15 s (the second try waits twice as long).
constexpr int kQueryTimeoutMs = 5000;
constexpr int kQueryTries = 2;

std::string AddressText(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = {};
  if (sa->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  } else if (sa->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  }
  return text;
}

// The literal in its numeric text, or "" when `host` is not one.
std::string LiteralText(const std::string& host) {
  char text[INET6_ADDRSTRLEN] = {};
  in_addr v4;
  in6_addr v6;
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return ::inet_ntop(AF_INET, &v4, text, sizeof text);
  if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1) return ::inet_ntop(AF_INET6, &v6, text, sizeof text);
  return {};
}

}  // namespace

struct Resolver::Impl : std::enable_shared_from_this<Impl> {
  explicit Impl(EventLoop& l) : loop(l), timer(l, 0, false) {
    timer.onTimer = [this] {
      ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
      Rearm();
    };
  }

  // The library and the channel, made by the first call that needs them: a
  // client that only ever connects to address literals reads no system
  // configuration and opens nothing. False when they cannot be made.
  bool Ready() {
    if (channel) return true;
    if (tried) return false;
    tried = true;
    libraryReady = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
    if (!libraryReady) return false;
    ares_options opts{};
    opts.sock_state_cb = &Impl::SocketState;
    opts.sock_state_cb_data = this;
    opts.timeout = kQueryTimeoutMs;
    opts.tries = kQueryTries;
    if (ares_init_options(&channel, &opts, ARES_OPT_SOCK_STATE_CB | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES) !=
        ARES_SUCCESS) {
      channel = nullptr;
    }
    return channel != nullptr;
  }

  ~Impl() {
    pending.clear();
    // Unanswered queries end here; their callbacks see the destruction and
    // post nothing.
    if (channel) ares_destroy(channel);
    for (const auto& [fd, watch] : watches) {
      (void)fd;
      loop.UnwatchFd(watch);
    }
    if (libraryReady) ares_library_cleanup();
  }

  // The library opens, closes and changes its interest in a socket.
  static void SocketState(void* data, ares_socket_t fd, int readable, int writable) {
    auto* self = static_cast<Impl*>(data);
    short events = static_cast<short>((readable ? POLLIN : 0) | (writable ? POLLOUT : 0));
    auto it = self->watches.find(fd);
    if (events == 0) {
      if (it != self->watches.end()) {
        self->loop.UnwatchFd(it->second);
        self->watches.erase(it);
      }
    } else if (it != self->watches.end()) {
      self->loop.SetFdEvents(it->second, events);
    } else {
      self->watches[fd] = self->loop.WatchFd(fd, events, [self, fd](short revents) { self->OnReady(fd, revents); });
    }
  }

  void OnReady(int fd, short revents) {
    ares_socket_t readFd = (revents & (POLLIN | POLLHUP | POLLERR)) ? fd : ARES_SOCKET_BAD;
    ares_socket_t writeFd = (revents & (POLLOUT | POLLERR)) ? fd : ARES_SOCKET_BAD;
    ares_process_fd(channel, readFd, writeFd);
    Rearm();
  }

  // The timer follows the library's next time limit while queries run.
  void Rearm() {
    if (!channel) return;
    timeval tv{};
    if (!ares_timeout(channel, nullptr, &tv)) {
      timer.SetEnabled(false);
      return;
    }
    int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + (tv.tv_usec + 999) / 1000;
    if (ms < 1) ms = 1;
    if (ms > 60000) ms = 60000;
    timer.SetInterval(static_cast<int32_t>(ms));
    timer.SetEnabled(true);
  }

  struct Query {
    Impl* impl;
    LookupId id;
  };

  static void Answered(void* arg, int status, int /*timeouts*/, ares_addrinfo* result) {
    auto* q = static_cast<Query*>(arg);
    Impl* impl = q->impl;
    LookupId id = q->id;
    delete q;
    std::vector<std::string> addresses;
    if (status == ARES_SUCCESS && result) {
      for (ares_addrinfo_node* n = result->nodes; n; n = n->ai_next) {
        if (!n->ai_addr) continue;
        std::string text = AddressText(n->ai_addr);
        if (!text.empty()) addresses.push_back(std::move(text));
      }
      if (addresses.empty()) status = ARES_ENODATA;
    }
    if (result) ares_freeaddrinfo(result);
    if (status == ARES_EDESTRUCTION) return;
    if (status != ARES_SUCCESS) addresses.clear();
    impl->Answer(id, status, std::move(addresses));
  }

  // Hands the answer to the loop; the lookup may be cancelled before it runs.
  void Answer(LookupId id, int error, std::vector<std::string> addresses) {
    if (!pending.count(id)) return;
    std::weak_ptr<Impl> weak = weak_from_this();
    loop.Post([weak, id, error, addresses = std::move(addresses)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      auto it = self->pending.find(id);
      if (it == self->pending.end()) return;
      Done done = std::move(it->second);
      self->pending.erase(it);
      if (done) done(error, std::move(addresses));
    });
  }

  EventLoop& loop;
  Timer timer;
  bool tried = false;         // Ready has run
  bool libraryReady = false;
  ares_channel channel = nullptr;
  std::map<int, EventLoop::WatchId> watches;
  std::map<LookupId, Done> pending;
  LookupId nextId = 1;
};

Resolver::Resolver(EventLoop& loop) : impl_(std::make_shared<Impl>(loop)) {}

Resolver::~Resolver() = default;

bool Resolver::IsAddressLiteral(const std::string& host) { return !LiteralText(host).empty(); }

Resolver::LookupId Resolver::Lookup(const std::string& host, Done done) {
  Impl& impl = *impl_;
  LookupId id = impl.nextId++;
  impl.pending[id] = std::move(done);
  std::string literal = LiteralText(host);
  if (!literal.empty()) {
    impl.Answer(id, 0, {literal});
  } else if (host.empty() || host.size() > 253 || host.find('\0') != std::string::npos) {
    impl.Answer(id, ARES_EBADNAME, {});
  } else if (!impl.Ready()) {
    impl.Answer(id, ARES_ENOTINITIALIZED, {});
  } else {
    ares_addrinfo_hints hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The answer may come inside this call (a name from the hosts file); it
    // is posted all the same.
    ares_getaddrinfo(impl.channel, host.c_str(), nullptr, &hints, &Impl::Answered, new Impl::Query{&impl, id});
    impl.Rearm();
  }
  return id;
}

void Resolver::Cancel(LookupId id) { impl_->pending.erase(id); }

bool Resolver::UseNameServers(const std::string& servers) {
  return impl_->Ready() && ares_set_servers_ports_csv(impl_->channel, servers.c_str()) == ARES_SUCCESS;
}

size_t Resolver::Pending() const { return impl_->pending.size(); }

}  // namespace qv
