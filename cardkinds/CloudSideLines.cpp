// Side lines of a card around its rough rectangle in the work image, and the line helpers of the
// four-side selection.
//
// Bands are tagRECT with left and top inclusive, right and bottom exclusive (as Crop takes them).
// After a deskew (m_bAngleRotated) the blank wedges the rotation left at the picture's corners
// have edges that look like card borders: FiltRoteLine drops border lines with blank picture
// beyond them, FiltBigAngleLine lines whose slope does not fit their side.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "cardkinds/CloudGeneral.h"
#include "detect/QXLineDetector.h"

namespace {

// trunc(v) as an int, saturated at the int range (NaN gives 0).
int TruncToInt(double v) {
    if (!(v == v)) return 0;
    // Casting a double outside the int range is undefined behaviour, so both limits are tested
    // before the cast.
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The first value lo + 10 k (k >= 0) that is not below zero.
int64_t FirstSample(int64_t lo) { return lo >= 0 ? lo : lo + ((-lo + 9) / 10) * 10; }

// Above and Below lines are sampled along x, Left and Right lines along y; the side also sets the
// sign of the 5-pixel shift.
enum class Beyond { Above, Below, Left, Right };

// Whether a border line has blank picture (mean grey at least 247) 5 pixels beyond it; a line
// without samples counts as blank.
bool BlankBeyond(const CRawImage& image, const LIINE_INFO& line, Beyond side) {
    const int64_t x1 = line.ptStart.x, y1 = line.ptStart.y, x2 = line.ptEnd.x, y2 = line.ptEnd.y;
    // Equal x values give no finite slope. For Above and Below the empty x range returns before m
    // is used; for Left and Right the callers must leave such lines out first, as both do.
    const float m = float(int(y1 - y2)) / float(int(x1 - x2));
    const float o = float(y1) - m * float(x1);
    const int width = image.m_nWidth, height = image.m_nHeight;
    int64_t sum = 0, count = 0;
    if (side == Beyond::Above || side == Beyond::Below) {
        const int64_t lo = int(std::min(x1, x2)), hi = std::max(x1, x2);
        if (hi <= lo) return true;
        const int shift = side == Beyond::Above ? -5 : 5;
        // Every tenth column is read, from the first one inside the picture: lo = -23 starts at 7,
        // then 17, 27.
        for (int64_t x = FirstSample(lo); x < hi && x < width; x += 10) {
            // For a line from (0, 12) to (100, 22), m is 0.1 and o is 12, so x = 50 gives row 17,
            // and Above reads row 12.
            const int64_t row = int64_t(TruncToInt(m * float(x) + o)) + shift;
            // Samples outside the picture are not counted, so a line whose whole shifted copy
            // falls outside ends with count 0 and is taken as blank.
            if (row < 0 || row >= height) continue;
            sum += image.m_ppRows[row][x];
            ++count;
        }
    } else {
        const int64_t lo = int(std::min(y1, y2)), hi = std::max(y1, y2);
        if (hi <= lo) return true;
        const int shift = side == Beyond::Left ? -5 : 5;
        for (int64_t y = FirstSample(lo); y < hi && y < height; y += 10) {
            // The line equation solved for x. A level line never gets here with m = 0, because its
            // empty y range has already returned.
            const int64_t col = int64_t(TruncToInt((float(y) - o) / m)) + shift;
            if (col < 0 || col >= width) continue;
            sum += image.m_ppRows[y][col];
            ++count;
        }
    }
    // The mean is cut to a whole number: a sum of 2469 over 10 samples gives 246 and is not blank,
    // 2470 gives 247 and is.
    return count == 0 || sum / count >= 247;
}

}  // namespace

int CCloudGeneral::DetectBandLines(tagRECT rc, CRawImage& image, float scale, bool temporary, Lines& top,
                                   Lines& bottom, Lines& left, Lines& right) {
    // The margins are an eighth of the rectangle's width and height. For 100..500 by 100..340 in a
    // work image of 800 x 600, wx is 50 and hy 30: the top band is x 50..550, y 70..145, the
    // bottom band y 310..370, the left band x 50..150 and the right band x 470..550.
    const int64_t wx64 = (rc.right - rc.left) >> 3, hy64 = (rc.bottom - rc.top) >> 3;
    const int L = int(rc.left), T = int(rc.top), R = int(rc.right), B = int(rc.bottom);
    const int wx = int(wx64), hy = int(hy64);
    const int W = m_nWorkWidth, H = m_nWorkHeight;
    // The detection results below are not checked, and DetectSideLineSimple can return before it
    // clears its list, so old lines must be removed here.
    top.clear();
    bottom.clear();
    left.clear();
    right.clear();

    // The temporary card looks half a margin further down, 385 instead of 370 in the example
    // above; the left and right bands end at the same row.
    const int bottomReach = temporary ? std::min(TruncToInt(B + 1.5 * hy), H - 1) : std::min(B + hy, H - 1);
    const tagRECT topBand{std::max(L - wx, 1), std::max(T - hy, 0), std::min(R + wx, W - 1),
                          std::min(TruncToInt(T + 1.5 * hy), H - 1)};
    const tagRECT bottomBand{std::max(L - wx, 1), std::max(B - hy, 0), std::min(R + wx, W - 1), bottomReach};
    const tagRECT leftBand{std::max(L - wx, 0), std::max(T - hy, 1), std::min(L + wx, W - 1), bottomReach};
    const tagRECT rightBand{std::max(TruncToInt(R - 0.6 * wx), 0), std::max(T - hy, 1), std::min(R + wx, W - 1),
                            bottomReach};
    DetectSideLineSimple(image, topBand, top, scale, 1, 2);
    DetectSideLineSimple(image, bottomBand, bottom, scale, 1, 2);
    DetectSideLineSimple(image, leftBand, left, scale, 0, 2);
    DetectSideLineSimple(image, rightBand, right, scale, 0, 2);
    // Both filters work on the lists in place, so a line must pass both to stay.
    if (m_bAngleRotated) {
        FiltRoteLine(image, left, right, top, bottom);
        FiltBigAngleLine(left, right, top, bottom);
    }
    // The answer is 1 even when all four lists are empty; callers have to look at the lists.
    return 1;
}

int CCloudGeneral::DetectLineRURuzu(tagRECT rc, CRawImage& image, float scale, Lines& top, Lines& bottom,
                                    Lines& left, Lines& right) {
    return DetectBandLines(rc, image, scale, false, top, bottom, left, right);
}

int CCloudGeneral::DetectLineTemporaryRURuzu(tagRECT rc, CRawImage& image, float scale, Lines& top, Lines& bottom,
                                             Lines& left, Lines& right) {
    return DetectBandLines(rc, image, scale, true, top, bottom, left, right);
}

// Direction 0 hands back the vertical lines and 1 the horizontal ones, in the coordinates of the
// given image. The answer is true only when at least one line was found.
bool CCloudGeneral::DetectSideLineSimple(CRawImage& image, tagRECT band, Lines& out, float scale, int direction,
                                         int mode) {
    if (image.IsEmpty()) return false;
    out.clear();
    CRawImage crop;
    if (!image.Crop(&crop, band) || crop.IsEmpty()) return false;

    CQXLineDetector detector;
    Lines horizontal, vertical;
    // This detector reports success as 0, while the one below answers true.
    if (detector.qxlsdFrameLineForCG(crop.m_ppRows, crop.m_nWidth, crop.m_nHeight, scale, horizontal, vertical) != 0)
        return false;
    // Mode 2 adds the second detector's lines to the first's without removing duplicates. If the
    // second fails, the first's lines are lost too, since out is still empty.
    if (mode == 2) {
        Lines edHorizontal, edVertical;
        if (!detector.qxDetectLinesBaseED4ID(crop, scale, 15, 20, edHorizontal, edVertical)) return false;
        vertical.insert(vertical.end(), edVertical.begin(), edVertical.end());
        horizontal.insert(horizontal.end(), edHorizontal.begin(), edHorizontal.end());
    }
    for (Lines* list : {&horizontal, &vertical})
        for (LIINE_INFO& line : *list) {
            // The detectors saw only the crop, so its origin is added back: x = 12 in a band
            // starting at 50 becomes 62.
            line.ptStart.x += band.left;
            line.ptStart.y += band.top;
            line.ptEnd.x += band.left;
            line.ptEnd.y += band.top;
        }
    if (direction == 0)
        out = vertical;
    else if (direction == 1)
        out = horizontal;
    else
        return false;
    return !out.empty();
}

void CCloudGeneral::FiltRoteLine(CRawImage& image, Lines& left, Lines& right, Lines& top, Lines& bottom) {
    // The samples are single bytes of the row table: only an 8-bit image is read.
    if (image.IsEmpty() || image.m_nBitCount != 8) return;
    const double W = m_nWorkWidth, H = m_nWorkHeight;
    auto thin = [&](Lines& lines, Beyond side) {
        Lines kept;
        for (const LIINE_INFO& line : lines) {
            const int64_t x1 = line.ptStart.x, y1 = line.ptStart.y, x2 = line.ptEnd.x, y2 = line.ptEnd.y;
            bool checked = false;
            switch (side) {
                // Only lines with an end in the outer tenth of the work image are tested; with H =
                // 600 that is y below 60 for top lines and above 540 for bottom lines.
                case Beyond::Above: checked = y1 < 0.1 * H || y2 < 0.1 * H; break;
                case Beyond::Below: checked = y1 > 0.9 * H || y2 > 0.9 * H; break;
                // Exactly upright lines are kept untested, because BlankBeyond would have to
                // divide by their width.
                case Beyond::Left: checked = (x1 < 0.1 * W || x2 < 0.1 * W) && int(x1) != int(x2); break;
                case Beyond::Right: checked = (x1 > 0.9 * W || x2 > 0.9 * W) && int(x1) != int(x2); break;
            }
            if (!checked || !BlankBeyond(image, line, side)) kept.push_back(line);
        }
        lines.swap(kept);
    };
    thin(top, Beyond::Above);
    thin(bottom, Beyond::Below);
    thin(left, Beyond::Left);
    thin(right, Beyond::Right);
}

void CCloudGeneral::FiltBigAngleLine(Lines& left, Lines& right, Lines& top, Lines& bottom) {
    // The whole angles kept are 76..104 and 256..284 for the sides, and below 10, 171..189 and
    // above 350 for top and bottom. The signed angles reCheck4LAngle leaves do not suit these
    // tests.
    auto vertical = [](const LIINE_INFO& l) { return std::abs(l.nAngle - 90) < 15 || std::abs(l.nAngle - 270) < 15; };
    auto horizontal = [](const LIINE_INFO& l) {
        return l.nAngle < 10 || std::abs(l.nAngle - 180) < 10 || l.nAngle > 350;
    };
    auto keep = [](Lines& lines, auto fits) {
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const LIINE_INFO& l) { return !fits(l); }),
                    lines.end());
    };
    keep(left, vertical);
    keep(right, vertical);
    keep(top, horizontal);
    keep(bottom, horizontal);
}

