#include "platform/text/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/text/first_headers.h"
#include "platform/text/gbk.h"
#include "platform/text/header_lines.h"

namespace qv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names are equal without regard to ASCII case; a byte of 0x80 or more and
// the byte after it form one character and are compared exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80) {
      if (a[i] != b[i]) return false;
      if (i + 1 < a.size()) {
        ++i;
        if (a[i] != b[i]) return false;
      }
    } else if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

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

Parsed Parse(const std::string& text) {
  Parsed p;
  const std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '[') {
    p.kind = Kind::kHeader;
    std::string_view name = t.substr(1);
    const size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    p.name = Trim(name);
    return p;
  }
  const size_t eq = text.find('=');
  if (eq != std::string::npos) {
    p.kind = Kind::kKey;
    p.eq = eq;
    p.name = Trim(std::string_view(text).substr(0, eq));
    p.value = Trim(std::string_view(text).substr(eq + 1));
  }
  return p;
}

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t nl = content.find('\n', start);
    Line line;
    if (nl == std::string::npos) {
      line.text = content.substr(start);
      start = content.size();
    } else {
      line.text = content.substr(start, nl - start);
      line.end = "\n";
      start = nl + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end.insert(0, "\r");
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const auto& l : lines) out += l.text + l.end;
  return out;
}

// Where a section lies: its header line and the line after its last line.
struct SectionSpan {
  size_t header = 0;
  size_t end = 0;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const Parsed p = Parse(lines[i].text);
    if (p.kind != Kind::kHeader || !SameName(p.name, section)) continue;
    SectionSpan span{i, i + 1};
    while (span.end < lines.size() && Parse(lines[span.end].text).kind != Kind::kHeader) ++span.end;
    return span;
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionSpan& span, std::string_view key) {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    const Parsed p = Parse(lines[i].text);
    if (p.kind == Kind::kKey && SameName(p.name, key)) return i;
  }
  return std::nullopt;
}

// Where a section lies in the bytes of a file: from its header line to the
// next header line (or the end). Found as FindSection finds it, the first
// header that names it, but looking only at lines that start with blanks and
// a "[", so the other lines of a large file cost no more than a search for
// the bracket.
struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;
};

// The next header line at or after `from`; the size of `content` when none.
size_t NextHeader(std::string_view content, size_t from) {
  while (from < content.size()) {
    const void* hit = std::memchr(content.data() + from, '[', content.size() - from);
    if (hit == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - content.data());
    size_t start = at;
    while (start > 0 && IsBlank(content[start - 1])) --start;
    if (start == 0 || content[start - 1] == '\n') return start;
    from = at + 1;
  }
  return content.size();
}

// The line that starts at `at`, as SplitLines gives its text.
std::string LineAt(std::string_view content, size_t at) {
  size_t nl = content.find('\n', at);
  if (nl == std::string_view::npos) nl = content.size();
  std::string text(content.substr(at, nl - at));
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Where the line after the one at `at` starts.
size_t NextLine(std::string_view content, size_t at) {
  const size_t nl = content.find('\n', at);
  return nl == std::string_view::npos ? content.size() : nl + 1;
}

std::optional<ByteSpan> FindSectionBytes(std::string_view content, std::string_view section) {
  for (size_t at = NextHeader(content, 0); at < content.size(); at = NextHeader(content, NextLine(content, at))) {
    const std::string line = LineAt(content, at);
    const Parsed p = Parse(line);
    if (p.kind != Kind::kHeader || !SameName(p.name, section)) continue;
    return ByteSpan{at, NextHeader(content, NextLine(content, at))};
  }
  return std::nullopt;
}

enum class ReadResult { kOk, kMissing, kFailed };

// The whole of a normal file. A missing file, or anything that is not a
// normal file, is kMissing; a file that cannot be read is kFailed.
ReadResult ReadFile(const std::string& path, std::string& content, struct stat* status = nullptr) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st {};
  const bool statted = fstat(fd, &st) == 0;
  if (statted && status != nullptr) *status = st;
  if (!statted || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::kMissing;
  }
  content.reserve(static_cast<size_t>(st.st_size) + 1);
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      content.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      return ReadResult::kFailed;
    }
  }
  close(fd);
  return ReadResult::kOk;
}

bool WriteAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file beside `target` for the content that will replace it:
// "." + its name + "." + the process id + "." + a number + ".tmp". -1 when
// the folder is missing or not writable.
int CreateTemp(const std::string& target, std::string& temp) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || (dir.st_mode & S_IWUSR) == 0) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder + "/." + base + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Gives the written temporary file the old file's mode (and owner, where
// allowed) and renames it over `target`; `ok` false, or any step failing,
// removes it instead.
bool FinishTemp(int fd, const std::string& temp, const std::string& target, const struct stat* old, bool ok) {
  if (ok && old != nullptr) {
    ok = fchmod(fd, old->st_mode & 07777) == 0;
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Only the owner of the old file may be lost (not root); the data is kept.
    }
  }
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Puts `content` in place of the file at `path` in one step.
bool ReplaceFile(const std::string& path, const std::string& content, const struct stat* old) {
  std::string temp;
  const int fd = CreateTemp(path, temp);
  if (fd < 0) return false;
  return FinishTemp(fd, temp, path, old, WriteAll(fd, content));
}

