// twosets: the program in a window on the desktop.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/program.h"
#include "app/options.h"
#include "app/usage.h"
#include "devices/common/user_action.h"
#include "devices/common/window_device.h"
#include "devices/sdl/abrupt_end.h"
#include "devices/sdl/interrupt_watch.h"
#include "devices/sdl/play_file.h"
#include "devices/sdl/screenshot_file.h"
#include "devices/sdl/sdl_host.h"
#include "files/appending_file.h"
#include "files/standard_streams.h"
#include "graphics/graph.h"
#include "progress/phase_title.h"
#include "progress/progress_tracker.h"
#ifdef _WIN32
#include "devices/sdl/windows_console.h"
#endif

namespace {

std::atomic<const twosets::WindowDevice*> recordedDevice{nullptr};
std::atomic<const twosets::AppendingFile*> recordFile{nullptr};

// The recording's last line, as an abrupt end comes: formatted without memory, written at once.
void RecordAbruptEnd(twosets::UserVerb verb) {
  const twosets::WindowDevice* device = recordedDevice.load();
  const twosets::AppendingFile* file = recordFile.load();
  if (device == nullptr || file == nullptr) return;
  char line[96];
  size_t length = 0;
  const auto put = [&](std::string_view text) {
    for (char ch : text) {
      if (length < sizeof line) line[length++] = ch;
    }
  };
  const auto number = [&](int64_t value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && count < 24);
    while (count > 0) put(std::string_view(&digits[--count], 1));
  };
  put("at ");
  number(std::clamp<int64_t>(device->LastClockMs(), 0, INT32_MAX));
  put(" call ");
  number(std::max<int64_t>(device->Calls(), 1));
  put(" ");
  put(twosets::ScriptFormOf(verb)->word);
  put("\n");
  file->AppendAtEnd(std::string_view(line, length));
}

}  // namespace

int main(int argc, char** argv) {
  // Before SDL: a closed standard output would otherwise become the X connection, which the
  // "^C" of a break would then be written into; a closed pipe must not end the program either.
  twosets::GuardStandardStreams();
#ifdef _WIN32
  twosets::AttachToParentConsole();
  twosets::HandleWindowBreakKey(twosets::SdlHost::NoteBreakKey);
#endif
  // Answered before anything of SDL starts, so that --help and --version need no display.
  const twosets::ProgramOptions options = twosets::ReadProgramOptions(
      std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (!options.run) return options.exitCode;
  if (!options.playFile.empty()) return twosets::PlayFile(options.playFile, std::cout, std::cerr);
  // A record that cannot be kept is said before any window opens.
  twosets::AppendingFile record;
  if (!options.recordFile.empty()) {
    // The first lines go in before the file takes the name: a full disk leaves what was there.
    const std::string error = record.Create(
        options.recordFile, twosets::RecordingFirstLine() + "\n# A session of " +
                                twosets::VersionLine("twosets") +
                                ", as twosets --record wrote it; twosets-replay replays it.\n");
    if (!error.empty()) {
      std::cerr << "twosets: cannot record the session: " << error << "\n";
      return 2;
    }
  }
  // Before SDL starts a thread: Ctrl+C from the terminal is a break, taken on the watch's thread.
  const twosets::InterruptWatch interrupts(twosets::SdlHost::NoteInterrupt);
  twosets::SdlHost host;
  // Where nobody reads standard error (started from the desktop), the title says it too.
  const bool errorsSeen = twosets::StandardErrorIsTerminal();
  host.onScreenshot = [&host, errorsSeen](std::span<const uint8_t> screen) {
    const std::string said = twosets::SaveScreenshotFile(screen, std::cerr);
    if (!errorsSeen && !said.empty()) host.ShowNote(said);
  };
  // The title says where the program is and what to do next, as its calls tell.
  twosets::ProgressTracker progress;
  progress.onPhase = [&host](twosets::ProgramPhase phase) {
    host.SetTitle(twosets::PhaseTitle(phase));
  };
  twosets::SetGraphObserver(&progress);
  // The device holds the 300 KB screen: on the heap, not on the stack.
  auto device = std::make_unique<twosets::WindowDevice>(host);
  if (record.IsOpen()) {
    // Each action a line as it comes, handed to the system at once: a crash keeps it.
    device->Record([&record](const twosets::UserAction& action) {
      if (record.IsOpen() && !record.Append(twosets::FormatAction(action) + "\n")) {
        std::cerr << "twosets: the recording stops: " << record.Error() << "\n";
      }
    });
  }
  if (record.IsOpen()) {
    recordedDevice = device.get();
    recordFile = &record;
    twosets::SetAbruptEndNote(RecordAbruptEnd);
  }
  const int code = twosets::RunProgram(*device);
  twosets::SetGraphObserver(nullptr);
  twosets::SetAbruptEndNote(nullptr);
  recordFile = nullptr;
  if (!record.Close()) std::cerr << "twosets: " << record.Error() << "\n";
  return code;
}
