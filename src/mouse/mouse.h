// The mouse layer: a thin interface over the mouse driver, which hides whether one is installed.
#pragma once
#include <cstdint>

#include "platform/device.h"

namespace twosets {

// Whether a mouse driver answered at program start; fixed from then on.
extern bool MouseInstalled;
// Whether the layer last showed (true) or hid (false) the pointer.
extern bool MouseVisible;
// The one register block through which every call reaches the driver.
extern MouseRegisters MouseRegs;

// Hands MouseRegs to the driver and takes its answer back into it.
void CallMouseDriver();

// Detects the driver once, at program start.
void InitMouse();
// Resets the driver (pointer hidden); true exactly when a driver answers.
bool ResetMouse();
void ShowMouse();
void HideMouse();
// True for button state 1 (left) and 3 (left and right).
bool LeftButtonDown();
// True for button state 2 (right) and 3 (left and right).
bool RightButtonDown();
// The pointer's position in screen pixels; -1 without a driver.
int16_t MouseX();
int16_t MouseY();
// Confines the pointer to the given rectangle.
void SetMouseWindow(int16_t Left, int16_t Top, int16_t Right, int16_t Bottom);

// Zeroes the layer's state, as at program start.
void MouseStartUp();

}  // namespace twosets
