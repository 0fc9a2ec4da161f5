#include "platform/display/glib_pump.h"

#include <glib.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

struct GlibPump::Context {
  static constexpr int64_t kPrepareAtLeastMicros = 250'000;

  int Prepare(std::vector<pollfd>& fds) {
    if (*broken) return -1;
    const int64_t now = g_get_monotonic_time();
    if (fresh && now - preparedAt < kPrepareAtLeastMicros) {
      for (gint i = 0; i < count; ++i) fds.push_back(pollfd{polls[i].fd, static_cast<short>(polls[i].events), 0});
      prepared = true;
      if (due < 0) return -1;
      return static_cast<int>(std::min<int64_t>(std::max<int64_t>(0, due - now + 999) / 1000, INT32_MAX));
    }
    fresh = true;
    preparedAt = now;
    ready = g_main_context_prepare(context, &priority);
    gint timeout = -1;
    gint n = 0;
    while ((n = g_main_context_query(context, priority, &timeout, polls.data(), static_cast<gint>(polls.size()))) >
           static_cast<gint>(polls.size()))
      polls.resize(static_cast<size_t>(n));
    count = n;
    for (gint i = 0; i < n; ++i) fds.push_back(pollfd{polls[i].fd, static_cast<short>(polls[i].events), 0});
    if (ready) timeout = 0;
    due = timeout < 0 ? -1 : g_get_monotonic_time() + static_cast<int64_t>(timeout) * 1000;
    prepared = true;
    return timeout;
  }

  void Dispatch(const std::vector<pollfd>& fds) {
    if (!prepared) return;
    prepared = false;
    bool woken = ready;
    for (gint i = 0; i < count && static_cast<size_t>(i) < fds.size(); ++i) {
      polls[i].revents = static_cast<gushort>(fds[i].revents);
      if (fds[i].revents) woken = true;
    }
    if (!woken && (due < 0 || g_get_monotonic_time() < due)) return;
    fresh = false;
    if (g_main_context_check(context, priority, polls.data(), count)) g_main_context_dispatch(context);
  }

  GMainContext* context = g_main_context_default();
  const bool* broken = nullptr;
  std::vector<GPollFD> polls = std::vector<GPollFD>(16);
  gint count = 0;
  gint priority = 0;
  gboolean ready = FALSE;
  int64_t due = -1;  // GLib's monotonic time of the context's time-out
  bool prepared = false;
  // Nothing could have changed the sources since they were last prepared,
  // at `preparedAt` (GLib's monotonic time).
  bool fresh = false;
  int64_t preparedAt = 0;
};

GlibPump::GlibPump(EventLoop& loop, const bool* broken) : loop_(loop), c_(std::make_unique<Context>()) {
  c_->broken = broken;
  g_main_context_acquire(c_->context);
  id_ = loop_.AddPollSource(EventLoop::PollSource{[this](std::vector<pollfd>& fds) { return c_->Prepare(fds); },
                                                  [this](const std::vector<pollfd>& fds) { c_->Dispatch(fds); }});
}

GlibPump::~GlibPump() {
  loop_.RemovePollSource(id_);
  g_main_context_release(c_->context);
}

void GlibPump::Touch() { c_->fresh = false; }

}  // namespace qv
