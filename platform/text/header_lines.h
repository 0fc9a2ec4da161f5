// The section header lines of a profile file whose bytes come in pieces,
// as the file's index of sections reads them
// (platform/text/section_store.cpp): a header line is one whose first byte
// that is not a blank (space, tab) is "["; lines end in LF. A line cut by
// the end of a piece is followed into the next one, so the pieces give the
// headers the whole file gives.
//
// The index reads a file of many megabytes a piece at a time into one
// small buffer that stays in the processor's cache, where the search for
// the brackets reads it again: a map of the whole file costs the processor
// a fault and a table entry for each of its pages.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qv {

class HeaderLines {
 public:
  // The bytes the index reads at a time: few pages of new memory for the
  // buffer (each costs the system a fault when first written, as much as
  // a few more reads of the file cost at 10,000 sections).
  static constexpr size_t kPiece = 64 * 1024;

  // The lines of the file from `offset` on, where a line starts.
  explicit HeaderLines(size_t offset = 0) : offset_(offset) {}

  // The next piece of the file: `header(start, line)` for each header line
  // that ends in it, with the line's offset in the file and its bytes from
  // the "[" to its LF (a CR before the LF kept).
  template <typename Header>
  void Feed(std::string_view bytes, Header&& header) {
    const char* const p = bytes.data();
    const size_t n = bytes.size();
    size_t i = FinishOpenLine(bytes, header);
    if (i == kNone) {
      offset_ += n;
      return;
    }
    // From here on, `i` is where a line starts. Each "[" found leads to its
    // line; a line that starts with it (after blanks) is a header; the
    // search goes on after the line.
    for (;;) {
      const void* bracket = std::memchr(p + i, '[', n - i);
      if (bracket == nullptr) {
        // The piece's last line goes on into the next piece: a header yet
        // while it is blanks.
        const void* nl = memrchr(p + i, '\n', n - i);
        const size_t last = nl == nullptr ? i : static_cast<size_t>(static_cast<const char*>(nl) - p) + 1;
        size_t j = last;
        while (j < n && IsBlank(p[j])) ++j;
        open_ = j == n ? Open::kBlanks : Open::kOther;
        start_ = offset_ + last;
        break;
      }
      const size_t at = static_cast<size_t>(static_cast<const char*>(bracket) - p);
      size_t start = at;
      while (start > i && IsBlank(p[start - 1])) --start;
      const bool isHeader = start == i || p[start - 1] == '\n';
      const void* nl = std::memchr(p + at, '\n', n - at);
      if (nl == nullptr) {
        open_ = isHeader ? Open::kHeader : Open::kOther;
        start_ = offset_ + start;
        if (isHeader) line_.assign(p + at, n - at);
        break;
      }
      const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - p);
      if (isHeader) header(offset_ + start, std::string_view(p + at, end - at));
      i = end + 1;
    }
    offset_ += n;
  }

  // The end of the file: a last header line without its LF.
  template <typename Header>
  void End(Header&& header) {
    if (open_ == Open::kHeader) header(start_, std::string_view(line_));
    open_ = Open::kBlanks;
    line_.clear();
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

  // The line the last piece ended in, finished in this one: where the next
  // line starts in `bytes`, or kNone when the line goes on past them.
  template <typename Header>
  size_t FinishOpenLine(std::string_view bytes, Header& header) {
    const char* const p = bytes.data();
    const size_t n = bytes.size();
    size_t from = 0;
    if (open_ == Open::kBlanks) {
      // Blanks so far: the line is a header when its next byte that is not
      // a blank is "[".
      while (from < n && IsBlank(p[from])) ++from;
      if (from == n) return kNone;
      if (p[from] == '\n') return from + 1;
      if (p[from] == '[') {
        open_ = Open::kHeader;
        line_.clear();
      } else {
        open_ = Open::kOther;
      }
    }
    const void* nl = std::memchr(p + from, '\n', n - from);
    const size_t end = nl == nullptr ? n : static_cast<size_t>(static_cast<const char*>(nl) - p);
    if (open_ == Open::kHeader) line_.append(p + from, end - from);
    if (nl == nullptr) return kNone;
    if (open_ == Open::kHeader) header(start_, std::string_view(line_));
    open_ = Open::kBlanks;
    line_.clear();
    return end + 1;
  }

  // What is known of the line the last piece ended in (where it starts:
  // start_): nothing but blanks so far (also a line not begun yet), a
  // header (its bytes from the "[" so far: line_), or another line.
  enum class Open { kBlanks, kHeader, kOther };
  Open open_ = Open::kBlanks;
  size_t start_ = 0;
  std::string line_;
  size_t offset_ = 0;  // where the next piece starts in the file
};

}  // namespace qv
