// The still-image road: side lines around the card rectangle, scored per side, paired into
// nearly parallel opposite sides, combined into sets of four, the best set that closes into a
// card of the expected size and aspect turned into corners; the per-kind checks follow.
//
// Side lists travel left, top, right, bottom.  After scoring, a kept line's angle field holds its
// deviation (degrees) from the side's ideal direction and its score field the score.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"
#include "corners/CornerPorts.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace {

// Named views of the four-line set's measures.
int& AngleSpread(FOUR_LIINES& set) { return set.nExtra4; }
// Set to 1 or 0 by VsSelectBestLines for each set it tests.
int& ValidFlag(FOUR_LIINES& set) { return set.nExtra5; }

// The four sides are useless apart, so one empty list stops the stages that call this.
bool AllFilled(const CConfirmRURuzuCorners::Lines& a, const CConfirmRURuzuCorners::Lines& b,
               const CConfirmRURuzuCorners::Lines& c, const CConfirmRURuzuCorners::Lines& d) {
    return !a.empty() && !b.empty() && !c.empty() && !d.empty();
}

tagPOINT MidPoint(const LIINE_INFO& line) {
    return tagPOINT{(line.ptStart.x + line.ptEnd.x) / 2, (line.ptStart.y + line.ptEnd.y) / 2};
}

}  // namespace

// Runs the whole search and returns the code of the first stage that fails: -101 image under 101
// pixels, -104 lines, -129 text layout, -115 no valid set of four. Otherwise the per-kind check
// decides the result.
int CConfirmRURuzuCorners::VsFindCorners(CRawImage& image, tagRECT card, bool direction, int kind, int sideMode) {
    if (image.IsEmpty() || image.m_nWidth < 101 || image.m_nHeight < 101) return -101;
    VsGetMaxMinRegions(image, card);
    CRawImage grey;
    VsGetGrayImg(image, grey, kind);
    Lines left, top, right, bottom;
    if (!VsDetectSideLine(grey, card, kind, left, top, right, bottom)) return -104;
    VsFilterByLength(left, top, right, bottom);
    // The length filter can empty a side that detection had filled, hence this second test.
    if (!AllFilled(left, top, right, bottom)) return -104;
    CRawImage crop;
    std::vector<tagRECT> components;
    TextRows lines;
    // Must run before VsSelectEdge: VsAutoLayout widens m_rcInner to take in the text, and lines
    // are scored by their distance from that rectangle. The length filter above has already used
    // the narrower one.
    if (kind != 0 && kind != 2) {
        grey.Crop(&crop, card);
        if (!VsAutoLayout(crop, components, lines)) return -129;
    }
    std::vector<FOUR_POINTS> candidates;
    if (!VsSelectEdge(card, left, top, right, bottom, candidates, kind)) return -115;
    if (kind == 2) return VsBCProcess(grey, m_rcCard, candidates, direction);
    // Identity cards get the original image, because CheckRcValid does its own conversion on the
    // crop.
    if (kind == 0) return VsRURuzuProcess(image, candidates, sideMode);
    return VsOthersProcess(crop, components, lines, candidates, kind, direction);
}

int CConfirmRURuzuCorners::VsGetGrayImg(CRawImage& image, CRawImage& grey, int kind) {
    // grey may hold an earlier frame: it is overwritten, or emptied when nothing converts.
    if (image.IsEmpty()) {
        grey.Unload();
    } else if (image.m_nBitCount == 1) {
        image.BinToGray(&grey);
    } else if (image.m_nBitCount == 8) {
        grey = image;
    } else if (image.m_nBitCount == 24) {
        const int filter = kind == 0 ? 15 : kind == 9 ? (bGrayMethodToggle ? 1 : 3) : -1;
        image.TrueColorToGray(&grey, filter);
    } else {
        grey.Unload();
    }
    // VsLines2Points clamps corners to this size, so this method has to run before any set is
    // measured.
    m_nImgWidth = image.m_nWidth;
    m_nImgHeight = image.m_nHeight;
    return 0;
}

