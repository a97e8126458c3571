// Edge Drawing line merging: chain merging of each list (EdgeDrawing) and pairwise merging of one
// list with a least-squares and gradient test (EdgeDrawingEX).
//
// The pairwise merge extends a line along its direction r (radians, y down): the factor of the
// line equation is tan(r), the slope of that direction.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "detect/EdgeDrawing.h"
#include "detect/LineRecords.h"

namespace {

// Used only to turn radians into degrees in DirectionOf.
constexpr double kPi = 3.14159265358979323846;
// Stands in for the direction of a line with equal x. Two such lines differ by 0, while an atan2
// result lies within -pi to pi and so differs from it by far more than the tolerance in MergeLine.
constexpr float kVerticalDirection = 2147483648.0f;

// Normalised stored angles for chain merging.
int NormaliseHorizontal(int a) {
    // Folds angles half a turn apart onto one number between -89 and 90, so that nearly horizontal
    // lines compare as close: 179 and 359 both become -1, which is 2 away from an angle of 1
    // instead of 178 or 358.
    if (a >= 271 && a <= 360) return a - 360;
    if (a >= 91 && a <= 270) return a - 180;
    return a;
}
// Folds the lower half turn onto the upper one, so that a line stored as 268 compares as 88. The
// jump lies at 0/180, away from the nearly vertical angles.
int NormaliseVertical(int a) { return (a >= 181 && a <= 359) ? a - 180 : a; }

// d (whole degrees) and r (radians) of a line, y down; a line with equal x has d = 90 and r set
// apart so that it agrees only with another such line.
void DirectionOf(const LINE_INFO& l, int& degrees, float& radians) {
    if (l.ptStart.x == l.ptEnd.x) {
        degrees = 90;
        radians = kVerticalDirection;
        return;
    }
    // The end points are taken in their stored order, so exchanging them turns the direction by
    // half a turn.
    radians = std::atan2(static_cast<float>(l.ptEnd.y - l.ptStart.y), static_cast<float>(l.ptEnd.x - l.ptStart.x));
    // The cast cuts toward zero: dx = 100 and dy = 5 give 0.04996 radians, 2.86 degrees, stored as
    // 2.
    degrees = static_cast<int>(static_cast<double>(radians * 180.0f) / kPi);
}

// Greedy chaining. Each unused line in list order starts a chain, which first grows from its end
// point and then from its start point, taking the candidate with the smallest gap each time. The
// gap formulas expect ptStart to have the smaller coordinate along the lines. The list is replaced
// by the chains that are long enough.
int ChainMerge(std::vector<LINE_INFO>& lines, bool horizontal) {
    // A line marked here neither starts nor joins another chain, even if the chain that took it is
    // dropped later for its length.
    std::vector<char> used(lines.size(), 0);
    std::vector<LINE_INFO> result;
    auto along = [horizontal](const tagPOINT& p) { return horizontal ? p.x : p.y; };
    auto across = [horizontal](const tagPOINT& p) { return horizontal ? p.y : p.x; };
    auto normalise = [horizontal](int a) { return horizontal ? NormaliseHorizontal(a) : NormaliseVertical(a); };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        used[i] = 1;
        // Candidates are compared with the angle of the first line, not with the last one added,
        // so a chain cannot bend further and further through many small turns.
        const int g = normalise(lines[i].nAngle);
        tagPOINT end = lines[i].ptEnd, start = lines[i].ptStart;
        // Pass 0 moves the end forward and pass 1 moves the start backward. Each round of the
        // inner loop marks one more line as used, so it must stop.
        for (int direction = 0; direction < 2; ++direction) {
            for (;;) {
                size_t best = lines.size();
                int64_t bestGap = 0;
                for (size_t k = 0; k < lines.size(); ++k) {
                    if (used[k] || std::abs(normalise(lines[k].nAngle) - g) > 14) continue;
                    const tagPOINT& near = direction == 0 ? lines[k].ptStart : lines[k].ptEnd;
                    const tagPOINT& from = direction == 0 ? end : start;
                    // The facing end points may lie at most 2 pixels apart across the lines.
                    if (std::llabs(across(near) - across(from)) > 2) continue;
                    // Positive for a hole and negative for an overlap. With end at 100, a line
                    // starting at 110 has gap 10 and one starting at 85 has gap -15. The second
                    // wins, being the smaller, and overlaps beyond 20 are passed over.
                    const int64_t gap = direction == 0 ? along(near) - along(end) : along(start) - along(near);
                    if (gap < -20) continue;
                    // The strict comparison leaves the earlier line in the list as the choice when
                    // gaps are equal.
                    if (best == lines.size() || gap < bestGap) {
                        best = k;
                        bestGap = gap;
                    }
                }
                // Testing the smallest gap is enough: if it reaches 30, no other candidate can be
                // closer.
                if (best == lines.size() || bestGap >= 30) break;
                used[best] = 1;
                if (direction == 0) {
                    end = lines[best].ptEnd;
                } else {
                    start = lines[best].ptStart;
                }
            }
        }
        // Length is judged on the whole chain, so short pieces survive if together they span at
        // least 51. A line that found no partner must reach the same length alone.
        if (SegmentLength(start, end) >= 51) {
            LINE_INFO chained;
            chained.ptStart = start;
            chained.ptEnd = end;
            // The angle of the first line is kept and not recomputed from the new end points.
            chained.nAngle = lines[i].nAngle;
            result.push_back(chained);
        }
    }
    lines.swap(result);
    return 1;
}

