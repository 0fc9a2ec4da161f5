#include "platform/loop/event_loop.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <span>
#include <vector>

#include <unistd.h>

#include "platform/loop/timer.h"

namespace qv {

// The poll flags a watch asks for and gets back are epoll's own numbers.
static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLPRI == EPOLLPRI && POLLERR == EPOLLERR &&
              POLLHUP == EPOLLHUP && POLLRDHUP == EPOLLRDHUP);

EventLoop::EventLoop(Clock clock) : clock_(clock), epollFd_(::epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
  if (epollFd_ >= 0) ::close(epollFd_);
}

void EventLoop::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

EventLoop::WatchId EventLoop::WatchFd(int fd, short events, std::function<void(short)> fn) {
  WatchId id = nextWatch_++;
  Watch& w = watches_[id] = Watch{fd, events, std::move(fn)};
  Register(id, w);
  ++watchRevision_;
  return id;
}

void EventLoop::SetFdEvents(WatchId id, short events) {
  auto it = watches_.find(id);
  if (it == watches_.end() || it->second.events == events) return;
  Watch& w = it->second;
  w.events = events;
  if (w.registered && events != 0) {
    epoll_event ev{};
    ev.events = static_cast<uint32_t>(events);
    ev.data.u64 = id;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, w.fd, &ev) != 0) {
      // Closed and its number taken again: the set dropped it.
      w.registered = false;
      --registered_;
      Register(id, w);
    }
  } else if (w.registered) {
    Deregister(id, w);
  } else {
    Register(id, w);
  }
  ++watchRevision_;
}

void EventLoop::UnwatchFd(WatchId id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  Watch w = std::move(it->second);
  watches_.erase(it);
  Deregister(id, w);
  ++watchRevision_;
}

void EventLoop::Register(WatchId id, Watch& w) {
  if (epollFd_ < 0 || w.events == 0 || w.registered) return;
  epoll_event ev{};
  ev.events = static_cast<uint32_t>(w.events);
  ev.data.u64 = id;
  // Refused for a regular file (always ready to poll()) and for a number the
  // set holds already: poll() looks at those.
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, w.fd, &ev) != 0) return;
  w.registered = true;
  ++registered_;
}

void EventLoop::Deregister(WatchId id, Watch& w) {
  if (!w.registered) return;
  w.registered = false;
  --registered_;
  // The set knows a descriptor by its number and what it is open on: another
  // watch that holds the number in the set now is on what the number names
  // now, and this one's entry went when its descriptor was closed.
  WatchId heir = 0;
  for (const auto& [otherId, other] : watches_) {
    if (otherId == id || other.fd != w.fd) continue;
    if (other.registered) return;
    if (heir == 0 && other.events != 0) heir = otherId;
  }
  ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, w.fd, nullptr);
  if (heir != 0) Register(heir, watches_.at(heir));
}

void EventLoop::RebuildSet() {
  staleSet_ = false;
  if (epollFd_ >= 0) ::close(epollFd_);
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  registered_ = 0;
  for (auto& [id, w] : watches_) w.registered = false;
  for (auto& [id, w] : watches_) Register(id, w);
  ++watchRevision_;
}

EventLoop::SourceId EventLoop::AddPollSource(PollSource source) {
  SourceId id = nextSource_++;
  sources_[id] = std::move(source);
  return id;
}

void EventLoop::RemovePollSource(SourceId id) { sources_.erase(id); }

void EventLoop::SetPassHook(std::function<void()> hook) {
  if (inPassHook_) {
    nextHook_ = std::move(hook);
    hookReplaced_ = true;
    return;
  }
  passHook_ = std::move(hook);
}

EventLoop::TimerEntry* EventLoop::FindTimer(uint64_t id) {
  const auto slot = static_cast<uint32_t>(id);
  if (slot >= timers_.size()) return nullptr;
  TimerEntry& e = timers_[slot];
  return e.owner && e.generation == static_cast<uint32_t>(id >> 32) ? &e : nullptr;
}

