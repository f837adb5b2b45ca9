// Tests of the wrapping 16- and 32-bit integer arithmetic.
#include "platform/wrap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace twosets {
namespace {

// Fixes the results of the 16- and 32-bit helpers at the edges of their ranges, where the low bits
// of the exact result are kept, beside ordinary values that must come through unchanged.
TEST(Wrap, SixteenBitOperationsWrap) {
  EXPECT_EQ(Low16(0x12345), 0x2345);
  EXPECT_EQ(Low16(0x18000), INT16_MIN);
  EXPECT_EQ(Low16(-1), -1);
  EXPECT_EQ(Low16(int64_t{1} << 40), 0);
  EXPECT_EQ(Add16(INT16_MAX, 1), INT16_MIN);
  EXPECT_EQ(Add16(-3, 5), 2);
  EXPECT_EQ(Sub16(INT16_MIN, 1), INT16_MAX);
  EXPECT_EQ(Sub16(610, 30), 580);
  EXPECT_EQ(Mul16(256, 256), 0);
  // 300 · 300 = 90000, and taking off 2^16 leaves 24464.
  EXPECT_EQ(Mul16(300, 300), static_cast<int16_t>(90000 - 65536));
  EXPECT_EQ(Mul16(-7, 6), -42);
}

TEST(Wrap, ThirtyTwoBitOperationsWrap) {
  EXPECT_EQ(Add32(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(Add32(INT32_MIN, -1), INT32_MAX);
  EXPECT_EQ(Add32(-100, 40), -60);
  EXPECT_EQ(Sub32(INT32_MIN, 1), INT32_MAX);
  // 2^31 has no int32_t form and wraps back to -2^31.
  EXPECT_EQ(Sub32(0, INT32_MIN), INT32_MIN);
  EXPECT_EQ(Mul32(65536, 65536), 0);
  EXPECT_EQ(Mul32(46341, 46341), static_cast<int32_t>(2147488281LL - 4294967296LL));
  EXPECT_EQ(Mul32(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(Mul32(-639, 479), -306081);
}

}  // namespace
}  // namespace twosets
