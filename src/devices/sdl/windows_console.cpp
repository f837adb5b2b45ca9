// Windows: standard output and error of a GUI-subsystem program, and its break keys.
#include "devices/sdl/windows_console.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, as it uses its types.
#include <SDL_system.h>

#include <atomic>
#include <cstdio>

namespace twosets {
namespace {

std::atomic<void (*)()> breakHandler{nullptr};
void (*windowBreakHandler)() = nullptr;

// A redirected stream has a handle of a known kind; a program started from a desktop shortcut
// has none, and one started from a console has none until it attaches.
bool Leads(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  void (*const handler)() = breakHandler.load();
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && handler != nullptr) {
    handler();
    return TRUE;
  }
  return FALSE;  // closing the console or logging off ends the program as Windows means it to
}

void SDLCALL OnWindowMessage(void*, void*, unsigned int message, Uint64 wParam, Sint64) {
  if (message == WM_KEYDOWN && wParam == VK_CANCEL && windowBreakHandler != nullptr) {
    windowBreakHandler();
  }
}

}  // namespace

void AttachToParentConsole() {
  const bool output = Leads(STD_OUTPUT_HANDLE);
  const bool error = Leads(STD_ERROR_HANDLE);
  if (output && error) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;  // no console to write to
  if (!output && std::freopen("CONOUT$", "w", stdout) != nullptr) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
  }
  if (!error && std::freopen("CONOUT$", "w", stderr) != nullptr) {
    std::setvbuf(stderr, nullptr, _IONBF, 0);
  }
}

void HandleConsoleBreaks(void (*onBreak)()) {
  const bool installed = breakHandler.exchange(onBreak) != nullptr;
  if (installed != (onBreak != nullptr))
    SetConsoleCtrlHandler(OnConsoleControl, onBreak != nullptr);
}

void HandleWindowBreakKey(void (*onBreak)()) {
  windowBreakHandler = onBreak;
  SDL_SetWindowsMessageHook(OnWindowMessage, nullptr);
}

}  // namespace twosets
