// Tests of Real against an exact integer model of the 6-byte type written here independently.
#include "platform/real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/program_exit.h"

namespace twosets {
namespace {

// Checks the 6-byte Real by running its operators beside a second implementation in 128-bit
// integers and comparing the results byte for byte. Operands are byte arrays, built by hand or
// drawn from a seeded generator; one side turns them into Real, the other decodes them into sign,
// significand and power of two, computes in integers and rounds in RoundExact. A raised run-time
// error is caught and turned into a number, so values and failures meet in one Outcome.
// Hand-worked tables are checked against the model as well as Real. Square roots have no model
// function; they are tested by squaring the bounds around the result.
__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 I128;

using Bytes6 = std::array<uint8_t, 6>;

// The same bit position serves twice: in a significand it is the leading one, in the stored 40-bit
// word it is the sign. Packing therefore takes kTop off and adds it back for negative values.
constexpr uint64_t kTop = uint64_t{1} << 39;  // the implicit leading bit of a significand

// ---------------------------------------------------------------------------------------------
// The reference model. A nonzero value is (−1)^neg · sig · 2^pow with sig a 40-bit integer whose
// top bit is set; it is read straight from the bytes, and every result is formed exactly and
// then rounded by one routine over a ratio of integers.

struct Exact {
  // While this is set the other fields keep their defaults and mean nothing, so test it before
  // using sig or pow.
  bool zero = true;
  bool neg = false;
  uint64_t sig = 0;
  // The weight of the last bit of sig, not of its leading bit: for 1, sig is 2^39 and pow is -39.
  int pow = 0;
};

Exact Decode(const Bytes6& b) {
  Exact x;
  // An exponent byte of 0 makes the value zero whatever the other five bytes hold.
  if (b[0] == 0) return x;
  uint64_t fraction = 0;
  // The five bytes are little-endian: b[1] is the lowest and b[5] the highest, with the sign in
  // its top bit.
  for (int i = 0; i < 5; ++i) fraction += uint64_t{b[1 + i]} << (8 * i);
  x.zero = false;
  x.neg = (b[5] & 0x80) != 0;
  // The remainder strips the sign bit before the leading bit is added. For 3, stored as 82 00 00
  // 00 00 40, the fraction is 2^38, sig is 2^39 + 2^38 and pow is 130 - 168 = -38, which gives 3.
  x.sig = kTop + (fraction % kTop);
  x.pow = b[0] - 129 - 39;  // 1.f = sig / 2^39
  return x;
}

// What an operation gives: a value, or the number of the run-time error it raises.
struct Outcome {
  // 0 means that bytes holds a result; otherwise bytes stays all zero, so two outcomes with the
  // same error number compare equal.
  int error = 0;
  Bytes6 bytes{};
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print an Outcome in failure
// messages.
void PrintTo(const Outcome& o, std::ostream* out) {
  if (o.error != 0) {
    *out << "run-time error " << o.error;
  } else {
    *out << Real::FromBytes(o.bytes);
  }
}

Outcome Value(const Bytes6& b) { return {0, b}; }
Outcome Error(int number) { return {number, {}}; }

// The Real nearest to (−1)^neg · num / den · 2^pow, halfway cases away from zero, with the
// range rules applied after rounding.
Outcome RoundExact(bool neg, U128 num, U128 den, int pow) {
  // A zero numerator has to leave here: doubling it in the second loop would never reach den <<
  // 39, and the loop would not end.
  if (num == 0) return Value({});
  // The two loops scale the ratio into [2^39, 2^40), so that its integer part has exactly 40 bits,
  // and pow makes up for each doubling. For 1 / 1 with pow 0, num grows to 2^39 and pow falls to
  // -39.
  while (num >= (den << 40)) {
    den *= 2;
    ++pow;
  }
  while (num < (den << 39)) {
    num *= 2;
    --pow;
  }
  // Division gives the 40-bit significand and the remainder decides the rounding. The sign is kept
  // apart, so raising q when the rest is at least half moves the value away from zero for both
  // signs.
  U128 q = num / den;
  const U128 r = num - q * den;
  if (2 * r >= den) q += 1;
  // Rounding 2^40 - 1 up gives 2^40, one bit too long. Halving it is exact, and the exponent rises
  // by one.
  if (q == (U128{1} << 40)) {
    q /= 2;
    ++pow;
  }
  // Adding 39 turns the weight of the last bit into that of the leading bit, and 129 is the bias,
  // the inverse of the step in Decode. The limits are tested on the int, because 256 narrowed to a
  // byte would be 0 and read as zero.
  const int exponentByte = pow + 39 + 129;
  if (exponentByte < 1) return Value({});     // below 2^-128
  if (exponentByte > 255) return Error(205);  // 2^127 or more
  const uint64_t stored = static_cast<uint64_t>(q) - kTop + (neg ? kTop : 0);
  Bytes6 b{};
  b[0] = static_cast<uint8_t>(exponentByte);
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<uint8_t>((stored >> (8 * i)) & 0xff);
  return Value(b);
}

Bytes6 Negated(Bytes6 b) {
  // Zero has a single pattern, six zero bytes; setting its sign bit would make it differ from that
  // pattern in a byte comparison.
  if (b[0] != 0) b[5] ^= 0x80;
  return b;
}

// Addition: the operand of larger exponent, in units of 2^-8 of its last bit, plus the other
// operand's magnitude in the same units rounded down (the dropped bits), with its sign.
Outcome RefAdd(const Bytes6& x, const Bytes6& y) {
  const Exact a = Decode(x);
  const Exact b = Decode(y);
  // A zero decodes with pow 0 and could pass for the operand of larger exponent, which would cut
  // low bits from a small partner. Returning the partner's bytes directly avoids that.
  if (a.zero) return Value(y);
  if (b.zero) return Value(x);
  const Exact& big = b.pow > a.pow ? b : a;
  const Exact& small = b.pow > a.pow ? a : b;
  const int unitPow = big.pow - 8;
  // How far the small operand's last bit lies below the unit. Equal exponents give -8, an exact
  // left shift; a distance of 8 gives 0, and from 9 on low bits are dropped.
  const int shift = unitPow - small.pow;  // >= -8
  U128 smallUnits;
  if (shift < 0) {
    smallUnits = U128{small.sig} << -shift;
  } else if (shift >= 100) {
    // A 40-bit significand is already gone after 40 places. The separate branch keeps the shift
    // count below 128, where shifting a 128-bit integer would be undefined.
    smallUnits = 0;
  } else {
    // The magnitude is cut before the sign is applied, so the dropped bits shrink the small
    // operand in subtractions too.
    smallUnits = U128{small.sig} / (U128{1} << shift);
  }
  const I128 bigUnits = static_cast<I128>(U128{big.sig} * 256);
  const I128 total = (big.neg ? -bigUnits : bigUnits) +
                     (small.neg ? -static_cast<I128>(smallUnits) : static_cast<I128>(smallUnits));
  if (total == 0) return Value({});
  // The total is already a whole number of units, hence the denominator 1. It has at most 49 bits:
  // 40, the 8 guard bits and a carry.
  return RoundExact(total < 0, static_cast<U128>(total < 0 ? -total : total), 1, unitPow);
}

// Flipping the second sign sends subtraction through the same cut and rounding as addition.
// Negated leaves zero alone, so 0 - 0 stays six zero bytes.
Outcome RefSub(const Bytes6& x, const Bytes6& y) { return RefAdd(x, Negated(y)); }

// Two 40-bit significands give at most 80 bits, so the product is exact until RoundExact rounds it
// once. Zeros are answered first, which also makes -1 * 0 a zero without a sign.
Outcome RefMul(const Bytes6& x, const Bytes6& y) {
  const Exact a = Decode(x);
  const Exact b = Decode(y);
  if (a.zero || b.zero) return Value({});
  return RoundExact(a.neg != b.neg, U128{a.sig} * b.sig, 1, a.pow + b.pow);
}

Outcome RefDiv(const Bytes6& x, const Bytes6& y) {
  const Exact a = Decode(x);
  const Exact b = Decode(y);
  // The divisor is tested before the dividend, so 0 / 0 is error 200 and not zero.
  if (b.zero) return Error(200);
  if (a.zero) return Value({});
  // The significands go in as a plain ratio; RoundExact scales them and rounds on the true
  // remainder, so no bits are lost beforehand.
  return RoundExact(a.neg != b.neg, a.sig, b.sig, a.pow - b.pow);
}

// −1, 0 or 1 as the exact value of x is below, equal to or above that of y.
int RefCompare(const Bytes6& x, const Bytes6& y) {
  const Exact a = Decode(x);
  const Exact b = Decode(y);
  const int signA = a.zero ? 0 : (a.neg ? -1 : 1);
  const int signB = b.zero ? 0 : (b.neg ? -1 : 1);
  // Different signs settle the order without looking at magnitudes, and two zeros are equal. Past
  // this point both values are nonzero and have the same sign.
  if (signA != signB) return signA < signB ? -1 : 1;
  if (signA == 0) return 0;
  // Both significands lie in [2^39, 2^40), so a distance beyond 80 decides by itself. Within 80,
  // shifting the operand of larger pow puts both in the same unit exactly, in at most 120 bits.
  const int d = a.pow - b.pow;
  int magnitude;
  if (d > 80) {
    magnitude = 1;
  } else if (d < -80) {
    magnitude = -1;
  } else {
    const U128 lhs = U128{a.sig} << std::max(d, 0);
    const U128 rhs = U128{b.sig} << std::max(-d, 0);
    magnitude = lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
  }
  // For negative values the larger magnitude is the lower value: comparing -2 with -1 gives
  // magnitude 1 times sign -1, so -1.
  return signA * magnitude;
}

// The value truncated toward zero, or error 207 outside the signed 32-bit range.
std::pair<int, int64_t> RefTrunc(const Bytes6& x) {
  const Exact a = Decode(x);
  if (a.zero) return {0, 0};
  U128 magnitude;
  // With sig at least 2^39 such a value is far outside 32 bits, and leaving here limits the shift
  // below to 100 bits in all.
  if (a.pow > 60) return {207, 0};
  if (a.pow >= 0) {
    magnitude = U128{a.sig} << a.pow;
  } else if (-a.pow >= 100) {
    // pow can go down to -167, and a shift by 128 or more would be undefined; the quotient is zero
    // long before that.
    magnitude = 0;
  } else {
    magnitude = U128{a.sig} / (U128{1} << -a.pow);
  }
  // The fraction was dropped from the magnitude, so adding the sign now truncates toward zero:
  // -2.5 becomes -2. The range is checked afterwards, which lets -2^31 - 0.5 through as -2^31.
  const I128 v = a.neg ? -static_cast<I128>(magnitude) : static_cast<I128>(magnitude);
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    return {207, 0};
  }
  return {0, static_cast<int64_t>(v)};
}

Bytes6 RefFromInt(int32_t n) {
  if (n == 0) return {};
  // Widened before negation, because -INT32_MIN does not fit in 32 bits.
  const int64_t wide = n;
  const Outcome o = RoundExact(n < 0, static_cast<U128>(wide < 0 ? -wide : wide), 1, 0);
  return o.bytes;  // 32 bits always fit in 40, so this is exact
}

// ---------------------------------------------------------------------------------------------
// Running the code under test.

template <typename F>
Outcome Observe(F f) {
  // Catching RunTimeError alone turns expected failures into outcomes, while another kind of
  // exception still fails the test.
  try {
    return Value(f().Bytes());
  } catch (const RunTimeError& e) {
    return Error(e.number);
  }
}

template <typename F>
int ErrorOf(F f) {
  // The result of f is discarded, and 0 stands for no error. Callers that need the value store it
  // from inside the lambda.
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number;
  }
  return 0;
}

Real R(const Bytes6& b) { return Real::FromBytes(b); }

// A Real from sign, exponent byte and the 39 fraction bits.
Bytes6 Make(bool neg, int exponentByte, uint64_t fraction) {
  Bytes6 b{};
  // Callers must pass 0 to 255, since the cast keeps just the low eight bits; 0 yields a value
  // that reads as zero.
  b[0] = static_cast<uint8_t>(exponentByte);
  const uint64_t stored = (fraction & (kTop - 1)) | (neg ? kTop : 0);
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<uint8_t>(stored >> (8 * i));
  return b;
}

// The exponent byte of 2^k.
int ExponentOf(int k) { return 129 + k; }

const Bytes6 kOne = Make(false, ExponentOf(0), 0);
const Bytes6 kSmallest = Make(false, 1, 0);                         // 2^-128
// This is (2^40 - 1) · 2^87, so its last bit is worth 2^87 and half of that is 2^86, the exponent
// used in the tie and overflow cases.
const Bytes6 kLargest = Make(false, 255, kTop - 1);                 // just under 2^127
const Bytes6 kJustUnderTwo = Make(false, ExponentOf(0), kTop - 1);  // 2 − 2^-39

// Each test has its own seed, so a failure repeats in the same build. Several draws share one
// argument list, whose evaluation order is unspecified, so another compiler may produce other
// operands.
class Operands {
 public:
  explicit Operands(uint64_t seed) : rng_(seed) {}

