// Windows found by title across processes, over Unix-domain datagrams.
//
// Every window that must be found binds a datagram endpoint in a private
// folder of the user (platform/os/runtime_folder.h; without one, no window is
// registered or found), named from its title, so any title makes a safe file name.
// Finding a window is finding an endpoint that answers; a stale endpoint
// (its process is gone) counts as not found and is removed. A posted message
// is one datagram. A sent message waits, without running other events, until
// the window's handler has acknowledged it, or a time limit passes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/loop/event_loop.h"
#include "platform/os/window_directory.h"

namespace qv {

class UnixWindowDirectory : public WindowDirectory {
 public:
  // `folder` empty: the user's private folder as above.
  explicit UnixWindowDirectory(EventLoop& loop, std::string folder = {});
  ~UnixWindowDirectory() override;

  HWND FindWindowA(const std::u16string& title) override;
  bool PostMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) override;
  int64_t SendMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) override;
  HWND RegisterWindow(const std::u16string& title, Handler handler) override;
  void UnregisterWindow(HWND hwnd) override;

  const std::string& Folder() const { return folder_; }
  std::string EndpointPath(const std::u16string& title) const;
  // How long SendMessageA waits for the acknowledgement.
  void SetSendTimeoutMs(int ms) { sendTimeoutMs_ = ms; }

 private:
  struct Own {
    int fd = -1;
    std::string path;
    EventLoop::WatchId watch = 0;
    Handler handler;
  };
  void OnDatagram(HWND hwnd);
  bool Deliver(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam, bool sent, int64_t* result);

  EventLoop& loop_;
  std::string folder_;
  std::map<HWND, Own> own_;          // windows of this process
  std::map<HWND, std::string> found_;  // handles given out by FindWindowA
  HWND next_ = 0x2000;
  int sendTimeoutMs_ = 5000;
  uint32_t seq_ = 0;
};

}  // namespace qv
