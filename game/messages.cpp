#include "game/messages.h"

namespace qv {

const char* BodyFaultText(BodyFault fault) {
  switch (fault) {
    case BodyFault::kNone: return "fits";
    case BodyFault::kTooManyOwnCards: return "more own cards than the seat holds";
    case BodyFault::kTooManyExtras: return "an extra count above 4";
    case BodyFault::kTooManyPlayed: return "more than 20 played cards";
    case BodyFault::kTooManyDrawn: return "taken cards running past the frame";
    case BodyFault::kTooManyWild: return "more than four wild slots";
  }
  return "unknown";
}

BodyFault DecodeDeal(const Frame& f, DealMessage& out) {
  const int16_t n = FrameU8(f, 15);
  const int16_t extras = FrameU8(f, 96);
  if (n > kDealMaxOwnCards) return BodyFault::kTooManyOwnCards;
  if (extras > kDealMaxExtras) return BodyFault::kTooManyExtras;
  DealMessage d;
  d.wildCode = FrameI32BE(f, 8);
  d.n = n;
  for (int j = 0; j < n; ++j) d.ownCards[j] = FrameI32LE(f, 16 + 4 * j);
  for (int i = 0; i < 2; ++i) d.bottomCards[i] = FrameI32LE(f, 88 + 4 * i);
  d.extraCount = extras;
  d.feeTextOnly = FrameU8(f, 116);
  d.feeText = FrameText(f, 117, 136);
  d.gameSerial = FrameI32LE(f, kFrameGameSerial);
  out = std::move(d);
  return BodyFault::kNone;
}

BidMessage DecodeBid(const Frame& f) {
  BidMessage b;
  b.seatFlag = FrameU8(f, kFrameSeatFlag);
  b.bidAnswered = FrameU8(f, 11);
  b.bidKind = FrameU8(f, 12);
  b.nextSeatFlag = FrameU8(f, 15);
  for (int m = 0; m < 2; ++m) b.bottomCards[m] = static_cast<CardCode>(FrameU32LE(f, 16 + 4 * m));
  for (int m = 0; m < 3; ++m) b.countSeatFlags[m] = FrameU8(f, 116 + m);
  for (int m = 0; m < 3; ++m) b.seatCardCounts[m] = FrameU8(f, 119 + m);
  return b;
}

int16_t PlayedRank(CardCode card) {
  return IsWildCard(card) ? static_cast<int16_t>((card >> 4) & 0x0F) : CardRankOf(card);
}

BodyFault DecodePlay(const Frame& f, PlayMessage& out) {
  const int16_t n = FrameU8(f, 17);
  const int16_t m = FrameU8(f, 100);
  if (n > kPlayMaxCards) return BodyFault::kTooManyPlayed;
  if (FrameU8(f, 8) == 1 && m > kPlayMaxDrawn) return BodyFault::kTooManyDrawn;
  PlayMessage p;
  p.seatFlag = FrameU8(f, kFrameSeatFlag);
  p.drawFlag = FrameU8(f, 8);
  p.nextSeatFlag = FrameU8(f, 11);
  p.newLead = FrameU8(f, 15);
  p.cardCount = n;
  p.handType = FrameU8(f, 18);
  for (int j = 0; j < n; ++j) p.playedCards[j] = FrameI32LE(f, 20 + 4 * j);
  p.drawCount = m;
  if (p.drawFlag == 1)
    for (int i = 0; i < m; ++i) p.drawCards[i] = FrameI32LE(f, 101 + 4 * i);
  p.turnSeconds = FrameU8(f, 255);
  out = p;
  return BodyFault::kNone;
}

BodyFault DecodeSettlement(const Frame& f, SettlementMessage& out) {
  SettlementMessage s;
  s.baseStake = FrameU32BE(f, 8);
  s.unit = FrameU8(f, 15);
  for (int h = 0; h < 2; ++h) {
    s.revealed[h].seatFlag = FrameU8(f, 176 + h);
    for (int j = 0; j < kRevealRoom; ++j) s.revealed[h].cards[j] = FrameI32LE(f, 16 + 80 * h + 4 * j);
  }
  for (int k = 0; k < 3; ++k) {
    SettlementEntry& e = s.entries[k];
    e.seatFlag = FrameU8(f, 184 + k);
    e.subtotal = FrameAmount64LE(f, 192 + 8 * k);
    if (FrameU8(f, 188 + k) == 0) e.subtotal = -e.subtotal;
    e.finalAmount = FrameAmount64LE(f, 220 + 8 * k);
    if (FrameU8(f, 216 + k) == 0) e.finalAmount = -e.finalAmount;
    e.level = FrameU8(f, 244 + k);
    e.capFlag = FrameU8(f, 248 + k);
    e.doublingFlag = FrameU8(f, 252 + k);
  }
  s.feePercent = FrameU8(f, 251);
  s.callFlag = FrameU8(f, 255);
  out = s;
  return BodyFault::kNone;
}

Frame EncodePass(uint8_t seatFlag) {
  Frame f = NewFrame(MSG_PLAY_CARDS, seatFlag);
  f[15] = PLAY_ACTION_PASS;
  return f;
}

std::optional<Frame> EncodePlay(uint8_t seatFlag, const PlayReading& reading, std::span<const CardEntry> selection,
                                int16_t wildCount, std::span<CardEntry> positions) {
  const int n = static_cast<int>(selection.size());
  if (n < 1 || n > kMaxPlayCards || wildCount < 0 || wildCount > n || wildCount > kMaxWildRows ||
      positions.size() < selection.size())
    return std::nullopt;
  Frame f = NewFrame(MSG_PLAY_CARDS, seatFlag);
  f[15] = PLAY_ACTION_PLAY;
  f[16] = static_cast<uint8_t>(wildCount);
  f[17] = static_cast<uint8_t>(n);
  f[18] = static_cast<uint8_t>(reading[0]);
  std::array<bool, kMaxPlayCards> used{};
  int slots = 0;  // wild slots given so far
  for (int k = 0; k < n; ++k) {
    const int16_t rank = reading[kFirstRankRow + k];
    int pick = -1;
    for (int e = 0; e < n && pick < 0; ++e)
      if (!used[e] && CardRankOf(selection[e].code) == rank) pick = e;
    const bool byRank = pick >= 0;
    if (!byRank) pick = n - wildCount + slots;
    if (pick < 0 || pick >= n || used[pick]) return std::nullopt;
    const CardCode card = selection[pick].code;
    if (IsWildCard(card)) {
      if (slots >= wildCount) return std::nullopt;
      const int first = rank * 16 + CardSuit(card);
      if (rank < 0 || first > 255) return std::nullopt;
      const int at = kPlayWildSlots + 4 * slots;
      f[at] = static_cast<uint8_t>(first);
      f[at + 1] = static_cast<uint8_t>(CardRankOf(card));
      f[at + 2] = static_cast<uint8_t>((card >> 16) & 0xFF);
      f[at + 3] = static_cast<uint8_t>(CardId(card));
      ++slots;
    } else if (!byRank) {
      return std::nullopt;  // an ordinary card cannot stand for another rank
    }
    used[pick] = true;
    f[kPlayCardIds + k] = static_cast<uint8_t>(CardId(card));
    positions[k] = selection[pick];
  }
  return f;
}

BodyFault DecodePlayCards(const Frame& f, PlayCardsMessage& out) {
  PlayCardsMessage p;
  p.seatFlag = FrameU8(f, kFrameSeatFlag);
  p.action = FrameU8(f, 15);
  p.wildCount = FrameU8(f, 16);
  p.cardCount = FrameU8(f, 17);
  p.handType = FrameU8(f, 18);
  if (p.cardCount > kPlayCardIds) return BodyFault::kTooManyPlayed;
  if (p.wildCount > 4) return BodyFault::kTooManyWild;
  for (int k = 0; k < p.cardCount; ++k) p.cardIds[k] = FrameU8(f, kPlayCardIds + k);
  for (int w = 0; w < p.wildCount; ++w) p.wildCards[w] = FrameI32LE(f, kPlayWildSlots + 4 * w);
  out = p;
  return BodyFault::kNone;
}

}  // namespace qv
