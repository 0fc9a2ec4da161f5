#include "platform/os/code_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace qv {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Mapping {
  uintptr_t start = 0, end = 0;
  std::string perms, path;
};

std::vector<Mapping> Mappings() {
  std::vector<Mapping> out;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    Mapping m;
    char perms[8] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %7s %*s %*s %*s %n", &m.start, &m.end, perms,
                    &pathAt) < 3)
      continue;
    m.perms = perms;
    if (pathAt > 0 && static_cast<size_t>(pathAt) <= line.size()) m.path = line.substr(static_cast<size_t>(pathAt));
    out.push_back(std::move(m));
  }
  return out;
}

// The kilobytes of huge pages in the mapping that starts at `start` and ends
// at `end`; -1 when no mapping has exactly that range.
long HugeKilobytes(uintptr_t start, uintptr_t end) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t s = 0, e = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &s, &e) == 2 && line.find(':') > line.find(' ')) {
      inside = s == start && e == end;
      continue;
    }
    long kb = 0;
    if (inside && std::sscanf(line.c_str(), "AnonHugePages: %ld kB", &kb) == 1) return kb;
  }
  return -1;
}

bool HugePagesSwitchedOff() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string setting;
  return !std::getline(in, setting) || setting.find("[never]") != std::string::npos;
}

}  // namespace

bool CodeMoveWanted(const char* setting) {
  return !kSanitized && (!setting || std::strcmp(setting, "small") != 0);
}

CodePagesMove MoveCodeOntoHugePages() {
  if (HugePagesSwitchedOff()) return {0, "the system gives no huge pages"};
  // The executable's code: the mapping this function runs from.
  const auto here = reinterpret_cast<uintptr_t>(&MoveCodeOntoHugePages);
  const std::vector<Mapping> maps = Mappings();
  const Mapping* code = nullptr;
  for (const Mapping& m : maps)
    if (m.start <= here && here < m.end) code = &m;
  if (!code || code->perms.substr(0, 3) != "r-x" || code->path.empty() || code->path[0] != '/')
    return {0, "the program's code is not mapped from its file"};
  // The whole huge pages the code covers. The last may reach past the
  // code's end when nothing else is mapped there (the next part of the
  // image starts at the next huge page).
  const uintptr_t from = (code->start + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t to = (code->end + kHugePage - 1) & ~(kHugePage - 1);
  for (const Mapping& m : maps)
    if (&m != code && m.start < to && m.end > code->end) to = code->end & ~(kHugePage - 1);
  if (to <= from) return {0, "the program's code is not aligned to huge pages"};
  const size_t length = to - from;
  const size_t copied = (code->end < to ? code->end : to) - from;

  // The copy, on memory aligned to a huge page.
  void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return {0, "no memory for the copy"};
  const auto rawAt = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t copyAt = (rawAt + kHugePage - 1) & ~(kHugePage - 1);
  if (copyAt > rawAt) munmap(raw, copyAt - rawAt);
  if (rawAt + length + kHugePage > copyAt + length)
    munmap(reinterpret_cast<void*>(copyAt + length), rawAt + length + kHugePage - (copyAt + length));
  auto* copy = reinterpret_cast<void*>(copyAt);
  auto fail = [&](const char* why) {
    munmap(copy, length);
    return CodePagesMove{0, why};
  };
  if (madvise(copy, length, MADV_HUGEPAGE) != 0) return fail("the system gives no huge pages");
  std::memcpy(copy, reinterpret_cast<const void*>(from), copied);
  // The faults of the copy took huge pages when some were free; otherwise
  // the system is asked to gather them now.
  long kb = HugeKilobytes(copyAt, copyAt + length);
  if (kb >= 0 && static_cast<size_t>(kb) * 1024 < length) {
    madvise(copy, length, MADV_COLLAPSE);
    kb = HugeKilobytes(copyAt, copyAt + length);
  }
  if (kb <= 0) return fail("no huge page was free");
  if (mprotect(copy, length, PROT_READ | PROT_EXEC) != 0) return fail("the copy cannot be made code");
  // The copy takes the code's place in one step: the code running this
  // returns into the same bytes.
  if (mremap(copy, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, reinterpret_cast<void*>(from)) == MAP_FAILED)
    return fail("the copy cannot take the code's place");
  return {static_cast<size_t>(kb) * 1024, {}};
}

}  // namespace qv
