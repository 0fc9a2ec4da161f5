#include "core/player_info.h"

#include <cmath>

#include "core/client.h"
#include "platform/text/gbk.h"

namespace qv {

namespace {

// Two bytes per character, up to a pair whose first byte is zero or the
// field's end. A pair whose first byte is below 0x80 holds single-byte
// characters.
std::u16string TwoByteText(const Frame& f, int from, int last) {
  std::u16string out;
  for (int i = from; i + 1 <= last && FrameU8(f, i) != 0; i += 2) {
    const uint8_t first = FrameU8(f, i), second = FrameU8(f, i + 1);
    if (first >= 0x80) {
      char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
      out += GbkToText(std::string_view(pair, 2));
    } else {
      out += static_cast<char16_t>(first);
      if (second != 0) out += static_cast<char16_t>(second < 0x80 ? second : 0xFFFD);
    }
  }
  return out;
}

// The nickname: a byte of 0x80 or more before the field's last byte starts a
// pair with the byte after it; in the last byte it stands alone and ends the
// text.
std::u16string Nickname(const Frame& f, int from, int last) {
  std::string bytes;
  for (int i = from; i <= last && FrameU8(f, i) != 0; ++i) {
    if (FrameU8(f, i) >= 0x80 && i < last) {
      bytes += static_cast<char>(FrameU8(f, i));
      bytes += static_cast<char>(FrameU8(f, ++i));
    } else {
      bytes += static_cast<char>(FrameU8(f, i));
    }
  }
  return GbkToText(bytes);
}

// A counter: four bytes little-endian, as a signed 32-bit number.
int32_t Counter(const Frame& f, int at) { return FrameI32LE(f, at); }

void PickVoiceSlot(Client& c, PlayerInfo& player) {
  auto& used = c.players.g_aVoiceSlotUsed;
  auto& all = c.players.g_aPlayerInfo;
  // A seat described again gives back the slot it held, unless another
  // record holds the same number.
  if (player.voiceNo.size() == 1 && player.voiceNo[0] >= u'1' && player.voiceNo[0] <= u'3') {
    int slot = player.voiceNo[0] - u'0';
    bool shared = false;
    for (const auto& other : all)
      if (&other != &player && other.voiceNo == player.voiceNo) shared = true;
    if (!shared) used[slot] = 0;
  }
  player.voiceNo.clear();

  int n = 0;
  for (const auto& p : all)
    if (p.voiceNo.empty()) ++n;
  c.process.Randomize(c.loop.clock().SecondsSinceMidnight());
  int t = static_cast<int>(std::floor(n * static_cast<double>(c.process.Rnd())));

  auto give = [&](int slot) {
    player.voiceNo = std::u16string(1, static_cast<char16_t>(u'0' + slot));
    used[slot] = -1;
  };
  auto lowestFree = [&] {
    for (int s = 1; s <= 3; ++s)
      if (!used[s]) return s;
    return 0;
  };
  auto highestFree = [&] {
    for (int s = 3; s >= 1; --s)
      if (!used[s]) return s;
    return 0;
  };
  if (n == 3) {
    give(t + 1);
  } else if (n == 2) {
    int slot = t == 0 ? lowestFree() : highestFree();
    if (slot) give(slot);
  } else if (n == 1) {
    if (int slot = lowestFree()) give(slot);
  }
}

std::u16string VoiceCode(const Frame& f, std::u16string text) {
  uint32_t w = FrameU32BE(f, 214);
  auto digits = [](uint32_t v, size_t width) {
    std::u16string s;
    for (char ch : std::to_string(v)) s += static_cast<char16_t>(ch);
    while (s.size() < width) s.insert(s.begin(), u'0');
    return s;
  };
  if (w == 0) return u"0010";
  if (w < 1000) return digits(w, 4);
  return text;
}

}  // namespace

void ParsePlayerInfo(Client& c, PlayerInfo& player, const Frame& frame) {
  player.account = FrameSingleByteText(frame, 168, 183);
  player.nickname = Nickname(frame, 16, 47);
  player.avatar = FrameSingleByteText(frame, 48, 63);
  if (player.avatar.empty()) player.avatar = u"m1";
  player.gender = FrameU8(frame, 64);
  player.location = TwoByteText(frame, 72, 79);
  player.score = FrameAmount64LE(frame, 80);
  player.credit = FrameAmount64LE(frame, 88);
  player.coins = FrameAmount64LE(frame, 96);
  player.extraAmount = FrameAmount64LE(frame, 104);
  player.extraValue1 = FrameAmount64LE(frame, 128);
  player.extraValue2 = FrameAmount64LE(frame, 136);
  player.extraValue3 = FrameAmount64LE(frame, 144);
  player.level = TwoByteText(frame, 112, 127);
  player.loginCount = Counter(frame, 152);
  player.dropCount = Counter(frame, 156);
  player.wins = Counter(frame, 160);
  player.losses = Counter(frame, 164);
  player.extraText = TwoByteText(frame, 184, 207);
  std::u16string voiceText = FrameSingleByteText(frame, 210, 217);
  PickVoiceSlot(c, player);
  player.seatValue = FrameAmount64LE(frame, 226);
  player.voiceCode = VoiceCode(frame, voiceText);
}

}  // namespace qv
