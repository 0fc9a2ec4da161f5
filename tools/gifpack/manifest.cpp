#include "tools/gifpack/manifest.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace gifpack {

namespace {

bool Number(const std::string& field, int32_t lo, int32_t hi, int32_t& out) {
  if (field.empty()) return false;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
  return ec == std::errc() && end == field.data() + field.size() && out >= lo && out <= hi;
}

bool Parse(const std::string& text, const std::string& name, bool named, std::vector<ManifestEntry>& out,
           std::string& error) {
  out.clear();
  std::set<int32_t> seen;
  std::set<std::string> seenNames;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Seven commas split the eight fields; the caption is the rest of the line.
    std::vector<std::string> f;
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
      size_t comma = line.find(',', at);
      if (comma == std::string::npos) return fail("eight fields expected");
      f.push_back(line.substr(at, comma - at));
      at = comma + 1;
    }
    f.push_back(line.substr(at));
    ManifestEntry e;
    e.line = number;
    e.role = f[1];
    e.caption = f[7];
    if (named) {
      e.name = f[0];
      if (e.name.empty()) return fail("no name");
      if (!seenNames.insert(e.name).second) return fail("\"" + e.name + "\" is listed twice");
    } else if (!Number(f[0], 1, 32767, e.id)) {
      return fail("the id is not a number from 1 to 32767");
    }
    if (e.role.empty()) return fail("no role");
    if (!Number(f[2], 1, 2048, e.width) || !Number(f[3], 1, 2048, e.height))
      return fail("the size is not from 1 to 2048 pixels each way");
    if (!Number(f[4], 1, 64, e.frames)) return fail("frames is not from 1 to 64");
    if (!Number(f[5], 0, 65535, e.delay)) return fail("the delay is not from 0 to 65535");
    if (!Number(f[6], 0, 65535, e.loop)) return fail("the loop count is not from 0 to 65535");
    if (!named && !seen.insert(e.id).second) return fail("id " + f[0] + " is listed twice");
    out.push_back(std::move(e));
  }
  if (out.empty()) {
    error = name + ": no pictures";
    return false;
  }
  return true;
}

bool Read(const std::string& path, bool named, std::vector<ManifestEntry>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, named, out, error);
}

}  // namespace

bool ParseManifest(const std::string& text, const std::string& name, std::vector<ManifestEntry>& out,
                   std::string& error) {
  return Parse(text, name, false, out, error);
}

bool ParseDesignManifest(const std::string& text, const std::string& name, std::vector<ManifestEntry>& out,
                         std::string& error) {
  return Parse(text, name, true, out, error);
}

bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error) {
  return Read(path, false, out, error);
}

bool ReadDesignManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error) {
  return Read(path, true, out, error);
}

}  // namespace gifpack