bool CConfirmRURuzuCorners::VsDetectSideLine(CRawImage& grey, tagRECT card, int kind, Lines& left, Lines& top,
                                             Lines& right, Lines& bottom) {
    m_lineDetector.setXY_offScale(m_nXYOffScale);
    int status[4] = {0, 0, 0, 0};
    // Kind 2 uses one detector only and returns before the counter, so its results neither advance
    // nor reset DetectLine_count.
    if (kind == 2) return m_lineDetector.qxDetectCardLineBaseRNFALines(grey, card, left, top, right, bottom, status);
    // After two straight failures the third attempt uses Edge Drawing (and every fourth while
    // failures continue); a success starts the count again.
    const bool found =
        DetectLine_count == 2
            ? m_lineDetector.qxDetectCardLineBaseED(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, card, 0.5, left, top,
                                                    right, bottom, status)
            : m_lineDetector.qxDetectCardLineBaseRNFALines(grey, card, left, top, right, bottom, status);
    // With steady failures the counter runs 0, 1, 2, 3, 0, and the other detector is used whenever
    // it stands at 2.
    DetectLine_count = found ? 0 : (DetectLine_count + 1) % 4;
    return found;
}

// Drops lines shorter than a fifth of the inner rectangle along their side. An inner area of 500
// by 300 asks 100 pixels of top and bottom lines and 60 of left and right ones. If a side is
// already empty, nothing is changed.
void CConfirmRURuzuCorners::VsFilterByLength(Lines& left, Lines& top, Lines& right, Lines& bottom) {
    if (!AllFilled(left, top, right, bottom)) return;
    const int64_t iw = (m_rcInner.right - m_rcInner.left) / 5, ih = (m_rcInner.bottom - m_rcInner.top) / 5;
    auto keep = [](Lines& lines, int64_t minimum) {
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [minimum](const LIINE_INFO& l) { return l.nLength < minimum; }),
                    lines.end());
    };
    keep(left, ih);
    keep(right, ih);
    keep(top, iw);
    keep(bottom, iw);
}

// Scores the lines of one side and sorts them. Here side is 1 left, 2 right, 3 top, 4 bottom,
// which is not the order in which the lists travel. The list is emptied first, so an unknown side
// or a full rejection leaves it empty.
bool CConfirmRURuzuCorners::VsSelectScoreLine(tagRECT card, Lines& lines, int side) {
    Lines all;
    all.swap(lines);
    if (side < 1 || side > 4) return false;
    const tagRECT& o = m_rcOuter;
    const bool vertical = side <= 2;
    const int64_t ref = side == 1 ? m_rcInner.left : side == 2 ? m_rcInner.right : side == 3 ? m_rcInner.top
                                                                                             : m_rcInner.bottom;
    for (LIINE_INFO line : all) {
        const tagPOINT& a = line.ptStart;
        const tagPOINT& b = line.ptEnd;
        // Both ends must lie within the outer rectangle; a line that merely crosses it is dropped,
        // not clipped.
        if (a.x < o.left || a.x > o.right || b.x < o.left || b.x > o.right) continue;
        if (a.y < o.top || a.y > o.bottom || b.y < o.top || b.y > o.bottom) continue;
        // Halves round down.
        const int64_t midX = (a.x + b.x) >> 1, midY = (a.y + b.y) >> 1;
        // The midpoint must also fall within the card's span along the side, which rules out lines
        // lying beyond a corner.
        if (vertical ? (midY < card.top || midY > card.bottom) : (midX < card.left || midX > card.right)) continue;
        const int dist = static_cast<int>(std::llabs(ref - (vertical ? midX : midY)));
        const int angle = line.nAngle;
        // Opposite directions count as the same line: a vertical one at 266 degrees deviates by 4,
        // a horizontal one at 358 by 2.
        const int dev = vertical ? std::min(std::abs(90 - angle), std::abs(270 - angle))
                                 : std::min({angle, 360 - angle, std::abs(180 - angle)});
        line.nAngle = dev;
        // Length 400, deviation 2 and distance 10 give 8000 - 400 - 500 = 7100. One degree thus
        // costs as much as 10 pixels of length, one pixel of distance as much as 2.5.
        LineScore(line) = static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<int64_t>(corners::Mul32(20, line.nLength)) - corners::Mul32(200, dev) - corners::Mul32(50, dist)));
        lines.push_back(line);
    }
    // VsFilterLinesByScore simply cuts the tail, so this order must put the best line first.
    std::sort(lines.begin(), lines.end(), reSort_line_score);
    return !lines.empty();
}

