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

// Huge pages: the buffer starts on a 2 MiB boundary, starts zero and can be
// written from its first byte to its last, whatever its size (a whole
// number of huge pages or not, less than one).
TEST(ZeroedPages, OnHugePagesStartOnTheirBoundaryZeroAndWritableWhole) {
  for (size_t bytes : {size_t{1}, size_t{4097}, size_t{2} << 20, (size_t{5} << 20) + 3}) {
    ZeroedPages p(bytes, true);
    ASSERT_NE(p.Data(), nullptr) << bytes;
    EXPECT_EQ(p.Size(), bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.Data()) % (size_t{2} << 20), 0u) << bytes;
    auto* b = static_cast<uint8_t*>(p.Data());
    EXPECT_EQ(b[bytes - 1], 0) << bytes;
    for (size_t i = 0; i < bytes; i += 4096) {
      EXPECT_EQ(b[i], 0) << bytes << " at " << i;
      b[i] = 1;
    }
    b[bytes - 1] = 2;
    ZeroedPages moved = std::move(p);
    EXPECT_EQ(static_cast<uint8_t*>(moved.Data())[bytes - 1], 2);
  }
}

}  // namespace
}  // namespace qv
