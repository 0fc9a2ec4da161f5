// Hands written as the game's players write them: "3S 2H BJ SJ 10C 7Cw"
// (rank, suit S H C D, "w" for a wild card; BJ and SJ the jokers).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "game/cards.h"
#include "game/game_state.h"

namespace qv::test {

inline CardCode NamedCard(const std::string& name, int id) {
  std::string s = name;
  const bool wild = !s.empty() && s.back() == 'w';
  if (wild) s.pop_back();
  if (s == "BJ") return MakeCardCode(SUIT_DIAMOND, RANK_BIG_JOKER, CARD_KIND_NORMAL, id);
  if (s == "SJ") return MakeCardCode(SUIT_DIAMOND, RANK_SMALL_JOKER, CARD_KIND_NORMAL, id);
  const char suit = s.back();
  const std::string rank = s.substr(0, s.size() - 1);
  const int r = rank == "J" ? 11 : rank == "Q" ? 12 : rank == "K" ? 13 : rank == "A" ? 14 : rank == "2" ? 15
                                                                                              : std::stoi(rank);
  const int f = suit == 'S' ? SUIT_SPADE : suit == 'H' ? SUIT_HEART : suit == 'C' ? SUIT_CLUB : SUIT_DIAMOND;
  return MakeCardCode(f, r, wild ? CARD_KIND_WILD : CARD_KIND_NORMAL, id);
}

// The cards of a hand in order, ids from 1.
inline std::vector<CardCode> NamedHand(const std::string& hand) {
  std::istringstream in(hand);
  std::vector<CardCode> out;
  for (std::string name; in >> name;) out.push_back(NamedCard(name, static_cast<int>(out.size()) + 1));
  return out;
}

inline std::string CardName(CardCode code) {
  const int r = CardRankOf(code);
  std::string s;
  if (r == RANK_BIG_JOKER) {
    s = "BJ";
  } else if (r == RANK_SMALL_JOKER) {
    s = "SJ";
  } else {
    const char* ranks[] = {"J", "Q", "K", "A", "2"};
    s = r >= 11 && r <= 15 ? ranks[r - 11] : std::to_string(r);
    const int f = CardSuit(code);
    s += f == SUIT_SPADE ? "S" : f == SUIT_HEART ? "H" : f == SUIT_CLUB ? "C" : "D";
  }
  if (IsWildCard(code)) s += "w";
  return s;
}

// The entries first .. first + n - 1 of a seat, written out.
inline std::string SeatHand(const SeatRecord& seat, int first, int n) {
  std::string out;
  for (int i = first; i < first + n; ++i) out += (i > first ? " " : "") + CardName(seat.cards[i].code);
  return out;
}

}  // namespace qv::test
