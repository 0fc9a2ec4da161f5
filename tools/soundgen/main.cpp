// soundgen: writes the stand-in sound set and the program folder's INI files
// into a build tree.
//
//   soundgen MANIFEST CHAT_INI DIALECT_INI OUT_DIR
//
// OUT_DIR/app gets chat.ini and dialect.ini as GBK with CRLF line ends;
// OUT_DIR/common gets every file of the manifest (chat/sounds.csv): tones
// and the music loop computed here, speech from espeak-ng. Ends with status 1
// and a line on standard error when a file cannot be made, and when
// espeak-ng's phoneme output for a spoken line switches to another language
// (a "(en)" in it: the voice did not read the characters as its own
// language, as Debian's `cmn` voice reads Chinese as pinyin in English).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
  std::string voice, pitch, speed, text;
  fs::path out;
};

// The phoneme file espeak-ng writes beside a line's WAV file while it speaks.
fs::path PhonemePath(const Speech& j) { return fs::path(j.out).concat(".phonemes"); }

// espeak-ng marks a stretch that it reads in another language with the
// language's name in brackets, "(en)", and the return with "(cmn)".
// The first such mark, or "" when the line stays in one language.
std::string LanguageSwitch(const std::string& phonemes) {
  for (size_t open = phonemes.find('('); open != std::string::npos; open = phonemes.find('(', open + 1)) {
    size_t close = phonemes.find(')', open);
    if (close == std::string::npos) break;
    const std::string name = phonemes.substr(open + 1, close - open - 1);
    if (!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
        std::all_of(name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-'; }))
      return phonemes.substr(open, close - open + 1);
  }
  return {};
}

// espeak-ng, several at a time; each run writes the line's phonemes (-x) to
// a file beside its WAV file, which the check reads and removes.
void Speak(const std::vector<Speech>& jobs) {
  constexpr size_t kParallel = 8;
  std::vector<std::pair<pid_t, const Speech*>> running;
  // Waits for every running job and removes its phoneme file; the first
  // fault fails the generator once all of them have ended.
  auto reapAll = [&] {
    std::string fault;
    for (auto [pid, job] : running) {
      const Speech& j = *job;
      int status = 0;
      const bool ok = waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      std::ifstream in(PhonemePath(j), std::ios::binary);
      const std::string phonemes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      in.close();
      fs::remove(PhonemePath(j));
      if (!fault.empty()) continue;
      if (!ok) {
        fault = "espeak-ng failed for " + j.out.string();
      } else if (std::string lang = LanguageSwitch(phonemes); !lang.empty()) {
        fs::remove(j.out);
        fault = "espeak-ng voice " + j.voice + " switches language " + lang + " in \"" + j.text + "\" for " +
                j.out.string() + ": " + phonemes;
      }
    }
    running.clear();
    if (!fault.empty()) Fail(fault);
  };
  for (const Speech& j : jobs) {
    fs::create_directories(j.out.parent_path());
    std::vector<std::string> args = {"espeak-ng", "-x", "-v", j.voice, "-p", j.pitch};
    if (!j.speed.empty()) args.insert(args.end(), {"-s", j.speed});
    args.insert(args.end(), {"-w", j.out.string(), j.text});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string phonemeFile = PhonemePath(j).string();
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, phonemeFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "espeak-ng", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) Fail("cannot start espeak-ng (install it with scripts/deps.sh)");
    running.push_back({pid, &j});
    if (running.size() == kParallel) reapAll();
  }
  reapAll();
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
      speech.push_back({v[0], "50", "", v[1], common / f[1]});
    } else if (kind == "phrases") {
      // Six voices: slots 1-3, each female and male, told apart by variant
      // and pitch, and by speed where the manifest gives six speeds.
      const char* variants[3][2] = {{"f1", "m1"}, {"f2", "m3"}, {"f4", "m7"}};
      const char* pitches[3][2] = {{"60", "40"}, {"75", "50"}, {"45", "30"}};
      std::vector<std::string> speeds = v.size() == 2 ? Split(v[1], '+') : std::vector<std::string>(6);
      if (speeds.size() != 6) Fail("bad manifest line (six speeds): " + line);
      const std::string language = v[0];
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
              speech.push_back({language + "+" + variants[voice - 1][gender], pitches[voice - 1][gender],
                                speeds[static_cast<size_t>((voice - 1) * 2 + gender)], text, common / f[1] / name});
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
