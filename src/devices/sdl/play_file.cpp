// twosets --play: the file read and checked as twosets-replay reads it, its session run on the
// virtual device and shown through the SDL host by a paced show.
#include "devices/sdl/play_file.h"

#include <fstream>
#include <memory>
#include <vector>

#include "analysis/program.h"
#include "devices/sdl/interrupt_watch.h"
#include "devices/sdl/sdl_host.h"
#include "devices/virtual/paced_show.h"
#include "devices/virtual/perform.h"
#include "devices/virtual/script.h"
#include "devices/virtual/virtual_device.h"
#include "graphics/graph.h"
#include "progress/phase_title.h"
#include "progress/progress_tracker.h"

namespace twosets {

int PlayFile(const std::string& path, std::ostream& out, std::ostream& err) {
  std::ifstream file(path, std::ios::binary);
  std::string text;
  if (file) {
    std::vector<char> buffer(1 << 16);
    while (text.size() <= kMaxScriptBytes && file.read(buffer.data(), buffer.size()).gcount() > 0) {
      text.append(buffer.data(), static_cast<size_t>(file.gcount()));
    }
  }
  if (!file && !file.eof()) {
    err << "twosets: cannot read " << path << "\n";
    return 2;
  }
  if (text.size() > kMaxScriptBytes) {
    err << "twosets: " << path << ": larger than " << (kMaxScriptBytes >> 20) << " MiB\n";
    return 2;
  }
  const ParsedScript script = ParseScript(text, path);
  if (!script.errors.empty()) {
    for (const std::string& error : script.errors) err << error << "\n";
    return 2;
  }
  // The device holds the 300 KB screen: on the heap.
  const auto device =
      std::make_unique<VirtualDevice>(VirtualDevice::Options{.keepDriverCalls = false});
  for (const UserAction& action : script.actions) Perform(*device, action);

  // Before SDL starts a thread: Ctrl+C from the terminal ends the show.
  const InterruptWatch interrupts(SdlHost::NoteInterrupt);
  SdlHost host;
  ProgressTracker progress;
  progress.onPhase = [&host](ProgramPhase phase) { host.SetTitle(PhaseTitle(phase)); };
  PacedShow show(host);
  if (!show.Open(*device)) {
    err << "twosets: no window to show " << path << " in\n";
    return 1;
  }
  SetGraphObserver(&progress);
  int code = 0;
  try {
    code = RunProgram(*device);
  } catch (const ScriptExhausted&) {
    show.HoldUntilEnded();
    code = 3;
  }
  SetGraphObserver(nullptr);
  show.Close();
  out << device->Output() << std::flush;
  return code;
}

}  // namespace twosets
