// Signed 16- and 32-bit integer arithmetic that wraps on overflow, as the program's widths demand.
#pragma once
#include <cstdint>

namespace twosets {

// Conversions to a narrower signed type are modular in C++20; sums and products are formed in
// unsigned arithmetic, which wraps without undefined behaviour.

// The low 16 bits of a value, read as a signed 16-bit integer.
constexpr int16_t Low16(int64_t v) { return static_cast<int16_t>(v); }

constexpr int16_t Add16(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }
constexpr int16_t Sub16(int16_t a, int16_t b) { return static_cast<int16_t>(a - b); }
constexpr int16_t Mul16(int16_t a, int16_t b) { return static_cast<int16_t>(a * b); }

constexpr int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// A 32-bit product that keeps its low 32 bits.
constexpr int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace twosets
