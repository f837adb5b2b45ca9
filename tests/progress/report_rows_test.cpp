// The report rows rebuilt from the texts of the analysis screens.
#include "progress/report_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twosets {
namespace {

using Rows = std::vector<std::string>;

// Texts as the screens write them: the points' numbers first (one standing where a row's items
// go), then the rows; a second-set row with its "-" mark, one without, and one with no value.
TEST(ReportRows, ReadsEachScreensRowsSetFirst) {
  ReportRows report;
  report.Text(5, 15, "D");  // before any screen: the entry's texts belong to no report
  report.BeginScreen("circle");
  report.Text(43, 30, "2");  // point 2's number, drawn where row 2's value will go
  report.Text(5, 15, "D");
  report.Text(14, 15, "1");
  report.Text(33, 15, "=");
  report.Text(43, 15, "0");
  report.Text(5, 30, "D");
  report.Text(14, 30, "2");
  report.Text(33, 30, "=");
  report.Text(43, 30, "-91");
  report.Text(85, 15, "D");
  report.Text(94, 15, "1");
  report.Text(113, 15, "=");
  report.Text(123, 15, "17");
  report.BeginScreen("nearest");
  report.Text(5, 15, "D");
  report.Text(14, 15, "1");
  report.Text(33, 15, "=");
  report.Text(43, 15, "55");
  for (int k = 1; k <= 3; ++k) {
    report.Text(85, 15 * k, "D");
    report.Text(94, 15 * k, std::to_string(k));
    report.Text(113, 15 * k, "=");
  }
  report.Text(123, 15, "-");
  report.Text(131, 15, "55");
  report.Text(123, 30, "0");
  report.Text(200, 15, "x");  // in no row's column
  report.Text(43, 20, "x");   // between rows
  const Rows nearest = {"A 1 = 55", "B 1 = -55", "B 2 = 0", "B 3 ="};
  EXPECT_EQ(report.Screens(), (std::vector<ReportScreen>{
                                  {"circle", {"A 1 = 0", "A 2 = -91", "B 1 = 17"}},
                                  {"nearest", nearest},
                              }));
  EXPECT_EQ(report.CurrentRows(), nearest);
}

TEST(ReportRows, KeepsAScreenWithoutRows) {
  ReportRows report;
  report.BeginScreen("farthest");
  EXPECT_EQ(report.Screens(), (std::vector<ReportScreen>{{"farthest", {}}}));
  EXPECT_EQ(report.CurrentRows(), Rows{});
}

}  // namespace
}  // namespace twosets
