// Correlations of target and difficulty over the checked levels.
#include "leveltools/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "puzzle/DifficultyCurve.h"

namespace {

// Condenses checked levels into counts, a range of pours and two correlations, then words them as
// one line. Of gathers the figures in a single pass, collecting target and difficulty pairs on the
// side. Pearson runs first on those values and then on their Ranks, which makes the second result
// Spearman's coefficient. Describe reads the finished fields, so it is meaningful on a CurveFit
// returned by Of.
double Pearson(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    if (a.size() < 2) return 0;
    const double ma = std::accumulate(a.begin(), a.end(), 0.0) / n;
    const double mb = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // A series without variation has a zero sum of squares; returning 0 avoids dividing by zero.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// Ranks with ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return v[x] < v[y]; });
    std::vector<double> rank(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j < order.size() && v[order[j]] == v[order[i]]) ++j;
        // Positions i to j-1 hold equal values and share the mean of their zero-based positions.
        // For 5, 7, 7, 9 the two sevens have i = 1 and j = 3, so both get (1 + 3 - 1) / 2.0 = 1.5.
        for (size_t k = i; k < j; ++k) rank[order[k]] = (i + j - 1) / 2.0;
        i = j;
    }
    return rank;
}

}  // namespace

CurveFit CurveFit::Of(const std::vector<LevelTools::LevelCheck>& levels) {
    CurveFit fit;
    double sum = 0;
    std::vector<double> targets, scores;
    for (const auto& c : levels) {
        if (c.optimalPours >= 0) {
            // While solved is still 0 the first count is taken as it is; otherwise the default
            // minimum of 0 would win every comparison. The increment must therefore come after
            // this line.
            fit.minPours = fit.solved ? std::min(fit.minPours, c.optimalPours) : c.optimalPours;
            fit.maxPours = std::max(fit.maxPours, c.optimalPours);
            sum += c.optimalPours;
            ++fit.solved;
        }
        // Both numbers are needed, which keeps targets and scores equally long and paired by
        // index, as Pearson expects.
        if (c.target >= 0 && c.difficulty >= 0) {
            ++fit.targeted;
            fit.onTarget += c.onTarget;
            targets.push_back(c.target);
            scores.push_back(c.difficulty);
        }
    }
    if (fit.solved) fit.meanPours = sum / fit.solved;
    const auto spread = [](const std::vector<double>& v) {
        return v.size() >= 2 && *std::min_element(v.begin(), v.end()) < *std::max_element(v.begin(), v.end());
    };
    // Pearson returns 0 for flat or too short input as well as for unrelated data; this flag lets
    // Describe tell the cases apart.
    fit.correlated = spread(targets) && spread(scores);
    fit.pearson = Pearson(targets, scores);
    fit.spearman = Pearson(Ranks(targets), Ranks(scores));
    return fit;
}

std::string CurveFit::Describe() const {
    char line[200];
    // One level, or levels all alike, have no correlation to speak of; 0 would read as "unrelated".
    if (!correlated) {
        std::snprintf(
            line, sizeof line,
            "%d of %d levels on target (within %.0f%%); no correlation (too few levels, or all alike)",
            onTarget, targeted, DifficultyCurve::kTolerance * 100);
        return line;
    }
    std::snprintf(line, sizeof line,
                  "%d of %d levels on target (within %.0f%%); target and difficulty: Pearson r %.3f, "
                  "Spearman %.3f",
                  onTarget, targeted, DifficultyCurve::kTolerance * 100, pearson, spearman);
    return line;
}
