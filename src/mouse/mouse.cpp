// The mouse layer over driver functions 0 (reset), 1 (show), 2 (hide), 3 (state), 7 and 8 (window).
#include "mouse/mouse.h"

namespace twosets {

bool MouseInstalled = false;
bool MouseVisible = false;
MouseRegisters MouseRegs;

namespace {

constexpr uint16_t kDriverPresent = 0xFFFF;

// Function 3: the low byte of BX holds the button state.
uint8_t ButtonState() {
  MouseRegs.AX = 3;
  CallMouseDriver();
  return static_cast<uint8_t>(MouseRegs.BX & 0xFF);
}

}  // namespace

void MouseStartUp() {
  MouseInstalled = false;
  MouseVisible = false;
  MouseRegs = MouseRegisters{};
}

void CallMouseDriver() { CurrentDevice().CallMouseDriver(MouseRegs); }

void InitMouse() { MouseInstalled = ResetMouse(); }

bool ResetMouse() {
  MouseVisible = false;
  MouseRegs.AX = 0;
  CallMouseDriver();
  return MouseRegs.AX == kDriverPresent;
}

void ShowMouse() {
  if (!MouseInstalled || MouseVisible) return;
  MouseVisible = true;
  MouseRegs.AX = 1;
  CallMouseDriver();
}

void HideMouse() {
  if (!MouseInstalled || !MouseVisible) return;
  MouseVisible = false;
  MouseRegs.AX = 2;
  CallMouseDriver();
}

// The button tests compare the whole state, so a held middle button (4) hides the others.
bool LeftButtonDown() {
  if (!MouseInstalled) return false;
  const uint8_t state = ButtonState();
  return state == 1 || state == 3;
}

bool RightButtonDown() {
  if (!MouseInstalled) return false;
  const uint8_t state = ButtonState();
  return state >= 2 && state <= 3;
}

int16_t MouseX() {
  if (!MouseInstalled) return -1;
  MouseRegs.AX = 3;
  CallMouseDriver();
  return static_cast<int16_t>(MouseRegs.CX);
}

int16_t MouseY() {
  if (!MouseInstalled) return -1;
  MouseRegs.AX = 3;
  CallMouseDriver();
  return static_cast<int16_t>(MouseRegs.DX);
}

void SetMouseWindow(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom) {
  if (!MouseInstalled) return;
  MouseRegs.AX = 7;
  MouseRegs.CX = static_cast<uint16_t>(Left);
  MouseRegs.DX = static_cast<uint16_t>(Right);
  CallMouseDriver();
  MouseRegs.AX = 8;
  MouseRegs.CX = static_cast<uint16_t>(Top);
  MouseRegs.DX = static_cast<uint16_t>(Bottom);
  CallMouseDriver();
}

}  // namespace twosets
