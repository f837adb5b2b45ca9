// The text form of a graphics call, the one place that trace lines are written.
#include "graphics/graph_call.h"

#include <cstddef>
#include <string_view>

namespace twosets {
namespace {

// The count says how many leading entries of GraphCall::args are meaningful, so it must not exceed
// the array's four.
struct OpForm {
  std::string_view name;
  size_t numbers;
  bool text;  // a quoted text follows the numbers
};

OpForm FormOf(GraphOp op) {
  switch (op) {
    case GraphOp::kInitGraph:
      return {"InitGraph", 2, true};
    case GraphOp::kGraphResult:
      return {"GraphResult", 0, false};
    case GraphOp::kGraphErrorMsg:
      return {"GraphErrorMsg", 1, false};
    case GraphOp::kCloseGraph:
      return {"CloseGraph", 0, false};
    case GraphOp::kClearDevice:
      return {"ClearDevice", 0, false};
    case GraphOp::kSetColor:
      return {"SetColor", 1, false};
    case GraphOp::kGetColor:
      return {"GetColor", 0, false};
    case GraphOp::kSetLineStyle:
      return {"SetLineStyle", 3, false};
    case GraphOp::kSetFillStyle:
      return {"SetFillStyle", 2, false};
    case GraphOp::kLine:
      return {"Line", 4, false};
    case GraphOp::kCircle:
      return {"Circle", 3, false};
    case GraphOp::kFloodFill:
      return {"FloodFill", 3, false};
    case GraphOp::kOutTextXY:
      return {"OutTextXY", 2, true};
    case GraphOp::kGetMaxX:
      return {"GetMaxX", 0, false};
    case GraphOp::kGetMaxY:
      return {"GetMaxY", 0, false};
  }
  // Reached only by a value outside the enumeration, which then prints as "?()".
  return {"?", 0, false};
}

}  // namespace

// The form, not the values, decides what is printed, because unused entries of args are zero and
// look like real arguments. GetMaxX therefore prints as "GetMaxX()", with no stray zeros.
std::string FormatCall(const GraphCall& call) {
  const OpForm form = FormOf(call.op);
  std::string line(form.name);
  line += '(';
  for (size_t i = 0; i < form.numbers; ++i) {
    if (i > 0) line += ", ";
    line += std::to_string(call.args[i]);
  }
  if (form.text) {
    // The comma needs no test, since both operations with a text have two numbers before it.
    line += ", \"";
    for (const char ch : call.text) {
      // The backslash is escaped as well as the quote, so a quote inside the text cannot be
      // mistaken for its end: a"b is written a\"b.
      if (ch == '"' || ch == '\\') line += '\\';
      line += ch;
    }
    line += '"';
  }
  return line + ")";
}

std::ostream& operator<<(std::ostream& out, const GraphCall& call) {
  return out << FormatCall(call);
}

}  // namespace twosets
