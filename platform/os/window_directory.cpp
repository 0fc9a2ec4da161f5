#include "platform/os/window_directory.h"

namespace qv {

HWND FakeWindowDirectory::Add(std::u16string title) {
  HWND h = next_;
  next_ += 4;
  windows_[h].title = std::move(title);
  return h;
}

HWND FakeWindowDirectory::RegisterWindow(const std::u16string& title, Handler handler) {
  HWND h = Add(title);
  windows_[h].handler = std::move(handler);
  return h;
}

void FakeWindowDirectory::Remove(HWND hwnd) { windows_.erase(hwnd); }

FakeWindowDirectory::Window* FakeWindowDirectory::Get(HWND hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

FakeWindowDirectory::Window* FakeWindowDirectory::ByTitle(const std::u16string& title) {
  return Get(FindWindowA(title));
}

HWND FakeWindowDirectory::FindWindowA(const std::u16string& title) {
  for (auto& [h, w] : windows_)
    if (w.title == title) return h;
  return 0;
}

int64_t FakeWindowDirectory::Deliver(HWND hwnd, WindowMessage m) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  w->received.push_back(m);
  if (m.msg == WM_SYSCOMMAND && m.wParam == SC_MINIMIZE) w->show = Window::Show::Minimized;
  if (m.msg == WM_SYSCOMMAND && m.wParam == SC_RESTORE) w->show = Window::Show::Normal;
  return w->handler ? w->handler(m) : 0;
}

bool FakeWindowDirectory::PostMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) {
  if (!Get(hwnd)) return false;
  Deliver(hwnd, WindowMessage{msg, wParam, lParam, false});
  return true;
}

int64_t FakeWindowDirectory::SendMessageA(HWND hwnd, uint32_t msg, int64_t wParam, int64_t lParam) {
  return Deliver(hwnd, WindowMessage{msg, wParam, lParam, true});
}

}  // namespace qv