  // Takes the top n bits of a draw, for n from 0 to 64. Zero is handled apart because a shift by
  // 64 is undefined.
  uint64_t Bits(int n) { return n == 0 ? 0 : rng_() >> (64 - n); }
  // Both ends are included, and lo must not exceed hi.
  int Between(int lo, int hi) { return lo + static_cast<int>(rng_() % (hi - lo + 1)); }

  // A fraction that is often special: 0, all ones, a lone low bit, trailing zeros, few bits.
  uint64_t Fraction() {
    // Six of the ten outcomes give special fractions, where carries, ties and cancellations are
    // common; the other four are uniform over 39 bits.
    switch (Between(0, 9)) {
      case 0:
        return 0;
      case 1:
        return kTop - 1;
      case 2:
        return Bits(Between(0, 3));
      case 3:
        return (kTop - 1) - Bits(Between(0, 3));
      case 4: {  // trailing zeros
        const int zeros = Between(0, 39);
        // Shifting down and up again clears the low bits. Short significands like these make exact
        // sums and products and exact ties frequent; with 39 zeros the fraction is 0.
        return (Bits(39) >> zeros) << zeros;
      }
      case 5: {  // a few scattered bits
        uint64_t f = 0;
        // Positions may coincide, so the result can have fewer bits than the loop has turns.
        for (int i = Between(1, 3); i > 0; --i) f |= uint64_t{1} << Between(0, 38);
        return f;
      }
      default:
        return Bits(39);
    }
  }

