// The seam between the program and the machine it runs on: video memory, the mouse driver,
// the keyboard, the clock and standard output. Everything above it is platform-free.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/video_memory.h"

namespace twosets {

// The register words through which the mouse driver is called and answers.
struct MouseRegisters {
  uint16_t AX = 0;
  uint16_t BX = 0;
  uint16_t CX = 0;
  uint16_t DX = 0;
};

enum class KeyKind : uint8_t {
  kChar,  // a printable character, in ch
  kEnter,
  kBackspace,
  kEscape,
  kBreak,       // Ctrl-Break was noted while waiting
  kReadFailed,  // the keyboard cannot be read any more
};

struct Key {
  KeyKind kind = KeyKind::kChar;
  char ch = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // Switches to the 640 x 480 16-colour screen, cleared; false when no display can be reached.
  virtual bool OpenScreen() = 0;
  // Leaves graphics mode, as the program does at its end; nothing is drawn after it.
  virtual void CloseScreen() = 0;
  // The screen's memory; valid for the device's whole life.
  virtual VideoMemory& Video() = 0;

  // Software interrupt 33h: driver functions 0, 1, 2, 3, 7 and 8 on the register words. Without
  // a mouse driver the call returns and leaves the words as they were.
  virtual void CallMouseDriver(MouseRegisters& regs) = 0;

  // Blocks until a key is typed; keys typed earlier, even before the program asked, come first.
  virtual Key ReadKey() = 0;
  // True once if Ctrl-Break was noted since the last call.
  virtual bool TakeBreak() = 0;

  // Lets ms milliseconds pass; input that begins and ends meanwhile is not seen.
  virtual void Delay(int ms) = 0;

  // Standard output.
  virtual void WriteOutput(std::string_view text) = 0;
};

// The device the running program uses; bound by RunProgram for the length of a run.
Device& CurrentDevice();
void BindDevice(Device* device);

// The millisecond wait, during which nothing else runs.
inline void Delay(int ms) { CurrentDevice().Delay(ms); }

}  // namespace twosets
