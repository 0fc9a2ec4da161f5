// The first header of each name among the section headers of a profile
// file, as the file's index of sections keeps it
// (platform/text/section_store.cpp). A name is matched by its folded form:
// ASCII letters in lower case, the two bytes of a double-byte character (a
// byte of 0x80 or more and the one after it) as they are.
//
// A score history of 100,000 sections has as many headers, and the first
// save of a run finds them all, so nothing here costs an allocation a
// header, and each header few bytes (every page of memory the process
// writes first costs the system a fault): the folded names stand one after
// another in one block, beside them where each starts and its hash, and an
// open table (linear probing, never more than half full) holds for each
// name the number of its first header.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Folds the bytes of `s` from `from` on.
inline void FoldName(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80)
      ++i;
    else if (s[i] >= 'A' && s[i] <= 'Z')
      s[i] = static_cast<char>(s[i] - 'A' + 'a');
  }
}

// A name as it is matched.
inline std::string FoldedName(std::string_view name) {
  std::string out(name);
  FoldName(out, 0);
  return out;
}

class FirstHeaders {
 public:
  // A header's number and where its name starts are kept in 32 bits; a
  // file with more headers or more bytes of names is not indexed (Fits).
  static constexpr size_t kMostHeaders = 0xFFFFFFFEu;
  static constexpr size_t kMostNameBytes = 0xFFFFFFFFu;

  void Clear() {
    names_.clear();
    starts_.clear();
    hashes_.clear();
    slots_.assign(kMinSlots, 0);
    used_ = 0;
    later_.clear();
  }
  size_t Count() const { return starts_.size(); }
  // Whether the headers fit the table's numbers, with room for as many
  // again.
  bool Fits() const { return Count() < kMostHeaders / 2 && names_.size() < kMostNameBytes / 2; }
  // Room for `headers` headers with `nameBytes` bytes of names in all.
  void Reserve(size_t headers, size_t nameBytes) {
    starts_.reserve(headers);
    hashes_.reserve(headers);
    names_.reserve(nameBytes);
  }