void CConfirmRURuzuCorners::VsFilterLinesByScore(Lines& lines) {
    const size_t n = lines.size();
    // Keeps one of 1, two of 2 or 3, and three of 4 or more. Including n in the minimum stops an
    // empty list from growing to one line.
    const size_t keep = std::min<size_t>({n / 2 + 1, n, 3});
    lines.resize(keep);
}

// Scores all sides before trimming any. On false at least one list is empty, which makes
// VsSelectByParallelLines produce nothing.
bool CConfirmRURuzuCorners::VsSelectLines(tagRECT card, Lines& left, Lines& top, Lines& right, Lines& bottom) {
    if (!AllFilled(left, top, right, bottom)) return false;
    if (!VsSelectScoreLine(card, left, 1) || !VsSelectScoreLine(card, right, 2) || !VsSelectScoreLine(card, top, 3) ||
        !VsSelectScoreLine(card, bottom, 4))
        return false;
    for (Lines* list : {&left, &right, &top, &bottom}) VsFilterLinesByScore(*list);
    return true;
}

// Pairs left with right and top with bottom, then joins each horizontal pair with each vertical
// one. With at most three lines per side this gives no more than 9 pairs each way and 81 sets.
void CConfirmRURuzuCorners::VsSelectByParallelLines(tagRECT, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                                    std::vector<FOUR_LIINES>& sets) {
    if (!AllFilled(left, top, right, bottom)) return;
    std::vector<std::pair<LIINE_INFO, LIINE_INFO>> vertical, horizontal;
    for (const LIINE_INFO& l : left)
        for (const LIINE_INFO& r : right)
            if (std::abs(l.nAngle - r.nAngle) <= 10) vertical.emplace_back(l, r);
    for (const LIINE_INFO& t : top)
        for (const LIINE_INFO& b : bottom)
            if (std::abs(t.nAngle - b.nAngle) <= 10) horizontal.emplace_back(t, b);
    if (vertical.empty() || horizontal.empty()) return;
    for (const auto& h : horizontal)
        for (const auto& v : vertical) {
            FOUR_LIINES set;
            // The order left, right, top, bottom is fixed; the corner and validity code index by
            // it.
            set.lines[0] = v.first;
            set.lines[1] = v.second;
            set.lines[2] = h.first;
            set.lines[3] = h.second;
            sets.push_back(set);
        }
}

