#include "platform/text/section_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/text/first_headers.h"
#include "platform/text/header_lines.h"

namespace qv::profile_file {

namespace {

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

// The indexes of the files read or written a section at a time lately.
class SectionIndexes {
 public:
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

 private:
  static constexpr size_t kIndexes = 4;  // the client writes sections of few files
  std::vector<SectionIndex> indexes_;
};

// One list a thread, as the parsed files are kept (profile.cpp).
SectionIndexes& Indexes() {
  thread_local SectionIndexes indexes;
  return indexes;
}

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

// The bytes turned to blanks, their line ends kept: the same length, read
// as blank lines, with no header or key left.
std::string Blanked(std::string_view bytes) {
  std::string out(bytes);
  for (char& ch : out)
    if (ch != '\r' && ch != '\n') ch = ' ';
  return out;
}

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
// unfinished check has passed it whole). The step is done again. A name
// that stands more than twice is no step of the store's (it moves no
// section whose name stands twice): the file is left as it is.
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
  if (!found || found->at == last || index.first.Later(name) != 1) return;
  std::string old;
  if (!ReadAt(fd, found->span.begin, found->span.end - found->span.begin, old) || !IsHeaderOf(old, name)) {
    index.Forget();
    return;
  }
  if (SettleMove(fd, index, found->at, old, SectionText(SplitLines(bytes), index.nl), name)) st = index.st;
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

// The room a padded section gets after its text when it is written at a
// new place: an eighth of it, so an overwrite with values a little longer
// still fits where the section stands.
std::string Spare(const std::string& text, const std::string& nl) {
  return Padding(std::max(text.size() / 8, nl.size()), nl);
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
  SectionIndex* index = Indexes().Index(target, fd, st);
  if (index == nullptr) return std::nullopt;
  CutUnfinishedTail(fd, st, unfinished, *index);
  const bool padded = room == SectionRoom::kPadded;
  if (padded && index->valid) FinishMove(fd, st, *index);
  if (!index->valid) return std::nullopt;
  const size_t size = static_cast<size_t>(st.st_size);
  const std::string_view name = Trim(section);

  if (const auto found = index->Find(name, size)) {
    // A name that stands twice (in a file from elsewhere) is written whole:
    // moved, the section would leave the later one the first that a reader
    // of the whole file meets.
    if (padded && index->first.Later(name) != 0) return std::nullopt;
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

std::optional<std::string> IndexedSectionBytes(const std::string& path, int fd, const struct stat& st,
                                               std::string_view section) {
  SectionIndex* index = Indexes().Index(path, fd, st);
  if (index == nullptr) return std::nullopt;
  const auto found = index->Find(Trim(section), static_cast<size_t>(st.st_size));
  if (!found) return std::string();
  std::string bytes;
  if (ReadAt(fd, found->span.begin, found->span.end - found->span.begin, bytes) && IsHeaderOf(bytes, Trim(section)))
    return bytes;
  index->Forget();
  return std::nullopt;
}

}  // namespace qv::profile_file
