// The check-levels chart as a standalone SVG document: every level's difficulty against its number
// (or its optimal pours where the difficulty was not measured), the curve's target line, and the fit.
#pragma once
#include <string>
#include <vector>

#include "leveltools/LevelTools.h"

class LevelPlotSvg {
public:
    static std::string Write(const std::vector<LevelTools::LevelCheck>& levels);
};
