// The lines of a profile file as its reads and writes see them, and the
// steps that replace a file, shared by the key reads and writes with their
// parsed-file cache (platform/text/profile.cpp) and the section store
// (platform/text/section_store.cpp). Nothing outside platform/text/ uses
// these: callers go through platform/text/profile.h.
//
// A line is its text and its line end; Parse reads what a line is (a
// header, a key, anything else) as profile.h describes it; an Edit applies
// writes of keys to a file's lines as WriteProfileString makes them.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/profile.h"

namespace qv {

// The keys of a section's lines (from its header line on), as the section
// reads give them (a friend of ProfileSection).
struct ProfileAccess {
  static ProfileSection FromLines(std::string_view bytes, size_t size);
};

namespace profile_file {

bool IsBlank(char c);  // a space or a tab
// Without the blanks around it.
std::string_view Trim(std::string_view s);
// Names are equal without regard to ASCII case; a byte of 0x80 or more and
// the byte after it form one character and are compared exactly.
bool SameName(std::string_view a, std::string_view b);

struct Line {
  std::string text;  // without its line end
  std::string end;   // "\r\n", "\n", "\r" or "" (the last line without one)
};

enum class Kind { kOther, kHeader, kKey };

struct Parsed {
  Kind kind = Kind::kOther;
  std::string_view name;
  std::string_view value;  // key lines: after the "=", trimmed
  size_t eq = 0;           // key lines: position of the "="
};

// What the line `text` is; the views point into it.
Parsed Parse(const std::string& text);
std::vector<Line> SplitLines(const std::string& content);
std::string JoinLines(const std::vector<Line>& lines);
// The line that starts at `at`, as SplitLines gives its text.
std::string LineAt(std::string_view content, size_t at);
// Where the line after the one at `at` starts.
size_t NextLine(std::string_view content, size_t at);
// A key line's value, without one pair of matching quotes around it.
std::string ValueOf(const Line& line);

// Where a section lies: its header line and the line after its last line.
struct SectionSpan {
  size_t header = 0;
  size_t end = 0;
};

// Where a section lies in the bytes of a file: from its header line to the
// next header line (or the end).
struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;
};

// Whether two statuses are of the same file, unchanged: device, inode, size
// and modification time.
bool SameFile(const struct stat& a, const struct stat& b);

bool WriteAll(int fd, std::string_view data);
// A new file beside `target` for the content that will replace it:
// "." + its name + "." + the process id + "." + a number + ".tmp". -1 when
// the folder is missing or not writable.
int CreateTemp(const std::string& target, std::string& temp);
// Gives the written temporary file the old file's mode (and owner, where
// allowed) and renames it over `target`; `ok` false, or any step failing,
// removes it instead.
bool FinishTemp(int fd, const std::string& temp, const std::string& target, const struct stat* old, bool ok);

// The file's lines and how new lines end.
struct Edit {
  std::vector<Line> lines;
  std::string nl = "\r\n";

  explicit Edit(const std::string& content);

  // A lone CR (only possible after the last line) ends the file's text but
  // is no line end to write new lines with: it is completed to CRLF, which
  // reads the same, so the line's own text (a CR before it included) stays.
  void EndLastLine(size_t i);

  // One write, as WriteProfileString makes it; false when the names or the
  // value cannot stand on one line (nothing changes then).
  bool Apply(std::string_view section, std::optional<std::string_view> key, std::optional<std::string_view> value);

 private:
  // What a line is, as Parse reads it, kept beside the line so that a write
  // of many keys reads each line once, not once per key.
  struct Shape {
    Kind kind = Kind::kOther;
    std::string name;
    size_t eq = 0;
    bool blank = false;  // nothing but blanks
  };
  static Shape ShapeOf(const std::string& text);
  void Insert(size_t at, Line line);
  void Erase(size_t from, size_t to);
  // As FindSection and FindKey find them.
  std::optional<SectionSpan> Section(std::string_view section) const;
  std::optional<size_t> Key(const SectionSpan& span, std::string_view key) const;

  std::vector<Shape> shapes;  // one per line
};

}  // namespace profile_file
}  // namespace qv
