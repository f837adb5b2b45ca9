// The 6-byte binary floating-point type Real, emulated bit for bit in integer arithmetic.
#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace twosets {

// Value = ±1.f × 2^(exponent − 129) with 40 significant bits; exponent byte 0 is the value 0.
// There is no negative zero, and every operation rounds to nearest with halfway cases away
// from zero. Errors (division by zero, overflow, invalid operand) end the run through RunError.
class Real {
 public:
  // Zero.
  constexpr Real() = default;

  // The exact value of a signed 32-bit integer.
  explicit Real(int32_t n);

  // Reads the stored form: exponent byte, then 5 bytes least significant first, the sign being
  // the top bit of the last. Any bytes after an exponent byte of 0 are ignored: the value is 0.
  static Real FromBytes(const std::array<uint8_t, 6>& bytes);

  // The stored form (all six bytes 0 for zero).
  std::array<uint8_t, 6> Bytes() const;

  // True for the value 0.
  bool IsZero() const { return exponent_ == 0; }

  // The exact negation; zero stays zero.
  Real operator-() const {
    Real r = *this;
    r.negative_ = !negative_ && exponent_ != 0;
    return r;
  }

  // The sum with the smaller operand aligned to 8 guard bits, the bits beyond them dropped.
  friend Real operator+(Real a, Real b);
  // a + (−b).
  friend Real operator-(Real a, Real b);
  // The exact product, rounded.
  friend Real operator*(Real a, Real b);
  // The exact quotient, rounded; a zero divisor is run-time error 200.
  friend Real operator/(Real a, Real b);

  // Exact equality of values.
  friend bool operator==(Real a, Real b) = default;
  // Exact order of values.
  friend std::strong_ordering operator<=>(Real a, Real b) {
    if (a.negative_ != b.negative_) {
      return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Zero has exponent 0 and is never negative, so (exponent, significand) orders magnitudes.
    const std::strong_ordering magnitude = a.exponent_ != b.exponent_
                                               ? a.exponent_ <=> b.exponent_
                                               : a.significand_ <=> b.significand_;
    return a.negative_ ? 0 <=> magnitude : magnitude;
  }

  // An exact text for test messages: the six bytes and significand × power of two in hex.
  std::string DebugString() const;

  friend int32_t Trunc(Real x);
  friend Real Sqrt(Real x);

 private:
  // Builds a result from a rounded 40-bit significand: 0 below 2^-128, overflow from 2^127.
  static Real Make(bool negative, uint64_t significand, int exponent);

  // The 40-bit significand with its leading 1 explicit (bit 39); 0 for zero.
  uint64_t significand_ = 0;
  // The exponent byte, bias 129; 0 for zero.
  uint8_t exponent_ = 0;
  bool negative_ = false;
};

// Truncates toward zero; a result outside the signed 32-bit range is run-time error 207.
int32_t Trunc(Real x);

// The correctly rounded square root; a negative operand is run-time error 207.
Real Sqrt(Real x);

// Writes DebugString, for test messages.
std::ostream& operator<<(std::ostream& out, Real x);

}  // namespace twosets
