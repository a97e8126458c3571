// Side lines of an identity card ranked around the rectangle that encloses its text, the test
// for the two label rows of a card back, and three small helpers of the text-line roads: a side
// line made from a rectangle's edge, points moved by a rectangle's origin, text heights.
//
// Sides are 1 left, 2 right, 3 top, 4 bottom.  mid x and mid y halve the sums of the end points
// by a shift.  A line's score is the int after its length (LineScore).
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"

namespace {

int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) >> 1; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) >> 1; }

// Whether a line beside the rectangle (mid a before from or after to) reaches too far away
// along the rectangle's edge: its whole extent [lo, hi] outside, or its mid more than m away.
bool FarAlongEdge(int64_t midA, int64_t lo, int64_t hi, int64_t from, int64_t to, int64_t m) {
    if (midA < from && (from > hi || from - midA > m)) return true;
    if (midA > to && (to < lo || midA - to > m)) return true;
    return false;
}

}  // namespace

bool CConfirmRURuzuCorners::SelectLineForRURuzu(Lines& lines, tagRECT text, int side) {
    if (lines.empty()) return false;
    Lines all;
    all.swap(lines);
    if (side < 1 || side > 4) return false;
    const tagRECT& R = text;
    const int Wr = static_cast<int>(R.right - R.left), Hr = static_cast<int>(R.bottom - R.top);
    const int Wr8 = Wr >> 3, Wr4 = Wr >> 2, Hr4 = Hr >> 2;
    const bool vertical = side <= 2;
    for (LIINE_INFO line : all) {
        const int64_t mx = MidX(line), my = MidY(line);
        int64_t f = 0;
        switch (side) {
            case 1: f = R.left - mx + 10; break;
            case 2: f = mx - R.right + 10; break;
            case 3: f = R.top - my + 10; break;
            default: f = my - R.bottom + 10; break;
        }
        if (f < 0 || line.nLength < Wr8) continue;
        if (vertical) {
            const int64_t lo = std::min(line.ptStart.y, line.ptEnd.y), hi = std::max(line.ptStart.y, line.ptEnd.y);
            if (FarAlongEdge(my, lo, hi, R.top, R.bottom, Hr4)) continue;
        } else {
            const int64_t lo = std::min(line.ptStart.x, line.ptEnd.x), hi = std::max(line.ptStart.x, line.ptEnd.x);
            if (FarAlongEdge(mx, lo, hi, R.left, R.right, Wr4)) continue;
        }
        int factor;
        if (vertical) {
            factor = line.nLength > 1.2 * Wr ? 40 : 20;
        } else {
            factor = line.nLength <= (side == 3 ? 1.2 : 1.3) * Wr ? 40 : 20;
        }
        const int32_t term = corners::Mul32((vertical ? Wr4 : Hr4) - static_cast<int32_t>(f), 40);
        LineScore(line) = static_cast<int32_t>(static_cast<uint32_t>(corners::Mul32(factor, line.nLength)) +
                                               static_cast<uint32_t>(term) - 400u);
        lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), reSort_line_score);
    return !lines.empty();
}

// The two label rows of a card back: rows of at least 7 blocks whose middle block lies in the
// lower third (upright) or, when allowed, the upper third (turned).  Answers 0 upright, 2 turned or
// -1.  With lowerMustPair the turned test runs only when the lower third held exactly two rows.
int CConfirmRURuzuCorners::LabelRowsTurn(const TextRows& rows, tagRECT rect, bool turned, bool lowerMustPair) {
    const int third = static_cast<int>(rect.bottom - rect.top) / 3;
    auto collect = [&rows](auto qualifies) {
        TextRows picked;
        for (const std::vector<tagRECT>& row : rows)
            if (row.size() >= 7 && qualifies(row[row.size() / 2])) picked.push_back(row);
        return picked;
    };
    TextRows lower = collect([&](const tagRECT& m) { return m.bottom >= rect.bottom - third; });
    if (lower.size() == 2 && IsCardBack(lower, 0)) return 0;
    if (!turned || (lowerMustPair && lower.size() != 2)) return -1;
    TextRows upper = collect([&](const tagRECT& m) { return m.top <= rect.top + third; });
    if (upper.size() == 2 && IsCardBack(upper, 1)) return 2;
    return -1;
}

bool CConfirmRURuzuCorners::IsCardBackEx(TextRows rows, tagRECT region, bool turned) {
    const int direct = LabelRowsTurn(rows, region, turned, false);
    if (direct < 0) return false;
    m_nDirect = direct;
    return true;
}

