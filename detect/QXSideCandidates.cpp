// Side-line candidates in bands around a card (Edge Drawing and LSD searches) and the line lists
// of a whole image.
#include <algorithm>
#include <cmath>
#include <vector>

#include "detect/EdgeDrawing.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = CQXLineDetector::Lines;

// The band of a side between an outer and an inner rectangle; false for a side outside 1..4.
bool BandBetween(tagRECT& band, const tagRECT& inner, const tagRECT& outer, int side) {
    // The band is zeroed first, so a side that matches no case leaves an empty rectangle as well
    // as returning false. Left and right bands take the full height of the outer rectangle, and
    // top and bottom bands its full width, so neighbouring bands share the corners. With outer (0,
    // 0, 100, 60) and inner (10, 8, 90, 50), the left band is (0, 0, 10, 60) and the top band (0,
    // 0, 100, 8).
    band = tagRECT{};
    switch (side) {
        case EDGE_LEFT:
            band = {outer.left, outer.top, inner.left, outer.bottom};
            return true;
        case EDGE_RIGHT:
            band = {inner.right, outer.top, outer.right, outer.bottom};
            return true;
        case EDGE_TOP:
            band = {outer.left, outer.top, outer.right, inner.top};
            return true;
        case EDGE_BOTTOM:
            band = {outer.left, inner.bottom, outer.right, outer.bottom};
            return true;
        default:
            return false;
    }
}

// Keeps whole-degree angles within 15 degrees of an axis, counted from 0 to 359: 15 and 345 pass,
// 16 and 344 do not. Negative angles and 360 itself are refused. Both axes pass here, so it is the
// choice of detector list, not this test, that separates horizontal from vertical lines.
bool KeptEdgeDrawingAngle(int a) {
    return (a >= 0 && a <= 15) || (a >= 75 && a <= 105) || (a >= 165 && a <= 195) || (a >= 255 && a <= 285) ||
           (a >= 345 && a <= 359);
}

// The length is computed from the two end points, not taken over from the detector's record.
LIINE_INFO FromEdgeLine(const LINE_INFO& line) {
    LIINE_INFO out;
    out.ptStart = line.ptStart;
    out.ptEnd = line.ptEnd;
    out.nAngle = line.nAngle;
    out.nLength = SegmentLength(line.ptStart, line.ptEnd);
    return out;
}

// The side order of every search, with the output list of each.
constexpr int kSides[4] = {EDGE_LEFT, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM};

}  // namespace

// A value below 1 is refused and the previous one stays. The value becomes the divisor n of
// qxSetHandleRegion when the bands are derived from a card region.
bool CQXLineDetector::setXY_offScale(int n) {
    if (n <= 0) return false;
    m_nXYOffScale = n;
    return true;
}

// Puts a band around one side of the region, reaching outward by 1/n of its size and inward by
// 1/(n - 2). For region (100, 80, 500, 330), n = 10 and a 640 x 480 image, dx = 40, dy = 25 and ix
// = 50, so the left band is (60, 55, 150, 355). An unknown side leaves a zeroed band, while the
// earlier checks fail before band is written.
bool CQXLineDetector::qxSetHandleRegion(tagRECT& band, const tagRECT& region, int W, int H, int n, int side) {
    const int64_t l = region.left, t = region.top, r = region.right, b = region.bottom;
    if (r <= l || b <= t || W < 1 || H < 1 || n < 1 || r - l > W || b - t > H) return false;
    band = tagRECT{};
    if (side < 1 || side > 4) return false;
    const int64_t dx = (r - l) / n, dy = (b - t) / n;
    // With n = 2 the inward divisor would be zero, so the band then ends exactly on the side and
    // extends only outward.
    const int64_t ix = n == 2 ? 0 : (r - l) / (n - 2), iy = n == 2 ? 0 : (b - t) / (n - 2);
    auto clampL = [](int64_t v) { return v > 0 ? v : 0; };
    // Right and bottom limits stop at the last pixel index, W - 1 or H - 1, not at the image size.
    auto clampR = [W](int64_t v) { return v < W ? v : W - 1; };
    auto clampB = [H](int64_t v) { return v < H ? v : H - 1; };
    switch (side) {
        case EDGE_LEFT:
            band = {clampL(l - dx), clampL(t - dy), clampR(l + ix), clampB(b + dy)};
            break;
        case EDGE_RIGHT:
            band = {clampL(r - ix), clampL(t - dy), clampR(r + dx), clampB(b + dy)};
            break;
        case EDGE_TOP:
            band = {clampL(l - dx), clampL(t - dy), clampR(r + dx), clampB(t + iy)};
            break;
        default:
            band = {clampL(l - dx), clampL(b - iy), clampR(r + dx), clampB(b + dy)};
            break;
    }
    return true;
}

