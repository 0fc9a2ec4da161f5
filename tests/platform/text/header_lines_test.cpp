#include "platform/text/header_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Headers = std::vector<std::pair<size_t, std::string>>;  // where each starts, its bytes from the "["

// The header lines of `file` given to HeaderLines in pieces cut at `cuts`.
Headers InPieces(const std::string& file, const std::vector<size_t>& cuts) {
  Headers out;
  auto header = [&](size_t start, std::string_view line) { out.emplace_back(start, std::string(line)); };
  HeaderLines lines;
  size_t from = 0;
  for (const size_t cut : cuts) {
    lines.Feed(std::string_view(file).substr(from, cut - from), header);
    from = cut;
  }
  lines.Feed(std::string_view(file).substr(from), header);
  lines.End(header);
  return out;
}

// A header line is one whose first byte that is not a blank is "["; the
// pieces give the headers the whole file gives, wherever they are cut: in
// the blanks before a "[", in a name, between a CR and its LF, in a line
// that is no header.
TEST(HeaderLines, PiecesGiveTheHeadersOfTheWholeFile) {
  struct Case {
    const char* label;
    std::string file;
    Headers headers;
  } cases[] = {
      {"headers after CRLF and LF, the CR kept", "[a]\r\nk=1\r\n[b]\nx\n", {{0, "[a]\r"}, {10, "[b]"}}},
      {"an indented header starts at its line", "k=1\n \t[ a ]\n", {{4, "[ a ]"}}},
      {"a bracket inside a line", "k=[a]\n;[b]\nx [c]\n", {}},
      {"a double-byte character whose second byte is a bracket", "k=\x81[\n[a]\n", {{5, "[a]"}}},
      {"the rest of a header line is passed over", "[a]x[b]\n[c]\n", {{0, "[a]x[b]"}, {8, "[c]"}}},
      {"a last header without a line end", "k\n  [z", {{2, "[z"}}},
      {"a last header ending in a lone CR", "[z]\r", {{0, "[z]\r"}}},
      {"a CR is no line end", "\n\n \n\r[a]\n[b]", {{9, "[b]"}}},
      {"blank lines and blanks at the end", "  \n\t\n[a]\n   ", {{5, "[a]"}}},
      {"a long line between headers",
       "[a]\n" + std::string(40, 'x') + "[b]" + std::string(40, ' ') + "\n  [c" + std::string(30, 'y') + "]\n",
       {{0, "[a]"}, {88, "[c" + std::string(30, 'y') + "]"}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InPieces(c.file, {}), c.headers) << c.label;
    for (size_t cut = 0; cut <= c.file.size(); ++cut)
      EXPECT_EQ(InPieces(c.file, {cut}), c.headers) << c.label << " cut at " << cut;
    for (size_t piece = 1; piece <= 4; ++piece) {
      std::vector<size_t> cuts;
      for (size_t at = piece; at < c.file.size(); at += piece) cuts.push_back(at);
      EXPECT_EQ(InPieces(c.file, cuts), c.headers) << c.label << " pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace qv
