// Fuzz target for the profile-file routines and the GBK codec.
//
// Each input is written out as an INI file. The target reads the keys that
// the file appears to hold, writes one key, and checks what the client counts
// on: a read never returns more than its buffer allows, a write that succeeds
// is read back, a write never changes any other key, a write that fails leaves
// the file's bytes as they were, and text decoded from the bytes survives
// being encoded and decoded again, and keys of a section written at once
// leave the bytes that the same writes one at a time leave.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/gbk.h"
#include "platform/text/profile.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    abort();
  }
}

const std::string& WorkFile() {
  static const std::string file = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/ini_fuzz_XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "cannot make a work folder");
    static std::string folder = pattern;
    atexit([] {
      const std::string cmd = "rm -rf '" + folder + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "ini_fuzz: could not remove %s\n", folder.c_str());
    });
    return pattern + "/fuzz.ini";
  }();
  return file;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Section and key names that the file seems to use, a few of each.
void Candidates(std::string_view data, std::vector<std::string>& sections, std::vector<std::string>& keys) {
  size_t start = 0;
  while (start < data.size() && (sections.size() < 4 || keys.size() < 4)) {
    size_t nl = data.find('\n', start);
    if (nl == std::string_view::npos) nl = data.size();
    const std::string_view line = Trim(data.substr(start, nl - start));
    start = nl + 1;
    if (!line.empty() && line.front() == '[') {
      if (sections.size() < 4) sections.emplace_back(Trim(line.substr(1, line.find(']') - 1)));
    } else if (const size_t eq = line.find('='); eq != std::string_view::npos && keys.size() < 4) {
      keys.emplace_back(Trim(line.substr(0, eq)));
    }
  }
  sections.push_back("s");
  keys.push_back("k");
}

void CheckCodec(std::string_view data) {
  const std::u16string text = qv::GbkToText(data);
  Check(text.size() <= data.size(), "more characters than bytes");
  const std::string bytes = qv::TextToGbk(text);
  if (text.find_first_of(u"\uFFFD€") == std::u16string::npos)
    Check(qv::GbkToText(bytes) == text, "GBK text changed through encoding");
  Check(qv::Utf8ToText(qv::TextToUtf8(text)) == text, "text changed through UTF-8");
  qv::Utf8ToText(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
  const std::string data(reinterpret_cast<const char*>(raw), size);
  CheckCodec(data);

  const std::string& path = WorkFile();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
  }
  std::vector<std::string> sections, keys;
  Candidates(data, sections, keys);

  constexpr std::string_view kDefault = "\x01" "default";
  std::vector<std::string> before;
  for (const auto& s : sections) {
    for (const auto& k : keys) {
      const std::string v = qv::ReadProfileString(s, k, kDefault, 1024, path);
      Check(v.size() <= 1023, "read past its buffer");
      Check(v == qv::ReadProfileString(s, k, kDefault, 4096, path).substr(0, 1023), "cut differs from the value");
      before.push_back(v);
    }
  }

  const std::string value = "fuzz value";
  const std::string bytesBefore = FileBytes(path);
  const bool wrote = qv::WriteProfileString(sections[0], std::string_view(keys[0]), std::string_view(value), path);
  if (!wrote) {
    Check(FileBytes(path) == bytesBefore, "a failed write changed the file");
  } else {
    Check(qv::ReadProfileString(sections[0], keys[0], kDefault, 1024, path) == value, "written value not read back");
    size_t i = 0;
    for (const auto& s : sections) {
      for (const auto& k : keys) {
        const std::string after = qv::ReadProfileString(s, k, kDefault, 1024, path);
        Check(after == before[i] || after == value, "a write changed another key");
        ++i;
      }
    }
  }

  // Keys of a section written at once leave the bytes the same writes leave
  // one at a time, on the input as it came (a new file, as another program
  // replacing it leaves it) and again on the result.
  const std::string twin = path + ".twin", next = path + ".next";
  for (const std::string* file : {&twin, &next}) std::ofstream(*file, std::ios::binary | std::ios::trunc) << data;
  Check(std::rename(next.c_str(), path.c_str()) == 0, "cannot put the input in place");
  const std::vector<std::pair<std::string, std::string>> many = {{keys[0], "a"}, {"k", " b "}, {keys.back(), ""}};
  for (int round = 0; round < 2; ++round) {
    const std::string& section = sections[static_cast<size_t>(round) % sections.size()];
    qv::WriteProfileStrings(section, many, path);
    for (const auto& [key, v] : many) qv::WriteProfileString(section, key, v, twin);
    Check(FileBytes(path) == FileBytes(twin), "a section written at once differs from its keys written one by one");
  }

  qv::WriteProfileString(sections[0], std::string_view(keys[0]), std::nullopt, path);
  qv::WriteProfileString(sections.size() > 1 ? sections[1] : sections[0], std::nullopt, std::string_view(""), path);
  for (const auto& s : sections)
    for (const auto& k : keys) Check(qv::ReadProfileString(s, k, kDefault, 1024, path).size() <= 1023, "read past its buffer");
  return 0;
}