bool CQXLineDetector::GetEdgeSelectRegion(tagRECT& band, tagRECT inner, tagRECT outer, RegionEdgeFlag side) {
    return BandBetween(band, inner, outer, side);
}

// Searches one band and keeps the near-axis lines of the requested direction, merged. An empty
// image leaves lines as it was; otherwise the old content is dropped first. The result is false
// when nothing remains after merging, which makes the four-side searches stop at that side.
bool CQXLineDetector::qxDetectSingleEdgeBaseED(CRawImage& image, tagRECT band, double scale, int gradientThreshold,
                                               int minLength, Lines& lines, bool horizontal) {
    if (image.IsEmpty()) return false;
    lines.clear();
    CEdgeDrawing detector;
    detector.EdgeDrawingEX(image, band, static_cast<float>(scale), gradientThreshold, minLength, horizontal);
    for (const LINE_INFO& line : horizontal ? detector.m_vecHorLine : detector.m_vecVerLine) {
        if (KeptEdgeDrawingAngle(line.nAngle)) lines.push_back(FromEdgeLine(line));
    }
    // The merge takes a list for each direction, so an empty one fills the place of the direction
    // that was not searched.
    Lines none;
    qxMergeLineWithAngle(horizontal ? lines : none, horizontal ? none : lines, horizontal);
    return !lines.empty();
}

// Searches the four sides in the order of kSides and stops at the first that has no valid band or
// no line. Results of earlier sides stay: if the right side fails, status is {1, 1, 0, 0} and the
// bottom list is empty. The lists and status are reset before the input is checked, so they are
// defined even when rows is null. Each row must hold at least width bytes.
bool CQXLineDetector::qxDetectCardLineBaseED(unsigned char** rows, int width, int height, tagRECT region,
                                             double scale, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                             int* status) {
    Lines* outputs[4] = {&left, &top, &right, &bottom};
    for (Lines* list : outputs) list->clear();
    for (int i = 0; i < 4; ++i) status[i] = 0;
    CRawImage image;
    if (rows == nullptr || !image.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::copy(rows[y], rows[y] + width, image.m_ppRows[y]);
    for (int i = 0; i < 4; ++i) {
        tagRECT band;
        if (!qxSetHandleRegion(band, region, width, height, m_nXYOffScale, kSides[i])) return false;
        const bool horizontal = kSides[i] == EDGE_TOP || kSides[i] == EDGE_BOTTOM;
        if (!qxDetectSingleEdgeBaseED(image, band, scale, 15, 20, *outputs[i], horizontal)) return false;
        status[i] = 1;
    }
    return true;
}

// Works like the overload above, but takes its bands from the inner and outer rectangles; the
// first rectangle is ignored. An empty or non-8-bit image is refused before the lists and status
// are reset, so they keep their old content.
bool CQXLineDetector::qxDetectCardLineBaseED(CRawImage& image, tagRECT, tagRECT inner, tagRECT outer, double scale,
                                             Lines& left, Lines& top, Lines& right, Lines& bottom, int* status) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    Lines* outputs[4] = {&left, &top, &right, &bottom};
    for (Lines* list : outputs) list->clear();
    for (int i = 0; i < 4; ++i) status[i] = 0;
    for (int i = 0; i < 4; ++i) {
        tagRECT band;
        // The result needs no check because kSides holds only the four sides that BandBetween
        // knows.
        BandBetween(band, inner, outer, kSides[i]);
        const bool horizontal = kSides[i] == EDGE_TOP || kSides[i] == EDGE_BOTTOM;
        if (!qxDetectSingleEdgeBaseED(image, band, scale, 15, 20, *outputs[i], horizontal)) return false;
        status[i] = 1;
    }
    return true;
}

