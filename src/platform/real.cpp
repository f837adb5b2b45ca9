// Arithmetic of the 6-byte Real, in integers only.
#include "platform/real.h"

#include <bit>
#include <cstdio>
#include <ostream>
#include <utility>

#include "platform/program_exit.h"

namespace twosets {

namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int kBits = 40;  // significant bits, the leading 1 included
constexpr uint64_t kLeadingOne = uint64_t{1} << (kBits - 1);
constexpr uint64_t kCarry = uint64_t{1} << kBits;
// Exponent byte of a value whose significand, read as an integer, is the value itself:
// 129 for 2^0, plus 39 because the significand's integer reading is 2^39 times 1.f.
constexpr int kIntegerExponent = 129 + kBits - 1;
constexpr int kGuardBits = 8;

// Drops the low `shift` bits (shift >= 1), rounding halfway cases up (away from zero, since
// the value is a magnitude).
template <typename U>
constexpr U RoundShift(U value, int shift) {
  return (value + (U{1} << (shift - 1))) >> shift;
}

// The integer square root of n, bit by bit (n < 2^82, so the root has at most 41 bits).
Uint128 IntegerSqrt(Uint128 n) {
  Uint128 root = 0;
  Uint128 bit = Uint128{1} << 80;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

}  // namespace

Real Real::Make(bool negative, uint64_t significand, int exponent) {
  if (significand == kCarry) {  // rounding carried into a new leading bit
    significand = kLeadingOne;
    ++exponent;
  }
  if (exponent <= 0) return Real();  // below 2^-128
  if (exponent > 255) RunError(kErrorFloatOverflow);
  Real r;
  r.significand_ = significand;
  r.exponent_ = static_cast<uint8_t>(exponent);
  r.negative_ = negative;
  return r;
}

Real::Real(int32_t n) {
  if (n == 0) return;
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int length = std::bit_width(magnitude);
  significand_ = uint64_t{magnitude} << (kBits - length);
  exponent_ = static_cast<uint8_t>(128 + length);
  negative_ = n < 0;
}

Real Real::FromBytes(const std::array<uint8_t, 6>& bytes) {
  Real r;
  if (bytes[0] == 0) return r;
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
  r.exponent_ = bytes[0];
  r.negative_ = (fraction & kLeadingOne) != 0;
  r.significand_ = fraction | kLeadingOne;
  return r;
}

std::array<uint8_t, 6> Real::Bytes() const {
  std::array<uint8_t, 6> bytes{};
  if (exponent_ == 0) return bytes;
  // The leading 1 is implicit in the stored form; its place holds the sign.
  const uint64_t stored = (significand_ & ~kLeadingOne) | (negative_ ? kLeadingOne : 0);
  bytes[0] = exponent_;
  for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<uint8_t>(stored >> (8 * (i - 1)));
  return bytes;
}

Real operator+(Real a, Real b) {
  if (b.exponent_ == 0) return a;
  if (a.exponent_ == 0) return b;
  if (a.exponent_ < b.exponent_) std::swap(a, b);
  // Both are integers in units of 2^-8 of a's last significand bit; b loses what lies below.
  const int distance = a.exponent_ - b.exponent_;
  const uint64_t big = a.significand_ << kGuardBits;
  const uint64_t aligned =
      distance >= kBits + kGuardBits ? 0 : (b.significand_ << kGuardBits) >> distance;
  uint64_t sum;
  bool negative = a.negative_;
  if (a.negative_ == b.negative_) {
    sum = big + aligned;
  } else if (big >= aligned) {
    sum = big - aligned;
  } else {  // only with equal exponents
    sum = aligned - big;
    negative = b.negative_;
  }
  if (sum == 0) return Real();
  const int length = std::bit_width(sum);
  const int exponent = a.exponent_ - kGuardBits + (length - kBits);
  const uint64_t significand =
      length > kBits ? RoundShift(sum, length - kBits) : sum << (kBits - length);
  return Real::Make(negative, significand, exponent);
}

Real operator-(Real a, Real b) { return a + -b; }

Real operator*(Real a, Real b) {
  if (a.exponent_ == 0 || b.exponent_ == 0) return Real();
  // The exact product of two 40-bit significands has 79 or 80 bits.
  const Uint128 product = Uint128{a.significand_} * b.significand_;
  const int shift = (product >> (2 * kBits - 1)) != 0 ? kBits : kBits - 1;
  const auto significand = static_cast<uint64_t>(RoundShift(product, shift));
  const int exponent = a.exponent_ + b.exponent_ - kIntegerExponent + shift;
  return Real::Make(a.negative_ != b.negative_, significand, exponent);
}

Real operator/(Real a, Real b) {
  if (b.exponent_ == 0) RunError(kErrorDivisionByZero);
  if (a.exponent_ == 0) return Real();
  // quotient = floor(a.significand · 2^shift / b.significand) has exactly 40 bits. It is formed
  // in two 64-bit long-division steps of 20 and shift − 20 bits, to stay clear of 128-bit
  // division.
  const int shift = a.significand_ >= b.significand_ ? kBits - 1 : kBits;
  const uint64_t divisor = b.significand_;
  const uint64_t high = a.significand_ << 20;
  const uint64_t low = (high % divisor) << (shift - 20);
  uint64_t quotient = ((high / divisor) << (shift - 20)) + low / divisor;
  const uint64_t remainder = low % divisor;
  if (2 * remainder >= divisor) ++quotient;  // half or more: away from zero
  const int exponent = a.exponent_ - b.exponent_ - shift + kIntegerExponent;
  return Real::Make(a.negative_ != b.negative_, quotient, exponent);
}

int32_t Trunc(Real x) {
  if (x.exponent_ == 0) return 0;
  // The value is significand · 2^-shift; a significand of 40 bits shifted by 8 or less is
  // already at least 2^31.
  const int shift = kIntegerExponent - x.exponent_;
  if (shift < kBits - 32) RunError(kErrorInvalidFloat);
  const uint64_t magnitude = shift >= 64 ? 0 : x.significand_ >> shift;
  const uint64_t limit = x.negative_ ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
  if (magnitude > limit) RunError(kErrorInvalidFloat);
  return x.negative_ ? static_cast<int32_t>(0 - magnitude) : static_cast<int32_t>(magnitude);
}

Real Sqrt(Real x) {
  if (x.negative_) RunError(kErrorInvalidFloat);
  if (x.exponent_ == 0) return Real();
  // x = s · 2^p with s the significand read as an integer and p = exponent − 168. Scale s to
  // n in [2^80, 2^82) with an even power left over, so that sqrt(n) has exactly 41 bits: 40
  // for the result and one to round with.
  const int power = x.exponent_ - kIntegerExponent;
  const int scale = (x.exponent_ & 1) != 0 ? 41 : 42;
  const Uint128 n = Uint128{x.significand_} << scale;
  const auto root = static_cast<uint64_t>(IntegerSqrt(n));
  // root = floor(sqrt(n)); the true root lies in [root, root + 1), so rounding the halved
  // root never meets an exact tie except root odd and n a square, which rounds up as it should.
  const uint64_t significand = (root + 1) >> 1;
  // sqrt(x) = sqrt(n) · 2^((p − scale) / 2) = significand · 2^((p − scale) / 2 + 1).
  const int exponent = (power - scale) / 2 + 1 + kIntegerExponent;
  return Real::Make(false, significand, exponent);
}

std::string Real::DebugString() const {
  const std::array<uint8_t, 6> b = Bytes();
  char text[80];
  std::snprintf(text, sizeof text, "{%02x %02x %02x %02x %02x %02x} = %s0x%010llxp%+d", b[0], b[1],
                b[2], b[3], b[4], b[5], negative_ ? "-" : "",
                static_cast<unsigned long long>(significand_),
                exponent_ == 0 ? 0 : exponent_ - kIntegerExponent);
  return text;
}

std::ostream& operator<<(std::ostream& out, Real x) { return out << x.DebugString(); }

}  // namespace twosets
