// Axes, grid, the level dots (peaks and rests of the saw-tooth in their own colours), the target line
// and the fit line of the check-levels chart.
#include "leveltools/LevelPlotSvg.h"

#include <algorithm>
#include <sstream>

#include "leveltools/CurveFit.h"
#include "puzzle/DifficultyCurve.h"

namespace {
// Draws the checked levels as an SVG scatter chart, building the text in a single stream. A first
// pass over the levels finds the axis ranges, and the px and py lambdas derived from them place
// everything that depends on a level number or value. Elements are then written back to front:
// background, headings, grid and axes, target lines, dots and legend. Levels with neither a
// difficulty nor a pour count get no dot and do not affect the ranges. These constants are the
// canvas size and the margins around the plot area.
constexpr double kW = 960, kH = 540, kLeft = 70, kRight = 24, kTop = 64, kBottom = 64;
// A value to plot: the difficulty where measured, otherwise the optimal pours; -1 for none.
double ValueOf(const LevelTools::LevelCheck& l) {
    return l.difficulty >= 0 ? l.difficulty : l.optimalPours;
}
}  // namespace

std::string LevelPlotSvg::Write(const std::vector<LevelTools::LevelCheck>& levels) {
    int minLevel = 0, maxLevel = 1;
    double maxValue = 10;
    bool any = false, measured = false;
    for (const auto& l : levels) {
        if (ValueOf(l) < 0) continue;
        // The first plotted level replaces both starting bounds; without this, a set starting at
        // level 500 would have its axis stretched back to 0.
        if (!any) minLevel = maxLevel = l.number;
        any = true;
        // One measured level is enough to switch the title and axis label to difficulty;
        // unmeasured levels in the same set are still plotted by their pours.
        measured = measured || l.difficulty >= 0;
        minLevel = std::min(minLevel, l.number);
        maxLevel = std::max(maxLevel, l.number);
        maxValue = std::max({maxValue, ValueOf(l), l.target});
    }
    // With a single level number the span would be 0 and px would divide by it.
    if (maxLevel <= minLevel) maxLevel = minLevel + 1;
    // The step grows with the range to keep the number of grid lines low: a largest value of 43.5
    // takes steps of 10.
    const int yStep = maxValue <= 20 ? 2 : maxValue <= 60 ? 10 : maxValue <= 200 ? 20 : 50;
    const int yTop = static_cast<int>((maxValue + yStep - 1) / yStep) * yStep;
    const double plotW = kW - kLeft - kRight, plotH = kH - kTop - kBottom;
    auto px = [&](double level) { return kLeft + (level - minLevel) / (maxLevel - minLevel) * plotW; };
    // SVG y grows downwards, so the value is subtracted from the bottom edge: 0 lands at 64 + 412
    // = 476 and yTop at 64.
    auto py = [&](double v) { return kTop + plotH - v / yTop * plotH; };

    std::ostringstream svg;
    // Fixed notation with one decimal applies to the coordinates, which are doubles; integer
    // labels such as the grid values print without decimals.
    svg.setf(std::ios::fixed);
    svg.precision(1);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << kH
        << "\" viewBox=\"0 0 " << kW << ' ' << kH << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<text x=\"" << kW / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"17\" fill=\"#222\">"
        << (measured ? "Difficulty per level: D = optimal pours + 10 \u00d7 dead ends met by the model player"
                     : "Optimal pours per level")
        << "</text>\n";
    const CurveFit fit = CurveFit::Of(levels);
    // Describe's text is inserted without XML escaping, so its wording must stay free of < and &.
    if (fit.targeted)
        svg << "<text x=\"" << kW / 2 << "\" y=\"44\" text-anchor=\"middle\" fill=\"#444\">" << fit.Describe()
            << "</text>\n";
    for (int v = 0; v <= yTop; v += yStep) {
        svg << "<line x1=\"" << kLeft << "\" y1=\"" << py(v) << "\" x2=\"" << kW - kRight << "\" y2=\""
            << py(v) << "\" stroke=\"#e4e4e4\"/>\n"
            << "<text x=\"" << kLeft - 8 << "\" y=\"" << py(v) + 4 << "\" text-anchor=\"end\" fill=\"#444\">"
            << v << "</text>\n";
    }
    const int span = maxLevel - minLevel;
    const int xStep = span <= 20 ? 2 : span <= 100 ? 10 : span <= 500 ? 50 : span <= 1000 ? 100 : 250;
    // Integer division rounds the first tick up to a multiple of xStep: levels 2 to 2020 have a
    // step of 250, and (2 + 249) / 250 * 250 starts at 250.
    for (int v = (minLevel + xStep - 1) / xStep * xStep; v <= maxLevel; v += xStep) {
        svg << "<line x1=\"" << px(v) << "\" y1=\"" << kTop + plotH << "\" x2=\"" << px(v) << "\" y2=\""
            << kTop + plotH + 5 << "\" stroke=\"#444\"/>\n"
            << "<text x=\"" << px(v) << "\" y=\"" << kTop + plotH + 20
            << "\" text-anchor=\"middle\" fill=\"#444\">" << v << "</text>\n";
    }
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << kTop + plotH << "\" x2=\"" << kW - kRight << "\" y2=\""
        << kTop + plotH << "\" stroke=\"#444\"/>\n"
        << "<line x1=\"" << kLeft << "\" y1=\"" << kTop << "\" x2=\"" << kLeft << "\" y2=\"" << kTop + plotH
        << "\" stroke=\"#444\"/>\n"
        << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kH - 16
        << "\" text-anchor=\"middle\" fill=\"#222\">level number</text>\n"
        << "<text transform=\"translate(20 " << kTop + plotH / 2
        << ") rotate(-90)\" text-anchor=\"middle\" fill=\"#222\">"
        << (measured ? "difficulty (optimal pours + 10 \u00d7 dead ends)" : "optimal pours") << "</text>\n";

    // The target: one thin line for each step of the saw-tooth (level numbers alike modulo 10), so the
    // rise and the tooth both show.
    std::vector<const LevelTools::LevelCheck*> targeted;
    for (const auto& l : levels)
        if (l.target >= 0) targeted.push_back(&l);
    // A polyline joins its points in the order given, so levels passed in another order would make
    // the line double back. The pointers refer into `levels`, which stays unchanged during the
    // call.
    std::sort(targeted.begin(), targeted.end(), [](auto* a, auto* b) { return a->number < b->number; });
    for (int step = 0; step < 10; ++step) {
        std::ostringstream points;
        points.setf(std::ios::fixed);
        points.precision(1);
        int count = 0;
        for (const auto* l : targeted)
            if (l->number % 10 == step) {
                points << px(l->number) << ',' << py(l->target) << ' ';
                ++count;
            }
        // A single point has no line to draw.
        if (count >= 2)
            svg << "<polyline fill=\"none\" stroke=\"#f0a030\" stroke-width=\"1\" points=\"" << points.str()
                << "\"/>\n";
    }
    // The levels: peaks red, the rests after them green, the others blue.
    const char* const groups[3][2] = {{"#2f7fd1", "other"}, {"#d1452f", "peak"}, {"#2a9d4a", "rest"}};
    // Later groups are painted over earlier ones, so peak and rest dots stay visible among the
    // more numerous others.
    for (int g = 0; g < 3; ++g) {
        svg << "<g fill=\"" << groups[g][0] << "\" fill-opacity=\"0.7\">\n";
        for (const auto& l : levels) {
            if (ValueOf(l) < 0) continue;
            const bool peak = l.target >= 0 && DifficultyCurve::IsPeak(l.number);
            const bool rest = l.target >= 0 && l.number % 10 == 0;
            // A level is drawn when both tests agree with the group: group 0 takes those that are
            // neither peak nor rest, including levels without a target.
            if ((g == 1) != peak || (g == 2) != rest) continue;
            svg << "<circle cx=\"" << px(l.number) << "\" cy=\"" << py(ValueOf(l)) << "\" r=\"1.8\"/>\n";
        }
        svg << "</g>\n";
    }
    if (!targeted.empty()) {
        const double x = kLeft + 14, y = kTop + 14;
        svg << "<line x1=\"" << x << "\" y1=\"" << y << "\" x2=\"" << x + 24 << "\" y2=\"" << y
            << "\" stroke=\"#f0a030\" stroke-width=\"2\"/>\n"
            << "<text x=\"" << x + 30 << "\" y=\"" << y + 4 << "\" fill=\"#444\">target</text>\n";
        // Legend rows sit 18 units apart below the target entry, whose y is 78: 96, 114 and 132.
        for (int g = 0; g < 3; ++g)
            svg << "<circle cx=\"" << x + 12 << "\" cy=\"" << y + 18 * (g + 1) << "\" r=\"4\" fill=\""
                << groups[g][0] << "\"/>\n<text x=\"" << x + 30 << "\" y=\"" << y + 18 * (g + 1) + 4
                << "\" fill=\"#444\">"
                << (g == 0   ? "levels"
                    : g == 1 ? "peak levels (HARD)"
                             : "rest levels")
                << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}