bool FitsOnOneLine(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

// A key line's value, without one pair of matching quotes around it.
std::string ValueOf(const Line& line) {
  std::string_view v = Parse(line.text).value;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

// A name as it is matched. Two names are the same (SameName) exactly when
// their folded forms are equal.
std::string Folded(std::string_view name) { return FoldedName(name); }

// A file as it was read: its sections in file order, each with its key
// lines (names trimmed, values unquoted) in file order, and the first
// section and key of each name.
struct ParsedFile {
  struct Section {
    std::vector<std::pair<std::string, std::string>> keys;
    std::unordered_map<std::string, size_t> firstKey;  // folded name -> index in keys
  };
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> firstSection;  // folded name -> index in sections

  const Section* Find(std::string_view section) const {
    const auto it = firstSection.find(Folded(section));
    return it == firstSection.end() ? nullptr : &sections[it->second];
  }
  static const std::string* Value(const Section& s, std::string_view key) {
    const auto it = s.firstKey.find(Folded(key));
    return it == s.firstKey.end() ? nullptr : &s.keys[it->second].second;
  }
};

std::shared_ptr<const ParsedFile> ParseFile(const std::string& content) {
  auto file = std::make_shared<ParsedFile>();
  ParsedFile::Section* current = nullptr;  // no section before the first header
  for (const Line& line : SplitLines(content)) {
    const Parsed p = Parse(line.text);
    if (p.kind == Kind::kHeader) {
      file->sections.emplace_back();
      current = &file->sections.back();
      file->firstSection.emplace(Folded(p.name), file->sections.size() - 1);
    } else if (p.kind == Kind::kKey && current != nullptr) {
      current->keys.emplace_back(std::string(p.name), ValueOf(line));
      current->firstKey.emplace(Folded(p.name), current->keys.size() - 1);
    }
  }
  return file;
}

// `len` bytes of the file from `at`; false when it has fewer.
bool ReadAt(int fd, size_t at, size_t len, std::string& out) {
  out.resize(len);
  size_t done = 0;
  while (done < len) {
    const ssize_t n = pread(fd, out.data() + done, len - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAt(int fd, size_t at, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Where the sections of a file lie, as it was when last read or written by
// this process: the offsets of its header lines in file order and, for each
// name, the first header that has it (the one reads and writes find). It
// holds while the file's device, inode, size and modification time are the
// ones it was made for and it still ends in the same bytes (a program that
// rewrites the file within one tick of the file system's clock, keeping its
// size, rarely keeps its end too); a section found through it is checked to
// start with its header before it is used.
struct SectionIndex {
  std::string path;
  struct stat st {};
  std::string tail;  // the file's last bytes
  bool valid = false;
  std::vector<size_t> headers;
  FirstHeaders first;  // the first header of each name, by its number in headers
  std::string nl = "\r\n";  // how new lines end: as the file's first line does (CRLF when it has none)

  static constexpr size_t kTail = 64;
  // The file's status and last bytes after this process wrote it.
  void Written(int fd) {
    std::string bytes;
    if (fstat(fd, &st) != 0 || !ReadAt(fd, static_cast<size_t>(st.st_size) - std::min<size_t>(st.st_size, kTail),
                                       std::min<size_t>(st.st_size, kTail), bytes)) {
      Forget();
      return;
    }
    tail = bytes;
  }
  bool Holds(int fd, const struct stat& now) const {
    if (!valid || !SameFile(st, now)) return false;
    std::string bytes;
    const size_t size = static_cast<size_t>(now.st_size);
    return ReadAt(fd, size - std::min(size, kTail), std::min(size, kTail), bytes) && bytes == tail;
  }

  // Finds the headers of the file open as `fd`, `size` bytes long, read a
  // piece at a time (HeaderLines); false when it cannot be read whole. A
  // large file is read in parts at once, one thread each (Parts): reading
  // it is copying its bytes out of the system's cache, which one processor
  // does at a few gigabytes a second, so the first save of a run in a
  // history of 100,000 hands (220 MB) took 55 ms on one.
  bool Build(int fd, size_t size) {
    tail.clear();
    headers.clear();
    first.Clear();
    nl = "\r\n";
    valid = false;
    const std::vector<size_t> bounds = Parts(fd, size);
    if (bounds.empty()) return false;
    const size_t parts = bounds.size() - 1;
    std::vector<PartHeaders> found(parts);
    std::vector<char> ok(parts, 0);
    // A part whose reading failed, or ran out of memory, fails the whole.
    auto scan = [&](size_t k) {
      try {
        ok[k] = ScanPart(fd, bounds[k], bounds[k + 1], found[k]);
      } catch (const std::bad_alloc&) {
        ok[k] = 0;
      }
    };
    {
      std::vector<std::thread> threads;
      threads.reserve(parts);
      size_t started = 1;
      try {
        for (; started < parts; ++started) threads.emplace_back(scan, started);
      } catch (const std::system_error&) {
        // No more threads to be had: the parts not started are read here.
      }
      scan(0);
      for (size_t k = started; k < parts; ++k) scan(k);
      for (std::thread& t : threads) t.join();
    }
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;
    size_t count = 0, nameBytes = 0;
    for (const PartHeaders& part : found) {
      count += part.offsets.size();
      nameBytes += part.names.size();
    }
    Reserve(count, nameBytes);
    for (const PartHeaders& part : found)
      for (size_t i = 0; i < part.offsets.size(); ++i) {
        first.Append(std::string_view(part.names).substr(part.nameStarts[i], part.nameStarts[i + 1] - part.nameStarts[i]));
        headers.push_back(part.offsets[i]);
      }
    if (!found[0].nl.empty()) nl = found[0].nl;
    std::string last;
    const size_t n = std::min(size, kTail);
    if (!ReadAt(fd, size - n, n, last)) return false;
    tail = last;
    first.MakeTable();
    // Far more headers than a file of this client has; the saves after
    // never bring the count to the table's bound.
    valid = first.Fits();
    return true;
  }

  // The headers of one part of a file, in file order: their offsets, and
  // their names one after the other (name i from nameStarts[i] to
  // nameStarts[i + 1]); for the first part, how its first line ends.
  struct PartHeaders {
    std::vector<size_t> offsets;
    std::string names;
    std::vector<size_t> nameStarts{0};
    std::string nl;
  };

  // The parts of a file of `size` bytes read at once: each from a line's
  // start to the next part's, a part for every 4 MB up to one a processor
  // (at most 4: the copying shares the memory's bandwidth); the first at
  // 0, the last ending at `size`. Empty when the file cannot be read.
  static std::vector<size_t> Parts(int fd, size_t size) {
    constexpr size_t kPart = 4 << 20;
    const size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::clamp<size_t>(size / kPart, 1, std::min<size_t>(processors, 4));
    std::vector<size_t> bounds{0};
    for (size_t k = 1; k < parts; ++k) {
      // The line that the even split cuts ends the part before.
      size_t at = std::max(size / parts * k, bounds.back());
      for (;;) {
        std::string bytes;
        const size_t n = std::min(size - at, HeaderLines::kPiece);
        if (n == 0) break;
        if (!ReadAt(fd, at, n, bytes)) return {};
        if (const size_t end = bytes.find('\n'); end != std::string::npos) {
          at += end + 1;
          break;
        }
        at += n;
      }
      if (at > bounds.back() && at < size) bounds.push_back(at);
    }
    bounds.push_back(size);
    return bounds;
  }

  // The headers of the bytes of the file from `from` (a line's start) to
  // `to`; false when they cannot be read.
  static bool ScanPart(int fd, size_t from, size_t to, PartHeaders& out) {
    HeaderLines lines(from);
    auto header = [&](size_t start, std::string_view line) {
      out.offsets.push_back(start);
      out.names.append(NameOfHeaderLine(line));
      out.nameStarts.push_back(out.names.size());
    };
    const auto buffer = std::make_unique_for_overwrite<char[]>(std::min(to - from, HeaderLines::kPiece));
    bool lineEnd = from != 0;  // the file's first line end is looked for in the first part
    char before = 0;           // the byte before the piece
    for (size_t at = from; at < to;) {
      const size_t want = std::min(to - at, HeaderLines::kPiece);
      const ssize_t got = pread(fd, buffer.get(), want, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      const std::string_view piece(buffer.get(), static_cast<size_t>(got));
      lines.Feed(piece, header);
      // The first line end: CRLF or LF.
      if (!lineEnd)
        if (const size_t end = piece.find('\n'); end != std::string_view::npos) {
          lineEnd = true;
          out.nl = (end > 0 ? piece[end - 1] : before) == '\r' ? "\r\n" : "\n";
        }
      before = piece.back();
      at += piece.size();
    }
    lines.End(header);
    return true;
  }

  // Room for the `count` headers of a file (`nameBytes` bytes of names)
  // and as many again with names twice as long, as a history's later hand
  // numbers have more digits, so the lists are not moved while the saves
  // after add to them (room never written costs no page); at most a
  // million headers' room beyond those found.
  void Reserve(size_t count, size_t nameBytes) {
    constexpr size_t kMost = 1 << 20;
    headers.reserve(count + std::min(count, kMost) + 16);
    first.Reserve(count + std::min(count, kMost) + 16, nameBytes + std::min(2 * nameBytes, kMost * 32) + 256);
  }
  // The name of a header line from its "[" to its line end, as Parse gives
  // it, without copying the line.
  static std::string_view NameOfHeaderLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view name = line.substr(1);
    const size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    return Trim(name);
  }
  void Add(size_t at, std::string_view name) {
    first.Add(name);
    headers.push_back(at);
  }
  void Forget() { valid = false; }

  struct Found {
    size_t at;  // index in headers
    ByteSpan span;
  };
  std::optional<Found> Find(std::string_view section, size_t size) const {
    const auto i = first.Find(section);
    if (!i) return std::nullopt;
    return Found{*i, {headers[*i], *i + 1 < headers.size() ? headers[*i + 1] : size}};
  }
  // Section `i` changed its length by `delta` (modulo the size's range).
  void Resize(size_t i, size_t delta) {
    for (size_t k = i + 1; k < headers.size(); ++k) headers[k] += delta;
  }
  // The name's first header is now the one at `to` (the one before it was
  // blanked; its offset stays in the list and bounds the section before it).
  void Moved(std::string_view name, size_t to) { first.Set(name, to); }
  // The last header is gone.
  void DropLast() {
    first.DropLast();
    headers.pop_back();
  }
};

// The files read lately, kept parsed as the desktop's profile functions
// keep them: a file is read again only when the name leads to another file
// (device and inode), or its size or modification time changed. Writes
// replace a file whole (a new inode), so the next read sees them; a change
// made in place within one tick of the clock, keeping the size, could not
// be seen: a file changed in the last seconds is not kept.
class ProfileCache {
 public:
  // The file at `path`, parsed; nothing for a missing file, one that is not
  // a normal file or one that cannot be read.
  std::shared_ptr<const ParsedFile> Get(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      Forget(path);
      return nullptr;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].path != path) continue;
      if (Same(entries_[i].st, st)) {
        std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                    entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return entries_.front().file;
      }
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    std::string content;
    struct stat status {};
    if (ReadFile(path, content, &status) != ReadResult::kOk) return nullptr;
    auto file = ParseFile(content);
    if (Settled(status)) {
      entries_.insert(entries_.begin(), Entry{path, status, file});
      if (entries_.size() > kFiles) entries_.pop_back();
    }
    return file;
  }
  // The index of the file open as `fd` (its status `st`), made again when
  // the kept one is not for the file as it is now; nothing when the file
  // cannot be read.
  SectionIndex* Index(const std::string& path, int fd, const struct stat& st) {
    auto it = std::find_if(indexes_.begin(), indexes_.end(), [&](const SectionIndex& x) { return x.path == path; });
    if (it == indexes_.end()) {
      if (indexes_.size() >= kIndexes) indexes_.erase(indexes_.begin());
      indexes_.emplace_back();
      it = indexes_.end() - 1;
      it->path = path;
    }
    SectionIndex& index = *it;
    if (index.Holds(fd, st)) return &index;
    index.st = st;
    if (!index.Build(fd, static_cast<size_t>(st.st_size))) {
      index.Forget();
      return nullptr;
    }
    return &index;
  }

  // Temporary files of `target` left by runs of the program that ended in
  // the middle of a write ("." + name + "." + process id + "." + number +
  // ".tmp", of a process that is gone): removed at the first write of the
  // file in a run.
  void RemoveStaleTemps(const std::string& target) {
    if (std::find(swept_.begin(), swept_.end(), target) != swept_.end()) return;
    swept_.push_back(target);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string prefix = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = readdir(dir)) {
      const std::string_view name = e->d_name;
      if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
      const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
      const size_t dot = middle.find('.');
      const std::string_view pid = middle.substr(0, dot);
      const std::string_view attempt = dot == std::string_view::npos ? std::string_view() : middle.substr(dot + 1);
      auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 9 && d.find_first_not_of("0123456789") == std::string_view::npos;
      };
      if (!digits(pid) || !digits(attempt)) continue;
      const pid_t owner = static_cast<pid_t>(std::stol(std::string(pid)));
      if (owner == getpid() || owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
      struct stat st {};
      if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
  }

  // The file at `path` as it is kept parsed, when it is kept and has not
  // changed since; nothing otherwise (nothing is read).
  std::shared_ptr<const ParsedFile> Kept(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    for (const Entry& e : entries_)
      if (e.path == path) return Same(e.st, st) ? e.file : nullptr;
    return nullptr;
  }

 private:
  static constexpr size_t kFiles = 8;  // the client reads a handful of files
  static constexpr size_t kIndexes = 4;  // and writes sections of fewer
  struct Entry {
    std::string path;
    struct stat st;
    std::shared_ptr<const ParsedFile> file;
  };
  // A file changed within the last seconds may change again within the
  // same tick of the file system's clock, keeping its size: it is read
  // again until its modification time lies further back.
  static bool Settled(const struct stat& st) {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return st.st_mtim.tv_sec < now.tv_sec - kSettleSeconds;
  }
  static constexpr time_t kSettleSeconds = 2;
  static bool Same(const struct stat& a, const struct stat& b) { return SameFile(a, b); }
  void Forget(const std::string& path) {
    std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
  }
  std::vector<Entry> entries_;  // the latest read first
  std::vector<SectionIndex> indexes_;
  std::vector<std::string> swept_;  // files whose stale temporary files are gone
};

// One cache a thread, as the text converters are kept (the client reads
// its files from the table window's thread).
ProfileCache& Cache() {
  thread_local ProfileCache cache;
  return cache;
}

std::shared_ptr<const ParsedFile> ParsedProfile(const std::string& path) { return Cache().Get(path); }

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const std::string& path) {
  if (size == 0) return {};
  std::string_view result = defaultValue;
  while (!result.empty() && IsBlank(result.back())) result.remove_suffix(1);

  const auto file = ParsedProfile(path);
  if (file) {
    if (const ParsedFile::Section* s = file->Find(Trim(section)))
      if (const std::string* value = ParsedFile::Value(*s, Trim(key))) result = *value;
  }
  return std::string(result.substr(0, size - 1));
}

namespace {

// The file's lines and how new lines end.
struct Edit {
  std::vector<Line> lines;
  std::string nl = "\r\n";

  explicit Edit(const std::string& content) : lines(SplitLines(content)) {
    if (!lines.empty() && !lines.front().end.empty() && lines.front().end.back() == '\n') nl = lines.front().end;
    shapes.reserve(lines.size());
    for (const Line& l : lines) shapes.push_back(ShapeOf(l.text));
  }

  // A lone CR (only possible after the last line) ends the file's text but
  // is no line end to write new lines with: it is completed to CRLF, which
  // reads the same, so the line's own text (a CR before it included) stays.
  void EndLastLine(size_t i) {
    if (lines[i].end.empty()) lines[i].end = nl;
    if (lines[i].end == "\r") lines[i].end = "\r\n";
  }

  // One write, as WriteProfileString makes it; false when the names or the
  // value cannot stand on one line (nothing changes then).
  bool Apply(std::string_view section, std::optional<std::string_view> key, std::optional<std::string_view> value) {
    section = Trim(section);
    if (key) key = Trim(*key);
    if (!FitsOnOneLine(section) || section.find(']') != std::string_view::npos) return false;
    if (key && (key->empty() || !FitsOnOneLine(*key) || key->find('=') != std::string_view::npos || key->front() == '['))
      return false;
    if (value && !FitsOnOneLine(*value)) return false;
    const auto span = Section(section);
    if (!key) {
      if (!span) return true;
      Erase(span->header, span->end);
    } else if (!value) {
      if (!span) return true;
      const auto at = Key(*span, *key);
      if (!at) return true;
      Erase(*at, *at + 1);
    } else if (!span) {
      if (!lines.empty()) EndLastLine(lines.size() - 1);
      Insert(lines.size(), {"[" + std::string(section) + "]", nl});
      Insert(lines.size(), {std::string(*key) + "=" + std::string(*value), nl});
    } else if (const auto at = Key(*span, *key)) {
      // The name and its "=" stay; the line's shape with them.
      Line& line = lines[*at];
      line.text = line.text.substr(0, shapes[*at].eq + 1) + std::string(*value);
      shapes[*at].blank = false;
    } else {
      size_t after = span->header;
      for (size_t i = span->header + 1; i < span->end; ++i)
        if (!shapes[i].blank) after = i;
      EndLastLine(after);
      Insert(after + 1, Line{std::string(*key) + "=" + std::string(*value), nl});
    }
    return true;
  }

 private:
  // What a line is, as Parse reads it, kept beside the line so that a write
  // of many keys reads each line once, not once per key.
  struct Shape {
    Kind kind = Kind::kOther;
    std::string name;
    size_t eq = 0;
    bool blank = false;  // nothing but blanks
  };
  static Shape ShapeOf(const std::string& text) {
    const Parsed p = Parse(text);
    return Shape{p.kind, std::string(p.name), p.eq, Trim(text).empty()};
  }
  void Insert(size_t at, Line line) {
    shapes.insert(shapes.begin() + static_cast<std::ptrdiff_t>(at), ShapeOf(line.text));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  }
  void Erase(size_t from, size_t to) {
    shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(from), shapes.begin() + static_cast<std::ptrdiff_t>(to));
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
  }
  // As FindSection and FindKey find them.
  std::optional<SectionSpan> Section(std::string_view section) const {
    for (size_t i = 0; i < shapes.size(); ++i) {
      if (shapes[i].kind != Kind::kHeader || !SameName(shapes[i].name, section)) continue;
      SectionSpan span{i, i + 1};
      while (span.end < shapes.size() && shapes[span.end].kind != Kind::kHeader) ++span.end;
      return span;
    }
    return std::nullopt;
  }
  std::optional<size_t> Key(const SectionSpan& span, std::string_view key) const {
    for (size_t i = span.header + 1; i < span.end; ++i)
      if (shapes[i].kind == Kind::kKey && SameName(shapes[i].name, key)) return i;
    return std::nullopt;
  }

  std::vector<Shape> shapes;  // one per line
};

// The file a write goes to (through a symbolic link to the file it names),
// with its status; false when it cannot be written.
bool WriteTarget(const std::string& path, ProfileLinks links, std::string& target, struct stat& st, bool& exists) {
  if (path.empty()) return false;
  target = path;
  exists = lstat(path.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    if (links == ProfileLinks::kRefuse) return false;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    target = resolved;
    if (stat(target.c_str(), &st) != 0) return false;
  }
  return !(exists && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0));
}

}  // namespace

namespace {

// The file a write replaces, as it stands now: where it is, its mode, and
// its content (empty for a file not there yet).
struct WriteSource {
  std::string target;
  struct stat st {};
  std::string content;
  ReadResult read = ReadResult::kFailed;
  const struct stat* Mode() const { return read == ReadResult::kOk ? &st : nullptr; }
};

bool OpenForWrite(const std::string& path, ProfileLinks links, WriteSource& w) {
  bool exists = false;
  if (!WriteTarget(path, links, w.target, w.st, exists)) return false;
  w.read = ReadFile(w.target, w.content);
  return w.read != ReadResult::kFailed;
}

}  // namespace

bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& path, ProfileLinks links) {
  WriteSource w;
  if (!OpenForWrite(path, links, w)) return false;
  Cache().RemoveStaleTemps(w.target);
  const std::string& content = w.content;
  Edit edit(content);
  if (!edit.Apply(section, key, value)) return false;
  if (!key && !FindSection(SplitLines(content), Trim(section))) return true;
  if (key && !value) {
    const auto lines = SplitLines(content);
    const auto span = FindSection(lines, Trim(section));
    if (!span || !FindKey(lines, *span, Trim(*key))) return true;
  }
  return ReplaceFile(w.target, JoinLines(edit.lines), w.Mode());
}

