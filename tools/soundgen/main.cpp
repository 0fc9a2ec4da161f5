// soundgen: writes the stand-in sound set and the program folder's INI files
// into a build tree.
//
//   soundgen MANIFEST CHAT_INI DIALECT_INI OUT_DIR
//
// OUT_DIR/app gets chat.ini and dialect.ini as GBK with CRLF line ends;
// OUT_DIR/common gets every file of the manifest (chat/sounds.csv): tones
// and the music loop computed here, speech from espeak-ng. Ends with status 1
// and a line on standard error when a file cannot be made.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "platform/text/gbk.h"
#include "platform/media/wav.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr uint32_t kRate = 22050;

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "soundgen: " << what << "\n";
  std::exit(1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A UTF-8 text file as GBK with CRLF line ends.
void WriteGbkIni(const std::string& from, const fs::path& to) {
  std::istringstream in(ReadAll(from));
  std::string out, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += qv::TextToGbk(qv::Utf8ToText(line)) + "\r\n";
  }
  std::ofstream f(to, std::ios::binary | std::ios::trunc);
  f << out;
  if (!f) Fail("cannot write " + to.string());
}

void WriteWav(const fs::path& path, const std::vector<double>& samples) {
  std::vector<int16_t> pcm(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(samples[i] * 32767));
  fs::create_directories(path.parent_path());
  if (!qv::WriteWavFile(path.string(), qv::MonoPcm16(kRate, pcm))) Fail("cannot write " + path.string());
}

// A tone with 10 ms ramps at both ends.
void Tone(const fs::path& path, double hz, double ms) {
  size_t n = static_cast<size_t>(kRate * ms / 1000);
  size_t ramp = kRate / 100;
  std::vector<double> s(n);
  for (size_t i = 0; i < n; ++i) {
    double env = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(n - 1 - i) / ramp});
    s[i] = 0.5 * env * std::sin(2 * M_PI * hz * i / kRate);
  }
  WriteWav(path, s);
}

// A chord whose every note fits a whole number of periods into the loop, so
// the end runs on into the start.
void Loop(const fs::path& path, const std::vector<double>& notes, double seconds) {
  size_t n = static_cast<size_t>(kRate * seconds);
  std::vector<double> s(n, 0.0);
  for (double hz : notes) {
    double cycles = std::round(hz * seconds);
    for (size_t i = 0; i < n; ++i) s[i] += 0.5 / notes.size() * std::sin(2 * M_PI * cycles * i / n);
  }
  WriteWav(path, s);
}

struct Speech {
  std::string voice, pitch, text;
  fs::path out;
};

// espeak-ng, several at a time.
void Speak(const std::vector<Speech>& jobs) {
  constexpr size_t kParallel = 8;
  std::vector<std::pair<pid_t, const Speech*>> running;
  auto reap = [&](std::pair<pid_t, const Speech*> r) {
    int status = 0;
    if (waitpid(r.first, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("espeak-ng failed for " + r.second->out.string());
  };
  for (const Speech& j : jobs) {
    fs::create_directories(j.out.parent_path());
    std::vector<std::string> args = {"espeak-ng", "-v", j.voice, "-p", j.pitch, "-w", j.out.string(), j.text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0)
      Fail("cannot start espeak-ng (install it with scripts/deps.sh)");
    running.push_back({pid, &j});
    if (running.size() == kParallel) {
      for (auto& r : running) reap(r);
      running.clear();
    }
  }
  for (auto& r : running) reap(r);
}

std::vector<std::string> Split(const std::string& s, char sep, size_t max = 0) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    size_t hit = s.find(sep, at);
    if (hit == std::string::npos || (max && out.size() + 1 == max)) {
      out.push_back(s.substr(at));
      return out;
    }
    out.push_back(s.substr(at, hit - at));
    at = hit + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Fail("usage: soundgen MANIFEST CHAT_INI DIALECT_INI OUT_DIR");
  const fs::path out = argv[4];
  const fs::path app = out / "app", common = out / "common";
  fs::create_directories(app);
  WriteGbkIni(argv[2], app / "chat.ini");
  WriteGbkIni(argv[3], app / "dialect.ini");

  qv::classIniFile chat;
  chat.INIFileName(qv::Utf8ToText((app / "chat.ini").string()));
  std::vector<Speech> speech;
  std::istringstream manifest(ReadAll(argv[1]));
  std::string line;
  while (std::getline(manifest, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = Split(line, ',', 3);
    if (f.size() != 3) Fail("bad manifest line: " + line);
    const std::string& kind = f[0];
    auto v = Split(f[2], ':', 2);
    if (kind == "tone" && v.size() == 2) {
      Tone(common / f[1], std::stod(v[0]), std::stod(v[1]));
    } else if (kind == "loop" && v.size() == 2) {
      std::vector<double> notes;
      for (const auto& hz : Split(v[0], '+')) notes.push_back(std::stod(hz));
      Loop(common / f[1], notes, std::stod(v[1]));
    } else if (kind == "speech" && v.size() == 2) {
      speech.push_back({v[0], "50", v[1], common / f[1]});
    } else if (kind == "phrases") {
      // Six voices: slots 1-3, each female and male.
      const char* variants[3][2] = {{"f1", "m1"}, {"f2", "m3"}, {"f4", "m7"}};
      const char* pitches[3][2] = {{"60", "40"}, {"75", "50"}, {"45", "30"}};
      for (int list = 1; list <= 2; ++list) {
        std::u16string section = list == 1 ? u"Phrase1" : u"Phrase2";
        int count = std::atoi(qv::TextToUtf8(chat.GetIniKey(section, u"num")).c_str());
        for (int n = 1; n <= count && n <= 255; ++n) {
          std::string text = qv::TextToUtf8(chat.GetIniKey(section, qv::Utf8ToText(std::to_string(n))));
          if (text.empty()) continue;
          char number[8];
          std::snprintf(number, sizeof number, "%02d", n);
          for (int voice = 1; voice <= 3; ++voice)
            for (int gender = 0; gender <= 1; ++gender) {
              std::string name = "v" + std::to_string(voice) + "0" + std::to_string(gender) + "0" +
                                 std::to_string(list) + number + ".wav";
              speech.push_back({f[2] + "+" + variants[voice - 1][gender], pitches[voice - 1][gender], text,
                                common / f[1] / name});
            }
        }
      }
    } else {
      Fail("bad manifest line: " + line);
    }
  }
  Speak(speech);
  return 0;
}
