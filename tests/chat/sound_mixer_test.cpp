// The sound engine on the machine's mixer, its output written by the audio
// library's disk driver into a file of raw samples in the opened format
// (44.1 kHz, 16-bit, stereo), which the tests read back and measure: no
// sound card needed. Distinct pitches tell the sounds apart.
#include <chrono>
#include <set>
#include <thread>

#include "chat_fixture.h"
#include "core/ini_file.h"

namespace qv::test {
namespace {

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;  // 50 ms

struct Windows {
  std::vector<std::vector<double>> amp;  // per window, per asked frequency
  std::vector<int> peak;                 // per window, the largest sample
};

// The amplitude (0 to 1) of each frequency in each 50 ms window, left channel.
Windows Measure(const fs::path& raw, const std::vector<double>& freqs) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = bytes.size() / 4;
  Windows w;
  for (size_t start = 0; start + kWindow <= frames; start += kWindow) {
    std::vector<double> amps;
    int peak = 0;
    for (double f : freqs) {
      double coeff = 2 * std::cos(2 * M_PI * f / kRate), s1 = 0, s2 = 0;
      for (int i = 0; i < kWindow; ++i) {
        size_t at = (start + i) * 4;
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        double s0 = v / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
      amps.push_back(2 * std::sqrt(std::max(power, 0.0)) / kWindow);
    }
    w.amp.push_back(amps);
    w.peak.push_back(peak);
  }
  return w;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct MixerTest : ::testing::Test {
  fs::path dir, raw;
  std::unique_ptr<Client> c;
  void SetUp() override {
    char tmpl[] = "/tmp/qv-mixer-XXXXXX";
    dir = mkdtemp(tmpl);
    raw = dir / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    fs::create_directories(dir / "app");
    WriteTone(dir / "common" / "music" / "majiang.wav", 440, 1.0);
    WriteTone(dir / "common" / "pk" / "sys010.wav", 880, 2.0);
    WriteTone(dir / "common" / "pk" / "a.wav", 660, 2.0);
    WriteTone(dir / "common" / "pk" / "b.wav", 990, 2.0);
    ClientOptions o;
    o.audio = ClientOptions::AudioBackend::Mixer;
    c = std::make_unique<Client>(o);
    c->process.SetAppPath((dir / "app").string());
    SetResourcePaths(*c);
    MainForm& t = c->forms.MainForm();
    t.Show();
    InitSound(*c, t);
    ASSERT_NE(c->sound.g_oDirectSound, nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::u16string Pk(const char16_t* name) { return c->sound.g_sPokerSoundDir + name; }
  // Closes the device, so that the file holds everything mixed.
  Windows Finish(const std::vector<double>& freqs) {
    c.reset();
    return Measure(raw, freqs);
  }
};

TEST_F(MixerTest, MusicAtFullLevelThenReplacedByASystemSound) {
  PlaySoundFile(*c, c->sound.g_aSoundFiles[1], true, 0);
  SetSoundVolume(*c, 3000);
  Wait(1500);  // longer than the loop: it starts again
  PlaySoundFile(*c, Pk(u"sys010.wav"), false, 0);
  SetSoundVolume(*c, 3000);
  Wait(500);
  Windows w = Finish({440, 880});
  size_t sw = 0;
  while (sw < w.amp.size() && w.amp[sw][1] < 0.1) ++sw;
  ASSERT_LT(sw, w.amp.size()) << "the system sound never played";
  std::vector<double> music;
  for (size_t i = 0; i < sw; ++i)
    if (w.amp[i][0] > 0.1) music.push_back(w.amp[i][0]);
  ASSERT_GE(music.size(), 20u) << "the music did not play on past its loop";
  EXPECT_NEAR(Median(music), 0.5, 0.05);
  for (size_t i = sw + 1; i < w.amp.size(); ++i) {
    EXPECT_LT(w.amp[i][0], 0.01) << "window " << i << ": the music came back";
    EXPECT_NEAR(w.amp[i][1], 0.5, 0.05) << "window " << i;
  }
}

TEST_F(MixerTest, TwoVoicesOverlapAtTheirChannelsLevels) {
  PlayVoice(*c, Pk(u"a.wav"), 0);
  PlayVoice(*c, Pk(u"b.wav"), 3);
  Wait(600);
  Windows w = Finish({660, 990});
  std::vector<double> seat, handType, ratio;
  for (const auto& a : w.amp)
    if (a[0] > 0.05 && a[1] > 0.05) {
      seat.push_back(a[0]);
      handType.push_back(a[1]);
      ratio.push_back(a[1] / a[0]);
    }
  ASSERT_GE(ratio.size(), 5u) << "the voices did not play together";
  EXPECT_NEAR(Median(seat), 0.5 * 51 / 128, 0.02);  // -8 dB
  EXPECT_NEAR(Median(ratio), 32.0 / 51, 0.04);      // -12 dB against -8 dB: about 0.63
}

TEST_F(MixerTest, LowestVolumeThenStopped) {
  PlaySoundFile(*c, c->sound.g_aSoundFiles[1], true, 0);
  SetSoundVolume(*c, 3000);
  Wait(400);
  SetSoundVolume(*c, 0);
  Wait(400);
  StopSound(*c);
  Wait(300);
  Windows w = Finish({440});
  std::vector<double> full, quiet;
  size_t lastSound = 0;
  for (size_t i = 0; i < w.amp.size(); ++i) {
    double a = w.amp[i][0];
    if (a > 0.3) full.push_back(a);
    if (a > 0.005 && a < 0.05) quiet.push_back(a);
    if (w.peak[i] > 0) lastSound = i;
  }
  ASSERT_GE(full.size(), 3u);
  ASSERT_GE(quiet.size(), 3u);
  EXPECT_NEAR(Median(quiet) / Median(full), 0.032, 0.008);  // -30 dB
  EXPECT_LT(lastSound + 3, w.amp.size()) << "sound after StopSound";
}

// Every file of the stand-in set exists, holds sound and plays.
TEST(SoundSetTest, EveryFileIsMadeAndPlays) {
  const fs::path build = QV_BUILD_DIR, common = build / "common";
  std::vector<fs::path> files;
  std::ifstream manifest(fs::path(QV_SOURCE_DIR) / "chat" / "sounds.csv");
  std::string line;
  classIniFile chat;
  chat.INIFileName(Utf8ToText((build / "app" / "chat.ini").string()));
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string kind = line.substr(0, line.find(',')), rest = line.substr(line.find(',') + 1);
    std::string path = rest.substr(0, rest.find(','));
    if (kind != "phrases") {
      files.push_back(common / path);
      continue;
    }
    for (int list = 1; list <= 2; ++list) {
      std::u16string section = list == 1 ? u"Phrase1" : u"Phrase2";
      int n = std::stoi(TextToUtf8(chat.GetIniKey(section, u"num")));
      EXPECT_EQ(n, 8);
      for (int k = 1; k <= n; ++k)
        for (int v = 1; v <= 3; ++v)
          for (int g = 0; g <= 1; ++g) {
            char name[64];
            std::snprintf(name, sizeof name, "v%d0%d0%d%02d.wav", v, g, list, k);
            files.push_back(common / path / name);
          }
    }
  }
  EXPECT_EQ(files.size(), 12u + 3u + 2 * 96u);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  auto audio = MakeMixerAudio();
  auto device = audio->CreateDevice(0);
  ASSERT_NE(device, nullptr);
  for (const auto& f : files) {
    auto wav = ReadWavFile(f.string());
    ASSERT_TRUE(wav) << f;
    double sum = 0;
    auto s = Pcm16Channel0(*wav);
    for (int16_t v : s) sum += double(v) * v;
    EXPECT_GT(std::sqrt(sum / std::max<size_t>(s.size(), 1)), 300.0) << f << " is silent";
    EXPECT_NE(device->CreateSoundBufferFromFile(1, f.string(), {}), nullptr) << f;
  }
  // The six Mandarin voices of a phrase speak at six speeds: six lengths.
  for (int list = 1; list <= 2; ++list)
    for (int k = 1; k <= 8; ++k) {
      std::set<uintmax_t> sizes;
      for (int v = 1; v <= 3; ++v)
        for (int g = 0; g <= 1; ++g) {
          char name[64];
          std::snprintf(name, sizeof name, "v%d0%d0%d%02d.wav", v, g, list, k);
          sizes.insert(fs::file_size(common / "pk" / name));
        }
      EXPECT_EQ(sizes.size(), 6u) << "phrase " << list << "/" << k;
    }
  // The program folder's INI files are GBK.
  classIniFile dialect;
  dialect.INIFileName(Utf8ToText((build / "app" / "dialect.ini").string()));
  EXPECT_EQ(dialect.GetIniKey(u"dialect1", u"1"), u"普通话");
  EXPECT_EQ(dialect.GetIniKey(u"dialect2", u"1"), u"10");
  EXPECT_EQ(dialect.GetIniKey(u"dialect1", u"2"), u"粤语");
  EXPECT_EQ(dialect.GetIniKey(u"dialect2", u"2"), u"21");
}

// A hand-type voice of the generated set, played by the sound engine through
// the recording backend: the engine takes the built file on the hand-type
// channel, and the file it was given holds speech, not silence.
TEST(SoundSetTest, AGeneratedHandTypeVoicePlaysAndIsNotSilent) {
  const fs::path build = QV_BUILD_DIR;
  Client c;
  c.process.SetAppPath((build / "app").string());
  SetResourcePaths(c);
  MainForm& t = c.forms.MainForm();
  t.Show();
  InitSound(c, t);
  PlayVoice(c, c.sound.g_sVoiceDir + u"shunzi.wav", 3);
  const RecordedBuffer* b = c.recordedAudio()->Live(4);  // voice channel 3 is the device's channel 4
  ASSERT_NE(b, nullptr) << "no buffer on the hand-type channel";
  EXPECT_TRUE(b->playing);
  EXPECT_EQ(fs::path(b->file).filename(), "shunzi.wav");
  auto wav = ReadWavFile(b->file);
  ASSERT_TRUE(wav) << b->file;
  auto samples = Pcm16Channel0(*wav);
  ASSERT_FALSE(samples.empty());
  // Loud windows of 50 ms: speech has several, silence none.
  const size_t window = wav->sampleRate / 20;
  int loud = 0;
  for (size_t at = 0; at + window <= samples.size(); at += window) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * samples[i];
    if (std::sqrt(sum / window) > 1000) ++loud;
  }
  EXPECT_GE(loud, 4) << b->file << " is silent";
}

}  // namespace
}  // namespace qv::test
