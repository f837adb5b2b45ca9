// The text report: report.txt's form of the analysis screens' rows.
#pragma once
#include <string>
#include <vector>

#include "progress/report_rows.h"

namespace twosets {

// The report as report.txt holds it: each screen's name on a line, then its rows.
std::string ReportText(const std::vector<ReportScreen>& screens);

}  // namespace twosets
