// The decoding of fuzz input bytes into a user session: two point sets of 0 to 120 clicks in
// shapes that stress the geometry, with holds, both buttons, keys and ends at random moments.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/user_session.h"

namespace twosets {

// The layout, read front to back; the session ends where the bytes end.
//   options byte        (value % 16) 1: no mouse driver, 2: no display, 3: late first reset
//   for each set:
//     count byte        clicks planned, value % 121
//     shape byte        value % kShapeCount (the Shape below), then the shape's base point
//     per click:        a style byte (StyleOf), the point as the shape reads it, any extras
//     end byte          how the set ends (value % 8): 0-3 right click, 4 both buttons at a point,
//                       5 right button held, 6 nothing, 7 one free action
//   then free actions   one op byte each (value % 16, FreeOp) with its operands, to the end
// A point is read as a selector byte and a little-endian word (Coordinate); an explicit point
// as two little-endian signed words.
enum class Shape : uint8_t {
  kExplicit,    // each point given exactly
  kAnywhere,    // each point drawn from the coordinate mix
  kSamePoint,   // every click on the base point
  kVertical,    // on the base point's vertical line
  kHorizontal,  // on the base point's horizontal line
  kMirrored,    // the first set: pairs mirrored about the base; the second: the first mirrored
  kCoincident,  // the first set: repeats of its earlier points; the second: the first's points
  kExtremes,    // corners and edges of the pointer window and of the 16-bit range
  kDiagonal,    // evenly spaced along a line through the base point
};
inline constexpr int kShapeCount = 9;

// Click styles, by the style byte.
inline constexpr uint8_t kStyleHoldFrom = 160;   // 160..179: a hold
inline constexpr uint8_t kStyleBothFrom = 180;   // 180..189: both buttons
inline constexpr uint8_t kStyleExtraFrom = 190;  // 190..249: a free action, then the click
inline constexpr uint8_t kStyleFreeFrom = 250;   // 250..255: a free action instead of the click

// Free actions, by op byte % 16.
enum class FreeOp : uint8_t {
  kEnter0,
  kEnter1,
  kEnter2,
  kEnter3,
  kType,  // a length byte, then that many characters, each byte mapped to printable ASCII
  kBackspace,
  kEscape,
  kBreak,
  kClose,
  kFailRead,
  kWait,  // a duration
  kMove,  // a point
  kClick,
  kHold,  // a point and a duration
  kRightClick,
  kBoth,  // a point
};

// Reads the session that the bytes describe, cut at kMaxSessionActions.
UserSession DecodeSession(const uint8_t* data, size_t size);

// The bytes that decode into an explicit session: the two sets clicked with a right click after
// each, then the given free-action bytes. For seeds that start from known point sets.
std::vector<uint8_t> EncodeExplicitSets(const std::vector<std::pair<int, int>>& setA,
                                        const std::vector<std::pair<int, int>>& setB,
                                        const std::vector<uint8_t>& tail);

}  // namespace twosets
