// The colour the second point set is drawn and reported in: what draws it and what reads the
// program's phase back from its calls.
#pragma once
#include <cstdint>

namespace twosets {

// Magenta. The program sets it as the first entry ends, and nothing before that point uses it,
// so the progress tracker takes its first SetColor as the start of the second entry.
inline constexpr int16_t kSecondSetColour = 5;

}  // namespace twosets
