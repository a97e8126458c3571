// The region-ratio roads: the caller describes a card rectangle (where the text is analysed), an
// inner rectangle (the reference positions of the sides) and an outer rectangle (the bound of
// every corner) as fractions of the image.  The road reads the card's text layout, decides its
// direction and angle, widens the inner rectangle toward the text, collects Edge Drawing side
// lines in the bands between the rectangles, scores and filters each side's candidates, and
// intersects the four best lines.
//
// Sides are 1 left, 2 right, 3 top, 4 bottom.  A line's score is the int after its length; the
// int after the score holds its angle deviation from the side's direction once it is scored.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"
#include "crop/AutoCrop.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;

int Width(const tagRECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const tagRECT& r) { return static_cast<int>(r.bottom - r.top); }
// Equal edges do not count as inverted.
bool Inverted(const tagRECT& r) { return r.left > r.right || r.top > r.bottom; }
int64_t MidX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) >> 1; }
int64_t MidY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) >> 1; }
// Holds a usable value only after calLineScore has run on the line; filterSingleEdgeLine relies on
// it.
int& Deviation(LIINE_INFO& l) { return l.nExtra2; }

}  // namespace

// Truncates each fraction times the image size, then clips left and top at 0 and right and bottom
// at the last pixel. With W = 1000, a left of -0.05 becomes 0 and a right of 1.0 becomes 999. Left
// is not limited from above nor right from below, so the result can still be inverted. On false,
// rect keeps its old value.
bool CConfirmRURuzuCorners::GetSelectRect(tagRECT& rect, int W, int H, const ROI_Select_Region_ratio* ratio) {
    if (W <= 0 || H <= 0 || ratio == nullptr) return false;
    const int left = corners::TruncToInt(ratio->left * W), top = corners::TruncToInt(ratio->top * H);
    const int right = corners::TruncToInt(ratio->right * W), bottom = corners::TruncToInt(ratio->bottom * H);
    rect = tagRECT{std::max(left, 0), std::max(top, 0), right < W ? right : W - 1, bottom < H ? bottom : H - 1};
    return true;
}

int CConfirmRURuzuCorners::FindCornersEX(CRawImage& image, int kind, bool, ROI_Select_Region_ratio* card,
                                         ROI_Select_Region_ratio* inner, ROI_Select_Region_ratio* outer,
                                         bool upsideDown) {
    return RatioRoad(image, kind, card, inner, outer, upsideDown, false);
}

// The business card flag alone switches off the direction check in RatioRoad, so the caller's last
// flag has no effect here.
int CConfirmRURuzuCorners::FindCornersBC(CRawImage& image, int kind, bool, ROI_Select_Region_ratio* card,
                                         ROI_Select_Region_ratio* inner, ROI_Select_Region_ratio* outer, bool) {
    return RatioRoad(image, kind, card, inner, outer, true, true);
}

