// How well a set of checked levels follows the difficulty curve: the share on target and the
// correlation of target and measured difficulty (Pearson and Spearman), plus the optimal pours' range.
#pragma once
#include <string>
#include <vector>

#include "leveltools/LevelTools.h"

struct CurveFit {
    int solved = 0;
    int minPours = 0, maxPours = 0;
    double meanPours = 0;
    int targeted = 0;  // levels with a target and a measured difficulty
    int onTarget = 0;
    double pearson = 0, spearman = 0;
    bool correlated = false;  // two or more levels with spread in both: a correlation means something

    static CurveFit Of(const std::vector<LevelTools::LevelCheck>& levels);
    // "2019 of 2019 levels on target (within 8%); target and difficulty: Pearson r 0.99, Spearman 0.99"
    std::string Describe() const;
};