namespace {

bool FolderWritable(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  struct stat dir {};
  return stat(folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) && (dir.st_mode & S_IWUSR) != 0;
}

// Copies `len` bytes of `in` from `at` to the end of what `out` holds: in the
// kernel where the file system allows it, else through a buffer.
bool CopyRange(int in, size_t at, size_t len, int out) {
  loff_t from = static_cast<loff_t>(at);
  while (len > 0) {
    const ssize_t n = copy_file_range(in, &from, out, nullptr, len, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    len -= static_cast<size_t>(n);
  }
  char buf[65536];
  while (len > 0) {
    const ssize_t n = pread(in, buf, std::min(len, sizeof buf), from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteAll(out, std::string_view(buf, static_cast<size_t>(n)))) return false;
    from += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// The section's bytes start with its own header line.
bool IsHeaderOf(std::string_view bytes, std::string_view section) {
  const std::string line = LineAt(bytes, 0);
  const Parsed p = Parse(line);
  return p.kind == Kind::kHeader && SameName(p.name, section);
}

}  // namespace

// The text of a section: its lines up to its last one that is not blank,
// ending in a line end (a blank line ends a section's text; the blank lines
// after it are room that reads pass over).
std::string SectionText(std::vector<Line> lines, const std::string& nl) {
  while (lines.size() > 1 && Trim(lines.back().text).empty()) lines.pop_back();
  std::string text = JoinLines(lines);
  if (text.empty() || text.back() != '\n') text += !text.empty() && text.back() == '\r' ? std::string("\n") : nl;
  return text;
}

// Where the text of a section's bytes ends: after its last line that is
// not blank.
size_t TextEnd(std::string_view bytes) {
  size_t end = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t next = NextLine(bytes, at);
    std::string_view line = bytes.substr(at, next - at);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Trim(line).empty()) end = next;
    at = next;
  }
  return end;
}

// `n` bytes of blank lines: blanks and one line end (one LF when n is too
// short for a CRLF).
std::string Padding(size_t n, const std::string& nl) {
  if (n == 0) return {};
  if (n < nl.size()) return std::string(n, '\n');
  return std::string(n - nl.size(), ' ') + nl;
}

// The room a padded section gets after its text when it is written at a
// new place: an eighth of it, so an overwrite with values a little longer
// still fits where the section stands.
std::string Spare(const std::string& text, const std::string& nl) {
  return Padding(std::max(text.size() / 8, nl.size()), nl);
}

// The bytes turned to blanks, their line ends kept: the same length, read
// as blank lines, with no header or key left.
std::string Blanked(std::string_view bytes) {
  std::string out(bytes);
  for (char& ch : out)
    if (ch != '\r' && ch != '\n') ch = ' ';
  return out;
}

// The keys of a section's lines, as the section reads give them.
struct ProfileAccess {
  static ProfileSection FromLines(std::string_view bytes, size_t size) {
    ProfileSection out;
    out.size_ = size;
    const std::vector<Line> lines = SplitLines(std::string(bytes));
    for (size_t i = 1; i < lines.size(); ++i) {
      const Parsed p = Parse(lines[i].text);
      if (p.kind == Kind::kKey) out.entries_.emplace_back(std::string(p.name), ValueOf(lines[i]));
    }
    return out;
  }
};

namespace {

// The file's last section, cut off when the writer takes it for one of its
// own left unfinished (a process ended in the middle of adding it: the
// kernel stops a write between two pages when the process is killed). The
// index follows the cut.
bool CutUnfinishedTail(int fd, struct stat& st, const UnfinishedSection& unfinished, SectionIndex& index) {
  if (!unfinished || index.headers.empty()) return false;
  const size_t at = index.headers.back();
  const size_t size = static_cast<size_t>(st.st_size);
  std::string bytes;
  if (at >= size || !ReadAt(fd, at, size - at, bytes)) return false;
  const std::string name(Parse(LineAt(bytes, 0)).name);
  // The blank lines of room after a section's keys do not count: a cut in
  // them leaves the section whole.
  const size_t textEnd = TextEnd(bytes);
  const bool ended = textEnd == 0 ? bytes.back() == '\n' : bytes[textEnd - 1] == '\n';
  if (!unfinished(name, ProfileAccess::FromLines(bytes, SIZE_MAX), ended)) return false;
  if (ftruncate(fd, static_cast<off_t>(at)) != 0 || fstat(fd, &st) != 0) {
    index.Forget();
    return false;
  }
  index.DropLast();
  index.Written(fd);
  return true;
}

// What goes before a block added to the end of a file of `size` bytes: the
// line end its last line lacks (a lone CR becomes CRLF); nothing when the
// last byte cannot be read.
std::optional<std::string> LastLineEnd(int fd, size_t size, const std::string& nl) {
  if (size == 0) return std::string();
  std::string last;
  if (!ReadAt(fd, size - 1, 1, last)) return std::nullopt;
  if (last[0] == '\r') return std::string("\n");
  if (last[0] != '\n') return nl;
  return std::string();
}

// The last step of moving a padded section. The file's last section holds
// `text`, the new text of the earlier section `e` of the same name (whose
// bytes, up to the next header, are `old`): added first, so that a process
// ended at any byte of the step leaves either the old section whole or the
// new one whole and the first of its name. When the text fits the old
// section's bytes it is written over them (blanks after it up to where the
// old text ended; the rest of its bytes are blank already) and the last
// section is cut off again; a write stopped on the way is done again by the
// next save. Else the old section is blanked, its header first, so a write
// stopped on the way leaves the new one the first of its name, and the new
// one stays at the end.
bool SettleMove(int fd, SectionIndex& index, size_t e, std::string_view old, const std::string& text,
                std::string_view name) {
  const size_t last = index.headers.size() - 1;
  const size_t begin = index.headers[e];
  if (text.size() <= old.size()) {
    const size_t oldEnd = TextEnd(old);
    const std::string put = text + Padding(oldEnd > text.size() ? oldEnd - text.size() : 0, index.nl);
    if (!WriteAt(fd, begin, put) || ftruncate(fd, static_cast<off_t>(index.headers[last])) != 0) {
      index.Forget();
      return false;
    }
    index.DropLast();
  } else {
    if (!WriteAt(fd, begin, Blanked(old))) {
      index.Forget();
      return false;
    }
    index.Moved(name, last);
  }
  index.Written(fd);
  return true;
}

// A padded file whose last section repeats the name of an earlier one: a
// save ended between adding a section's new text and settling it (the
// unfinished check has passed it whole). The step is done again.
void FinishMove(int fd, struct stat& st, SectionIndex& index) {
  if (index.headers.size() < 2) return;
  const size_t last = index.headers.size() - 1;
  const size_t size = static_cast<size_t>(st.st_size);
  std::string bytes;
  if (index.headers[last] >= size || !ReadAt(fd, index.headers[last], size - index.headers[last], bytes)) return;
  const std::string line = LineAt(bytes, 0);
  const Parsed p = Parse(line);
  if (p.kind != Kind::kHeader) return;
  const std::string name(p.name);
  const auto found = index.Find(name, size);
  if (!found || found->at == last) return;
  std::string old;
  if (!ReadAt(fd, found->span.begin, found->span.end - found->span.begin, old) || !IsHeaderOf(old, name)) {
    index.Forget();
    return;
  }
  if (SettleMove(fd, index, found->at, old, SectionText(SplitLines(bytes), index.nl), name)) st = index.st;
}

// A section written where the file has it already, or added to its end,
// with only the section's own lines read and edited. Exact: the same bytes
// the whole file's rewrite would leave; a section the file has is replaced
// in a copy of the file renamed over it (the rest copied in the kernel).
// Padded: a section keeps the bytes it stands in (its new text, then
// blanks), unless its text has grown past them: then it moves to the end
// (SettleMove); a section added or moved gets spare room after its text.
// A new section goes on the end in one write, cut off again when it does
// not go through whole. Nothing when the file's index cannot be trusted:
// the caller rewrites the whole file then.
std::optional<bool> WriteSectionInPlace(std::string_view section,
                                        const std::vector<std::pair<std::string, std::string>>& keyValues,
                                        const std::string& target, const UnfinishedSection& unfinished,
                                        SectionRoom room) {
  if (!FolderWritable(target)) return false;
  const int fd = open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  SectionIndex* index = Cache().Index(target, fd, st);
  if (index == nullptr) return std::nullopt;
  CutUnfinishedTail(fd, st, unfinished, *index);
  const bool padded = room == SectionRoom::kPadded;
  if (padded && index->valid) FinishMove(fd, st, *index);
  if (!index->valid) return std::nullopt;
  const size_t size = static_cast<size_t>(st.st_size);
  const std::string_view name = Trim(section);

  if (const auto found = index->Find(name, size)) {
    std::string bytes;
    if (!ReadAt(fd, found->span.begin, found->span.end - found->span.begin, bytes) || !IsHeaderOf(bytes, name)) {
      index->Forget();
      return std::nullopt;
    }
    Edit edit(bytes);
    edit.nl = index->nl;
    bool any = false;
    for (const auto& [key, value] : keyValues) any = edit.Apply(section, key, value) || any;
    if (!any) return false;
    const std::string out = JoinLines(edit.lines);
    if (out == bytes) return true;
    if (padded) {
      const std::string text = SectionText(edit.lines, index->nl);
      const auto before = LastLineEnd(fd, size, index->nl);
      if (!before) return std::nullopt;
      const size_t headerAt = size + before->size();
      const std::string block = *before + text + (text.size() <= bytes.size() ? std::string() : Spare(text, index->nl));
      if (!WriteAt(fd, size, block)) {
        if (ftruncate(fd, st.st_size) != 0) {
          // Nothing more can be done; the next save cuts off what was written.
        }
        index->Forget();
        return false;
      }
      index->Add(headerAt, name);
      return SettleMove(fd, *index, found->at, bytes, text, name);
    }
    std::string temp;
    const int copy = CreateTemp(target, temp);
    if (copy < 0) return false;
    const bool copied = CopyRange(fd, 0, found->span.begin, copy) && WriteAll(copy, out) &&
                        CopyRange(fd, found->span.end, size - found->span.end, copy);
    if (!FinishTemp(copy, temp, target, &st, copied)) {
      index->Forget();
      return false;
    }
    index->Resize(found->at, out.size() - bytes.size());
    const int now = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (now < 0) {
      index->Forget();
      return true;
    }
    index->Written(now);
    close(now);
    return true;
  }

  Edit tail("");
  tail.nl = index->nl;
  bool any = false;
  for (const auto& [key, value] : keyValues) any = tail.Apply(section, key, value) || any;
  if (!any) return false;
  const auto before = LastLineEnd(fd, size, index->nl);
  if (!before) return std::nullopt;
  const size_t headerAt = size + before->size();
  const std::string text = JoinLines(tail.lines);
  const std::string block = *before + text + (padded ? Spare(text, index->nl) : std::string());
  if (!WriteAt(fd, size, block)) {
    if (ftruncate(fd, st.st_size) != 0) {
      // Nothing more can be done; the file keeps what was written.
    }
    index->Forget();
    return false;
  }
  index->Add(headerAt, name);
  index->Written(fd);
  return true;
}

}  // namespace

bool WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keyValues,
                         const std::string& path, ProfileLinks links, const UnfinishedSection& unfinished,
                         SectionRoom room) {
  std::string target;
  struct stat st {};
  bool exists = false;
  if (!WriteTarget(path, links, target, st, exists)) return false;
  Cache().RemoveStaleTemps(target);
  if (!unfinished) room = SectionRoom::kExact;
  if (exists)
    if (const auto done = WriteSectionInPlace(section, keyValues, target, unfinished, room)) return *done;
  WriteSource w;
  if (!OpenForWrite(path, links, w)) return false;
  Edit edit(w.content);
  bool any = false;
  for (const auto& [key, value] : keyValues) any = edit.Apply(section, key, value) || any;
  if (!any) return false;
  if (room == SectionRoom::kPadded && !FindSection(SplitLines(w.content), Trim(section))) {
    // A new section of a new (or unindexed) file gets its room too.
    std::string content = JoinLines(edit.lines);
    const auto added = FindSectionBytes(content, Trim(section));
    if (added) {
      const std::string text = SectionText(SplitLines(content.substr(added->begin, added->end - added->begin)), edit.nl);
      if (added->end == content.size()) content += Spare(text, edit.nl);
    }
    return ReplaceFile(w.target, content, w.Mode());
  }
  return ReplaceFile(w.target, JoinLines(edit.lines), w.Mode());
}

