// The end of the program asked from outside: TERM, INT and HUP.
//
// The kernel gives a process-directed signal to any thread that does not
// block it, and the libraries the program links start threads of their own,
// some in their constructors before main runs, with every signal open. So the
// signals are not blocked and read on one thread: a handler of the whole
// process, on whichever thread it runs, only writes the signal's number to a
// pipe that the event loop watches. The loop then runs `onEnd` on its own
// thread, as any other event; nothing else happens inside the handler. The
// handler goes in first thing in main; a signal that comes before the loop
// watches the pipe waits in it.
#pragma once

#include <functional>

#include "platform/loop/event_loop.h"

namespace qv {

class EndSignals {
 public:
  // Installs the handler for TERM, INT and HUP and opens them on the calling
  // thread. One instance at a time in a process.
  EndSignals();
  // From now on the loop runs `onEnd` for the signals, those that came
  // before included.
  void Watch(EventLoop& loop, std::function<void(int signo)> onEnd);
  // The loop stops watching; call it before the loop goes when the loop does
  // not outlive this.
  void Unwatch();
  ~EndSignals();  // the signals' earlier actions back, the pipe closed
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Whether the handler is in place (a pipe could be made).
  bool ok() const { return readFd_ >= 0; }

 private:
  EventLoop* loop_ = nullptr;
  std::function<void(int)> onEnd_;
  int readFd_ = -1;
  EventLoop::WatchId watch_ = 0;
};

}  // namespace qv