// Crosses the endless lines through p1, p2 and p3, p4, so the point may lie outside both segments.
// Parallel lines give (-1, -1), which SelectLinesEx sees as outside the work image.
tagPOINT CCloudGeneral::GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4) {
    const int64_t a1 = p1.x, b1 = p1.y, a3 = p3.x, b3 = p3.y;
    const int32_t dx12 = int32_t(p2.x - p1.x), dy12 = int32_t(p2.y - p1.y);
    const int32_t dx34 = int32_t(p4.x - p3.x), dy34 = int32_t(p4.y - p3.y);
    // The 32-bit products of the reference arithmetic, wrapped as it wraps them.
    const int32_t P = int32_t(int64_t(dx34) * dy12), Q = int32_t(int64_t(dy34) * dx12);
    const double den = double(P) - double(Q);
    // P and Q are whole numbers, so this is true only when they are equal.
    if (den > -1e-6 && den < 1e-6) return tagPOINT{-1, -1};
    double X = 0.0, Y = 0.0;
    if (dx12 != 0) {
        // For (0, 10)-(100, 10) and (50, 0)-(50, 80), P is 0 and Q 8000, so num is -400000, den is
        // -8000 and X is 50; Y then comes out as 10.
        const int64_t num = int64_t(int32_t(int64_t(dx12) * dx34)) * (b3 - b1) -
                            int64_t(std::trunc(double(a3) * double(Q))) + int64_t(std::trunc(double(a1) * double(P)));
        X = double(num) / den;
        Y = (double(dy12) * (X - double(a1)) + double(dx12) * double(b1)) / double(dx12);
    } else {
        // With dx12 = 0, Q is 0, so a nonzero den means P is nonzero and dx34 cannot be zero in
        // the division.
        X = double(a1);
        Y = double(b3 + (int64_t(dy34) * (a1 - a3)) / dx34);
    }
    return tagPOINT{TruncToInt(X + 0.5), TruncToInt(Y + 0.5)};
}