  Bytes6 Any() {
    // About one operand in 32 is zero.
    if (Between(0, 31) == 0) return {};
    return Make(Bits(1) != 0, Between(1, 255), Fraction());
  }

  Bytes6 WithExponent(int exponentByte) {
    // Clamping lets callers pass an exponent offset past either end. The result is never zero, but
    // near the ends the real distance may be smaller than the one asked for.
    return Make(Bits(1) != 0, std::clamp(exponentByte, 1, 255), Fraction());
  }

  // Pairs that reach every path: unrelated, close exponents, moderate magnitudes, and near
  // cancellation.
  std::pair<Bytes6, Bytes6> Pair() {
    const Bytes6 a = Any();
    switch (Between(0, 3)) {
      case 0:
        return {a, Any()};
      case 1:
        // From an exponent distance of 48 on, the smaller operand of a sum vanishes below the
        // guard bits, so 50 either way reaches both sides of that limit.
        return {a, WithExponent(a[0] + Between(-50, 50))};
      case 2:
        // These bytes span 2^-40 to 2^40, where products and quotients neither overflow nor
        // underflow and rounding alone is tested.
        return {WithExponent(Between(89, 169)), WithExponent(Between(89, 169))};
      default: {
        if (a[0] == 0) return {a, a};
        // The partner is the first significand moved by up to 3 units, with the same or the next
        // lower exponent and a random sign, so that a sum or difference can lose nearly all its
        // leading bits.
        const int64_t sig = static_cast<int64_t>(Decode(a).sig) + Between(-3, 3);
        // Stepping past either end of the significand range is held at the end, so the fraction
        // cannot go negative or spill into the sign bit.
        const int64_t fraction = std::clamp<int64_t>(sig - static_cast<int64_t>(kTop), 0,
                                                     static_cast<int64_t>(kTop) - 1);
        return {a, Make(Bits(1) != 0, std::max(a[0] - Between(0, 1), 1),
                        static_cast<uint64_t>(fraction))};
      }
    }
  }

