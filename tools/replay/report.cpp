// The report rows: texts sorted into rows by their place on the screen, and report.txt's text.
#include "replay/report.h"

#include <algorithm>
#include <charconv>

#include "analysis/screens.h"

namespace twosets {
namespace {

bool IsRowColumn(int column) {
  return column == kHeadColumn || column == kNumberColumn || column == kEqualsColumn ||
         column == kValueColumn || column == kMarkedValueColumn;
}

bool ReadInt(std::string_view& text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

bool ReadLiteral(std::string_view& text, std::string_view literal) {
  if (!text.starts_with(literal)) return false;
  text.remove_prefix(literal.size());
  return true;
}

}  // namespace

void ReportBuilder::BeginScreen(std::string_view name) { screens_.push_back({std::string(name)}); }

void ReportBuilder::Text(int x, int y, std::string_view text) {
  if (screens_.empty() || y <= 0 || y % kRowHeight != 0) return;
  const char set = x >= kSecondColumn ? 'B' : 'A';
  const int column = set == 'B' ? x - kSecondColumn : x;
  if (!IsRowColumn(column)) return;
  Screen& screen = screens_.back();
  const std::pair<char, int> key{set, y};
  // A row begins with its "D"; texts at a row's places before that (a point's number drawn there)
  // belong to no row.
  if (column == kHeadColumn && text == "D") {
    screen.rowAt[key] = screen.rows.size();
    screen.rows.push_back({set, {}});
    return;
  }
  const auto row = screen.rowAt.find(key);
  if (row != screen.rowAt.end()) screen.rows[row->second].items.emplace_back(column, text);
}

std::vector<ReportScreen> ReportBuilder::Screens() const {
  std::vector<ReportScreen> report;
  for (const Screen& screen : screens_) {
    ReportScreen& out = report.emplace_back(ReportScreen{screen.name, {}});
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
      out.rows.push_back(std::move(line));
    }
  }
  return report;
}

std::string ReportText(const std::vector<ReportScreen>& screens) {
  std::string text;
  for (const ReportScreen& screen : screens) {
    text += screen.name + "\n";
    for (const std::string& row : screen.rows) text += row + "\n";
  }
  return text;
}

bool ParseOutTextXY(std::string_view call, int& x, int& y, std::string& text) {
  if (!ReadLiteral(call, "OutTextXY(") || !ReadInt(call, x) || !ReadLiteral(call, ", ") ||
      !ReadInt(call, y) || !ReadLiteral(call, ", \"")) {
    return false;
  }
  text.clear();
  for (size_t i = 0; i < call.size(); ++i) {
    if (call[i] == '\\' && i + 1 < call.size()) {
      text += call[++i];
    } else if (call[i] == '"') {
      return call.substr(i) == "\")";
    } else {
      text += call[i];
    }
  }
  return false;
}

}  // namespace twosets
