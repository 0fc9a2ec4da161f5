#include "core/player_info.h"

#include <cmath>

#include "core/client.h"

namespace qv {

namespace {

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

std::u16string VoiceCode(uint32_t w, const std::u16string& text) {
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

void ParsePlayerInfo(Client& c, PlayerInfo& player, const PlayerInfoMessage& m) {
  player.account = m.account;
  player.nickname = m.nickname;
  player.avatar = m.avatar.empty() ? u"m1" : m.avatar;
  player.gender = m.gender;
  player.location = m.location;
  player.score = m.score;
  player.credit = m.credit;
  player.coins = m.coins;
  player.extraAmount = m.extraAmount;
  player.extraValue1 = m.extraValue1;
  player.extraValue2 = m.extraValue2;
  player.extraValue3 = m.extraValue3;
  player.level = m.level;
  player.loginCount = m.loginCount;
  player.dropCount = m.dropCount;
  player.wins = m.wins;
  player.losses = m.losses;
  player.extraText = m.extraText;
  PickVoiceSlot(c, player);
  player.seatValue = m.seatValue;
  player.voiceCode = VoiceCode(m.voiceNumber, m.voiceText);
}

}  // namespace qv