// Line a is valid when b's line does not cross it strictly between its ends. This relies on a
// running from left to right; a line less than 10 pixels wide is refused.
bool CCloudGeneral::CheckBotLineValid(LIINE_INFO a, LIINE_INFO b) {
    if (std::llabs(a.ptStart.x - a.ptEnd.x) < 10) return false;
    const int64_t X = GetCrossPoint(a.ptStart, a.ptEnd, b.ptStart, b.ptEnd).x;
    return !(a.ptStart.x < X && X < a.ptEnd.x);
}

// Turns directions into signed tilts from the wanted axis: horizontal 178 becomes -2 and 357
// becomes -3, vertical 88 becomes -2 and 271 becomes 1. Angles outside the listed ranges stay as
// they are.
void CCloudGeneral::reCheck4LAngle(Lines& lines, bool horizontal) {
    for (LIINE_INFO& line : lines) {
        int& a = line.nAngle;
        if (horizontal) {
            if (a >= 135 && a <= 225)
                a -= 180;
            else if (a > 314)
                a -= 360;
        } else {
            if (a >= 45 && a <= 135)
                a -= 90;
            else if (a >= 225 && a <= 315)
                a -= 270;
        }
    }
}

int CCloudGeneral::qxgetDistance(const tagPOINT& p, const tagPOINT& q) { return SegmentLength(p, q); }