// Checks that four lines close into a plausible card and, if so, fills in the set's measures and
// corners. It may swap line ends in the set even when it returns false.
bool CConfirmRURuzuCorners::VsCheck4LinesValid(FOUR_LIINES& set, tagRECT card) {
    LIINE_INFO& L = set.lines[0];
    LIINE_INFO& R = set.lines[1];
    LIINE_INFO& T = set.lines[2];
    LIINE_INFO& B = set.lines[3];
    // The corner test below relies on top and bottom lines running left to right, and left and
    // right lines running downwards.
    for (LIINE_INFO* h : {&T, &B})
        if (h->ptStart.x > h->ptEnd.x) std::swap(h->ptStart, h->ptEnd);
    for (LIINE_INFO* v : {&L, &R})
        if (v->ptStart.y > v->ptEnd.y) std::swap(v->ptStart, v->ptEnd);
    FOUR_POINTS c;
    VsLines2Points(set, c);
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    // Each corner must lie at or beyond the ends of its two lines, with 10 pixels of slack. A top
    // line starting at x = 100 needs a top left corner at x = 110 or less, so lines crossing well
    // inside each other are refused.
    if (!(TL.x <= T.ptStart.x + 10 && TL.y <= L.ptStart.y + 10 && TR.x >= T.ptEnd.x - 10 &&
          TR.y <= R.ptStart.y + 10 && BL.x <= B.ptStart.x + 10 && BL.y >= L.ptEnd.y - 10 &&
          BR.x >= B.ptEnd.x - 10 && BR.y >= R.ptEnd.y - 10))
        return false;
    // Distance from the shorter line's midpoint to the other line (equal lengths: the second's).
    auto across = [this](LIINE_INFO& first, LIINE_INFO& second) {
        const bool firstShorter = first.nLength < second.nLength;
        LIINE_INFO& from = firstShorter ? first : second;
        LIINE_INFO& to = firstShorter ? second : first;
        tagPOINT mid = MidPoint(from);
        return qxgetDistancePoint2Line(to.ptStart, to.ptEnd, mid);
    };
    const int dh = across(T, B), dw = across(L, R);
    const int cw = static_cast<int>(card.right - card.left), ch = static_cast<int>(card.bottom - card.top);
    // The division is done in floating point, so a zero height does not trap; the size test below
    // then rejects it for any card of positive height.
    set.fRatioDiff = static_cast<float>(std::fabs(m_fWHRatio - static_cast<double>(dw) / dh));
    // For a 400 by 250 card the width must be 300 to 500 and the height 188 to 312. The shape
    // counts too: if m_fWHRatio were 1.6, a 400 by 200 set would be off by 0.4 and fail.
    if (dw < 0.75 * cw || dw > 1.25 * cw || dh < 0.75 * ch || dh > 1.25 * ch || set.fRatioDiff > 0.3f) return false;
    AngleSpread(set) = std::abs(T.nAngle - B.nAngle) + std::abs(L.nAngle - R.nAngle);
    set.nLineSum = L.nLength + R.nLength + T.nLength + B.nLength;
    set.nPerimeter = SegmentLength(TL, TR) + SegmentLength(TL, BL) + SegmentLength(BL, BR) + SegmentLength(TR, BR);
    // Stored so that the winning set's corners need not be computed again.
    set.points = c;
    return true;
}

// Scores the valid sets and leaves only the best in sets, or none at all.
bool CConfirmRURuzuCorners::VsSelectBestLines(int, tagRECT card, std::vector<FOUR_LIINES>& sets) {
    if (sets.empty()) return false;
    std::vector<FOUR_LIINES> valid;
    for (FOUR_LIINES& set : sets) {
        ValidFlag(set) = VsCheck4LinesValid(set, card) ? 1 : 0;
        // The perimeter is a divisor below, so sets whose corners collapse into one point are
        // skipped.
        if (!ValidFlag(set) || set.nPerimeter < 1) continue;
        const double lengthTerm = static_cast<double>(corners::Mul32(set.nLineSum, 90)) / set.nPerimeter;
        const float ratioTerm = ((set.fRatioDiff * -3.0f) / 10.0f + 1.0f) * 10.0f;
        // The score is mostly how much of the outline the lines cover. Lines totalling 1040 on a
        // perimeter of 1300 give 72, and a ratio error of 0.1 adds 9.7. The largest error allowed,
        // 0.3, costs only 0.9.
        set.fScore = static_cast<float>(lengthTerm + ratioTerm);
        valid.push_back(set);
    }
    std::sort(valid.begin(), valid.end(), sort_score);
    // Only the front element survives, so sort_score has to order the best first.
    if (valid.size() > 1) valid.resize(1);
    sets.swap(valid);
    return !sets.empty();
}

