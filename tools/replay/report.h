// The text report: each analysis screen's rows, rebuilt from the texts the program writes.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace twosets {

struct ReportScreen {
  std::string name;               // circle, nearest, farthest, centroids
  std::vector<std::string> rows;  // "A 3 = -91", "B 1 = -55", in the order the rows were begun
};

// Collects the texts of the analysis screens and reads the report rows out of them.
class ReportBuilder {
 public:
  // Starts the next screen; the texts that follow belong to it.
  void BeginScreen(std::string_view name);
  // One text the program wrote on the current screen with its top-left corner at (x, y).
  void Text(int x, int y, std::string_view text);
  // The screens begun so far with their rows.
  std::vector<ReportScreen> Screens() const;

 private:
  struct Row {
    char set;                                          // 'A' or 'B'
    std::vector<std::pair<int, std::string>> items{};  // column within the row, text
  };
  struct Screen {
    std::string name;
    std::vector<Row> rows{};
    std::map<std::pair<char, int>, size_t> rowAt{};  // (set, y) to the row's index
  };
  std::vector<Screen> screens_;
};

// The report as report.txt holds it: each screen's name on a line, then its rows.
std::string ReportText(const std::vector<ReportScreen>& screens);

// Reads an "OutTextXY(43, 45, \"-91\")" line of the library's trace; false for any other call.
bool ParseOutTextXY(std::string_view call, int& x, int& y, std::string& text);

}  // namespace twosets
