// The client's one event loop.
//
// Everything runs on one thread: posted events (window messages, injected
// input), file descriptors (sockets, the lobby link) and timers. A handler may
// let pending events run from inside itself (`DoEvents`, the waits): pumping
// nests. In production the loop sleeps in poll() until the next due timer or
// ready descriptor; in tests the clock is virtual and a pump with nothing
// ready jumps the clock to the next due event.
//
// The watched descriptors stay registered with the kernel (an epoll set)
// from pass to pass, so that a sleep costs the same however many sockets are
// watched; a descriptor epoll refuses (a regular file, a second watch of one
// descriptor) and the foreign sources' descriptors are polled with the set's
// own descriptor beside them.
#pragma once

#include <poll.h>
#include <sys/epoll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/loop/clock.h"
#include "platform/loop/errors.h"

namespace qv {

class Timer;

class EventLoop {
 public:
  static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

  explicit EventLoop(Clock clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  int64_t NowMicros() const { return clock_.NowMicros(); }

  // The shortest period a timer runs at; a timer set to less fires at this
  // period (10 ms, as on the desktop the client was made for).
  void SetMinTimerInterval(int ms) { minTimerIntervalMs_ = ms < 1 ? 1 : ms; }
  int MinTimerInterval() const { return minTimerIntervalMs_; }

  // Virtual clock only: how long (real microseconds) a pump with nothing
  // ready waits for descriptors before it moves the virtual clock. 0 by
  // default; tests with a real peer on loopback set a little.
  void SetRealPollMicros(int64_t us) { realPollMicros_ = us; }

  // Where a run-time error that escapes a handler goes (a standard exception
  // as the error it stands for). The client ends the process there; without
  // a sink the error passes on to the pump's caller.
  void SetErrorSink(std::function<void(const RuntimeError&)> sink) { errorSink_ = std::move(sink); }

  // Posted events run in the order posted, each once.
  void Post(std::function<void()> fn);

  // Descriptors: `fn` runs with the poll revents whenever the descriptor is
  // ready for `events`.
  using WatchId = uint64_t;
  WatchId WatchFd(int fd, short events, std::function<void(short revents)> fn);
  void SetFdEvents(WatchId id, short events);
  void UnwatchFd(WatchId id);

  // A foreign source of events with descriptors and time-outs of its own (a
  // library's main context), polled together with the loop's descriptors.
  // Before each poll `prepare` fills in the descriptors to wait on and
  // returns how long the poll may sleep at most (ms; -1 forever, 0 not at
  // all); right after the poll `dispatch` gets the same list with its
  // revents and runs what is due, before the loop's own handlers. Neither
  // may pump the loop.
  struct PollSource {
    std::function<int(std::vector<pollfd>& fds)> prepare;
    std::function<void(const std::vector<pollfd>& fds)> dispatch;
  };
  using SourceId = uint64_t;
  SourceId AddPollSource(PollSource source);
  void RemovePollSource(SourceId id);

  // Runs at the start of every pass, before the loop looks for ready events
  // or sleeps (a display redraws what changed there). It must not pump the
  // loop itself; nothing replaces it but another call, and a call made from
  // inside the hook takes effect when the hook returns.
  void SetPassHook(std::function<void()> hook);

  // Lets pending events run once: ready descriptors, posted events, due
  // timers. Never sleeps. Returns whether anything ran.
  bool DoEvents();

  // Like DoEvents, but when nothing is ready it sleeps until something is or
  // until `deadline` (microseconds on the loop's clock); a virtual clock
  // jumps instead. Returns whether anything ran.
  bool PumpOnce(int64_t deadline = kForever);

  // Runs events until the clock reaches `deadline`.
  void PumpUntil(int64_t deadline);
  // Runs events for `ms` milliseconds of the loop's clock.
  void RunFor(int64_t ms) { PumpUntil(NowMicros() + ms * 1000); }
  // Runs events until `done` says so, or the deadline passes; returns done().
  bool RunUntil(const std::function<bool()>& done, int64_t deadline = kForever);

  // Blocks the thread for `micros` without running any event.
  void SleepBlocking(int64_t micros);

  // The main loop of the process: pumps until Quit.
  void Run();
  void Quit() { quit_ = true; }

  // Timers register themselves; see platform/loop/timer.h.
  uint64_t RegisterTimer(Timer* t);
  void UnregisterTimer(uint64_t id);
  void RestartTimer(uint64_t id);  // a new period from now
  // The timer's Enabled or Interval changed without a new period.
  void TimerChanged(uint64_t id);
  bool TimerRunning(uint64_t id) const;

  // Time of the next due timer, or kForever.
  int64_t NextTimerDue() const;

 private:
  // A registered timer. Its id is its slot in timers_ with the slot's
  // generation above it, so that an id outlives neither its timer nor a
  // later timer in the same slot; `made` orders timers by their making.
  struct TimerEntry {
    Timer* owner = nullptr;  // null: a free slot
    uint32_t generation = 0;
    uint64_t made = 0;
    int64_t due = 0;
    bool running = false;
    bool queued = false;  // in dueOrder_, under `due`
  };
  // An active timer in dueOrder_.
  struct Queued {
    int64_t due;
    uint64_t made;
    uint32_t slot;
    // Later first: the next due timer is the last.
    bool operator<(const Queued& o) const { return due != o.due ? due > o.due : made > o.made; }
  };
  struct Watch {
    int fd = -1;
    short events = 0;
    std::function<void(short)> fn;
    bool registered = false;  // in the epoll set under its id
  };

  // What one pass polls, kept from pass to pass so that a pass at rest
  // allocates nothing; one per nesting depth, as a handler may pump. The
  // watched descriptors come first and are listed again only after the
  // watches changed (watchRevision_); the foreign sources' follow.
  struct PassScratch {
    std::vector<pollfd> fds;
    std::vector<WatchId> ids;  // the watches polled by poll(), not in the set
    std::vector<std::pair<WatchId, short>> ready;
    std::vector<epoll_event> setEvents;  // room for what the set reports
    size_t watched = 0;
    uint64_t revision = 0;
    std::vector<pollfd> own;
    std::vector<std::pair<SourceId, std::pair<size_t, size_t>>> taken;
    std::vector<uint64_t> due;  // the timers due at the start of the pass
  };

  bool Pass(int pollTimeoutMs);
  bool RunDueTimers(std::vector<uint64_t>& due);
  // The pump of one pass from `now` (the clock read by the caller).
  bool PumpOnceFrom(int64_t now, int64_t deadline);
  TimerEntry* FindTimer(uint64_t id);
  const TimerEntry* FindTimer(uint64_t id) const;
  uint64_t IdOf(uint32_t slot) const { return static_cast<uint64_t>(timers_[slot].generation) << 32 | slot; }
  int64_t PeriodMicros(const Timer& t) const;
  bool TimerActive(const TimerEntry& e) const;
  // Puts the timer in dueOrder_ or takes it out, after its due time or any
  // of what makes it active changed.
  void Requeue(uint32_t slot);
  void Unqueue(uint32_t slot);
  template <class Fn>
  void Guard(Fn&& fn);
  // The epoll set: a watch with events joins it unless the kernel refuses
  // (then poll() looks at it each pass); leaving it hands the descriptor to
  // another watch of the same number that waits outside.
  void Register(WatchId id, Watch& w);
  void Deregister(WatchId id, Watch& w);
  // Makes the set afresh from the watches: it reported a watch that has
  // left it (a descriptor closed while another process still held it).
  void RebuildSet();

  Clock clock_;
  int minTimerIntervalMs_ = 10;
  int64_t realPollMicros_ = 0;
  bool quit_ = false;
  std::function<void(const RuntimeError&)> errorSink_;
  std::function<void()> passHook_;
  bool inPassHook_ = false;
  bool hookReplaced_ = false;  // a hook set from inside the hook waits in nextHook_
  std::function<void()> nextHook_;
  std::deque<std::function<void()>> posted_;
  std::map<WatchId, Watch> watches_;
  int epollFd_ = -1;        // -1: every watch is polled by poll()
  size_t registered_ = 0;   // watches in the set
  bool staleSet_ = false;   // the set reported a watch it should not hold
  uint64_t watchRevision_ = 1;  // moves with every change of the watches
  std::map<SourceId, PollSource> sources_;
  SourceId nextSource_ = 1;
  WatchId nextWatch_ = 1;
  std::vector<TimerEntry> timers_;
  std::vector<uint32_t> freeTimers_;  // free slots of timers_
  // The active timers (enabled, a period, not in their handler) by due time,
  // then by the order they were made, the next due last: a pass reads only
  // the due ones, and queueing a timer allocates nothing once the list has
  // grown to the client's timers.
  std::vector<Queued> dueOrder_;
  uint64_t nextTimer_ = 1;
  std::vector<std::unique_ptr<PassScratch>> scratch_;
  size_t depth_ = 0;
};

}  // namespace qv
