// Measures the profile files as the client uses them: 100 WriteIniKey calls
// into a file of 100 sections (a settlement's history save writes dozens of
// keys while the table waits), then 100 GetIniKey reads from it, then the
// 510 quick-phrase reads of a 4.7 MB chat.ini (a read of a file unchanged
// since the last one answers from the parsed copy). The goal is
// well under 1 ms a call; prints the figures and exits 1 only far beyond the
// goal (10 ms a call), as a guard against a write that waits on the disk.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/measure.h"
#include "core/ini_file.h"
#include "platform/text/gbk.h"

namespace {

std::u16string Text(const std::string& s) { return qv::Utf8ToText(s); }

}  // namespace

int main() {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/qv-profile-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  fs::path dir = tmpl;
  fs::path file = dir / "history.ini";
  {
    std::ofstream out(file, std::ios::binary);
    for (int s = 0; s < 100; ++s) {
      out << "[hand" << s << "]\r\n";
      for (int k = 0; k < 8; ++k) out << "key" << k << "=" << s * 100 + k << "\r\n";
    }
  }
  qv::classIniFile ini;
  ini.INIFileName(Text(file.string()));

  // Wall time and the process's CPU time per call, in milliseconds.
  constexpr int kCalls = 100;
  double t0 = qv::bench::WallSeconds(), c0 = qv::bench::CpuSeconds();
  for (int i = 0; i < kCalls; ++i)
    ini.WriteIniKey(Text("hand" + std::to_string(i)), Text("key" + std::to_string(i % 10)), Text(std::to_string(i)));
  double writeMs = (qv::bench::WallSeconds() - t0) * 1e3 / kCalls;
  double writeCpuMs = (qv::bench::CpuSeconds() - c0) * 1e3 / kCalls;

  size_t found = 0;
  t0 = qv::bench::WallSeconds(), c0 = qv::bench::CpuSeconds();
  for (int i = 0; i < kCalls; ++i)
    found += !ini.GetIniKey(Text("hand" + std::to_string(99 - i)), Text("key" + std::to_string(i % 8))).empty();
  double readMs = (qv::bench::WallSeconds() - t0) * 1e3 / kCalls;
  double readCpuMs = (qv::bench::CpuSeconds() - c0) * 1e3 / kCalls;

  // The quick phrases of a large chat.ini (4.7 MB): two lists of 255 read
  // key by key, as the phrase window fills them.
  fs::path chat = dir / "chat.ini";
  {
    std::ofstream out(chat, std::ios::binary);
    for (int list = 1; list <= 2; ++list) {
      out << "[Phrase" << list << "]\r\nnum=255\r\n";
      for (int k = 1; k <= 255; ++k) out << k << "=phrase " << list << "-" << k << "\r\n";
    }
    out << "[filler]\r\n";
    for (int k = 0; out.tellp() < 4'700'000; ++k) out << "line" << k << "=" << std::string(40, 'x') << "\r\n";
  }
  // A file the player has had for a while (one changed in the last seconds
  // is read again every time).
  fs::last_write_time(chat, fs::last_write_time(chat) - std::chrono::hours(1));
  qv::classIniFile phrases;
  phrases.INIFileName(Text(chat.string()));
  size_t phrasesFound = 0;
  t0 = qv::bench::WallSeconds();
  for (int list = 1; list <= 2; ++list) {
    const std::u16string section = Text("Phrase" + std::to_string(list));
    const int n = std::stoi(qv::TextToUtf8(phrases.GetIniKey(section, u"num")));
    for (int k = 1; k <= n; ++k) phrasesFound += !phrases.GetIniKey(section, Text(std::to_string(k))).empty();
  }
  double phrasesMs = (qv::bench::WallSeconds() - t0) * 1e3;
  fs::remove_all(dir);

  std::printf("WriteIniKey into a 100-section file: %.3f ms a call (cpu %.3f ms)\n", writeMs, writeCpuMs);
  std::printf("GetIniKey from a 100-section file:   %.3f ms a call (cpu %.3f ms)\n", readMs, readCpuMs);
  std::printf("510 quick phrases from a 4.7 MB chat.ini: %.1f ms in all (guard 2,000 ms)\n", phrasesMs);
  bool ok = found == kCalls && phrasesFound == 510 && writeMs < 10.0 && readMs < 10.0 && phrasesMs < 2000.0;
  std::printf("%s\n", found != kCalls || phrasesFound != 510 ? "KEYS LOST" : ok ? "within the guard (10 ms a call)" : "FAR OVER THE GOAL");
  return ok ? 0 : 1;
}