// Returns kind on success, with the corners in m_vecCorners, and a negative code for the step that
// failed. The caller's image is turned to gray along the way and stays so.
int CConfirmRURuzuCorners::RatioRoad(CRawImage& image, int kind, ROI_Select_Region_ratio* card,
                                     ROI_Select_Region_ratio* inner, ROI_Select_Region_ratio* outer, bool upsideDown,
                                     bool businessCard) {
    if (image.IsEmpty()) return -101;
    if (card == nullptr || inner == nullptr || outer == nullptr) return -123;
    const int W = image.m_nWidth, H = image.m_nHeight;
    m_nImgWidth = W;
    m_nImgHeight = H;
    if (W < 1 || H < 1) return -120;
    // These three members are the shared frame of the whole run: scoring, filtering and the final
    // corner check read them directly, so they must be set before any of those steps.
    GetSelectRect(m_rcOuter, W, H, outer);
    GetSelectRect(m_rcInner, W, H, inner);
    GetSelectRect(m_rcCard, W, H, card);

    // Layout analysis needs a one-bit raster, while line detection needs the gray values, so
    // binarization happens on a crop and leaves the full image alone.
    CRawImage crop;
    image.Crop(&crop, m_rcCard);
    // The tests run in sequence so that a 24-bit crop goes through gray to binary, while a crop
    // that is already one-bit skips both.
    if (crop.m_nBitCount == 24) crop.TrueColorToGray(nullptr, 1);
    if (crop.m_nBitCount == 8) crop.GrayToBinary(nullptr, 6);
    if (crop.IsEmpty() || crop.m_nBitCount != 1) return -120;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    if (crop.m_nWidth < 3 || crop.m_nHeight < 3) return -120;
    // The analysed area leaves out a one-pixel border, which is why a crop under 3 pixels in
    // either direction is turned away above.
    layout.Analyze(crop, tagRECT{1, 1, crop.m_nWidth - 1, crop.m_nHeight - 1}, 300);

    TextLines lines;
    const int d = businessCard ? confirmCardDirectBc(crop, layout, lines) : confirmCardDirect(crop, layout, lines);
    m_nDirect = d;
    // Outside the business card road, directions 1 and 3 are refused outright, and direction 2
    // passes only if the caller allows upside-down cards.
    if (!businessCard && (d == 1 || d == 3 || (d == 2 && !upsideDown))) return -102;
    m_dCardAngle = calCardAngle(layout, d) * 180 / 3.141592653589793;

    tagRECT text{0, 0, 0, 0};
    if (!confirmTextLineRegion(text, lines, d, true, m_nAvgLineHeight, m_nAvgLineWidth)) {
        // Without a text region the middle 60 percent of the crop stands in: a 1000 x 600 crop
        // gives 200, 120, 800, 480.
        const int w = crop.m_nWidth, h = crop.m_nHeight;
        text = tagRECT{corners::TruncToInt(0.2 * w), corners::TruncToInt(0.2 * h), corners::TruncToInt(0.8 * w),
                       corners::TruncToInt(0.8 * h)};
    }
    // The text rectangle is relative to the crop. It has to move by the card's origin before it
    // can be compared with m_rcInner, which is in image coordinates.
    text.left += m_rcCard.left;
    text.right += m_rcCard.left;
    text.top += m_rcCard.top;
    text.bottom += m_rcCard.top;
    // This changes m_rcInner itself, so the detector, the scores and the length filters below all
    // work with the widened rectangle.
    adjustRegionEdge(m_rcInner, text, lines, kind);

    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 1) image.BinToGray(nullptr);
    Lines left, top, right, bottom;
    int status[4] = {0, 0, 0, 0};
    if (!m_lineDetector.qxDetectCardLineBaseED(image, m_rcCard, m_rcInner, m_rcOuter, 0.5, left, top, right, bottom,
                                               status))
        return -104;
    Lines L, R, T, B;
    // The results are not checked here: a side without candidates leaves its list empty, and
    // filterFourEdgeLine turns that into -110.
    selectFourEdgeLine(L, left, m_rcInner, 0, 12, 1);
    selectFourEdgeLine(R, right, m_rcInner, 0, 12, 2);
    selectFourEdgeLine(T, top, m_rcInner, 0, 12, 3);
    // Unlike the other three sides, the bottom is scored against the card rectangle, so its ideal
    // position is the card's own bottom edge.
    selectFourEdgeLine(B, bottom, m_rcCard, 0, 12, 4);
    if (!filterFourEdgeLine(L, R, T, B)) return -110;
    // Each list was sorted by score in filterFourEdgeLine, so element 0 is the preferred line of
    // its side.
    const int r = confirmCardCorner(m_vecCorners, L[0], R[0], T[0], B[0], 0, false);
    return r != 0 ? r : kind;
}

// Collects an angle from each text line with enough characters and lets CalAngle merge them. The
// two vectors run in parallel, one count for each angle. Returns -1 if no line qualifies.
double CConfirmRURuzuCorners::calCardAngle(libIPLayout::CAutoLayout& layout, int direct) {
    if (layout.m_vecLines.empty()) return -1;
    CAutoCrop crop;
    std::vector<int> counts;
    std::vector<float> angles;
    for (libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 5) continue;
        float angle = 0;
        // The flag is true for directions 0 and 2 and false for 1 and 3.
        const int c = crop.CalTextAngle(line.vecCharRect, (direct & ~2) == 0, angle);
        // The limit of 5 is applied a second time, now to the count that CalTextAngle returns,
        // since a line with enough rectangles may still yield a lower one.
        if (c >= 5) {
            counts.push_back(c);
            angles.push_back(angle);
        }
    }
    if (counts.empty() && angles.empty()) return -1;
    return static_cast<double>(crop.CalAngle(counts, angles));
}

// Moves a side outward only, and only if the text reaches beyond it, by 1/b of the gap. With the
// region's left at 100 and the text's at 60, kind 2 moves it to 90, kinds 3 and 6 to 87, and other
// kinds all the way to 60.
void CConfirmRURuzuCorners::adjustRegionEdge(tagRECT& region, tagRECT text, TextLines, int kind) {
    int64_t b = 1;
    switch (kind) {
        case 2: b = 4; break;
        case 3: b = 3; break;
        case 6: b = 3; break;
        default: b = 1; break;
    }
    if (text.left < region.left) region.left -= (region.left - text.left) / b;
    if (text.right > region.right) region.right += (text.right - region.right) / b;
    if (text.top < region.top) region.top -= (region.top - text.top) / b;
    if (text.bottom > region.bottom) region.bottom += (text.bottom - region.bottom) / b;
}

