// The star rule, shared by the win, the level list and the statistics.
#include "levels/StarRule.h"

#include <algorithm>

int StarRule::TwoStarMargin(int fewestPours) {
    return std::max(kSmallestMargin, (std::max(0, fewestPours) + kMarginFraction - 1) / kMarginFraction);
}

int StarRule::ForWin(int pours, int fewestPours) {
    if (fewestPours < 1) return 1;
    if (pours <= fewestPours) return 3;
    // Widened: a damaged or absurd count must not wrap round into a better result.
    if (static_cast<long long>(pours) <= static_cast<long long>(fewestPours) + TwoStarMargin(fewestPours))
        return 2;
    return 1;
}