const EventLoop::TimerEntry* EventLoop::FindTimer(uint64_t id) const {
  return const_cast<EventLoop*>(this)->FindTimer(id);
}

uint64_t EventLoop::RegisterTimer(Timer* t) {
  uint32_t slot;
  if (!freeTimers_.empty()) {
    slot = freeTimers_.back();
    freeTimers_.pop_back();
  } else {
    slot = static_cast<uint32_t>(timers_.size());
    timers_.emplace_back();
  }
  TimerEntry& e = timers_[slot];
  e.owner = t;
  ++e.generation;
  e.made = nextTimer_++;
  e.due = NowMicros() + PeriodMicros(*t);
  e.running = false;
  e.queued = false;
  Requeue(slot);
  return IdOf(slot);
}

void EventLoop::UnregisterTimer(uint64_t id) {
  TimerEntry* e = FindTimer(id);
  if (!e) return;
  const auto slot = static_cast<uint32_t>(id);
  Unqueue(slot);
  e->owner = nullptr;
  freeTimers_.push_back(slot);
}

void EventLoop::RestartTimer(uint64_t id) {
  TimerEntry* e = FindTimer(id);
  if (!e) return;
  const auto slot = static_cast<uint32_t>(id);
  Unqueue(slot);
  e->due = NowMicros() + PeriodMicros(*e->owner);
  Requeue(slot);
}

void EventLoop::TimerChanged(uint64_t id) {
  if (FindTimer(id)) Requeue(static_cast<uint32_t>(id));
}

void EventLoop::Requeue(uint32_t slot) {
  TimerEntry& e = timers_[slot];
  bool active = TimerActive(e);
  if (e.queued == active) return;
  if (!active) {
    Unqueue(slot);
    return;
  }
  const Queued q{e.due, e.made, slot};
  dueOrder_.insert(std::upper_bound(dueOrder_.begin(), dueOrder_.end(), q), q);
  e.queued = true;
}

void EventLoop::Unqueue(uint32_t slot) {
  TimerEntry& e = timers_[slot];
  if (!e.queued) return;
  const Queued q{e.due, e.made, slot};
  auto at = std::lower_bound(dueOrder_.begin(), dueOrder_.end(), q);
  if (at != dueOrder_.end() && at->slot == slot) dueOrder_.erase(at);
  e.queued = false;
}

bool EventLoop::TimerRunning(uint64_t id) const {
  const TimerEntry* e = FindTimer(id);
  return e && e->running;
}

int64_t EventLoop::PeriodMicros(const Timer& t) const {
  int64_t ms = t.Interval() < minTimerIntervalMs_ ? minTimerIntervalMs_ : t.Interval();
  return ms * 1000;
}

bool EventLoop::TimerActive(const TimerEntry& e) const {
  return e.owner->Enabled() && e.owner->Interval() > 0 && !e.running;
}

int64_t EventLoop::NextTimerDue() const { return dueOrder_.empty() ? kForever : dueOrder_.back().due; }

template <class Fn>
void EventLoop::Guard(Fn&& fn) {
  try {
    fn();
  } catch (const RuntimeError& err) {
    if (!errorSink_) throw;
    errorSink_(err);
  } catch (const std::exception& e) {
    if (!errorSink_) throw;
    errorSink_(AsRuntimeError(e));
  }
}