void OrderByX(LINE_INFO& l) {
    if (l.ptStart.x > l.ptEnd.x) std::swap(l.ptStart, l.ptEnd);
}
void OrderByY(LINE_INFO& l) {
    if (l.ptStart.y > l.ptEnd.y) std::swap(l.ptStart, l.ptEnd);
}

}  // namespace

int CEdgeDrawing::qxmergeHorLineBase(std::vector<LINE_INFO>& lines) { return ChainMerge(lines, true); }
int CEdgeDrawing::qxmergeVerLineBase(std::vector<LINE_INFO>& lines) { return ChainMerge(lines, false); }

// Tries pairs in list order until one merges, then starts over. The answer is 0 only when there is
// no usable gradient; 1 does not tell whether anything merged. The merged line goes to the back of
// the list and can merge again.
int CEdgeDrawing::MergeHorOrVerLine(const uint16_t* gradient, int width, int height, bool horizontal) {
    if (gradient == nullptr || width < 1 || height < 1) return 0;
    std::vector<LINE_INFO>& lines = horizontal ? m_vecHorLine : m_vecVerLine;
    // Every merge removes a line, so at most size - 1 passes merge.
    bool merged = true;
    while (merged && lines.size() >= 2) {
        merged = false;
        for (size_t i = 0; i < lines.size() && !merged; ++i) {
            for (size_t j = i + 1; j < lines.size() && !merged; ++j) {
                LINE_INFO result;
                if (MergeLine(result, lines[i], lines[j], gradient, width, height)) {
                    // The higher index j goes first, since erasing i would shift it. The indices
                    // are stale afterwards, so merged ends both loops.
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    lines.push_back(result);
                    merged = true;
                }
            }
        }
    }
    return 1;
}

// Runs the tests from cheap to costly: direction, common straight line, then edge pixels in the
// gap. The lines are copies, because MergeLineOperate reorders them, so a refusal leaves the
// caller's list as it was.
bool CEdgeDrawing::MergeLine(LINE_INFO& result, LINE_INFO a, LINE_INFO b, const uint16_t* gradient, int width,
                             int height) {
    int da, db;
    float ra, rb;
    DirectionOf(a, da, ra);
    DirectionOf(b, db, rb);
    // The radian limit is about 3.003 degrees and catches what whole degrees hide. Directions are
    // compared without wrapping, so both lines have to run the same way.
    if (std::abs(da - db) > 3 || std::fabs(ra - rb) > 0.05240778f) return false;
    std::vector<tagPOINT> points = {a.ptStart, a.ptEnd, b.ptStart, b.ptEnd};
    DataDenoise(points);
    LineEquation equation;
    double residual = 0.0;
    LeastSquareLineFit(equation, residual, points, {});
    // The residual is a sum over the four end points, not a mean. With x 0, 50, 60, 110 and y 10,
    // 10, 12, 12 it is about 1.64 and the pair is refused; a step of one pixel gives 0.41 and
    // passes. Points without spread in x keep a residual of 0.
    if (equation.nType == 2 || residual > 1.5) return false;
    LINE_INFO gap;
    // The gap runs from the end of the line that starts further left to the start of the other.
    if (a.ptStart.x > b.ptStart.x) {
        gap.ptStart = b.ptEnd;
        gap.ptEnd = a.ptStart;
    } else {
        gap.ptStart = a.ptEnd;
        gap.ptEnd = b.ptStart;
    }
    if (!LineIsGradientSubSet(gap, gradient, width, height)) return false;
    return MergeLineOperate(result, a, b);
}

// Levels a single outlier among four end points before the fit: y values 10, 10, 11, 10 all become
// 10. The x values are tried only when no three y values agree. Any other number of points is left
// alone.
void CEdgeDrawing::DataDenoise(std::vector<tagPOINT>& points) {
    if (points.size() < 3) return;
    auto snap = [&](auto field) {
        // Returns true when all are equal or three of them were (the odd one then joins them).
        for (size_t odd = 0; odd < points.size(); ++odd) {
            int64_t value = 0;
            bool first = true, same = true;
            for (size_t k = 0; k < points.size(); ++k) {
                if (k == odd) continue;
                if (first) {
                    value = field(points[k]);
                    first = false;
                } else if (field(points[k]) != value) {
                    same = false;
                }
            }
            if (same) {
                // The accessor returns a reference, so this writes straight into the point.
                field(points[odd]) = value;
                return true;
            }
        }
        return false;
    };
    if (points.size() != 4) return;
    if (!snap([](tagPOINT& p) -> int64_t& { return p.y; })) snap([](tagPOINT& p) -> int64_t& { return p.x; });
}

