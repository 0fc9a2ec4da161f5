#include "platform/text/first_headers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// What the table must answer, kept the plain way: every header's folded
// name, the first header of each name, and the headers that lost their
// name when another was made the first (a moved section's blanked bytes).
struct Model {
  std::vector<std::string> names;
  std::map<std::string, size_t> first;
  std::vector<bool> blanked;
  std::map<std::string, size_t> standing;  // each name's headers not blanked

  void Add(const std::string& name) {
    names.push_back(FoldedName(name));
    blanked.push_back(false);
    first.emplace(names.back(), names.size() - 1);
    ++standing[names.back()];
  }
  void Set(const std::string& name, size_t i) {
    const auto it = first.find(FoldedName(name));
    if (it != first.end() && it->second != i) {
      blanked[it->second] = true;
      --standing[FoldedName(name)];
    }
    first[FoldedName(name)] = i;
  }
  void DropLast() {
    const auto it = first.find(names.back());
    if (it != first.end() && it->second == names.size() - 1) first.erase(it);
    if (!blanked.back()) --standing[names.back()];
    names.pop_back();
    blanked.pop_back();
  }
  std::optional<size_t> Find(const std::string& name) const {
    const auto it = first.find(FoldedName(name));
    return it == first.end() ? std::nullopt : std::optional<size_t>(it->second);
  }
  // The headers of the name besides its first, blanked ones not counted.
  size_t Later(const std::string& name) const {
    const auto it = standing.find(FoldedName(name));
    const size_t n = it == standing.end() ? 0 : it->second;
    return Find(name) ? n - 1 : n;
  }
};

// Names are matched without regard to ASCII case; the two bytes of a
// double-byte character are compared as they are (its second byte may be a
// capital letter's byte).
TEST(FirstHeaders, NamesMatchAsTheFileReadsMatchThem) {
  struct Case {
    const char* label;
    std::string added, looked;
    bool found;
  } cases[] = {
      {"other case", "juNum:12", "JUNUM:12", true},
      {"same bytes", "\xB7\xBD", "\xB7\xBD", true},
      {"a double-byte character's second byte is no letter", "\x81\x41", "\x81\x61", false},
      {"an ASCII letter after a double-byte character", "\x81\x41Z", "\x81\x41z", true},
      {"another name", "juNum:12", "juNum:1", false},
      {"the empty name", "", "", true},
  };
  for (const Case& c : cases) {
    FirstHeaders t;
    t.Clear();
    t.Add("other");
    t.Add(c.added);
    EXPECT_EQ(t.Find(c.looked), c.found ? std::optional<size_t>(1) : std::nullopt) << c.label;
  }
}

// Random headers added, made the first of their name (as a section moved
// to the end) and dropped from the end (as an unfinished section cut off),
// past many growths of the table and with the clusters of a half-full
// one: after every step each name finds its first header, and counts its
// other headers, as the plain model does. A file's headers taken at once
// (Append, MakeTable) answer the same as added one by one.
TEST(FirstHeaders, FindsTheFirstHeaderOfEveryNameThroughAddsMovesAndDrops) {
  struct Case {
    const char* label;
    int names;  // how many different names the headers take
    int steps;
  } cases[] = {
      {"a few names, many repeats", 6, 400},
      {"a history's many hands", 3000, 12000},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(40);
    auto name = [&] {
      const int n = static_cast<int>(rng() % static_cast<unsigned>(c.names));
      return std::string(rng() % 2 ? "juNum:" : "JUNUM:") + std::to_string(n);
    };
    FirstHeaders t;
    t.Clear();
    Model m;
    for (int step = 0; step < c.steps; ++step) {
      const unsigned what = rng() % 10;
      if (what < 6 || m.names.empty()) {
        const std::string n = name();
        t.Add(n);
        m.Add(n);
      } else if (what < 8) {
        // The last header becomes the first of its name.
        t.Set(m.names.back(), m.names.size() - 1);
        m.Set(m.names.back(), m.names.size() - 1);
      } else {
        t.DropLast();
        m.DropLast();
      }
      ASSERT_EQ(t.Count(), m.names.size()) << c.label;
      if (step % 97 == 0 || step + 1 == c.steps)
        for (int k = 0; k < c.names; ++k) {
          const std::string n = "Junum:" + std::to_string(k);
          ASSERT_EQ(t.Find(n), m.Find(n)) << c.label << " step " << step << " " << n;
          ASSERT_EQ(t.Later(n), m.Later(n)) << c.label << " step " << step << " " << n;
        }
    }
    // The same headers as a file of them: each name's first is its first
    // in file order.
    FirstHeaders whole;
    whole.Clear();
    Model plain;
    for (const std::string& n : m.names) {
      whole.Append(n);
      plain.Add(n);
    }
    whole.MakeTable();
    for (int k = 0; k < c.names; ++k) {
      const std::string n = "juNum:" + std::to_string(k);
      ASSERT_EQ(whole.Find(n), plain.Find(n)) << c.label << " " << n;
      ASSERT_EQ(whole.Later(n), plain.Later(n)) << c.label << " " << n;
    }
  }
}

}  // namespace
}  // namespace qv
