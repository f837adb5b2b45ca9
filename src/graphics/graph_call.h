// A call of the graphics library as a value: the operation, its arguments, and its text form.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

namespace twosets {

enum class GraphOp : uint8_t {
  kInitGraph,      // Driver, Mode; text: the path
  kGraphResult,    //
  kGraphErrorMsg,  // ErrorCode
  kCloseGraph,     //
  kClearDevice,    //
  kSetColor,       // Color
  kGetColor,       //
  kSetLineStyle,   // LineStyle, Pattern (0 to 65535), Thickness
  kSetFillStyle,   // Pattern, Color
  kLine,           // X1, Y1, X2, Y2
  kCircle,         // X, Y, Radius
  kFloodFill,      // X, Y, Border
  kOutTextXY,      // X, Y; text: the text
  kGetMaxX,        //
  kGetMaxY,        //
};

struct GraphCall {
  GraphOp op = GraphOp::kGraphResult;
  // The numbers in the order the operation takes them; 32 bits hold each 16-bit one exactly.
  std::array<int32_t, 4> args{};
  std::string text{};

  friend bool operator==(const GraphCall&, const GraphCall&) = default;
};

// The call as it reads: "Line(100, 100, 236, 187)", "OutTextXY(43, 45, \"-91\")"; a text is
// quoted with its quotes and backslashes escaped. This is the form of every trace line.
std::string FormatCall(const GraphCall& call);

// Test frameworks and messages print a call as it reads.
std::ostream& operator<<(std::ostream& out, const GraphCall& call);

}  // namespace twosets