bool CConfirmRURuzuCorners::IsCardBack(TextRows& rows, tagRECT rect, bool turned) {
    const int direct = LabelRowsTurn(rows, rect, turned, true);
    if (direct < 0) return false;
    m_nDirect = direct;
    return true;
}

bool CConfirmRURuzuCorners::IsCardBack(TextRows& rows, int direction) {
    if (direction != 0 && direction != 1) return false;
    const bool upright = direction == 0;
    // The leading run of close blocks of each row: its first and last block.
    std::vector<std::vector<tagRECT>> runs;
    for (std::vector<tagRECT>& row : rows) {
        std::sort(row.begin(), row.end(), upright ? CompareLeft : CompareRight);
        std::vector<tagRECT> run;
        const size_t n = row.size();
        if (n >= 2) {
            const int64_t b = (row[n / 2].bottom - row[n / 2].top) / 2;
            for (size_t k = 0; k + 1 < n; ++k) {
                if (run.empty()) {
                    const int64_t gap = upright ? row[k + 1].left - row[k].right : row[k].left - row[k + 1].right;
                    if (gap < b) run.push_back(row[k]);
                } else {
                    // Measured against the row's block at the run's size - 1: the run's last
                    // block when the run began with the row's first block.
                    const tagRECT& last = row[run.size() - 1];
                    const int64_t gap = upright ? row[k].left - last.right : last.left - row[k].right;
                    if (gap < b) run.push_back(row[k]);
                }
                if (run.size() > 5) return false;
            }
        }
        runs.push_back(run);
    }
    if (runs.size() < 2 || runs[0].size() < 2 || runs[1].size() < 2) return false;
    const tagRECT &a0 = runs[0].front(), &a1 = runs[0].back(), &b0 = runs[1].front(), &b1 = runs[1].back();
    if (upright) return std::llabs(a0.left - b0.left) <= 9 && std::llabs(a1.right - b1.right) <= 9;
    return std::llabs(a0.right - b0.right) <= 9 && std::llabs(a1.left - b1.left) <= 9;
}

bool CConfirmRURuzuCorners::SetEdgeLineInfo(LIINE_INFO& line, int side, const tagRECT& rect) {
    LineScore(line) = 10000;
    switch (side) {
        case 1:
        case 2: {
            const int64_t x = side == 1 ? rect.left : rect.right;
            line.ptStart = tagPOINT{x, rect.top};
            line.ptEnd = tagPOINT{x, rect.bottom};
            line.nAngle = 90;
            line.nLength = static_cast<int>(rect.bottom - rect.top);
            break;
        }
        case 3:
        case 4: {
            const int64_t y = side == 3 ? rect.top : rect.bottom;
            line.ptStart = tagPOINT{rect.left, y};
            line.ptEnd = tagPOINT{rect.right, y};
            line.nAngle = 0;
            line.nLength = static_cast<int>(rect.right - rect.left);
            break;
        }
        default:
            return false;
    }
    line.nExtra2 = 0;
    return true;
}

bool CConfirmRURuzuCorners::ReCalCrossPointPos(tagPOINT& a, tagPOINT& b, tagPOINT& c, tagPOINT& d,
                                               const tagRECT& rect) {
    for (tagPOINT* p : {&a, &b, &c, &d}) {
        p->x += rect.left;
        p->y += rect.top;
    }
    return true;
}

void CConfirmRURuzuCorners::CalTextLineHeight(std::vector<tagRECT> rects, int& maxHeight, int& minHeight,
                                              int& meanHeight, std::vector<int>& kept, bool filter, float factor) {
    maxHeight = minHeight = meanHeight = 0;
    kept.clear();
    if (rects.empty()) return;
    auto height = [](const tagRECT& r) { return static_cast<int>(r.bottom - r.top); };
    if (rects.size() == 1) {
        maxHeight = minHeight = meanHeight = height(rects[0]);
        return;
    }
    int64_t sum = 0;
    maxHeight = minHeight = height(rects[0]);
    for (const tagRECT& r : rects) {
        maxHeight = std::max(maxHeight, height(r));
        minHeight = std::min(minHeight, height(r));
        sum += height(r);
    }
    meanHeight = static_cast<int>(sum / static_cast<int64_t>(rects.size()));
    if (!filter) return;
    const int t = corners::TruncToInt(static_cast<float>(meanHeight) * factor);
    int64_t keptSum = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const int h = height(rects[i]);
        if (t <= h && h < maxHeight) {
            kept.push_back(static_cast<int>(i));
            keptSum += h;
        }
    }
    meanHeight = kept.empty() ? 0 : static_cast<int>(keptSum / static_cast<int64_t>(kept.size()));
}