bool EventLoop::RunDueTimers(std::vector<uint64_t>& due) {
  // The timers due at the start of the pass, earliest first; one that a
  // handler before it stops, restarts or removes is passed over. `due` is
  // the pass's own scratch (a handler that pumps uses the next one).
  int64_t now = NowMicros();
  due.clear();
  for (auto at = dueOrder_.rbegin(); at != dueOrder_.rend() && at->due <= now; ++at) due.push_back(IdOf(at->slot));
  bool ran = false;
  bool first = true;
  for (uint64_t id : due) {
    TimerEntry* found = FindTimer(id);
    // The clock was read for the first just above.
    const int64_t at = first ? now : NowMicros();
    first = false;
    if (!found || !found->queued || found->due > at) continue;
    TimerEntry& e = *found;
    const auto slot = static_cast<uint32_t>(id);
    // The next period follows the one that fell due; a timer that is late by
    // more than a period fires once and starts afresh from now.
    Unqueue(slot);
    int64_t period = PeriodMicros(*e.owner);
    e.due += period;
    if (e.due <= at) e.due = at + period;
    e.running = true;
    Timer* owner = e.owner;
    ran = true;
    struct Clear {
      EventLoop* loop;
      uint64_t id;
      ~Clear() {
        TimerEntry* left = loop->FindTimer(id);
        if (!left) return;
        left->running = false;
        loop->Requeue(static_cast<uint32_t>(id));
      }
    } clear{this, id};
    if (owner->onTimer) Guard(owner->onTimer);
  }
  return ran;
}

bool EventLoop::Pass(int pollTimeoutMs) {
  bool ran = false;
  if (passHook_ && !inPassHook_) {
    inPassHook_ = true;
    struct Done {
      EventLoop& loop;
      ~Done() {
        loop.inPassHook_ = false;
        if (!loop.hookReplaced_) return;
        loop.hookReplaced_ = false;
        loop.passHook_ = std::move(loop.nextHook_);
        loop.nextHook_ = nullptr;
      }
    } done{*this};
    Guard(passHook_);  // a new hook set meanwhile waits until it returns
  }
  // The loop's own watches come first in the poll set, listed again only
  // after they changed; then the foreign sources' descriptors, each source's
  // run after the poll and before the watches' handlers.
  if (scratch_.size() <= depth_) scratch_.push_back(std::make_unique<PassScratch>());
  PassScratch& my = *scratch_[depth_];
  ++depth_;
  struct Up {
    size_t& depth;
    ~Up() { --depth; }
  } up{depth_};
  std::vector<pollfd>& fds = my.fds;
  if (my.revision != watchRevision_) {
    fds.clear();
    my.ids.clear();
    for (const auto& [id, w] : watches_) {
      if (w.events == 0 || w.registered) continue;
      fds.push_back(pollfd{w.fd, w.events, 0});
      my.ids.push_back(id);
    }
    my.watched = fds.size();
    my.revision = watchRevision_;
  } else {
    fds.resize(my.watched);
  }
  const size_t watched = my.watched;
  my.taken.clear();
  for (auto& entry : sources_) {
    auto& src = entry.second;
    my.own.clear();
    int ms = -1;
    Guard([&] { ms = src.prepare(my.own); });
    if (ms >= 0 && (pollTimeoutMs < 0 || ms < pollTimeoutMs)) pollTimeoutMs = ms;
    my.taken.push_back({entry.first, {fds.size(), my.own.size()}});
    fds.insert(fds.end(), my.own.begin(), my.own.end());
  }
  // The set sleeps alone when nothing else is to be polled; otherwise its
  // descriptor is polled last, beside the others, and read without a wait
  // when it is ready.
  const bool useSet = registered_ > 0;
  auto readSet = [&](int timeoutMs) {
    my.setEvents.resize(registered_);
    int got = ::epoll_wait(epollFd_, my.setEvents.data(), static_cast<int>(my.setEvents.size()), timeoutMs);
    for (int i = 0; i < got; ++i) {
      const WatchId id = my.setEvents[static_cast<size_t>(i)].data.u64;
      auto it = watches_.find(id);
      if (it == watches_.end() || !it->second.registered) {
        staleSet_ = true;
        continue;
      }
      my.ready.push_back({id, static_cast<short>(my.setEvents[static_cast<size_t>(i)].events)});
    }
  };
  my.ready.clear();
  int n = 0;
  if (useSet && fds.empty()) {
    readSet(pollTimeoutMs);
  } else {
    if (useSet) fds.push_back(pollfd{epollFd_, POLLIN, 0});
    if (!fds.empty()) {
      n = ::poll(fds.data(), fds.size(), pollTimeoutMs);
    } else if (pollTimeoutMs != 0) {
      ::poll(nullptr, 0, pollTimeoutMs);
    }
    if (n < 0)
      for (auto& f : fds) f.revents = 0;
    if (useSet) {
      if (fds.back().revents != 0) readSet(0);
      fds.pop_back();
    }
  }
  for (const auto& [sourceId, range] : my.taken) {
    auto it = sources_.find(sourceId);
    if (it == sources_.end()) continue;
    my.own.assign(fds.begin() + static_cast<ptrdiff_t>(range.first),
                  fds.begin() + static_cast<ptrdiff_t>(range.first + range.second));
    auto dispatch = it->second.dispatch;  // may remove its source
    Guard([&] { dispatch(my.own); });
  }
  if (n > 0)
    for (size_t i = 0; i < watched; ++i)
      if (fds[i].revents != 0) my.ready.push_back({my.ids[i], fds[i].revents});
  // Ready watches run in the order they were made, wherever they waited.
  if (my.ready.size() > 1) std::sort(my.ready.begin(), my.ready.end());
  for (const auto& [id, revents] : my.ready) {
    auto it = watches_.find(id);
    if (it == watches_.end()) continue;
    auto fn = it->second.fn;  // the handler may unwatch itself
    ran = true;
    const short r = revents;
    Guard([&] { fn(r); });
  }
  if (staleSet_) RebuildSet();

  // Posted events present at the start of this step run now; those they post
  // wait for the next pass.
  size_t budget = posted_.size();
  while (budget-- > 0 && !posted_.empty()) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    ran = true;
    Guard(fn);
  }

  if (RunDueTimers(my.due)) ran = true;
  return ran;
}

