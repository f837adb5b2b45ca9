// twosets.js: the program on a web page.
#include <memory>

#include "analysis/program.h"
#include "devices/browser/page.h"
#include "devices/browser/page_host.h"
#include "devices/common/window_device.h"

int main() {
  auto host = std::make_unique<twosets::PageHost>();
  auto device = std::make_unique<twosets::WindowDevice>(*host);
  const int code = twosets::RunProgram(*device);
  device.reset();
  host.reset();  // the page's input goes back to the page
  twosets::PageNoteEnd(code);
  return code;
}
