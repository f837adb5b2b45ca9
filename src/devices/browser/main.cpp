// twosets.js: the program on a web page.
#include <memory>

#include "analysis/program.h"
#include "devices/browser/browser_device.h"
#include "devices/browser/page.h"

int main() {
  auto device = std::make_unique<twosets::BrowserDevice>();
  const int code = twosets::RunProgram(*device);
  device.reset();  // the page's input goes back to the page
  twosets::PageNoteEnd(code);
  return code;
}
