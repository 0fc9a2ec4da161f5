// The sound generator's language check: a spoken line whose phonemes switch
// to another language fails the generator (and so the build), with the
// line in its message; a line spoken in its own language is written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct GeneratorRun {
  int status = -1;
  std::string output;
};

GeneratorRun Soundgen(const fs::path& dir, const std::string& manifest) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "sounds.csv") << manifest;
  std::ofstream(dir / "chat.ini") << "[Phrase1]\nnum=1\n1=谢谢\n[Phrase2]\nnum=0\n";
  std::ofstream(dir / "dialect.ini") << "[dialect1]\nnum=0\n";
  const std::string command = std::string(QV_SOUNDGEN_PROGRAM) + " " + (dir / "sounds.csv").string() + " " +
                              (dir / "chat.ini").string() + " " + (dir / "dialect.ini").string() + " " +
                              (dir / "out").string() + " 2>&1";
  GeneratorRun r;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(SoundgenTest, ALineThatSwitchesLanguageFailsTheGenerator) {
  struct Case {
    const char* label;
    std::string manifest;
    bool ok;
    std::string file;  // written when ok, gone when not
  };
  const Case cases[] = {
      {"Debian's cmn reads the characters as pinyin in English", "speech,q/shunzi.wav,cmn+m3:顺子\n", false,
       "q/shunzi.wav"},
      {"cmn-latn-pinyin reads them as Mandarin", "speech,q/shunzi.wav,cmn-latn-pinyin+m3:顺子\n", true,
       "q/shunzi.wav"},
      {"a Latin word inside a Mandarin line", "speech,q/ok.wav,cmn-latn-pinyin:OK顺子\n", false, "q/ok.wav"},
      {"Cantonese phrases", "phrases,p,yue\n", true, "p/v1000101.wav"},
      {"phrases in six voices with the English-reading voice", "phrases,p,cmn:150+160+170+180+190+200\n", false,
       "p/v1000101.wav"},
      {"phrases in six Mandarin voices", "phrases,p,cmn-latn-pinyin:150+160+170+180+190+200\n", true,
       "p/v3010101.wav"},
  };
  const fs::path dir = fs::temp_directory_path() / ("qv_soundgen_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    GeneratorRun r = Soundgen(dir, c.manifest);
    if (c.ok) {
      EXPECT_EQ(r.status, 0) << c.label << "\n" << r.output;
      EXPECT_TRUE(fs::exists(dir / "out" / "common" / c.file)) << c.label;
    } else {
      EXPECT_EQ(r.status, 1) << c.label << "\n" << r.output;
      EXPECT_NE(r.output.find("switches language (en)"), std::string::npos) << c.label << "\n" << r.output;
      EXPECT_FALSE(fs::exists(dir / "out" / "common" / c.file)) << c.label;
    }
    // No phoneme file is left beside the sounds.
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
      EXPECT_NE(e.path().extension(), ".phonemes") << c.label << " " << e.path();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::test