// Runs LSD on a crop of the band and moves the lines back into image coordinates. The scale
// argument is unused. Until the crop has succeeded, a failure leaves lines unchanged.
bool CQXLineDetector::qxDetectCardLineBaseLSDSingleEdge(CRawImage& image, tagRECT inner, tagRECT outer, double,
                                                        Lines& lines, RegionEdgeFlag side) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    tagRECT band;
    if (!BandBetween(band, inner, outer, side)) return false;
    CRawImage crop;
    if (!image.Crop(&crop, band) || crop.IsEmpty()) return false;
    Lines hor, ver;
    qxdetectLineBasedLsd(crop.m_ppRows, crop.m_nWidth, crop.m_nHeight, hor, ver);
    lines = (side == EDGE_TOP || side == EDGE_BOTTOM) ? hor : ver;
    // The crop starts at the band clipped to the image.
    const int64_t left = std::max<int64_t>(band.left, 0), top = std::max<int64_t>(band.top, 0);
    // A band starting at x = 40 turns a crop x of 3 into 43. One starting at -5 adds nothing,
    // because its crop begins at image column 0.
    for (LIINE_INFO& line : lines) {
        line.ptStart.x += left;
        line.ptEnd.x += left;
        line.ptStart.y += top;
        line.ptEnd.y += top;
        line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    }
    return !lines.empty();
}

// With allSides, the first side without lines ends the search with false and every status at 0,
// although lists already found stay filled. Without it, all four sides are tried and the result is
// true even if none has lines, so the caller must read status: {1, 1, 0, 1} when only the right
// side is bare.
bool CQXLineDetector::qxDetectCardLineBaseLSDFourEdge(CRawImage& image, tagRECT, tagRECT inner, tagRECT outer,
                                                      double scale, Lines& left, Lines& top, Lines& right,
                                                      Lines& bottom, int* status, bool allSides) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    Lines* outputs[4] = {&left, &top, &right, &bottom};
    for (Lines* list : outputs) list->clear();
    for (int i = 0; i < 4; ++i) status[i] = 0;
    for (int i = 0; i < 4; ++i) {
        const bool found = qxDetectCardLineBaseLSDSingleEdge(image, inner, outer, scale, *outputs[i],
                                                             static_cast<RegionEdgeFlag>(kSides[i]));
        if (allSides && !found) return false;
        if (!allSides && found) status[i] = 1;
    }
    if (allSides) {
        for (int i = 0; i < 4; ++i) status[i] = 1;
    }
    return true;
}

// Treats the whole image as the band of the given side, so the lines need no shift. The side is
// checked before the search because it only selects which of the two lists is returned.
bool CQXLineDetector::VsqxDetectCardLineBaseLSDSingleEdge(CRawImage& image, Lines& lines, RegionEdgeFlag side) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    if (side < EDGE_LEFT || side > EDGE_BOTTOM) return false;
    Lines hor, ver;
    qxdetectLineBasedLsd(image.m_ppRows, image.m_nWidth, image.m_nHeight, hor, ver);
    lines = (side == EDGE_TOP || side == EDGE_BOTTOM) ? hor : ver;
    for (LIINE_INFO& line : lines) line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    return !lines.empty();
}

