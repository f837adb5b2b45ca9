// The report rows: "D", the point's number, "=" and the value, 15 pixels a row.
#include <string>

#include "analysis/screens.h"
#include "analysis/state.h"
#include "graphics/graph.h"
#include "platform/wrap.h"

namespace twosets {

int16_t RowY(int16_t k) { return Mul16(kRowHeight, k); }

void WriteNumber(int16_t x, int16_t y, int32_t value) {
  State.NumberText = std::to_string(value);
  OutTextXY(x, y, State.NumberText);
}

void WriteRowHead(int16_t offset, int16_t k) {
  OutTextXY(Add16(offset, kHeadColumn), RowY(k), "D");
  WriteNumber(Add16(offset, kNumberColumn), RowY(k), k);
  OutTextXY(Add16(offset, kEqualsColumn), RowY(k), "=");
}

}  // namespace twosets
