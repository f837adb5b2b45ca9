// The report rows rebuilt from the texts of the analysis screens, and the trace lines they come
// from.
#include "replay/report.h"

#include <gtest/gtest.h>

namespace twosets {
namespace {

TEST(ParseOutTextXY, ReadsPlaceAndUnquotedText) {
  int x = 0;
  int y = 0;
  std::string text;
  ASSERT_TRUE(ParseOutTextXY("OutTextXY(43, 45, \"-91\")", x, y, text));
  EXPECT_EQ(x, 43);
  EXPECT_EQ(y, 45);
  EXPECT_EQ(text, "-91");
  ASSERT_TRUE(ParseOutTextXY(R"(OutTextXY(-3, 0, "a\"b\\c"))", x, y, text));
  EXPECT_EQ(x, -3);
  EXPECT_EQ(text, "a\"b\\c");
  for (const char* other : {"SetColor(5)", "OutTextXY(1, 2, \"x\")tail", "OutTextXY(1, 2, \"x",
                            "OutTextXY(1,2,\"x\")", "OutTextXY(99999999999, 2, \"x\")"}) {
    EXPECT_FALSE(ParseOutTextXY(other, x, y, text)) << other;
  }
}

// Texts as the screens write them: the points' numbers first (one standing where a row's items
// go), then the rows; a second-set row with its "-" mark, one without, and one with no value.
TEST(ReportBuilder, ReadsEachScreensRowsSetFirst) {
  ReportBuilder report;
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
  EXPECT_EQ(ReportText(report.Screens()),
            "circle\n"
            "A 1 = 0\n"
            "A 2 = -91\n"
            "B 1 = 17\n"
            "nearest\n"
            "A 1 = 55\n"
            "B 1 = -55\n"
            "B 2 = 0\n"
            "B 3 =\n");
}

TEST(ReportBuilder, KeepsAScreenWithoutRows) {
  ReportBuilder report;
  report.BeginScreen("farthest");
  EXPECT_EQ(ReportText(report.Screens()), "farthest\n");
}

}  // namespace
}  // namespace twosets
