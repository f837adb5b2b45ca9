// The report rows of the analysis screens, rebuilt from the texts the program writes there.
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

  friend bool operator==(const ReportScreen&, const ReportScreen&) = default;
};

// Sorts the texts of the analysis screens into report rows by their places on the screen.
class ReportRows {
 public:
  // Starts the next screen; the texts that follow belong to it.
  void BeginScreen(std::string_view name);
  // One text the program wrote on the current screen with its top-left corner at (x, y); true
  // when it began or joined a row.
  bool Text(int x, int y, std::string_view text);
  // The screens begun so far with their rows.
  std::vector<ReportScreen> Screens() const;
  // The rows of the screen begun last, as far as they are written.
  std::vector<std::string> CurrentRows() const;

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
  static std::vector<std::string> RowsOf(const Screen& screen);

  std::vector<Screen> screens_;
};

}  // namespace twosets