 private:
  std::mt19937_64 rng_;
};

::testing::AssertionResult Same(const char* what, const Bytes6& x, const Bytes6& y,
                                const Outcome& got, const Outcome& want) {
  // Returning an AssertionResult lets ASSERT_TRUE show the operands and both outcomes, which a
  // bare comparison would not name.
  if (got == want) return ::testing::AssertionSuccess();
  auto show = [](const Outcome& o) {
    return o.error != 0 ? "error " + std::to_string(o.error) : R(o.bytes).DebugString();
  };
  return ::testing::AssertionFailure()
         << R(x) << " " << what << " " << R(y) << ": got " << show(got) << ", want " << show(want);
}

constexpr int kRandomPairs = 150000;

// ---------------------------------------------------------------------------------------------

TEST(RealLayout, OneAndMinusOne) {
  EXPECT_EQ(Real(1).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Real(-1).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(Real(0).Bytes(), (Bytes6{}));
  EXPECT_EQ(Real().Bytes(), (Bytes6{}));
  EXPECT_EQ(Real(3).Bytes(), (Bytes6{0x82, 0, 0, 0, 0, 0x40}));
  EXPECT_TRUE(Real().IsZero());
  EXPECT_FALSE(Real(1).IsZero());
}

TEST(RealLayout, BytesRoundTripAndZeroExponentIsZero) {
  Operands gen(1);
  for (int i = 0; i < 10000; ++i) {
    Bytes6 b{};
    // Uniform bytes give a zero exponent about once in 256 draws, some 40 times here. Those inputs
    // must come back as six zero bytes, not as the bytes that went in.
    for (auto& byte : b) byte = static_cast<uint8_t>(gen.Bits(8));
    const Real x = Real::FromBytes(b);
    if (b[0] == 0) {
      ASSERT_TRUE(x.IsZero());
      ASSERT_EQ(x.Bytes(), Bytes6{});
      ASSERT_EQ(x, Real());
    } else {
      ASSERT_EQ(x.Bytes(), b);
    }
  }
}

TEST(RealFromInt, ExactAndTruncatesBack) {
  std::vector<int32_t> values = {
      0,       1,         -1,     2,         -2,        255,           256,
      -256,    65535,     -65536, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
      1 << 30, -(1 << 30)};
  Operands gen(2);
  for (int i = 0; i < 20000; ++i) {
    // The shift varies the length of the number from 1 to 32 bits; plain 32-bit draws would nearly
    // all be large.
    values.push_back(static_cast<int32_t>(gen.Bits(32) >> gen.Between(0, 31)) *
                     (gen.Bits(1) != 0 ? 1 : -1));
  }
  for (int32_t n : values) {
    ASSERT_EQ(Real(n).Bytes(), RefFromInt(n)) << n;
    ASSERT_EQ(Trunc(Real(n)), n);
  }
}

TEST(RealNegation, FlipsOnlyTheSignAndKeepsZero) {
  EXPECT_EQ((-Real()).Bytes(), Bytes6{});
  EXPECT_EQ(-Real(), Real());
  EXPECT_EQ((-Real(1)).Bytes(), Real(-1).Bytes());
  // The negation of INT32_MIN, 2^31, has no int32_t form, so the expected value is made by
  // flipping the sign byte.
  EXPECT_EQ((-Real(INT32_MIN)).Bytes(), Negated(Real(INT32_MIN).Bytes()));
  EXPECT_EQ((-R(kLargest)).Bytes(), Negated(kLargest));
  EXPECT_EQ(-(-R(kSmallest)), R(kSmallest));
}

// Hand-worked sums that pin down the guard bits and the tie rule (the model must agree too).
TEST(RealAddition, GuardBitsAndTies) {
  struct Case {
    const char* name;
    Bytes6 a, b;  // a + b
    Bytes6 sum;
  };
  const Bytes6 onePlusUlp = Make(false, ExponentOf(0), 1);  // 1 + 2^-39
  // Beside 1 a unit is 2^-47 and the last bit is 256 units, so half is 128. 2^-40 is exactly 128
  // and rounds up, 2^-40 - 2^-80 is cut to 127 and rounds down, and 2^-48 is cut to 0.
  const Case cases[] = {
      // 2^-41 + 2^-80 is 64.0...01 units of 2^-47; the dropped tail turns a value below the
      // halfway point into an exact tie, which goes away from zero, back up to 1.
      {"1 - (2^-41 + 2^-80) ends at 1", kOne, Make(true, ExponentOf(-41), 1), kOne},
      {"1 + 2^-40 is a tie, away from zero", kOne, Make(false, ExponentOf(-40), 0), onePlusUlp},
      {"-1 - 2^-40 is a tie, away from zero", Negated(kOne), Make(true, ExponentOf(-40), 0),
       Negated(onePlusUlp)},
      {"1 + (2^-40 - 2^-80) rounds down", kOne, Make(false, ExponentOf(-41), kTop - 1), kOne},
      {"1 + 2^-48 lies beyond the guard bits", kOne, Make(false, ExponentOf(-48), 0), kOne},
      {"(1 + 2^-39) - 2^-48 loses nothing", onePlusUlp, Make(true, ExponentOf(-48), 0), onePlusUlp},
      // (2^39 + 1) + 2^39 = 2^40 + 1 needs 41 bits: a tie, up to 2^40 + 2.
      {"integer tie", Make(false, 168, 1), Make(false, 168, 0), Make(false, 169, 1)},
      {"1 + 1", kOne, kOne, Real(2).Bytes()},
      {"(2 - 2^-39) + 2^-39 carries", kJustUnderTwo, Make(false, ExponentOf(-39), 0),
       Real(2).Bytes()},
      {"x - x", kJustUnderTwo, Negated(kJustUnderTwo), Bytes6{}},
      {"-x + x", Negated(kLargest), kLargest, Bytes6{}},
      {"x + 0", kLargest, Bytes6{}, kLargest},
      {"0 + x", Bytes6{}, Negated(kSmallest), Negated(kSmallest)},
      {"difference below 2^-128", Make(false, 1, 1), Make(true, 1, 0), Bytes6{}},
      {"smallest + smallest", kSmallest, kSmallest, Make(false, 2, 0)},
      {"largest + just under half its last bit", kLargest, Make(false, 129 + 86 - 1, kTop - 1),
       kLargest},
  };
  for (const Case& c : cases) {
    // Swapping the operands shows that the choice of the larger exponent does not depend on their
    // order.
    EXPECT_EQ((R(c.a) + R(c.b)).Bytes(), c.sum) << c.name;
    EXPECT_EQ((R(c.b) + R(c.a)).Bytes(), c.sum) << c.name << " (swapped)";
    EXPECT_EQ(RefAdd(c.a, c.b), Value(c.sum)) << c.name << " (model)";
  }
}

TEST(RealAddition, OverflowIsAnError) {
  const Bytes6 halfLastBitOfLargest = Make(false, 129 + 86, 0);  // a tie that carries to 2^127
  EXPECT_EQ(ErrorOf([&] { return R(kLargest) + R(kLargest); }), kErrorFloatOverflow);
  EXPECT_EQ(ErrorOf([&] { return R(kLargest) + R(halfLastBitOfLargest); }), kErrorFloatOverflow);
  EXPECT_EQ(ErrorOf([&] { return -R(kLargest) - R(halfLastBitOfLargest); }), kErrorFloatOverflow);
  // Here the tie lies between kLargest and its lower neighbour; going away from zero it returns to
  // kLargest, inside the range.
  EXPECT_EQ(ErrorOf([&] { return R(kLargest) - R(halfLastBitOfLargest); }), 0);
}

TEST(RealAddition, EveryExponentDistanceMatchesTheModel) {
  Operands gen(3);
  for (int distance = 0; distance <= 50; ++distance) {
    for (int i = 0; i < 400; ++i) {
      // Even at distance 50 the second exponent byte is at least 10, so clamping never shortens
      // the distance being tested.
      const Bytes6 a = gen.WithExponent(gen.Between(60, 200));
      const Bytes6 b = gen.WithExponent(a[0] - distance);
      ASSERT_TRUE(Same("+", a, b, Observe([&] { return R(a) + R(b); }), RefAdd(a, b)));
      ASSERT_TRUE(Same("-", b, a, Observe([&] { return R(b) - R(a); }), RefSub(b, a)));
    }
  }
}

TEST(RealAddition, RandomOperandsMatchTheModel) {
  Operands gen(4);
  for (int i = 0; i < kRandomPairs; ++i) {
    const auto operands = gen.Pair();  // not a structured binding: lambdas capture a and b
    const Bytes6& a = operands.first;
    const Bytes6& b = operands.second;
    ASSERT_TRUE(Same("+", a, b, Observe([&] { return R(a) + R(b); }), RefAdd(a, b)));
    ASSERT_TRUE(Same("-", a, b, Observe([&] { return R(a) - R(b); }), RefSub(a, b)));
  }
}

TEST(RealMultiplication, BoundaryCases) {
  struct Case {
    const char* name;
    Bytes6 a, b;
    // A full Outcome, because the overflow rows expect an error number where the others expect
    // bytes.
    Outcome product;
  };
  const Bytes6 half = Make(false, ExponentOf(-1), 0);
  const Case cases[] = {
      {"1 * 1", kOne, kOne, Value(kOne)},
      {"-1 * -1", Negated(kOne), Negated(kOne), Value(kOne)},
      {"0 * largest", Bytes6{}, kLargest, Value({})},
      {"-1 * 0 is +0", Negated(kOne), Bytes6{}, Value({})},
      {"largest * 1", kLargest, kOne, Value(kLargest)},
      {"largest * 2", kLargest, Real(2).Bytes(), Error(kErrorFloatOverflow)},
      {"smallest * 1/2", kSmallest, half, Value({})},
      {"-smallest * 1/2", Negated(kSmallest), half, Value({})},
      {"smallest * 2", kSmallest, Real(2).Bytes(), Value(Make(false, 2, 0))},
      // (2 − 2^-39)^2 = 4 − 2^-37 + 2^-78, far below half a last bit above 4 − 2^-37.
      {"all ones squared", kJustUnderTwo, kJustUnderTwo,
       Value(Make(false, ExponentOf(1), kTop - 2))},
      // 2^-64 · 2^-64 = 2^-128 is the smallest value; 2^-64 · 2^-65 is not.
      {"2^-64 * 2^-64", Make(false, ExponentOf(-64), 0), Make(false, ExponentOf(-64), 0),
       Value(kSmallest)},
      {"2^-64 * 2^-65", Make(false, ExponentOf(-64), 0), Make(false, ExponentOf(-65), 0),
       Value({})},
      // (1 + 2^-39)(2 − 2^-38) = 2 − 2^-77 rounds up to 2, here carrying into the range.
      {"rounds up to 2^-128", Make(false, ExponentOf(-64), 1),
       Make(false, ExponentOf(-65), kTop - 2), Value(kSmallest)},
      {"rounds up to 2^127", Make(false, ExponentOf(63), 1), Make(false, ExponentOf(63), kTop - 2),
       Error(kErrorFloatOverflow)},
      {"2^63 * 2^63", Make(false, ExponentOf(63), 0), Make(false, ExponentOf(63), 0),
       Value(Make(false, 255, 0))},
      {"2^63 * 2^64", Make(false, ExponentOf(63), 0), Make(false, ExponentOf(64), 0),
       Error(kErrorFloatOverflow)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Observe([&] { return R(c.a) * R(c.b); }), c.product) << c.name;
    EXPECT_EQ(Observe([&] { return R(c.b) * R(c.a); }), c.product) << c.name << " (swapped)";
    EXPECT_EQ(RefMul(c.a, c.b), c.product) << c.name << " (model)";
  }
}

// 3 · s for an odd significand s leaves exactly half a last bit when the product has 41 bits,
// and 3 · s ≡ 2 (mod 4) does so when it has 42: both are ties, rounded away from zero.
TEST(RealMultiplication, TiesGoAwayFromZero) {
  Operands gen(5);
  int ties = 0;
  for (int i = 0; i < 5000; ++i) {
    const Bytes6 a = Make(gen.Bits(1) != 0, gen.Between(100, 160), gen.Bits(39));
    const Bytes6 three = Make(gen.Bits(1) != 0, ExponentOf(1), kTop / 2);
    const U128 product = U128{Decode(a).sig} * Decode(three).sig;
    // The product has 79 or 80 bits. Keeping 40 drops 40 bits if bit 79 is set and 39 otherwise; a
    // tie is a dropped part with just its top bit set.
    const int dropped = (product >> 79) != 0 ? 40 : 39;
    if ((product & ((U128{1} << dropped) - 1)) == (U128{1} << (dropped - 1))) ++ties;
    ASSERT_TRUE(Same("*", a, three, Observe([&] { return R(a) * R(three); }), RefMul(a, three)));
  }
  // Makes sure the loop really met ties. About a third of the significands give 79 bits and tie
  // half the time, the rest tie a quarter of the time, so roughly 1667 of 5000 are expected.
  EXPECT_GT(ties, 1000);
  EXPECT_EQ(Real(3) * R(Make(false, ExponentOf(0), 1)),
            Real(3) + R(Make(false, ExponentOf(-37), 0)))
      << "3 * (1 + 2^-39) = 3 + 3 * 2^-39 is a tie between 3 + 2^-38 and 3 + 2^-37";
}

TEST(RealMultiplication, RandomOperandsMatchTheModel) {
  Operands gen(6);
  for (int i = 0; i < kRandomPairs; ++i) {
    const auto operands = gen.Pair();  // not a structured binding: lambdas capture a and b
    const Bytes6& a = operands.first;
    const Bytes6& b = operands.second;
    ASSERT_TRUE(Same("*", a, b, Observe([&] { return R(a) * R(b); }), RefMul(a, b)));
  }
}

TEST(RealDivision, BoundaryCasesAndZeroDivisor) {
  EXPECT_EQ(ErrorOf([] { return Real(1) / Real(); }), kErrorDivisionByZero);
  EXPECT_EQ(ErrorOf([] { return Real() / Real(); }), kErrorDivisionByZero);
  EXPECT_EQ(ErrorOf([] { return R(kSmallest) / Real(0); }), kErrorDivisionByZero);
  EXPECT_EQ(Real() / Real(-5), Real());
  EXPECT_EQ((Real() / Real(-5)).Bytes(), Bytes6{});
  EXPECT_EQ(ErrorOf([] { return Real(1) / R(kSmallest); }), kErrorFloatOverflow);    // 2^128
  EXPECT_EQ(Real(1) / R(Make(false, ExponentOf(-126), 0)), R(Make(false, 255, 0)));  // 2^126
  // 2^-129 is too small to store and becomes zero quietly, whereas a quotient that is too large
  // raises an error.
  EXPECT_EQ(R(kSmallest) / Real(2), Real());
  EXPECT_EQ(R(kSmallest) / R(kJustUnderTwo), Real()) << "just below 2^-128 before rounding";
  EXPECT_EQ(R(kLargest) / R(kLargest), Real(1));
  EXPECT_EQ(R(kJustUnderTwo) / R(kOne), R(kJustUnderTwo));
  // 1 / (2 − 2^-39) = 2^-1 · (1 + 2^-40 + 2^-80 + ...): just above the midpoint, rounds up.
  EXPECT_EQ(Real(1) / R(kJustUnderTwo), R(Make(false, ExponentOf(-1), 1)));
}

TEST(RealDivision, RandomOperandsMatchTheModel) {
  Operands gen(7);
  for (int i = 0; i < kRandomPairs; ++i) {
    const auto operands = gen.Pair();  // not a structured binding: lambdas capture a and b
    const Bytes6& a = operands.first;
    const Bytes6& b = operands.second;
    ASSERT_TRUE(Same("/", a, b, Observe([&] { return R(a) / R(b); }), RefDiv(a, b)));
  }
}

TEST(RealComparison, ExactOrderMatchesTheModel) {
  Operands gen(8);
  const Bytes6 fixed[] = {Bytes6{},
                          kOne,
                          Negated(kOne),
                          kSmallest,
                          Negated(kSmallest),
                          kLargest,
                          Negated(kLargest),
                          kJustUnderTwo,
                          Make(false, ExponentOf(1), 0)};
  std::vector<std::pair<Bytes6, Bytes6>> pairs;
  for (const Bytes6& a : fixed) {
    for (const Bytes6& b : fixed) pairs.emplace_back(a, b);
  }
  for (int i = 0; i < kRandomPairs; ++i) {
    auto p = gen.Pair();
    // Random pairs are seldom equal, so every eighth one is made so to exercise the equal result.
    if (i % 8 == 0) p.second = p.first;
    pairs.push_back(p);
  }
  for (const auto& [a, b] : pairs) {
    const int want = RefCompare(a, b);
    const auto got = R(a) <=> R(b);
    ASSERT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), want) << R(a) << " <=> " << R(b);
    // Equality is checked against the same model answer, so == and <=> cannot disagree unnoticed.
    ASSERT_EQ(R(a) == R(b), want == 0) << R(a) << " == " << R(b);
  }
  EXPECT_LT(Real(-1), Real());
  EXPECT_LT(Real(), R(kSmallest));
  EXPECT_LT(R(kJustUnderTwo), Real(2));
  EXPECT_GT(Real(-1), Real(-2));
}

