#include "core/ini_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

#include "platform/loop/errors.h"
#include "platform/text/gbk.h"
#include "platform/text/profile.h"

namespace qv {

namespace {

constexpr size_t kBufferSize = 1024;

// A text as the platform's byte-string calls see it: up to its first NUL.
std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

std::string Gbk(std::u16string_view text) { return TextToGbk(UpToNul(text)); }

std::string FilePath(const std::u16string& path) { return ToLinuxPath(UpToNul(path)); }

bool IsVisibleNormalFile(const std::string& folder, const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  struct stat st {};
  return stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameAsciiFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The name of the first normal file of the folder that the name finds.
std::optional<std::string> FindNormalFile(const std::string& folder, const std::string& name) {
  if (IsVisibleNormalFile(folder, name)) return name;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (SameAsciiFold(candidate, name) && IsVisibleNormalFile(folder, candidate)) {
      found = candidate;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

void classIniFile::WriteIniKey(std::u16string_view strSection, std::u16string_view strKey,
                               std::u16string_view strValue) {
  const std::string value = Gbk(strValue);
  WriteProfileString(Gbk(strSection), std::string_view(Gbk(strKey)), std::string_view(value), FilePath(path_), links_);
}

namespace {

// A value as the client sees it from the platform's buffer: a buffer of
// blanks, the value and its terminating NUL written over its start, the rest
// staying blanks; the text without blanks around it and without NULs.
std::u16string FromBuffer(const std::string& value) {
  std::string buffer(kBufferSize, ' ');
  buffer.replace(0, value.size(), value);
  buffer[value.size()] = '\0';
  std::u16string text = GbkToText(buffer);
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
  std::erase(text, u'\0');
  return text;
}

}  // namespace

std::u16string classIniFile::GetIniKey(std::u16string_view strSection, std::u16string_view strKey) {
  return FromBuffer(ReadProfileString(Gbk(strSection), Gbk(strKey), "", kBufferSize, FilePath(path_)));
}

void classIniFile::WriteIniKeys(std::u16string_view strSection,
                                const std::vector<std::pair<std::u16string, std::u16string>>& keyValues,
                                UnfinishedSection unfinished) {
  std::vector<std::pair<std::string, std::string>> gbk;
  gbk.reserve(keyValues.size());
  for (const auto& [key, value] : keyValues) gbk.emplace_back(Gbk(key), Gbk(value));
  qv::UnfinishedSection check;
  if (unfinished != nullptr)
    check = [unfinished](std::string_view section, const ProfileSection& keys, bool lastLineEnded) {
      Section s;
      s.keys_ = keys;
      return unfinished(GbkToText(section), s, lastLineEnded);
    };
  WriteProfileStrings(Gbk(strSection), gbk, FilePath(path_), links_, check);
}

classIniFile::Section classIniFile::GetIniSection(std::u16string_view strSection) {
  Section s;
  s.keys_ = ReadProfileSection(Gbk(strSection), kBufferSize, FilePath(path_));
  return s;
}

std::u16string classIniFile::Section::GetIniKey(std::u16string_view strKey) const {
  return FromBuffer(keys_.Get(Gbk(strKey), ""));
}

bool classIniFile::Section::HasIniKey(std::u16string_view strKey) const { return keys_.Has(Gbk(strKey)); }

void classIniFile::DelIniKey(std::u16string_view SectionName, std::u16string_view KeyWord) {
  WriteProfileString(Gbk(SectionName), std::string_view(Gbk(KeyWord)), std::nullopt, FilePath(path_), links_);
}

void classIniFile::DelIniSec(std::u16string_view SectionName) {
  WriteProfileString(Gbk(SectionName), std::nullopt, std::string_view(""), FilePath(path_), links_);
}

bool Is_File_Exist(std::u16string_view path, std::u16string_view FileName) {
  if (path.find(u'\0') != std::u16string_view::npos) Raise(kErrBadFileName, "Bad file name or number");
  const std::string linuxPath = ToLinuxPath(path);
  const size_t slash = linuxPath.rfind('/');
  const std::string name = slash == std::string::npos ? linuxPath : linuxPath.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "." : linuxPath.substr(0, slash);
  if (slash == 0) folder = "/";
  if (name.empty()) return false;
  const auto found = FindNormalFile(folder, name);
  return found && Utf8ToText(*found) == FileName;
}

}  // namespace qv
