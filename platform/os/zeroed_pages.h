// Zeroed memory taken straight from the system's pages.
//
// A large buffer that starts all zero and is mostly never written (a
// plug-in's picture buffer, sized for the largest picture it may leave):
// the system maps its pages on first touch, so the untouched part costs
// neither zeroing nor memory, whatever the allocator in use would do with a
// zeroed allocation of the same size.
#pragma once

#include <cstddef>

namespace qv {

class ZeroedPages {
 public:
  ZeroedPages() = default;
  // `bytes` zero bytes, on huge pages with `hugePages` where the system has
  // them (else small ones); Data() is null when the system refuses them.
  explicit ZeroedPages(size_t bytes, bool hugePages = false);
  ~ZeroedPages();
  ZeroedPages(ZeroedPages&& other) noexcept;
  ZeroedPages& operator=(ZeroedPages&& other) noexcept;
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;

  void* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  void Release();
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qv
