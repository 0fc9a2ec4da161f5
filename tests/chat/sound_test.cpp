#include "chat_fixture.h"

namespace qv::test {
namespace {

struct SoundTest : ChatFixture {
  std::u16string music, sys, voiceA, voiceB;
  void SetUp() override {
    ChatFixture::SetUp();
    WriteTone(common / "music" / "majiang.wav", 440);
    WriteTone(common / "pk" / "sys010.wav", 880);
    WriteTone(common / "pk" / "a.wav", 660);
    WriteTone(common / "pk" / "b.wav", 990);
    music = c.sound.g_aSoundFiles[1];
    sys = c.sound.g_sPokerSoundDir + u"sys010.wav";
    voiceA = c.sound.g_sPokerSoundDir + u"a.wav";
    voiceB = c.sound.g_sPokerSoundDir + u"b.wav";
    t->Show();
    InitSound(c, *t);
  }
  std::string Linux(const std::u16string& p) { return ToLinuxPath(p); }
};

TEST_F(SoundTest, ResourcePathsFollowTheProgramFolder) {
  const std::u16string a = Utf8ToText(app.string());
  const char16_t* music[] = {u"majiang", u"dapai", u"qupai", u"xipai", u"zhise", u"tishi"};
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(c.sound.g_aSoundFiles[i], a + u"\\..\\common\\music\\" + music[i - 1] + u".wav");
  EXPECT_EQ(c.sound.g_sPokerSoundDir, a + u"\\..\\common\\pk\\");
  EXPECT_EQ(c.sound.g_sVoiceDir, a + u"\\..\\common\\quonvale\\");
  EXPECT_EQ(c.sound.g_sCommonDir, a + u"\\..\\common\\");
}

TEST_F(SoundTest, ASystemSoundReplacesTheMusicForGood) {
  PlaySoundFile(c, music, true, 0);
  SetSoundVolume(c, 3000);
  const RecordedBuffer* m = rec().Live(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->file, Linux(music));
  EXPECT_TRUE(m->playing && m->looping);
  EXPECT_EQ(m->volume, 0);
  EXPECT_EQ(m->desc.flags, kEffectBufferFlags);
  EXPECT_EQ(m->desc.algorithm3d, "DS3DALG_NO_VIRTUALIZATION");
  PlaySoundFile(c, sys, false, 0);
  EXPECT_TRUE(rec().buffers[0]->released);
  EXPECT_EQ(rec().buffers[0]->calls, (std::vector<std::string>{"play loop", "volume 0", "stop", "release"}));
  const RecordedBuffer* s = rec().Live(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->file, Linux(sys));
  EXPECT_TRUE(s->playing);
  EXPECT_FALSE(s->looping);
  EXPECT_EQ(rec().buffers.size(), 2u);  // nothing brings the music back
  EXPECT_EQ(c.sound.played, (std::vector<std::u16string>{music, sys}));
  StopSound(c);
  EXPECT_EQ(rec().Live(0)->calls, (std::vector<std::string>{"play once", "stop", "rewind"}));
  StopMusic(c);
  EXPECT_EQ(rec().Live(0)->calls.size(), 3u);
}

TEST_F(SoundTest, EffectVolumeOnlyInItsRange) {
  struct Case {
    int16_t v;
    int32_t volume;
  } cases[] = {{3000, 0}, {0, -3000}, {1500, -1500}, {3001, -1500}, {-1, -1500}};
  PlaySoundFile(c, music, true, 0);
  for (const auto& k : cases) {
    SetSoundVolume(c, k.v);
    EXPECT_EQ(rec().Live(0)->volume, k.volume) << k.v;
  }
}

TEST_F(SoundTest, VoiceChannels) {
  struct Case {
    int channel;
    int mixerChannel;  // -1: nothing plays
    int32_t volume;
  } cases[] = {{0, 1, -800}, {1, 2, -800}, {2, 3, -800}, {3, 4, -1200}, {4, -1, 0}, {-1, -1, 0}};
  for (const auto& k : cases) {
    size_t before = rec().buffers.size();
    PlayVoice(c, voiceA, k.channel);
    if (k.mixerChannel < 0) {
      EXPECT_EQ(rec().buffers.size(), before) << k.channel;
      continue;
    }
    const RecordedBuffer* b = rec().Live(k.mixerChannel);
    ASSERT_NE(b, nullptr) << k.channel;
    EXPECT_EQ(b->desc.flags, kVoiceBufferFlags) << k.channel;
    EXPECT_EQ(b->desc.algorithm3d, "") << k.channel;
    EXPECT_EQ(b->calls, (std::vector<std::string>{"play once", "volume " + std::to_string(k.volume)})) << k.channel;
  }
}

TEST_F(SoundTest, SeatsOverlapAndASeatIsCutByItsNextLine) {
  PlayVoice(c, voiceA, 0);
  PlayVoice(c, voiceB, 1);
  PlaySoundFile(c, music, true, 0);
  EXPECT_TRUE(rec().Live(1)->playing);
  EXPECT_TRUE(rec().Live(2)->playing);
  EXPECT_TRUE(rec().Live(0)->playing);
  const RecordedBuffer* first = rec().Live(1);
  PlayVoice(c, voiceB, 0);
  EXPECT_TRUE(first->released);
  EXPECT_EQ(rec().Live(1)->file, Linux(voiceB));
  EXPECT_TRUE(rec().Live(2)->playing);
  EXPECT_TRUE(rec().Live(0)->playing);
}

TEST_F(SoundTest, NothingPlaysWhileMinimised) {
  PlaySoundFile(c, music, true, 0);
  size_t calls = rec().calls.size();
  t->SetWindowState(vbMinimized);  // the resize handler stops the effect buffer
  calls += 2;
  EXPECT_EQ(rec().calls.size(), calls);
  PlaySoundFile(c, sys, false, 0);
  PlayVoice(c, voiceA, 0);
  EXPECT_EQ(rec().calls.size(), calls);
  EXPECT_EQ(rec().Live(0)->file, Linux(music));
  EXPECT_EQ(c.sound.played, (std::vector<std::u16string>{music, sys, voiceA}));  // asked for all the same
  t->SetWindowState(vbNormal);
  EXPECT_FALSE(rec().Live(0)->playing);  // restoring does not restart the music
}

// A table that plays for hours keeps only the latest requests.
TEST_F(SoundTest, OnlyTheLatestRequestsAreKept) {
  t->SetWindowState(vbMinimized);  // asked for, nothing played
  for (size_t i = 0; i < 3 * kSoundsKept; ++i) PlaySoundFile(c, i % 2 ? sys : music, false, 0);
  PlayVoice(c, voiceA, 0);
  ASSERT_EQ(c.sound.played.size(), kSoundsKept);
  EXPECT_EQ(c.sound.played.back(), voiceA);
  EXPECT_EQ(c.sound.played[kSoundsKept - 2], sys);
  EXPECT_EQ(c.sound.played[kSoundsKept - 3], music);
}

TEST_F(SoundTest, MissingFilesAndNoDeviceAreSilent) {
  fs::create_directories(common / "pk" / "folder.wav");
  std::ofstream(common / "pk" / "empty.wav");
  std::ofstream(common / "pk" / "text.wav") << "not a sound at all";
  std::ofstream(common / "pk" / "cut.wav", std::ios::binary) << std::string("RIFF\x10\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22);
  rec().failFiles.insert(Linux(voiceB));
  PlaySoundFile(c, music, true, 0);
  for (const char16_t* name : {u"missing.wav", u"folder.wav", u"empty.wav", u"text.wav", u"cut.wav", u"b.wav"}) {
    PlaySoundFile(c, c.sound.g_sPokerSoundDir + name, false, 0);
    PlayVoice(c, c.sound.g_sPokerSoundDir + name, 2);
    SetSoundVolume(c, 3000);
    StopSound(c);
    EXPECT_EQ(rec().Live(0), nullptr) << TextToUtf8(name);
    EXPECT_EQ(rec().Live(3), nullptr) << TextToUtf8(name);
  }
  EXPECT_EQ(rec().buffers.size(), 1u);

  Client bare;
  bare.recordedAudio()->failDevice = true;
  bare.process.SetAppPath(app.string());
  SetResourcePaths(bare);
  InitSound(bare, bare.forms.MainForm());
  EXPECT_EQ(bare.sound.g_oDirectSound, nullptr);
  PlaySoundFile(bare, music, true, 0);
  SetSoundVolume(bare, 3000);
  PlayVoice(bare, voiceA, 0);
  StopSound(bare);
  StopMusic(bare);
  EXPECT_TRUE(bare.recordedAudio()->buffers.empty());
  EXPECT_TRUE(bare.msgbox.Shown().empty());
}

}  // namespace
}  // namespace qv::test
