// The check-levels report as CSV: one line per level with its size, optimal pours, dead ends T,
// difficulty D, the curve's target and whether it is on target (empty where not known).
#pragma once
#include <string>
#include <vector>

#include "leveltools/LevelTools.h"

class LevelReportCsv {
public:
    static constexpr const char* kHeader =
        "level,tube_count,empty,optimal_pours,dead_ends,difficulty,target,on_target\n";
    static std::string Write(const std::vector<LevelTools::LevelCheck>& levels);
};