// Weighted fit of y on x by means and variance. For (0,1) and (2,5) the variance is 1 and the
// covariance 2, giving slope 2 and intercept 1. An ordinary fit does not write nType, so the
// caller has to pass a fresh equation; with no points the equation stays untouched.
void CEdgeDrawing::LeastSquareLineFit(LineEquation& equation, double& residual, std::vector<tagPOINT> points,
                                      std::vector<float> weights) {
    residual = 0.0;
    if (points.empty()) return;
    if (points.size() == 1) {
        equation.dSlope = 0.0;
        equation.dIntercept = 0.0;
        equation.nType = 2;
        return;
    }
    // Missing weights count as 1, and an empty list weighs all points equally.
    if (!weights.empty() && weights.size() < points.size()) weights.resize(points.size(), 1.0f);
    double T = 0.0, swx = 0.0, swy = 0.0, swxy = 0.0, swxx = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const float w = weights.empty() ? 1.0f : weights[i];
        const float x = static_cast<float>(points[i].x), y = static_cast<float>(points[i].y);
        T += w;
        swx += w * x;
        swy += w * y;
        swxy += w * x * y;
        swxx += w * x * x;
    }
    const double mx = swx / T;
    const double v = swxx / T - mx * mx;
    // Without spread in x the slope would divide by almost zero, so the line is reported as type 1
    // and the residual stays 0.
    if (std::fabs(v) < 1e-8) {
        equation.dSlope = 0.0;
        equation.dIntercept = 0.0;
        equation.nType = 1;
        return;
    }
    const double k = (swxy / T - mx * swy / T) / v;
    const double b = swy / T - k * mx;
    equation.dSlope = k;
    equation.dIntercept = b;
    for (size_t i = 0; i < points.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        const float diff = static_cast<float>(static_cast<double>(points[i].y) - (k * static_cast<double>(points[i].x) + b));
        residual += w * static_cast<double>(diff) * diff;
    }
}

bool CEdgeDrawing::LineIsGradientSubSet(const LINE_INFO& line, const uint16_t* gradient, int width, int height) {
    if (gradient == nullptr || width < 1 || height < 1) return false;
    int d;
    float r;
    DirectionOf(line, d, r);
    std::vector<tagPOINT> points;
    // The degree test also catches lines that are vertical only after cutting: dx = -1 and dy =
    // 100 give 90.57, stored as 90.
    if (line.ptStart.x == line.ptEnd.x || d == 90) {
        LineSlopeVerHand(points, line, 20);
    } else {
        lineSlopeNoVerHand(points, std::tan(r), line, 20);
    }
    if (points.empty()) return false;
    size_t hits = 0;
    for (const tagPOINT& p : points) {
        if (p.x >= 0 && p.y >= 0 && p.x < width && p.y < height && gradient[p.y * width + p.x] != 0) ++hits;
    }
    // Strictly more than nine tenths must hit: 19 of 20 pass, 18 do not, and with ten points or
    // fewer every one must. Points outside the image count as misses.
    return 10 * hits > 9 * points.size();
}

// Samples rows at the x of ptStart. Offsets stop at len - 1, so the lowest row is left out and a
// line of zero length yields no points.
void CEdgeDrawing::LineSlopeVerHand(std::vector<tagPOINT>& points, const LINE_INFO& line, int count) {
    if (count <= 0) return;
    const int64_t len = std::llabs(line.ptEnd.y - line.ptStart.y);
    const int64_t y0 = std::min(line.ptStart.y, line.ptEnd.y);
    auto add = [&](int64_t offset) {
        tagPOINT p;
        p.x = line.ptStart.x;
        p.y = y0 + offset;
        points.push_back(p);
    };
    // Short lines take their first rows in order: with count 20, a length of 30 gives the top 20
    // rows. Beyond this limit more than half of the rows are always free, so the redrawing below
    // ends quickly.
    if (len <= 2 * count) {
        for (int64_t i = 0; i < std::min<int64_t>(len, count); ++i) add(i);
        return;
    }
    std::vector<char> drawn(static_cast<size_t>(len), 0);
    int taken = 0;
    while (taken < count) {
        const int64_t offset = static_cast<int64_t>(m_random() % static_cast<uint64_t>(len));
        if (drawn[offset]) continue;
        drawn[offset] = 1;
        add(offset);
        ++taken;
    }
}