bool CConfirmRURuzuCorners::VsLines2Points(FOUR_LIINES set, FOUR_POINTS& corners) {
    // Crossing left and right with the top, then with the bottom, yields top left, top right,
    // bottom left, bottom right, the order used for pt throughout.
    const LIINE_INFO* firsts[4] = {&set.lines[0], &set.lines[1], &set.lines[0], &set.lines[1]};
    const LIINE_INFO* seconds[4] = {&set.lines[2], &set.lines[2], &set.lines[3], &set.lines[3]};
    for (int i = 0; i < 4; ++i) {
        // Parallel lines give (0, -1) before the clamping below.
        int cx = 0, cy = -1;
        if (!corners::CrossLines(firsts[i]->ptStart, firsts[i]->ptEnd, seconds[i]->ptStart, seconds[i]->ptEnd, cx, cy)) {
            cx = 0;
            cy = -1;
        }
        int64_t x = cx, y = cy;
        // Corners outside the picture are pulled to its edge: in a 1000 pixel wide image x = 1012
        // becomes 999. The parallel case therefore ends at (0, 0).
        if (x < 0) x = 0;
        if (x > m_nImgWidth - 1) x = m_nImgWidth - 1;
        if (y < 0) y = 0;
        if (y > m_nImgHeight - 1) y = m_nImgHeight - 1;
        corners.pt[i] = tagPOINT{x, y};
    }
    return true;
}

// Appends the corners already stored in each set, which is valid only for sets that passed
// VsCheck4LinesValid.
bool CConfirmRURuzuCorners::VsLines2Points(std::vector<FOUR_LIINES> sets, std::vector<FOUR_POINTS>& corners) {
    for (const FOUR_LIINES& set : sets) corners.push_back(set.points);
    return !corners.empty();
}

// The results of the middle steps are not tested, because a failure shows up as empty lists or
// sets and ends in false at the last call.
bool CConfirmRURuzuCorners::VsSelectEdge(tagRECT card, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                         std::vector<FOUR_POINTS>& candidates, int kind) {
    if (!AllFilled(left, top, right, bottom)) return false;
    VsGetWHRatio(kind);
    VsSelectLines(card, left, top, right, bottom);
    std::vector<FOUR_LIINES> sets;
    VsSelectByParallelLines(card, left, top, right, bottom, sets);
    VsSelectBestLines(0, card, sets);
    return VsLines2Points(sets, candidates);
}

// Finds character-sized components and text lines in the card crop, then stretches m_rcInner to
// cover them. On false m_rcInner is untouched, though components and lines may already hold
// entries.
bool CConfirmRURuzuCorners::VsAutoLayout(CRawImage image, std::vector<tagRECT>& components, TextRows& lines) {
    if (image.IsEmpty()) return false;
    // The conversions chain: a 24-bit crop becomes grey and then binary, an 8-bit one needs only
    // the second step.
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 8) image.GrayToBinary(nullptr, 6);
    if (image.m_nBitCount != 1) return false;
    for (const tagRECT& r : corners::ConnectedRects(image)) {
        const int h = static_cast<int>(r.bottom - r.top), w = static_cast<int>(r.right - r.left);
        // Also guards the two divisions below against zero.
        if (h < 10 || w <= 0) continue;
        const int area = corners::Mul32(h, w);
        // The ratios are whole-number divisions, so the limit really lies at four: 39 by 10 gives
        // 3 and stays, 40 by 10 gives 4 and goes.
        if (area < 100 || area > 2000 || h / w > 3 || w / h > 3) continue;
        components.push_back(r);
    }
    corners::OrientationPort& judge = corners::Orientation();
    judge.MergeCharVertical(components);
    if (components.empty()) return false;
    judge.GenerateTextLines(image, components, lines);
    // Starts inside out, so the first box sets real bounds and a layout without boxes fails the
    // test after the loop.
    int64_t left = image.m_nWidth - 1, top = image.m_nHeight - 1, right = 0, bottom = 0;
    for (const std::vector<tagRECT>& line : lines)
        for (const tagRECT& r : line) {
            left = std::min(left, r.left);
            top = std::min(top, r.top);
            right = std::max(right, r.right);
            bottom = std::max(bottom, r.bottom);
        }
    if (!(right > left && bottom > top)) return false;
    // Text bounds are relative to the crop and need the card's offset. With m_rcCard.left at 50,
    // text starting at 20 lies at 70 and moves an inner left of 90 out to 70. The rectangle can
    // only grow.
    m_rcInner.left = std::min(m_rcInner.left, m_rcCard.left + left);
    m_rcInner.right = std::max(m_rcInner.right, m_rcCard.left + right);
    m_rcInner.top = std::min(m_rcInner.top, m_rcCard.top + top);
    m_rcInner.bottom = std::max(m_rcInner.bottom, m_rcCard.top + bottom);
    return true;
}