TEST(RealTrunc, TowardZeroAndRangeErrors) {
  // Adding this to a 32-bit integer needs at most 33 significant bits, so the rows next to the
  // range limits are exact.
  const Real half = Real(1) / Real(2);
  struct Case {
    const char* name;
    Real x;
    int64_t want;  // or the error below
    int error;
  };
  const Case cases[] = {
      {"0", Real(), 0, 0},
      {"0.5", half, 0, 0},
      {"-0.5", -half, 0, 0},
      {"1.999..", R(kJustUnderTwo), 1, 0},
      {"-1.999..", -R(kJustUnderTwo), -1, 0},
      {"2^-128", R(kSmallest), 0, 0},
      {"2^31 - 0.5", Real(INT32_MAX) + half, INT32_MAX, 0},
      {"-2^31 - 0.5", Real(INT32_MIN) - half, INT32_MIN, 0},
      {"2^31", Real(INT32_MAX) + Real(1), 0, kErrorInvalidFloat},
      {"-2^31 - 1", Real(INT32_MIN) - Real(1), 0, kErrorInvalidFloat},
      {"largest", R(kLargest), 0, kErrorInvalidFloat},
      {"-largest", -R(kLargest), 0, kErrorInvalidFloat},
  };
  for (const Case& c : cases) {
    int32_t got = 0;
    EXPECT_EQ(ErrorOf([&] { got = Trunc(c.x); }), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(got, c.want) << c.name;
    }
    // On error the model returns 0 as its value, which is why the error rows carry 0 in want.
    EXPECT_EQ(RefTrunc(c.x.Bytes()), std::make_pair(c.error, c.want)) << c.name << " (model)";
  }
}