// Folds an angle of 0 to 360 degrees into a deviation of 0 to 90 from the side's direction, so
// that the order of a line's end points does not matter. For side 1, 85 and 275 both give 5; for
// side 3, 175 gives 5. An unknown side gives -1.
int CConfirmRURuzuCorners::calLineInterAngle(LIINE_INFO line, int side) {
    const int a = line.nAngle;
    if (side == 1 || side == 2) {
        if (a <= 90) return 90 - a;
        if (a <= 180) return a - 90;
        if (a <= 270) return 270 - a;
        return a - 270;
    }
    if (side == 3 || side == 4) {
        if (a <= 90) return a;
        if (a <= 180) return 180 - a;
        if (a <= 270) return a - 180;
        return 360 - a;
    }
    return -1;
}

// Scores a copy, so the detector's list keeps its order and values. If there are no candidates or
// the reference is inverted, out is left as it was.
bool CConfirmRURuzuCorners::selectFourEdgeLine(Lines& out, const Lines& candidates, const tagRECT& reference, int,
                                               int tolerance, int side) {
    if (candidates.empty() || Inverted(reference)) return false;
    out = candidates;
    return calLineScore(out, reference, 0, tolerance, side, true);
}

bool CConfirmRURuzuCorners::calLineScore(Lines& lines, const tagRECT& R, int, int tolerance, int side, bool filter) {
    if (lines.empty() || R.right < R.left || R.bottom < R.top) return false;
    const tagRECT& C = m_rcCard;
    // The ideal position of a side lies halfway between the reference rectangle and the card
    // rectangle.
    const int64_t xL = (R.left + C.left) >> 1, xR = (R.right + C.right) >> 1;
    const int64_t yT = (R.top + C.top) >> 1, yB = (R.bottom + C.bottom) >> 1;
    const bool vertical = side == 1 || side == 2;
    const double across = vertical ? Width(R) : Height(R), along = vertical ? Height(R) : Width(R);
    for (LIINE_INFO& line : lines) {
        const int dev = calLineInterAngle(line, side);
        Deviation(line) = dev;
        // A line beyond the tolerance is not removed; it stays in the list with the score it
        // arrived with. Its deviation is stored before this test, which lets filterSingleEdgeLine
        // drop it by its own limit of 10.
        if (dev > tolerance && filter) continue;
        int64_t v;
        switch (side) {
            case 1: v = xL - MidX(line); break;
            case 2: v = MidX(line) - xR; break;
            case 3: v = yT - MidY(line); break;
            case 4: v = MidY(line) - yB; break;
            default: return false;
        }
        const int offset = corners::TruncToInt(static_cast<double>(std::llabs(v)) * 100 / across);
        const int reach = corners::TruncToInt(static_cast<double>(line.nLength) * 100 / along);
        LineScore(line) = corners::TruncToInt(10.0 * (100 - std::max(0, offset)) +
                                              3300 * std::cos(dev * 3.141592653589793 / 180) + 55.0 * reach);
    }
    // The stable sort keeps the detector's order among equal scores.
    std::stable_sort(lines.begin(), lines.end(), reSort_line_score);
    return !lines.empty();
}

void CConfirmRURuzuCorners::filterSingleEdgeLine(Lines& out, const Lines& candidates, tagRECT R, float, int side) {
    if (candidates.empty()) return;
    out.clear();
    if (side < 1 || side > 4) return;
    const tagRECT& O = m_rcOuter;
    const tagRECT& C = m_rcCard;
    const bool vertical = side <= 2;
    // The line is taken by value, so the score changes below reach only out and not the
    // candidates.
    for (LIINE_INFO line : candidates) {
        const int dev = Deviation(line), L = line.nLength;
        const int reference = vertical ? Height(R) : Width(R);
        const int outerSize = vertical ? Height(O) : Width(O), cardSize = vertical ? Height(C) : Width(C);
        // A line must span at least a quarter of the inner rectangle, deviate by at most 10
        // degrees and not exceed the outer rectangle by more than a fifth. With an inner height of
        // 400, a side line of 99 is dropped and one of 100 stays.
        if (corners::Mul32(4, L) < reference || dev > 10 || L > 1.2 * outerSize) continue;
        // A line clearly longer than the card and close to the outer bound loses 30 percent of its
        // score. Close means within a fifth of the gap between outer and card: with edges at 0 and
        // 50, a middle at 9 counts and one at 10 does not.
        if (L > 1.05 * cardSize) {
            bool nearOuter;
            switch (side) {
                case 1: nearOuter = std::llabs(O.left - MidX(line)) * 5 < C.left - O.left; break;
                case 2: nearOuter = std::llabs(O.right - MidX(line)) * 5 < O.right - C.right; break;
                case 3: nearOuter = std::llabs(O.top - MidY(line)) * 5 < C.top - O.top; break;
                default: nearOuter = std::llabs(O.bottom - MidY(line)) * 5 < O.bottom - C.bottom; break;
            }
            if (nearOuter) LineScore(line) = corners::TruncToInt(static_cast<float>(LineScore(line)) * 0.7f);
        }
        // Near-exact direction is rewarded after the penalty: 8660 becomes 10218 for a deviation
        // under 3, while deviations of 3 to 10 cost a tenth.
        LineScore(line) = corners::TruncToInt(LineScore(line) * (dev < 3 ? 1.18 : 0.9));
        out.push_back(line);
    }
    std::stable_sort(out.begin(), out.end(), reSort_line_score);
}