// True means blank picture lies beyond the line, so FiltRoteLineTY drops it. Sides 0 to 3 follow
// the order of kSides; input that cannot be tested gives false and the line stays.
bool CCloudGeneral::ProdCheckLine(const CRawImage& grey, LIINE_INFO line, int side) {
    if (side < 0 || side > 3 || grey.IsEmpty() || grey.m_nBitCount != 8) return false;
    if (side >= 2 && int(line.ptStart.x) == int(line.ptEnd.x)) return false;
    static const Beyond kSides[4] = {Beyond::Above, Beyond::Below, Beyond::Left, Beyond::Right};
    return BlankBeyond(grey, line, kSides[side]);
}

void CCloudGeneral::FiltRoteLineTY(CRawImage& grey, Lines& horizontal, Lines& vertical) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return;
    // The tenths are taken from the grey image's own size here, not from the work size as in
    // FiltRoteLine.
    const double W = grey.m_nWidth, H = grey.m_nHeight;
    auto drop = [&](const LIINE_INFO& l, bool isHorizontal) {
        const int64_t a = isHorizontal ? l.ptStart.y : l.ptStart.x, b = isHorizontal ? l.ptEnd.y : l.ptEnd.x;
        const double size = isHorizontal ? H : W;
        if (!isHorizontal && int(a) == int(b)) return false;
        // The lists are not split by side, so the position picks it. The near border goes first: a
        // line reaching both outer tenths is tested only above or to the left.
        if (a < 0.1 * size || b < 0.1 * size) return ProdCheckLine(grey, l, isHorizontal ? 0 : 2);
        if (a > 0.9 * size || b > 0.9 * size) return ProdCheckLine(grey, l, isHorizontal ? 1 : 3);
        return false;
    };
    horizontal.erase(std::remove_if(horizontal.begin(), horizontal.end(), [&](auto& l) { return drop(l, true); }),
                     horizontal.end());
    vertical.erase(std::remove_if(vertical.begin(), vertical.end(), [&](auto& l) { return drop(l, false); }),
                   vertical.end());
}