TEST(RealTrunc, RandomValuesMatchTheModel) {
  Operands gen(9);
  for (int i = 0; i < 50000; ++i) {
    // These exponents run from 2^-29 to just under 2^47, giving pure fractions, values in range
    // and values beyond 32 bits.
    const Bytes6 x = gen.WithExponent(gen.Between(100, 175));
    int32_t got = 0;
    const int error = ErrorOf([&] { got = Trunc(R(x)); });
    const auto [wantError, want] = RefTrunc(x);
    ASSERT_EQ(error, wantError) << R(x);
    if (error == 0) {
      ASSERT_EQ(got, want) << R(x);
    }
  }
}

// The value of r is the nearest Real to sqrt(x): x lies between the squares of the midpoints
// to r's neighbours (the lower one from the upper end, halfway away from zero).
::testing::AssertionResult IsRoundedRoot(const Bytes6& x, const Real& root) {
  const Exact v = Decode(x);
  const Exact r = Decode(root.Bytes());
  if (r.zero || r.neg) return ::testing::AssertionFailure() << "Sqrt " << R(x) << " = " << root;
  // In units of 2^(r.pow − 2): r is 4 sig, its neighbours lie 4 units off, or 2 below 2^39.
  const U128 low = 4 * U128{r.sig} - (r.sig == kTop ? 1 : 2);
  // The upper bound is excluded, since a root on that midpoint would round away to the next Real.
  const U128 high = 4 * U128{r.sig} + 2;
  // Brings x to the square of that unit. For x = 1 and root 1 the shift is -39 + 82 = 43, so
  // scaled is 2^82, the square of 2^41, between (2^41 - 1)^2 and (2^41 + 2)^2.
  const int shift = v.pow - 2 * (r.pow - 2);
  // A root of the right size gives 43 or 44. The limits reject a wrong exponent and keep scaled
  // within 120 bits.
  if (shift < 0 || shift > 80) {
    return ::testing::AssertionFailure() << "Sqrt " << R(x) << " = " << root << " is far off";
  }
  const U128 scaled = U128{v.sig} << shift;
  if (low * low <= scaled && scaled < high * high) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "Sqrt " << R(x) << " = " << root << " is not nearest";
}