// Filters the four sides into local lists and swaps them in only when everything fits, so on false
// the caller's lists are unchanged.
bool CConfirmRURuzuCorners::filterFourEdgeLine(Lines& left, Lines& right, Lines& top, Lines& bottom) {
    if (left.empty() || right.empty() || top.empty() || bottom.empty()) return false;
    Lines l, r, t, b;
    filterSingleEdgeLine(l, left, m_rcInner, 0, 1);
    filterSingleEdgeLine(r, right, m_rcInner, 0, 2);
    filterSingleEdgeLine(t, top, m_rcInner, 0, 3);
    filterSingleEdgeLine(b, bottom, m_rcInner, 0, 4);
    if (l.empty() || r.empty() || t.empty() || b.empty()) return false;
    // The longer of a pair at most 4 times the shorter, the inner rectangle at most 3 times it.
    auto pairFits = [](int a, int c, int size) {
        const int64_t shorter = std::min(a, c), longer = std::max(a, c);
        return longer <= 4 * shorter && size <= 3 * shorter;
    };
    // Only the first line of each side is tested; if it does not fit its opposite, no runner-up is
    // tried. Lengths of 100 and 450 fail, since 450 is more than 4 * 100.
    if (!pairFits(t[0].nLength, b[0].nLength, Width(m_rcInner)) ||
        !pairFits(l[0].nLength, r[0].nLength, Height(m_rcInner)))
        return false;
    left.swap(l);
    right.swap(r);
    top.swap(t);
    bottom.swap(b);
    return true;
}

// A pair passes while the longer line is at most 5 times the shorter: 100 and 500 pass, 100 and
// 501 do not. A single line passes, an empty list does not.
bool CConfirmRURuzuCorners::judgeSelectLine(const Lines& lines) {
    if (lines.empty()) return false;
    // Lines are read in pairs; an unpaired last line has nothing to be compared with.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int64_t a = lines[i].nLength, b = lines[i + 1].nLength;
        if (std::max(a, b) > 5 * std::min(a, b)) return false;
    }
    return true;
}

// Fills the corners only if all four lie within the outer rectangle; the list is cleared first, so
// it is empty after a failure. Inside this function the parameter hides the namespace of the same
// name.
int CConfirmRURuzuCorners::confirmCardCorner(std::vector<tagPOINT>& corners, LIINE_INFO left, LIINE_INFO right,
                                             LIINE_INFO top, LIINE_INFO bottom, int, bool shift) {
    corners.clear();
    // This order fixes the output: top left, top right, bottom left, bottom right, row by row and
    // not around the outline.
    const LIINE_INFO* pairs[4][2] = {{&left, &top}, {&right, &top}, {&left, &bottom}, {&right, &bottom}};
    tagPOINT P[4];
    for (int i = 0; i < 4; ++i) {
        const auto xy = GetCrossPoint(pairs[i][0]->ptStart, pairs[i][0]->ptEnd, pairs[i][1]->ptStart,
                                      pairs[i][1]->ptEnd);
        P[i] = tagPOINT{xy.first, xy.second};
    }
    const tagRECT& O = m_rcOuter;
    if (shift && O.left < O.right && O.top < O.bottom)
        for (tagPOINT& p : P) tranCoordinate(p, O);
    // Each corner is compared only with the two outer edges next to it, and the code returned
    // names the first corner that is out of bounds.
    if (P[0].x < O.left || P[0].y < O.top) return -116;
    if (P[1].x > O.right || P[1].y < O.top) return -117;
    if (P[2].x < O.left || P[2].y > O.bottom) return -118;
    if (P[3].x > O.right || P[3].y > O.bottom) return -119;
    corners.assign(P, P + 4);
    return 0;
}