bool EventLoop::DoEvents() { return Pass(0); }

bool EventLoop::PumpOnce(int64_t deadline) { return PumpOnceFrom(NowMicros(), deadline); }

bool EventLoop::PumpOnceFrom(int64_t now, int64_t deadline) {
  int64_t next = NextTimerDue();
  if (!posted_.empty() || next <= now) return Pass(0);
  if (deadline < next) next = deadline;

  if (clock_.IsVirtual()) {
    int wait = static_cast<int>((realPollMicros_ + 999) / 1000);
    if (Pass(wait)) return true;
    if (next == kForever) return false;  // nothing will ever happen
    clock_.AdvanceTo(next);
    return Pass(0);
  }

  int timeoutMs = -1;
  if (next != kForever) {
    int64_t left = next - now;
    if (left < 0) left = 0;
    int64_t ms = (left + 999) / 1000;
    timeoutMs = ms > 1000000 ? 1000000 : static_cast<int>(ms);
  }
  return Pass(timeoutMs);
}

void EventLoop::PumpUntil(int64_t deadline) {
  for (int64_t now = NowMicros(); now < deadline; now = NowMicros()) {
    if (!PumpOnceFrom(now, deadline) && clock_.IsVirtual() && NowMicros() < deadline) clock_.AdvanceTo(deadline);
  }
}

bool EventLoop::RunUntil(const std::function<bool()>& done, int64_t deadline) {
  while (!done()) {
    if (NowMicros() >= deadline) return done();
    if (!PumpOnce(deadline) && clock_.IsVirtual() && NextTimerDue() == kForever && posted_.empty()) {
      // A virtual clock with nothing scheduled cannot make progress except
      // through real descriptors.
      if (watches_.empty()) return done();
      Pass(1);
    }
  }
  return true;
}

void EventLoop::SleepBlocking(int64_t micros) {
  if (micros <= 0) return;
  if (clock_.IsVirtual()) {
    clock_.AdvanceTo(NowMicros() + micros);
    return;
  }
  timespec ts{static_cast<time_t>(micros / 1000000), static_cast<long>((micros % 1000000) * 1000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void EventLoop::Run() {
  quit_ = false;
  while (!quit_) {
    if (!PumpOnce(kForever) && clock_.IsVirtual() && NextTimerDue() == kForever && posted_.empty() &&
        watches_.empty() && sources_.empty())
      break;
  }
}

}  // namespace qv