TEST(RealSqrt, TruncatedRootOfEveryScreenSquaredDistance) {
  int64_t root = 0;
  for (int32_t n = 0; n <= 640 * 640 + 480 * 480; ++n) {
    while ((root + 1) * (root + 1) <= n) ++root;
    // Just below a square k^2 the root is about 1 / (2k) short of k, far more than the spacing of
    // Real values near 800, so rounding cannot lift it to k.
    ASSERT_EQ(Trunc(Sqrt(Real(n))), root) << n;
  }
}

TEST(RealSqrt, RandomValuesAreCorrectlyRounded) {
  Operands gen(10);
  // The fixed values include both ends of the range and both even and odd powers of two, which
  // matter because a root halves the exponent.
  std::vector<Bytes6> values = {kOne,
                                kSmallest,
                                kLargest,
                                kJustUnderTwo,
                                Real(2).Bytes(),
                                Make(false, 254, kTop - 1),
                                Make(false, 2, 0)};
  for (int i = 0; i < 100000; ++i) {
    Bytes6 x = gen.WithExponent(gen.Between(1, 255));
    // Clears the sign, as a negative operand would raise an error instead of giving a root. The
    // exponent is at least 1, so x is also nonzero, as IsRoundedRoot needs.
    x[5] &= 0x7f;
    values.push_back(x);
  }
  for (const Bytes6& x : values) ASSERT_TRUE(IsRoundedRoot(x, Sqrt(R(x))));
}