namespace {

// The Edge Drawing lines of a whole image (all but its last row and column) as LIINE_INFO lists.
bool WholeImageEdgeLines(CRawImage& image, double scale, int threshold, int minLength, Lines& hor, Lines& ver) {
    // Success here means that the search ran, not that it found lines. Unlike the band search,
    // this one applies neither the angle filter nor the merge.
    if (image.IsEmpty()) return false;
    hor.clear();
    ver.clear();
    CEdgeDrawing detector;
    const tagRECT whole = {0, 0, image.m_nWidth - 1, image.m_nHeight - 1};
    detector.EdgeDrawing(image, whole, static_cast<float>(scale), threshold, minLength);
    std::vector<LINE_INFO> h, v;
    detector.GetLine(h, v);
    for (const LINE_INFO& line : h) hor.push_back(FromEdgeLine(line));
    for (const LINE_INFO& line : v) ver.push_back(FromEdgeLine(line));
    return true;
}

}  // namespace

bool CQXLineDetector::qxDetectLinesBaseEDNew(CRawImage& image, double scale, int gradientThreshold, int minLength,
                                             Lines& hor, Lines& ver) {
    if (!WholeImageEdgeLines(image, scale, gradientThreshold, minLength, hor, ver)) return false;
    // Finding no line in either direction counts as failure here, whereas qxDetectLinesBaseED4ID
    // runs the same search and returns true with two empty lists.
    if (hor.empty() && ver.empty()) return false;
    CheckLineAngle(hor);
    CheckLineAngle(ver);
    return true;
}

bool CQXLineDetector::qxDetectLinesBaseED4ID(CRawImage& image, double scale, int gradientThreshold, int minLength,
                                             Lines& hor, Lines& ver) {
    if (!WholeImageEdgeLines(image, scale, gradientThreshold, minLength, hor, ver)) return false;
    CheckLineAngle(hor);
    CheckLineAngle(ver);
    return true;
}

// The return value is 0 on every path, so callers learn the outcome from the lists, which are
// emptied before the input is checked.
int CQXLineDetector::qxlsdFrameLineForCG(unsigned char** rows, int width, int height, double scale, Lines& hor,
                                         Lines& ver) {
    hor.clear();
    ver.clear();
    // Written as a negated comparison so that a NaN scale is refused too.
    if (rows == nullptr || width < 1 || height < 1 || !(scale > 0.0)) return 0;
    const bool zoomed = !(std::fabs(scale - 1.0) < 1e-6);
    if (!zoomed) {
        qxdetectLineBasedLsd4CG(rows, width, height, hor, ver);
    } else {
        const double dw = width * scale, dh = height * scale;
        // The limits are tested in double before the casts. As both sides are at least 1, a
        // product of at most 1e9 also keeps each side within int range.
        if (dw < 1.0 || dh < 1.0 || dw * dh > 1e9) return 0;
        const int w = static_cast<int>(dw), h = static_cast<int>(dh);
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h, 0);
        std::vector<unsigned char*> zoomRows(static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) zoomRows[y] = pixels.data() + static_cast<size_t>(y) * w;
        CImageScale::ResizeImageEx(rows, width, height, 8, zoomRows.data(), static_cast<float>(scale));
        qxdetectLineBasedLsd4CG(zoomRows.data(), w, h, hor, ver);
    }
    // Sorting comes before the division by scale, so the comparators see the coordinates of the
    // searched image. At scale 2, x = 100 and x = 101 both become 50 afterwards and could no
    // longer be told apart.
    std::sort(hor.begin(), hor.end(), sort_hor_line);
    std::sort(ver.begin(), ver.end(), sort_ver_line);
    if (zoomed) {
        for (Lines* list : {&hor, &ver}) {
            for (LIINE_INFO& line : *list) {
                for (tagPOINT* p : {&line.ptStart, &line.ptEnd}) {
                    p->x = static_cast<int64_t>(static_cast<double>(p->x) / scale);
                    p->y = static_cast<int64_t>(static_cast<double>(p->y) / scale);
                }
            }
        }
    }
    return 0;
}