ProfileSection ReadProfileSection(std::string_view section, std::size_t size, const std::string& path) {
  // A file kept parsed and unchanged answers from its parse; any other is
  // found through the index of its headers, and only the section's own
  // bytes are read (the history file grows by a section a hand: one round
  // is not worth reading it whole).
  if (const auto file = Cache().Kept(path)) {
    ProfileSection out;
    out.size_ = size;
    if (const ParsedFile::Section* sec = file->Find(Trim(section))) out.entries_ = sec->keys;
    return out;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ProfileAccess::FromLines({}, size);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ProfileAccess::FromLines({}, size);
  SectionIndex* index = Cache().Index(path, fd, st);
  if (index != nullptr) {
    const auto found = index->Find(Trim(section), static_cast<size_t>(st.st_size));
    if (!found) return ProfileAccess::FromLines({}, size);
    std::string bytes;
    if (ReadAt(fd, found->span.begin, found->span.end - found->span.begin, bytes) && IsHeaderOf(bytes, Trim(section)))
      return ProfileAccess::FromLines(bytes, size);
    index->Forget();
  }
  std::string content;
  if (ReadFile(path, content) != ReadResult::kOk) return ProfileAccess::FromLines({}, size);
  const auto bytes = FindSectionBytes(content, Trim(section));
  if (!bytes) return ProfileAccess::FromLines({}, size);
  return ProfileAccess::FromLines(std::string_view(content).substr(bytes->begin, bytes->end - bytes->begin), size);
}

const std::pair<std::string, std::string>* ProfileSection::Find(std::string_view key) const {
  // A short section is compared in place; a long one is searched by the
  // hash of the names' matching form (SameName's: ASCII letters lowered, a
  // byte of 0x80 or more kept with the byte after it), the candidates
  // checked by SameName in file order.
  constexpr size_t kScanned = 32;
  if (entries_.size() <= kScanned) {
    for (const auto& entry : entries_)
      if (SameName(entry.first, key)) return &entry;
    return nullptr;
  }
  auto hash = [](std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < name.size(); ++i) {
      const bool wide = static_cast<unsigned char>(name[i]) >= 0x80;
      h = (h ^ static_cast<unsigned char>(wide ? name[i] : Lower(name[i]))) * 1099511628211ull;
      if (wide && i + 1 < name.size()) h = (h ^ static_cast<unsigned char>(name[++i])) * 1099511628211ull;
    }
    return static_cast<size_t>(h);
  };
  if (!indexed_) {
    indexed_ = true;
    byHash_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) byHash_.emplace_back(hash(entries_[i].first), i);
    std::sort(byHash_.begin(), byHash_.end());
  }
  const size_t h = hash(key);
  for (auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(h, size_t{0}));
       it != byHash_.end() && it->first == h; ++it)
    if (SameName(entries_[it->second].first, key)) return &entries_[it->second];
  return nullptr;
}

std::string ProfileSection::Get(std::string_view key, std::string_view defaultValue) const {
  if (size_ == 0) return {};
  std::string_view result = defaultValue;
  while (!result.empty() && IsBlank(result.back())) result.remove_suffix(1);
  if (const auto* entry = Find(Trim(key))) result = entry->second;
  return std::string(result.substr(0, size_ - 1));
}

bool ProfileSection::Has(std::string_view key) const { return Find(Trim(key)) != nullptr; }

std::string ToLinuxPath(std::u16string_view path) {
  std::u16string p(path);
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  return TextToUtf8(p);
}

}  // namespace qv