TEST(RealSqrt, SquaresGiveTheirRootAndNegativesAreErrors) {
  Operands gen(11);
  for (int i = 0; i < 20000; ++i) {
    // 20 significant bits square exactly within 40.
    const Bytes6 r = Make(false, gen.Between(70, 190), gen.Bits(19) << 20);
    // With these exponent bytes the square stays between 2^-118 and 2^124, so it neither vanishes
    // nor overflows.
    const Real square = R(r) * R(r);
    ASSERT_EQ(Sqrt(square), R(r)) << R(r);
  }
  EXPECT_EQ(Sqrt(Real()), Real());
  EXPECT_EQ(Sqrt(Real(4)), Real(2));
  EXPECT_EQ(Sqrt(Real(1) / Real(4)), Real(1) / Real(2));
  EXPECT_EQ(ErrorOf([] { return Sqrt(Real(-1)); }), kErrorInvalidFloat);
  EXPECT_EQ(ErrorOf([] { return Sqrt(-R(kSmallest)); }), kErrorInvalidFloat);
}

// Facts that the geometry's worked examples rest on.
TEST(RealFacts, ValuesTheProgramReliesOn) {
  // Exponent byte 121 is 129 - 8 with an empty fraction, so this is 2^-8.
  const Real twoToMinus8 = Real::FromBytes({121, 0, 0, 0, 0, 0});
  EXPECT_EQ(Real(1) / Real(256), twoToMinus8);  // 0.00390625
  EXPECT_EQ(Real(-1) / Real(-256), twoToMinus8);
  EXPECT_EQ(Real(-1) / twoToMinus8, Real(-256));
  // 199.609375 = 51100 / 256 exactly.
  EXPECT_EQ(Real(51100) / Real(256), Real(51100) * twoToMinus8);
  EXPECT_EQ(Trunc(Real(51100) / Real(256)), 199);
  EXPECT_EQ(Trunc(Real(100) + Real(101) / Real(2)), 150);
  EXPECT_EQ(Trunc(Real(301) / Real(2)), 150);
  EXPECT_EQ(-(Real(1)) / Real(-2), Real(1) / Real(2));
  EXPECT_EQ((Real(1) / Real(2)).Bytes(), (Bytes6{0x80, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Real(2) / Real(1), Real(2));
  EXPECT_EQ(Real(-6) / Real(3), Real(-2));
  EXPECT_EQ(Trunc(Real(5) / Real(2)), 2);
  EXPECT_EQ(Trunc(Real(-5) / Real(2)), -2);
  EXPECT_EQ(Real(425) - Real(150) * Real(-2), Real(725));
  EXPECT_EQ(Trunc(Sqrt(Real(3 * 3 + 4 * 4))), 5);
  // The sum is 637762, between 798^2 = 636804 and 799^2 = 638401.
  EXPECT_EQ(Trunc(Sqrt(Real(639 * 639 + 479 * 479))), 798);
}

}  // namespace
}  // namespace twosets
