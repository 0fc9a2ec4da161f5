#include "platform/os/zeroed_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace qv {
namespace {

TEST(ZeroedPages, StartZeroKeepWhatIsWrittenAndMoveWithTheirOwner) {
  constexpr size_t kBytes = size_t{4} << 20;
  ZeroedPages a(kBytes);
  ASSERT_NE(a.Data(), nullptr);
  EXPECT_EQ(a.Size(), kBytes);
  auto* words = static_cast<uint32_t*>(a.Data());
  const size_t n = kBytes / sizeof(uint32_t);
  for (size_t i : {size_t{0}, n / 2, n - 1}) EXPECT_EQ(words[i], 0u) << i;
  words[0] = 7, words[n - 1] = 9;

  ZeroedPages b = std::move(a);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Size(), 0u);
  ASSERT_EQ(b.Data(), words);
  EXPECT_EQ(words[0], 7u);
  EXPECT_EQ(words[n - 1], 9u);

  // Assigned over, the old pages go and the new ones start zero again.
  b = ZeroedPages(kBytes);
  ASSERT_NE(b.Data(), nullptr);
  EXPECT_EQ(static_cast<uint32_t*>(b.Data())[0], 0u);
  EXPECT_EQ(ZeroedPages(0).Data(), nullptr);
}

}  // namespace
}  // namespace qv
