#include "platform/os/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace qv {

ZeroedPages::ZeroedPages(size_t bytes, bool hugePages) {
  if (bytes == 0) return;
  constexpr size_t kHuge = size_t{2} << 20;  // a multiple of every page size in use
  // For huge pages, room to start on a 2 MiB boundary; the slack before and
  // after the buffer's own pages goes back at once.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE)), own = (bytes + page - 1) / page * page;
  if (hugePages && own > SIZE_MAX - kHuge) return;
  const size_t mapped = hugePages ? own + kHuge : bytes;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  if (hugePages) {
    auto* const base = static_cast<uint8_t*>(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(base);
    uint8_t* const start = base + ((kHuge - at % kHuge) % kHuge);
    if (start > base) ::munmap(base, static_cast<size_t>(start - base));
    if (base + mapped > start + own) ::munmap(start + own, static_cast<size_t>(base + mapped - (start + own)));
    ::madvise(start, own, MADV_HUGEPAGE);  // a hint: without it the pages are small
    p = start;
  }
  data_ = p;
  size_ = bytes;
}

ZeroedPages::~ZeroedPages() { Release(); }

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ZeroedPages::Release() {
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace qv
