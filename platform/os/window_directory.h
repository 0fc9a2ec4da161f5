// Top-level windows found by title and bare messages between processes: how
// the table and the lobby program reach each other.
//
// The client finds the lobby window by its exact title, posts it messages
// (never waiting), and sends it system commands (waiting until they were
// handled). FakeWindowDirectory keeps every window in this process: the
// headless default and what tests drive.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {

using HWND = int64_t;

inline constexpr uint32_t WM_SYSCOMMAND = 0x112;
inline constexpr int64_t SC_MINIMIZE = 0xF020;
inline constexpr int64_t SC_RESTORE = 0xF120;
inline constexpr int64_t SC_MOVE_DRAG = 0xF012;

struct WindowMessage {
  uint32_t msg = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
  bool sent = false;  // SendMessageA rather than PostMessageA
};

class WindowDirectory {
 public:
  virtual ~WindowDirectory() = default;
  // 0 when no window has exactly this title.
  virtual HWND FindWindowA(const std::u16string& title) = 0;
  // Queues a message for the window; false when there is no such window.
  virtual bool PostMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) = 0;
  // Delivers a message and returns when the window has handled it.
  virtual int64_t SendMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) = 0;

  // Makes a window of this process findable by its title; its messages reach
  // `handler` as events of the loop.
  using Handler = std::function<int64_t(const WindowMessage&)>;
  virtual HWND RegisterWindow(const std::u16string& title, Handler handler) = 0;
  virtual void UnregisterWindow(HWND hwnd) = 0;
};

class FakeWindowDirectory : public WindowDirectory {
 public:
  struct Window {
    std::u16string title;
    std::vector<WindowMessage> received;
    enum class Show { Normal, Minimized } show = Show::Normal;
    // Handles messages addressed to it (after they are recorded).
    std::function<int64_t(const WindowMessage&)> handler;
  };

  // Adds a window; returns its handle.
  HWND Add(std::u16string title);
  void Remove(HWND hwnd);
  Window* Get(HWND hwnd);
  Window* ByTitle(const std::u16string& title);

  HWND RegisterWindow(const std::u16string& title, Handler handler) override;
  void UnregisterWindow(HWND hwnd) override { Remove(hwnd); }

  HWND FindWindowA(const std::u16string& title) override;
  bool PostMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) override;
  int64_t SendMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) override;

 private:
  int64_t Deliver(HWND hwnd, WindowMessage m);
  std::map<HWND, Window> windows_;
  HWND next_ = 0x1000;
};

}  // namespace qv
