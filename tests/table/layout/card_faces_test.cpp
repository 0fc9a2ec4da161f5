// The card faces read at every size the table shows them: the corner strip
// that an overlapped card leaves visible (0.22 of its width) matches the
// deck's own card drawn directly at that size, for the pictures as the
// program holds them and as the display resamples them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/anigif/gif_first_frame.h"
#include "core/client.h"
#include "platform/display/display_resample.h"
#include "tools/gifpack/deck.h"
#include "tools/gifpack/manifest.h"
#include "tools/gifpack/text.h"

namespace qv {
namespace {

struct Strip {
  double meanError = 0;  // per channel, 0-255
  int ink = 0;           // pixels of the reference strip that are not paper
};

// The visible strip of `shown` against the deck's card at the same size.
Strip Compare(const DecodedPicture& shown, const gifpack::Canvas& reference) {
  Strip s;
  const int32_t w = std::max(1, static_cast<int32_t>(std::lround(0.22 * shown.width)));
  double sum = 0;
  for (int32_t y = 0; y < shown.height; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t a = shown.argb[static_cast<size_t>(y) * shown.width + x], b = reference.At(x, y);
      for (int sh : {16, 8, 0}) sum += std::abs(static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF));
      if ((b & 0xFFFFFF) != 0xFFFFFF) ++s.ink;
    }
  s.meanError = sum / (3.0 * w * shown.height);
  return s;
}

TEST(CardFaces, TheCornerStripReadsAtEverySizeTheTableShows) {
  std::vector<gifpack::ManifestEntry> entries;
  std::string error;
  ASSERT_TRUE(gifpack::ReadManifest(QV_PICTURE_MANIFEST, entries, error)) << error;
  gifpack::Deck deck;
  ASSERT_TRUE(deck.Load(QV_CARD_DECK, error)) << error;
  Client c;
  // The sizes each set is shown at besides its own: played (80 x 108),
  // bottom (82 x 108) and revealed (62 x 84) cards, times the scale.
  const std::map<int, std::vector<std::pair<int, int>>> shownAt = {
      {90, {{80, 108}, {82, 108}, {62, 84}}},
      {70, {{63, 84}, {64, 84}, {48, 66}}},
  };
  std::map<std::pair<int, int>, std::vector<double>> errorAt;
  int faces = 0;
  for (const auto& e : entries) {
    if (e.role != "card" && e.role != "card.joker") continue;
    const std::string element = gifpack::CardElement(gifpack::Utf8ToUtf32(e.caption));
    ASSERT_TRUE(deck.Has(element)) << e.id << " " << e.caption;
    auto own = DecodeGifFirstFrame(c.desktop.resources.Data(u"GIF", e.id));
    ASSERT_TRUE(own) << e.id;
    ASSERT_TRUE(shownAt.count(e.width)) << e.id;
    std::vector<std::pair<int, int>> sizes = shownAt.at(e.width);
    sizes.insert(sizes.begin(), {e.width, e.height});
    for (auto [w, h] : sizes) {
      const std::string at = std::to_string(e.id) + " (" + e.caption + ") at " + std::to_string(w) + "x" + std::to_string(h);
      auto shown = w == own->width && h == own->height ? own : ResampleLinear(*own, w, h);
      ASSERT_TRUE(shown) << at;
      Strip s = Compare(*shown, deck.Render(element, w, h, 0xFFFFFF));
      EXPECT_LT(s.meanError, w == own->width ? 1.0 : 6.0) << at;
      errorAt[{w, h}].push_back(s.meanError);
      EXPECT_GT(s.ink, w * h / 50) << at << ": the strip holds no index";
    }
    ++faces;
  }
  EXPECT_EQ(faces, 108);
  // Over the whole deck the resampled strips stay close to the deck's own
  // drawing (a nearest-neighbour shrink is about 4 to 5.5 off).
  for (const auto& [size, errors] : errorAt) {
    double sum = 0;
    for (double v : errors) sum += v;
    EXPECT_LT(sum / static_cast<double>(errors.size()), 3.5) << size.first << "x" << size.second;
  }
}

}  // namespace
}  // namespace qv