  // One more header, named `name`: the first of its name when no header
  // before it has the name.
  void Add(std::string_view name) {
    Append(name);
    Enter(starts_.size() - 1);
  }
  // The headers of a whole file: their names first, in file order, then
  // MakeTable once (the table sized for them at once, and filled in a loop
  // of its own, where the processor waits for many of its memory's answers
  // at a time rather than one between two searches of the file).
  void Append(std::string_view name) {
    const size_t start = names_.size();
    names_.append(name);
    FoldName(names_, start);
    starts_.push_back(static_cast<uint32_t>(std::min(start, kMostNameBytes)));
    hashes_.push_back(Hash(NameOf(starts_.size() - 1)));
  }
  void MakeTable() {
    size_t size = kMinSlots;
    while (size < starts_.size() * 2) size *= 2;
    slots_.assign(size, 0);
    used_ = 0;
    later_.clear();
    // Each slot is asked of the memory a few headers before it is needed.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < starts_.size(); ++i) {
      if (i + kAhead < starts_.size()) __builtin_prefetch(&slots_[hashes_[i + kAhead] & (size - 1)], 1);
      Enter(i);
    }
  }

  // The number of the first header named `name`.
  std::optional<size_t> Find(std::string_view name) const {
    const std::string folded = FoldedName(name);
    const size_t at = Probe(folded, Hash(folded));
    if (slots_[at] == 0) return std::nullopt;
    return HeaderOf(slots_[at]);
  }
  // Header `i` (named `name`) is now the first of its name: the one before
  // it lost its name.
  void Set(std::string_view name, size_t i) {
    const std::string folded = FoldedName(name);
    const size_t at = Probe(folded, Hash(folded));
    const bool added = slots_[at] == 0;
    slots_[at] = Slot(i);
    std::erase(later_, static_cast<uint32_t>(i));
    if (added && ++used_ * 2 > slots_.size()) Grow();
  }
  // How many headers named `name` there are besides its first (one that
  // lost its name to Set no longer counts).
  size_t Later(std::string_view name) const {
    if (later_.empty()) return 0;
    const std::string folded = FoldedName(name);
    const uint32_t hash = Hash(folded);
    return static_cast<size_t>(std::count_if(later_.begin(), later_.end(), [&](uint32_t i) {
      return hashes_[i] == hash && NameOf(i) == folded;
    }));
  }
  // The last header goes; a name it was the first of has none left.
  void DropLast() {
    if (starts_.empty()) return;
    const size_t last = starts_.size() - 1;
    const size_t at = Probe(NameOf(last), hashes_[last]);
    if (slots_[at] != 0 && HeaderOf(slots_[at]) == last) Erase(at);
    if (!later_.empty() && later_.back() == last) later_.pop_back();
    names_.resize(starts_.back());
    starts_.pop_back();
    hashes_.pop_back();
  }

 private:
  static constexpr size_t kMinSlots = 16;

  // FNV-1a over the name's bytes (a header's name is a few bytes: a call
  // to the library's hash cost more than the rest of entering it), mixed
  // so the table's low bits take from all of them.
  static uint32_t Hash(std::string_view folded) {
    uint64_t h = 0xcbf29ce484222325u;
    for (const char ch : folded) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3u;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
  }
  // A slot: its header's number + 1 (0: an empty slot); the name's hash
  // is the header's (hashes_).
  static uint32_t Slot(size_t header) { return static_cast<uint32_t>(header + 1); }
  static size_t HeaderOf(uint32_t slot) { return static_cast<size_t>(slot) - 1; }
  size_t Home(uint32_t slot) const { return hashes_[HeaderOf(slot)] & (slots_.size() - 1); }

  std::string_view NameOf(size_t header) const {
    const size_t end = header + 1 < starts_.size() ? starts_[header + 1] : names_.size();
    return std::string_view(names_).substr(starts_[header], end - starts_[header]);
  }
  // Header `i`, the first of its name unless one before it has the name.
  void Enter(size_t i) {
    const size_t at = Probe(NameOf(i), hashes_[i]);
    if (slots_[at] != 0) {
      later_.push_back(static_cast<uint32_t>(i));
      return;
    }
    slots_[at] = Slot(i);
    if (++used_ * 2 > slots_.size()) Grow();
  }
  // The slot of the name: the one that holds it, or the empty one where it
  // would go.
  size_t Probe(std::string_view folded, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == 0 || (hashes_[HeaderOf(slot)] == hash && NameOf(HeaderOf(slot)) == folded)) return at;
    }
  }
  void Grow() {
    std::vector<uint32_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t slot : old) {
      if (slot == 0) continue;
      size_t at = Home(slot);
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  // Empties a slot; each entry after it (up to the next empty slot) whose
  // home does not lie between the hole and itself moves into the hole, so
  // probing still reaches it.
  void Erase(size_t hole) {
    const size_t mask = slots_.size() - 1;
    slots_[hole] = 0;
    --used_;
    for (size_t at = (hole + 1) & mask; slots_[at] != 0; at = (at + 1) & mask) {
      const size_t home = Home(slots_[at]);
      const bool reached = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (reached) continue;
      slots_[hole] = slots_[at];
      slots_[at] = 0;
      hole = at;
    }
  }

  std::string names_;             // the headers' folded names, one after another
  std::vector<uint32_t> starts_;  // where each header's name starts in names_
  std::vector<uint32_t> hashes_;  // each header's name's hash
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(kMinSlots, 0);
  size_t used_ = 0;  // slots not empty
  // The headers entered after the first of their name, in file order, less
  // those made the first since: none in a file that only the store wrote,
  // but the copy a section's move adds before it settles.
  std::vector<uint32_t> later_;
};

}  // namespace qv
