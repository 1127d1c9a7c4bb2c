// How many stars a win earns from its pours against the fewest that win the level: three at the
// fewest, two within a small margin over it, one for any other win.
#pragma once

class StarRule {
public:
    static constexpr int kMostStars = 3;
    // One step out of the way costs two pours (there and back), so two stars forgive at least one such
    // step; on long levels the margin grows to a fifth of the fewest pours, so it stays as forgiving.
    static constexpr int kSmallestMargin = 2;
    static constexpr int kMarginFraction = 5;

    // Pours over the fewest that still earn two stars.
    static int TwoStarMargin(int fewestPours);
    // The stars of a win in `pours` pours; a fewest count below 1 (not known) earns one star, since a
    // win cannot be judged against nothing.
    static int ForWin(int pours, int fewestPours);
};
