// The report rows: texts sorted into rows by their place on the screen, read as the screen shows
// them.
#include "progress/report_rows.h"

#include <algorithm>

#include "analysis/report_layout.h"

namespace twosets {
namespace {

bool IsRowColumn(int column) {
  return column == kHeadColumn || column == kNumberColumn || column == kEqualsColumn ||
         column == kValueColumn || column == kMarkedValueColumn;
}

}  // namespace

void ReportRows::BeginScreen(std::string_view name) { screens_.push_back({std::string(name)}); }

bool ReportRows::Text(int x, int y, std::string_view text) {
  if (screens_.empty() || y <= 0 || y % kRowHeight != 0) return false;
  const char set = x >= kSecondColumn ? 'B' : 'A';
  const int column = set == 'B' ? x - kSecondColumn : x;
  if (!IsRowColumn(column)) return false;
  Screen& screen = screens_.back();
  const std::pair<char, int> key{set, y};
  // A row begins with its "D"; texts at a row's places before that (a point's number drawn there)
  // belong to no row.
  if (column == kHeadColumn && text == "D") {
    screen.rowAt[key] = screen.rows.size();
    screen.rows.push_back({set, {}});
    return true;
  }
  const auto row = screen.rowAt.find(key);
  if (row == screen.rowAt.end()) return false;
  screen.rows[row->second].items.emplace_back(column, text);
  return true;
}

std::vector<std::string> ReportRows::RowsOf(const Screen& screen) {
  std::vector<std::string> rows;
  for (const Row& row : screen.rows) {
    std::vector<std::pair<int, std::string>> items = row.items;
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string line(1, row.set);
    for (size_t i = 0; i < items.size(); ++i) {
      line += ' ';
      line += items[i].second;
      // The mark reads as it stands, right before its number.
      const bool mark = items[i].first == kValueColumn && items[i].second == "-";
      if (mark && i + 1 < items.size() && items[i + 1].first == kMarkedValueColumn) {
        line += items[++i].second;
      }
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

std::vector<ReportScreen> ReportRows::Screens() const {
  std::vector<ReportScreen> report;
  for (const Screen& screen : screens_) report.push_back({screen.name, RowsOf(screen)});
  return report;
}

std::vector<std::string> ReportRows::CurrentRows() const {
  return screens_.empty() ? std::vector<std::string>{} : RowsOf(screens_.back());
}

}  // namespace twosets