// Samples columns, both ends included, and computes y from the slope. Fewer than count points, or
// none, may come back.
void CEdgeDrawing::lineSlopeNoVerHand(std::vector<tagPOINT>& points, float slope, const LINE_INFO& line, int count) {
    points.clear();
    if (count <= 0) return;
    const int64_t x0 = std::min(line.ptStart.x, line.ptEnd.x);
    const int64_t e = std::llabs(line.ptStart.x - line.ptEnd.x) + 1;
    const int64_t ymin = std::min(line.ptStart.y, line.ptEnd.y), ymax = std::max(line.ptStart.y, line.ptEnd.y);
    auto tryColumn = [&](int64_t x) {
        const int64_t y = static_cast<int64_t>(CalLineEquationY(slope, static_cast<float>(x), line.ptStart));
        // Rounding or a steep slope can carry y out of the span of the end points; such a column
        // gives no point.
        if (y < ymin || y > ymax) return false;
        tagPOINT p;
        p.x = x;
        p.y = y;
        points.push_back(p);
        return true;
    };
    if (e < 2 * count) {
        for (int64_t i = 0; i < std::min<int64_t>(e, count); ++i) tryColumn(x0 + i);
        return;
    }
    std::vector<char> drawn(static_cast<size_t>(e), 0);
    int misses = 0, tried = 0;
    // Stops at three columns without a point, or when all columns have been tried. Repeated draws
    // count as neither.
    while (static_cast<int>(points.size()) < count && misses < 3 && tried < e) {
        const int64_t offset = static_cast<int64_t>(m_random() % static_cast<uint64_t>(e));
        if (drawn[offset]) continue;
        drawn[offset] = 1;
        ++tried;
        if (!tryColumn(x0 + offset)) ++misses;
    }
}

float CEdgeDrawing::CalLineEquationY(float slope, float x, tagPOINT point) {
    return static_cast<float>(point.y) + slope * (x - static_cast<float>(point.x));
}

// Extends the longer line to cover the other one. Both arguments may come back reordered and
// exchanged, and result stays empty when the answer is false.
bool CEdgeDrawing::MergeLineOperate(LINE_INFO& result, LINE_INFO& a, LINE_INFO& b) {
    OrderByX(a);
    OrderByX(b);
    if (a.ptStart.x > b.ptStart.x) std::swap(a, b);
    result = LINE_INFO{};
    auto length = [](const LINE_INFO& l) {
        const double dx = static_cast<double>(l.ptEnd.x - l.ptStart.x), dy = static_cast<double>(l.ptEnd.y - l.ptStart.y);
        // Lengths are cut to whole pixels, so a difference within the same pixel is a tie, and a
        // tie keeps the line that starts further left.
        return static_cast<int>(static_cast<float>(std::sqrt(dx * dx + dy * dy)));
    };
    LINE_INFO kept = length(b) > length(a) ? b : a;
    LINE_INFO other = length(b) > length(a) ? a : b;
    if (!LineMerge(kept, other)) return false;
    result = kept;
    return true;
}

// Moves one end of kept out to the matching end of other. kept is changed even when the answer is
// false, so it may be used only after true.
bool CEdgeDrawing::LineMerge(LINE_INFO& kept, LINE_INFO& other) {
    int d;
    float r;
    DirectionOf(kept, d, r);
    if (kept.ptStart.x == kept.ptEnd.x || d == 90) {
        OrderByY(kept);
        OrderByY(other);
        // Only y moves here, so the line keeps its own x values.
        if (kept.ptEnd.y > other.ptEnd.y) {
            kept.ptStart.y = other.ptStart.y;
        } else {
            kept.ptEnd.y = other.ptEnd.y;
        }
        return true;
    }
    // Exchanging the end points does not change the tangent, so the slope can be taken before the
    // ordering.
    const float slope = std::tan(r);
    OrderByX(kept);
    OrderByX(other);
    if (kept.ptStart.x < other.ptStart.x) {
        // The new end follows the slope of kept, not the end point of other. For kept
        // (0,10)-(100,12) and an other ending at x = 160, y is 13.2, cut to 13, and the merge
        // holds if other ends at y 11 to 15.
        const int64_t y = static_cast<int64_t>(CalLineEquationY(slope, static_cast<float>(other.ptEnd.x), kept.ptEnd));
        kept.ptEnd.x = other.ptEnd.x;
        kept.ptEnd.y = y;
        return std::llabs(y - other.ptEnd.y) < 3;
    }
    const int64_t y = static_cast<int64_t>(CalLineEquationY(slope, static_cast<float>(other.ptStart.x), kept.ptStart));
    kept.ptStart.x = other.ptStart.x;
    kept.ptStart.y = y;
    return std::llabs(y - other.ptStart.y) < 3;
}