// Limits all lines to the area spanned by the outermost side lines, cut to m_rcOuter. A top line
// reaching further left than every left line is removed.
void CConfirmRURuzuCorners::VsFilterLines(Lines& left, Lines& top, Lines& right, Lines& bottom) {
    if (!AllFilled(left, top, right, bottom)) return;
    int64_t minX = m_nImgWidth - 1, minY = m_nImgHeight - 1, maxX = 0, maxY = 0;
    for (const LIINE_INFO& l : left) minX = std::min({minX, l.ptStart.x, l.ptEnd.x});
    for (const LIINE_INFO& l : top) minY = std::min({minY, l.ptStart.y, l.ptEnd.y});
    for (const LIINE_INFO& l : right) maxX = std::max({maxX, l.ptStart.x, l.ptEnd.x});
    for (const LIINE_INFO& l : bottom) maxY = std::max({maxY, l.ptStart.y, l.ptEnd.y});
    const tagRECT R{std::max(m_rcOuter.left, minX), std::max(m_rcOuter.top, minY), std::min(m_rcOuter.right, maxX),
                    std::min(m_rcOuter.bottom, maxY)};
    VsFilter(left, R, 1);
    VsFilter(right, R, 1);
    VsFilter(top, R, 0);
    VsFilter(bottom, R, 0);
}

// Keeps lines wholly inside rect that reach a fifth of the inner width for orientation 0 or height
// for 1. Other values set no minimum length.
void CConfirmRURuzuCorners::VsFilter(Lines& lines, tagRECT rect, int orientation) {
    const int64_t minimum = orientation == 0   ? (m_rcInner.right - m_rcInner.left) / 5
                            : orientation == 1 ? (m_rcInner.bottom - m_rcInner.top) / 5
                                               : INT64_MIN;
    Lines kept;
    for (const LIINE_INFO& l : lines) {
        const bool inside = l.ptStart.x >= rect.left && l.ptStart.x <= rect.right && l.ptEnd.x >= rect.left &&
                            l.ptEnd.x <= rect.right && l.ptStart.y >= rect.top && l.ptStart.y <= rect.bottom &&
                            l.ptEnd.y >= rect.top && l.ptEnd.y <= rect.bottom;
        if (inside && l.nLength >= minimum) kept.push_back(l);
    }
    lines.swap(kept);
}

// Builds one row per band and appends it to rows, without clearing what is there. A component
// overlapping two bands enters both rows, and a band that meets none still adds an empty row.
bool CConfirmRURuzuCorners::CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, TextRows& rows) {
    // The row profile and its bands are the skew estimator's.
    std::vector<tagRECT> bands;
    CSkewEstimation().CalWordLinePos(image, components, bands);
    for (const tagRECT& band : bands) {
        std::vector<tagRECT> row;
        for (const tagRECT& r : components)
            if (r.left < band.right && r.right > band.left && r.top < band.bottom && r.bottom > band.top)
                row.push_back(r);
        rows.push_back(row);
    }
    return true;
}

// Accepts the layout as horizontal text when the rows hold enough components. It fills and
// reorders rows for the caller.
bool CConfirmRURuzuCorners::VsCheckHorValid(CRawImage& image, std::vector<tagRECT>& components, TextRows& rows) {
    CalWordLinePos(image, components, rows);
    if (rows.empty()) return false;
    std::sort(rows.begin(), rows.end(), sort_ccn);
    // A lone row needs 11 components; with more rows the first two after sorting need 9 each. So
    // 10 alone fails, while 10 and 9 pass.
    if (rows.size() == 1) return rows[0].size() >= 11;
    return rows[0].size() >= 9 && rows[1].size() >= 9;
}
