// The console: line input with echo, text output, and Ctrl-Break handling.
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/device.h"
#include "platform/program_exit.h"
#include "platform/rom_font.h"

namespace twosets {
namespace {

constexpr int kColumns = kScreenWidth / kCellWidth;
constexpr int kRows = kScreenHeight / kCellHeight;

struct ConsoleState {
  bool graphics = false;
  int row = 0;
  int column = 0;
};

ConsoleState console;

// Scrolls the graphics screen up by one text row, as the video BIOS does at the last row.
void ScrollUp(VideoMemory& video) {
  const size_t rowBytes = static_cast<size_t>(kScreenWidth) * kCellHeight;
  std::memmove(video.pixels.data(), video.pixels.data() + rowBytes, video.pixels.size() - rowBytes);
  std::fill(video.pixels.end() - static_cast<std::ptrdiff_t>(rowBytes), video.pixels.end(),
            uint8_t{0});
  video.changed = true;
}

// Draws a character cell: the glyph of the 8 x 8 set doubled in height, on a black cell.
void DrawCell(int row, int column, unsigned char ch) {
  VideoMemory& video = CurrentDevice().Video();
  const uint8_t* glyph = RomFont8x8() + static_cast<size_t>(ch) * 8;
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t bits = glyph[y / 2];
    uint8_t* line = video.pixels.data() +
                    static_cast<size_t>(row * kCellHeight + y) * kScreenWidth +
                    static_cast<size_t>(column * kCellWidth);
    for (int x = 0; x < kCellWidth; ++x) {
      line[x] = (bits & (0x80 >> x)) != 0 ? uint8_t{kConsoleTextColour} : uint8_t{0};
    }
  }
  video.changed = true;
}

void NewLine() {
  console.column = 0;
  if (console.row + 1 < kRows) {
    ++console.row;
  } else if (console.graphics) {
    ScrollUp(CurrentDevice().Video());
  }
}

// Puts a character at the cursor and moves on, wrapping at the right edge.
void EchoChar(char ch) {
  if (!console.graphics) return;
  DrawCell(console.row, console.column, static_cast<unsigned char>(ch));
  if (++console.column == kColumns) NewLine();
}

// Steps the cursor back over the last character of the line being typed and blanks it.
void EraseChar() {
  if (!console.graphics) return;
  if (console.column > 0) {
    --console.column;
  } else if (console.row > 0) {
    --console.row;
    console.column = kColumns - 1;
  }
  DrawCell(console.row, console.column, ' ');
}

void WriteText(std::string_view text) {
  CurrentDevice().WriteOutput(text);
  for (char ch : text) EchoChar(ch);
}

[[noreturn]] void ActOnBreak() {
  WriteText("^C");
  CurrentDevice().WriteOutput("\n");
  if (console.graphics) NewLine();
  Exit(255);
}

}  // namespace

void ConsoleStartUp() { console = ConsoleState{}; }

void ConsoleSetGraphicsMode(bool on) {
  console.graphics = on;
  console.row = 0;
  console.column = 0;
}

void ReadLine() {
  Device& device = CurrentDevice();
  if (device.TakeBreak()) ActOnBreak();
  size_t length = 0;
  for (;;) {
    const Key key = device.ReadKey();
    switch (key.kind) {
      case KeyKind::kChar:
        if (length < kMaxLineLength) {  // further characters are refused, as DOS does
          ++length;
          EchoChar(key.ch);
        }
        break;
      case KeyKind::kBackspace:
        if (length > 0) {
          --length;
          EraseChar();
        }
        break;
      case KeyKind::kEscape:
        for (; length > 0; --length) EraseChar();
        break;
      case KeyKind::kEnter:
        if (console.graphics) NewLine();
        return;
      case KeyKind::kBreak:
        ActOnBreak();
      case KeyKind::kReadFailed:
        RunError(kErrorDiskRead);
    }
  }
}

void WriteLine(std::string_view text) {
  if (CurrentDevice().TakeBreak()) ActOnBreak();
  WriteText(text);
  CurrentDevice().WriteOutput("\n");
  if (console.graphics) NewLine();
}

void WriteRunTimeError(int number) {
  char buffer[64];
  const std::string line = RunTimeErrorLine(number, buffer);
  CurrentDevice().WriteOutput(line);
  CurrentDevice().WriteOutput("\n");
}

}  // namespace twosets
