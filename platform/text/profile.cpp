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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/text/first_headers.h"
#include "platform/text/gbk.h"
#include "platform/text/profile_file.h"
#include "platform/text/section_store.h"

namespace qv {

namespace profile_file {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool FitsOnOneLine(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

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

// A key line's value, without one pair of matching quotes around it.
std::string ValueOf(const Line& line) {
  std::string_view v = Parse(line.text).value;
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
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

namespace {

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

// Where a section lies in the bytes of a file (ByteSpan), found as
// FindSection finds it, the first header that names it, but looking only at
// lines that start with blanks and a "[", so the other lines of a large
// file cost no more than a search for the bracket.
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

// Puts `content` in place of the file at `path` in one step.
bool ReplaceFile(const std::string& path, const std::string& content, const struct stat* old) {
  std::string temp;
  const int fd = CreateTemp(path, temp);
  if (fd < 0) return false;
  return FinishTemp(fd, temp, path, old, WriteAll(fd, content));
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

Edit::Edit(const std::string& content) : lines(SplitLines(content)) {
  if (!lines.empty() && !lines.front().end.empty() && lines.front().end.back() == '\n') nl = lines.front().end;
  shapes.reserve(lines.size());
  for (const Line& l : lines) shapes.push_back(ShapeOf(l.text));
}

void Edit::EndLastLine(size_t i) {
  if (lines[i].end.empty()) lines[i].end = nl;
  if (lines[i].end == "\r") lines[i].end = "\r\n";
}

bool Edit::Apply(std::string_view section, std::optional<std::string_view> key, std::optional<std::string_view> value) {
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

Edit::Shape Edit::ShapeOf(const std::string& text) {
  const Parsed p = Parse(text);
  return Shape{p.kind, std::string(p.name), p.eq, Trim(text).empty()};
}

void Edit::Insert(size_t at, Line line) {
  shapes.insert(shapes.begin() + static_cast<std::ptrdiff_t>(at), ShapeOf(line.text));
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void Edit::Erase(size_t from, size_t to) {
  shapes.erase(shapes.begin() + static_cast<std::ptrdiff_t>(from), shapes.begin() + static_cast<std::ptrdiff_t>(to));
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
}

std::optional<SectionSpan> Edit::Section(std::string_view section) const {
  for (size_t i = 0; i < shapes.size(); ++i) {
    if (shapes[i].kind != Kind::kHeader || !SameName(shapes[i].name, section)) continue;
    SectionSpan span{i, i + 1};
    while (span.end < shapes.size() && shapes[span.end].kind != Kind::kHeader) ++span.end;
    return span;
  }
  return std::nullopt;
}

std::optional<size_t> Edit::Key(const SectionSpan& span, std::string_view key) const {
  for (size_t i = span.header + 1; i < span.end; ++i)
    if (shapes[i].kind == Kind::kKey && SameName(shapes[i].name, key)) return i;
  return std::nullopt;
}

namespace {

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

}  // namespace profile_file

ProfileSection ProfileAccess::FromLines(std::string_view bytes, size_t size) {
  using namespace profile_file;
  ProfileSection out;
  out.size_ = size;
  const std::vector<Line> lines = SplitLines(std::string(bytes));
  for (size_t i = 1; i < lines.size(); ++i) {
    const Parsed p = Parse(lines[i].text);
    if (p.kind == Kind::kKey) out.entries_.emplace_back(std::string(p.name), ValueOf(lines[i]));
  }
  return out;
}

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t size, const std::string& path) {
  using namespace profile_file;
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

bool WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                        std::optional<std::string_view> value, const std::string& path, ProfileLinks links) {
  using namespace profile_file;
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

bool WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keyValues,
                         const std::string& path, ProfileLinks links, const UnfinishedSection& unfinished,
                         SectionRoom room) {
  using namespace profile_file;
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
  using namespace profile_file;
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
  if (const auto bytes = IndexedSectionBytes(path, fd, st, section)) return ProfileAccess::FromLines(*bytes, size);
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
  using namespace profile_file;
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
  using namespace profile_file;
  if (size_ == 0) return {};
  std::string_view result = defaultValue;
  while (!result.empty() && IsBlank(result.back())) result.remove_suffix(1);
  if (const auto* entry = Find(Trim(key))) result = entry->second;
  return std::string(result.substr(0, size_ - 1));
}

bool ProfileSection::Has(std::string_view key) const { return Find(profile_file::Trim(key)) != nullptr; }

std::string ToLinuxPath(std::u16string_view path) {
  std::u16string p(path);
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  return TextToUtf8(p);
}

}  // namespace qv
