// GLib's default main context run by the client's loop, for the libraries
// that live on it (GTK, the browser engine).
#pragma once

#include <memory>

#include "platform/loop/event_loop.h"

namespace qv {

// GLib's default main context, polled by the client's loop. Before a poll
// the context's sources are prepared and its descriptors and time-out join
// the poll; after it the sources are checked and dispatched only when one
// of its descriptors is ready, a source said it was ready, or the time-out
// has come. A pass of the loop woken by something else costs GLib nothing:
// the last preparation's descriptors and time-out stand for it, as nothing
// can have changed them since. Sources come and go only in GLib's dispatch,
// in calls into GLib's libraries on this thread (each of which says so,
// `Touch`), or from other threads, which wake the context through one of
// its descriptors; the sources are prepared afresh after any of these, and
// on the first pass a quarter of a second after the last preparation
// whatever happened.
class GlibPump {
 public:
  // `broken` set: the libraries' display connection is gone, and the
  // context is polled no more.
  GlibPump(EventLoop& loop, const bool* broken);
  ~GlibPump();
  GlibPump(const GlibPump&) = delete;
  GlibPump& operator=(const GlibPump&) = delete;

  // Code on this thread called into GLib or a library on it.
  void Touch();

 private:
  struct Context;
  EventLoop& loop_;
  EventLoop::SourceId id_ = 0;
  std::unique_ptr<Context> c_;
};

}  // namespace qv
