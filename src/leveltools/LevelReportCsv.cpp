// Numbers of the CSV report, written with fixed decimals so the file reads the same on every machine.
#include "leveltools/LevelReportCsv.h"

#include <cstdio>
#include <sstream>

std::string LevelReportCsv::Write(const std::vector<LevelTools::LevelCheck>& levels) {
    std::ostringstream csv;
    csv << kHeader;
    char number[32];
    for (const auto& c : levels) {
        csv << c.number << ',' << c.tubeCount << ',' << c.empty << ',';
        if (c.optimalPours >= 0) csv << c.optimalPours;
        csv << ',';
        if (c.deadEnds >= 0) {
            std::snprintf(number, sizeof number, "%.3f,%.2f", c.deadEnds, c.difficulty);
            csv << number;
        } else {
            csv << ',';
        }
        csv << ',';
        if (c.target >= 0) {
            std::snprintf(number, sizeof number, "%.2f,%d", c.target, c.onTarget ? 1 : 0);
            csv << number;
        } else {
            csv << ',';
        }
        csv << '\n';
    }
    return csv.str();
}
