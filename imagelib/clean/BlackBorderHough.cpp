// CEraseBlackBorder::EraseHugeBlackEdge: the wide black edge of one side, found as a straight
// line.  Along sampled columns (top, bottom) or rows (right, left), the black runs that start at
// the image edge, or are long, and end inside the outer tenth of the page vote with their inner
// end into a Hough accumulator; the fullest cell, when it has enough votes, is the border line.
//
// The accumulator's angles are spread evenly over the side's range and miss the exact right
// angle by a fraction of a step, so the votes of a perfectly straight (untilted) edge scatter
// over neighbouring one-pixel cells and may not reach the side's count.  Such an edge is then
// taken from the votes themselves: when three neighbouring positions across the side hold
// enough votes, the line runs straight along the innermost of them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imagelib/clean/BlackBorderRows.h"
#include "imagelib/clean/EraseBlackBorder.h"
#include "imagelib/geometry/Hough.h"

namespace {

constexpr double kPi = 3.1415926535;
constexpr int kAngleSteps = 800;
constexpr int kLongRun = 11;  // a run this long votes wherever it starts

struct SideRule {
    double firstAngle, lastAngle;
    int distanceBins;  // 0: one bin per pixel
    int votesNeeded;
    int shift;         // moves the line inwards
};

// Sides 0 top, 1 right, 2 bottom, 3 left.
constexpr SideRule kSides[4] = {
    {kPi / 3, 2 * kPi / 3, 1200, 300, 10},
    {-kPi / 3, kPi / 3, 0, 120, -5},
    {kPi / 3, 2 * kPi / 3, 1200, 300, -5},
    {-kPi / 3, kPi / 3, 1200, 120, 10},
};

tagPOINT Point(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

// The inner ends of the runs along one line of pixels, walked from the edge inwards.  black(i)
// reads the i-th pixel from the edge (i < length); a run must start within `reach` pixels of the
// edge and end (first pixel after it) within `reach` as well; runs are followed at most up to
// `follow`.  Each qualifying run reports its end through vote(end).
template <typename Black, typename Vote>
void WalkRuns(int64_t length, int64_t reach, int64_t follow, Black black, Vote vote) {
    int64_t i = 0;
    for (;;) {
        while (i <= reach && i < length && !black(i)) ++i;
        if (i > reach || i >= length) return;
        const int64_t start = i;
        while (i < length && i <= follow && black(i)) ++i;
        if (i > reach) return;
        if (start == 0 || i - start >= kLongRun) vote(i);
    }
}

// The straight line the votes hold, as described above: the position across the side (row for
// top and bottom, column for right and left) of the innermost vote of the fullest window of
// three neighbouring positions, or -1 when no window has `needed` votes.  inwardUp: the page
// lies towards larger positions (top and left sides).
int64_t StraightLine(const std::vector<int>& votes, int needed, bool inwardUp) {
    const int64_t n = static_cast<int64_t>(votes.size());
    int best = 0;
    int64_t line = -1;
    for (int64_t p = 0; p < n; ++p) {
        int sum = 0;
        for (int64_t q = p; q < std::min(p + 3, n); ++q) sum += votes[q];
        if (sum < needed || sum <= best) continue;
        best = sum;
        if (inwardUp) {
            for (int64_t q = std::min(p + 2, n - 1); q >= p; --q)
                if (votes[q] > 0) {
                    line = q;
                    break;
                }
        } else {
            for (int64_t q = p; q < std::min(p + 3, n); ++q)
                if (votes[q] > 0) {
                    line = q;
                    break;
                }
        }
    }
    return line;
}

}  // namespace

int CEraseBlackBorder::EraseHugeBlackEdge(int side) {
    if (side < 0 || side > 3) return 1;
    if (!HasPixels()) return 0;
    blackborder::Rows rows(*m_pSource);
    const int64_t w = rows.width, h = rows.height;
    const SideRule& rule = kSides[side];
    const double diagonal = std::sqrt(static_cast<double>(w * w + h * h));
    CHough hough;
    if (!hough.Init(kAngleSteps, rule.distanceBins, diagonal, rule.firstAngle, rule.lastAngle)) return 0;
    // Votes by position across the side, for an edge the accumulator cannot see.
    std::vector<int> across(static_cast<size_t>(side == 0 || side == 2 ? h : w), 0);
    auto vote = [&](int64_t x, int64_t y) {
        hough.AddPoint(Point(x, y));
        ++across[static_cast<size_t>(side == 0 || side == 2 ? y : x)];
    };

    if (side == 0 || side == 2) {
        // Four columns of every eight between a sixteenth of the width and fifteen sixteenths.
        const int64_t reach = side == 0 ? h / 10 : h - 1 - h * 9 / 10;
        for (int64_t x = w / 16; x < 15 * w / 16; ++x) {
            if ((x & 7) > 3) continue;
            if (side == 0) {
                WalkRuns(h, reach, h / 5, [&](int64_t i) { return rows.IsBlack(x, i); },
                         [&](int64_t end) { vote(x, end); });
            } else {
                WalkRuns(h, reach, h - 1, [&](int64_t i) { return rows.IsBlack(x, h - 1 - i); },
                         [&](int64_t end) { vote(x, h - 1 - end); });
            }
        }
    } else {
        // Every eighth row between a tenth of the height and nine tenths.
        const int64_t reach = side == 3 ? w / 10 : w - 1 - w * 9 / 10;
        for (int64_t y = h / 10; y < h * 9 / 10; y += 8) {
            if (side == 3) {
                WalkRuns(w, reach, w, [&](int64_t i) { return rows.IsBlack(i, y); },
                         [&](int64_t end) { vote(end, y); });
            } else {
                WalkRuns(w, reach, w - 1, [&](int64_t i) { return rows.IsBlack(w - 1 - i, y); },
                         [&](int64_t end) { vote(w - 1 - end, y); });
            }
        }
    }

    double theta = 0, rho = 0;
    int start = 0, end = 0;
    if (hough.GetPeak(theta, rho) < rule.votesNeeded) {
        const int64_t line = StraightLine(across, rule.votesNeeded, side == 0 || side == 3);
        if (line < 0) return 0;
        start = end = static_cast<int>(line + rule.shift);
    } else {
        rho += rule.shift;
        if (side == 0 || side == 2) {
            start = static_cast<int>(rho / std::sin(theta));
            end = static_cast<int>((rho - static_cast<double>(w - 1) * std::cos(theta)) / std::sin(theta));
        } else {
            start = static_cast<int>(rho / std::cos(theta));
            end = static_cast<int>((rho - static_cast<double>(h - 1) * std::sin(theta)) / std::cos(theta));
        }
    }
    m_nEdgeStart[side] = start;
    m_nEdgeEnd[side] = end;
    Erase(side, start, end);
    return 1;
}
