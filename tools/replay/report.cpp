// report.txt's text.
#include "replay/report.h"

namespace twosets {

std::string ReportText(const std::vector<ReportScreen>& screens) {
  std::string text;
  for (const ReportScreen& screen : screens) {
    text += screen.name + "\n";
    // A screen with no rows still keeps its name line, and no blank line separates one screen from
    // the next.
    for (const std::string& row : screen.rows) text += row + "\n";
  }
  return text;
}

}  // namespace twosets
