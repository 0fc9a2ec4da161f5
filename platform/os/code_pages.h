// The program's own code on huge pages.
//
// A seated table sleeps between the heartbeat's firings, fifty milliseconds
// apart, and each wake-up runs a little code spread over the program's
// image. After a sleep the processor has forgotten where those pages are,
// and on a virtual machine each 4 KiB page of code looked up again costs a
// walk through two sets of page tables: more than the code it runs. On one
// 2 MiB page the whole of the program's code takes one lookup.
//
// The code is copied onto anonymous memory the system backs with huge
// pages, and that memory replaces the code's file mapping at the same
// addresses, so nothing that points into the code notices. The program is
// linked with its code aligned to 2 MiB (its CMake function
// qv_huge_code_pages); code outside the aligned part stays where it is.
#pragma once

#include <cstddef>
#include <string>

namespace qv {

struct CodePagesMove {
  size_t bytes = 0;     // the code now on huge pages
  std::string problem;  // why nothing moved; empty when it did
};

// Moves the executable's code onto huge pages where the system gives them.
// Runs before any other thread starts: code that another thread executes
// must not be replaced under it. With no huge pages to be had (switched off,
// none free) the code stays on its file's pages.
CodePagesMove MoveCodeOntoHugePages();

// Whether the program's start moves its code: not in builds with the
// sanitizers (their reports name code by the file it is mapped from), nor
// when QUONVALE_CODE_PAGES is "small" (the same, for a profiler).
bool CodeMoveWanted(const char* setting);

}  // namespace qv
