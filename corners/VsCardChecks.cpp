// The still road's checks by card kind.  Identity cards: the corners define a homography from a
// 856 x 540 reference card; fixed bands of it are mapped into the image and read for the number
// line (front) or the authority key words (back), upright and upside down.  Business cards and
// other cards: a landscape test and, on request, a direction from the text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerImages.h"
#include "corners/CornerMath.h"
#include "corners/CornerPorts.h"
#include "corners/ExclusiveCard.h"

namespace {

// Width and height of a candidate as the landscape tests measure them.
bool IsLandscape(const FOUR_POINTS& c) {
    // Corners are stored as top left, top right, bottom left, bottom right, so the width runs from
    // the outermost left corner to the outermost right one, and the height likewise. On a tilted
    // card both are therefore outer extents, not edge lengths. Equal extents count as landscape.
    const int width = static_cast<int>(std::max(c.pt[1].x, c.pt[3].x) - std::min(c.pt[0].x, c.pt[2].x));
    const int height = static_cast<int>(std::max(c.pt[2].y, c.pt[3].y) - std::min(c.pt[0].y, c.pt[1].y));
    return width >= height;
}

bool HasPixels(const CRawImage& image) { return !image.IsEmpty(); }

}  // namespace

// Tries the candidates in order and stops at the first whose bands read as a card. Returns 4 for a
// front, 5 for a back, -1 for no candidates or an empty image, and -139 when none passes. Only a
// match touches m_nDirect and m_vecCorners, so a failure leaves both as they were.
int CConfirmRURuzuCorners::VsRURuzuProcess(CRawImage image, std::vector<FOUR_POINTS>& candidates, int sideMode) {
    if (candidates.empty() || !HasPixels(image)) return -1;
    const double reference[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    for (const FOUR_POINTS& c : candidates) {
        // The reference corners run clockwise, while pt goes top left, top right, bottom left,
        // bottom right. Entries 3 and 2 are swapped here to pair them; without that the mapping
        // would cross over.
        const double target[4][2] = {{static_cast<double>(c.pt[0].x), static_cast<double>(c.pt[0].y)},
                                     {static_cast<double>(c.pt[1].x), static_cast<double>(c.pt[1].y)},
                                     {static_cast<double>(c.pt[3].x), static_cast<double>(c.pt[3].y)},
                                     {static_cast<double>(c.pt[2].x), static_cast<double>(c.pt[2].y)}};
        double M[3][3];
        // Corners that yield no transform cost only this candidate; the next one is still tried.
        if (qxgetPerspectiveTransformEx(reference, target, M) != 0) continue;
        int side = 0, face = 0;
        if (!VsExclusive(image, M, sideMode, side, face)) continue;
        m_nDirect = side;
        m_vecCorners.clear();
        AppendCorners(c);
        return face == 1 ? 4 : face == 2 ? 5 : -139;
    }
    return -139;
}

// sideMode 4 checks only the front, 5 only the back, and 0 the front first and then the back;
// other values fail. On success face becomes 1 for front or 2 for back; otherwise it keeps the
// caller's value.
bool CConfirmRURuzuCorners::VsExclusive(CRawImage image, const double M[3][3], int sideMode, int& side, int& face) {
    if (image.m_nWidth < 100 || image.m_nHeight < 100) return false;
    if (sideMode == 5 || sideMode == 4) {
        const bool found = sideMode == 5 ? VsBack(image, M, side) : VsFront(image, M, side);
        if (found) face = sideMode == 5 ? 2 : 1;
        return found;
    }
    if (sideMode != 0) return false;
    if (VsFront(image, M, side)) {
        face = 1;
        return true;
    }
    // Reached only after the front has failed both upright and turned, so a picture that would
    // pass both checks is reported as a front.
    if (VsBack(image, M, side)) {
        face = 2;
        return true;
    }
    return false;
}

bool CConfirmRURuzuCorners::VsFront(CRawImage image, const double M[3][3], int& side) {
    return CheckFace(image, M, 4, &CConfirmRURuzuCorners::GetFront0Rect, &CConfirmRURuzuCorners::GetFront180Rect,
                     side);
}

bool CConfirmRURuzuCorners::VsBack(CRawImage image, const double M[3][3], int& side) {
    return CheckFace(image, M, 5, &CConfirmRURuzuCorners::GetBack0Rect, &CConfirmRURuzuCorners::GetBack180Rect, side);
}

// Reads the upright band first and the turned one only if that fails, giving side 0 or 2. When
// both fail, side is unchanged. A getter whose band could not be mapped leaves an all-zero
// rectangle, which CheckRcValid rejects as too narrow, so its result needs no test here.
bool CConfirmRURuzuCorners::CheckFace(CRawImage& image, const double M[3][3], int mode, BandGetter upright,
                                      BandGetter turned, int& side) {
    if (image.m_nWidth < 100 || image.m_nHeight < 100) return false;
    tagRECT band;
    (this->*upright)(band, M);
    if (CheckRcValid(image, band, M, mode, true)) {
        side = 0;
        return true;
    }
    (this->*turned)(band, M);
    const bool found = CheckRcValid(image, band, M, mode, false);
    if (found) side = 2;
    return found;
}

// Maps the four corners of a reference band into the image and takes the upright box around them,
// so on a tilted card the box also covers some ground outside the band.
bool CConfirmRURuzuCorners::MapBand(tagRECT& band, const double M[3][3], double u0, double u1, double v0, double v1) {
    float x[4], y[4];
    const double us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) transformPoint(static_cast<float>(us[i]), static_cast<float>(vs[i]), x[i], y[i], M);
    auto t = [](float v) { return corners::TruncToInt64(v); };
    band.left = std::min(t(x[0]), t(x[2]));
    band.top = std::min(t(y[0]), t(y[1]));
    band.right = std::max(t(x[1]), t(x[3]));
    band.bottom = std::max(t(y[2]), t(y[3]));
    // A box that is inverted, empty or starts before pixel 1 is zeroed, so later steps cannot use
    // half-valid coordinates.
    if (band.left >= band.right || band.top < 1 || band.top >= band.bottom || band.left < 1) {
        band = tagRECT{};
        return false;
    }
    return true;
}

void CConfirmRURuzuCorners::GetFront0Rect(tagRECT& band, const double M[3][3]) { MapBand(band, M, 10, 840, 430, 500); }
// The front band turned by half a circle: 540 - 500 = 40 and 540 - 430 = 110. The horizontal range
// stays at 10 to 840.
void CConfirmRURuzuCorners::GetFront180Rect(tagRECT& band, const double M[3][3]) { MapBand(band, M, 10, 840, 40, 110); }
void CConfirmRURuzuCorners::GetBack0Rect(tagRECT& band, const double M[3][3]) { MapBand(band, M, 200, 330, 380, 490); }
// An exact half turn of the back band would give 526 to 656 across and 50 to 160 down. This band
// is a few units larger on each side, so change both getters together.
void CConfirmRURuzuCorners::GetBack180Rect(tagRECT& band, const double M[3][3]) { MapBand(band, M, 520, 660, 40, 165); }

// Cuts out the band, finds character boxes in it and lets ExclusiveCard decide from the grey crop
// and those boxes. Bands under 5 pixels in either direction fail at once.
bool CConfirmRURuzuCorners::CheckRcValid(CRawImage image, tagRECT band, const double M[3][3], int mode, bool upright) {
    if (!HasPixels(image) || band.right - band.left < 5 || band.bottom - band.top < 5) return false;
    CRawImage crop;
    image.Crop(&crop, band);
    if (crop.IsEmpty()) return false;
    if (!upright) crop.Rotate(nullptr, 2, 0.0);
    // Both forms are needed: the binary crop supplies the connected boxes, the grey one goes to
    // the final check. Depths other than 1, 8 and 24 bits are refused.
    CRawImage grey, binary;
    if (crop.m_nBitCount == 1) {
        binary = crop;
        crop.BinToGray(&grey);
    } else if (crop.m_nBitCount == 8) {
        grey = crop;
        crop.GrayToBinary(&binary, 6);
    } else if (crop.m_nBitCount == 24) {
        crop.TrueColorToGray(&grey, -1);
        grey.GrayToBinary(&binary, 6);
    } else {
        return false;
    }
    std::vector<tagRECT> rects = corners::ConnectedRects(binary);
    VsMergeCCN(rects);
    // Mode 4, the front, needs at least 21 boxes after filtering; the back needs 6. This comes
    // before the costlier checks.
    if (static_cast<int>(rects.size()) < (mode == 4 ? 21 : 6)) return false;
    if (mode == 4) {
        bool bad = false;
        // The run length returned is ignored; only the bad flag counts. It must start false,
        // because VsCalTextAngle sets it but does not clear it.
        VsCalTextAngle(rects, band, M, true, bad);
        if (bad) return false;
    }
    ExclusiveCard check(nullptr);
    return check.VsProcess(grey, mode, rects) > 0;
}

// Merges boxes, drops those not shaped like characters and sorts the rest. The order matters:
// VsCalTextAngle compares each box only with the one before it.
void CConfirmRURuzuCorners::VsMergeCCN(std::vector<tagRECT>& rects) {
    corners::Orientation().MergeCharVertical(rects);
    std::vector<tagRECT> kept;
    for (const tagRECT& r : rects) {
        const int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
        // The height test also keeps the division below from meeting a zero height, and the 64-bit
        // product keeps large boxes from overflowing.
        if (h < 10 || static_cast<int64_t>(w) * h > 5000) continue;
        const double wh = static_cast<double>(w) / h, hw = w == 0 ? std::numeric_limits<double>::infinity()
                                                                  : static_cast<double>(h) / w;
        // Tall boxes are dropped only when also wider than 25 pixels: 30 by 70 goes, while a slim
        // 12 by 40 stays.
        if (wh > 1.5 || (hw > 2 && w > 25)) continue;
        kept.push_back(r);
    }
    std::stable_sort(kept.begin(), kept.end(), sort_xx);
    rects.swap(kept);
}

// Tells whether C can follow P in one text run: similar size, small gap, aligned centres. A
// negative gap, meaning overlap, passes the gap test.
bool CConfirmRURuzuCorners::VsIsValidNNC(const tagRECT& P, const tagRECT& C, bool horizontal) {
    if (horizontal) {
        // Heights 30 and 24 give a tolerance of min(10, 8) = 8. The difference of 6 passes, the
        // gap must stay under 60 and the centres may differ by up to 8.
        const int64_t hP = P.bottom - P.top, hC = C.bottom - C.top, tol = std::min(hP / 3, hC / 3);
        return std::abs(static_cast<int>(hP - hC)) < tol && static_cast<int>(C.left - P.right) < 2 * hP &&
               std::abs(static_cast<int>((C.top + C.bottom) / 2 - (P.top + P.bottom) / 2)) <= tol;
    }
    // The column case is stricter, with a fifth instead of a third: widths 50 and 45 allow a
    // difference below 9.
    const int64_t wP = P.right - P.left, wC = C.right - C.left, tol = std::min(wP / 5, wC / 5);
    return std::abs(static_cast<int>(wP - wC)) < tol && static_cast<int>(C.top - P.bottom) < 2 * wP &&
           std::abs(static_cast<int>((C.left + C.right) / 2 - (P.left + P.right) / 2)) <= tol;
}

// Finds the longest run of neighbouring boxes and tests whether their bottoms lie level on the
// card. Returns the run's length.
int CConfirmRURuzuCorners::VsCalTextAngle(std::vector<tagRECT>& rects, tagRECT band, const double M[3][3],
                                          bool horizontal, bool& badText) {
    if (rects.empty()) {
        badText = true;
        return 0;
    }
    std::vector<tagRECT> best, run{rects[0]};
    for (size_t i = 1; i < rects.size(); ++i) {
        if (VsIsValidNNC(run.back(), rects[i], horizontal)) {
            run.push_back(rects[i]);
            continue;
        }
        // The strict comparison lets the earlier of two equally long runs win.
        if (run.size() > best.size()) best = run;
        run.assign(1, rects[i]);
    }
    // The last run is never closed inside the loop, so it is compared here.
    if (run.size() > best.size()) best = run;
    const int n = static_cast<int>(best.size());
    if (n < 5) {
        badText = true;
        return n;
    }
    // The characters' bottoms in reference-card space; a point without an inverse takes the
    // previous one's, and a first point without one is skipped.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    float u = unset, v = unset;
    std::vector<float> bottoms;
    for (const tagRECT& r : best) {
        const float x = static_cast<float>(corners::TruncToInt(static_cast<float>(band.left + r.left)));
        const float y = static_cast<float>(corners::TruncToInt(static_cast<float>(band.top + r.bottom)));
        RevetransformPoint(x, y, u, v, M);
        if (std::isnan(u) || std::isnan(v)) continue;
        // Only points with both coordinates clearly above zero on the reference card count towards
        // the baseline.
        if (!(u < 1e-6f) && !(v < 1e-6f)) bottoms.push_back(v);
    }
    if (bottoms.empty()) return n;
    float mean = 0.0f;
    for (float b : bottoms) mean += b;
    mean /= static_cast<float>(bottoms.size());
    float spread = 0.0f;
    for (float b : bottoms) spread += std::fabs(b - mean);
    spread /= static_cast<float>(bottoms.size());
    // Short runs must be straighter: 5 to 9 characters allow a mean deviation of 1.2, 10 to 20
    // allow 2.5, longer ones 3.0. Bottoms 480, 480, 482, 484, 484 average 482 and deviate by 1.6,
    // which is bad for five characters.
    if ((spread > 2.5f && n >= 10 && n <= 20) || (spread > 1.2f && n <= 9) || (spread > 3.0f && n >= 21))
        badText = true;
    return n;
}

// Returns 2 for an accepted card, -1 without candidates and -141 for a portrait one. Only the
// first candidate is considered, and m_nDirect stays 0 unless a direction is requested.
int CConfirmRURuzuCorners::VsBCProcess(CRawImage grey, tagRECT card, std::vector<FOUR_POINTS>& candidates,
                                       bool direction) {
    if (candidates.empty()) return -1;
    m_nDirect = 0;
    if (!IsLandscape(candidates[0])) return -141;
    AppendCorners(candidates[0]);
    if (!direction) return 2;
    grey.Crop(nullptr, card);
    IsBlackImageEx(grey);
    m_nDirect = VsBCNewDirectY(grey);
    return 2;
}

// Prepares grey and binary forms for the layout analysis. Returns 0, the same value as an upright
// card, when the picture cannot be analysed.
int CConfirmRURuzuCorners::VsBCNewDirectY(CRawImage image) {
    CRawImage grey, binary;
    if (image.IsEmpty()) return 0;
    if (image.m_nBitCount == 1) {
        binary = image;
        image.BinToGray(&grey);
    } else if (image.m_nBitCount == 8) {
        grey = image;
        image.GrayToBinary(&binary, 6);
    } else if (image.m_nBitCount == 24) {
        image.TrueColorToGray(nullptr, 0);
        grey = image;
        image.GrayToBinary(&binary, 6);
    }
    // Unsupported depths leave binary empty and end here. Three pixels are the least that leaves
    // an area inside the one-pixel margin used below: for width 3 it runs from 1 to 2.
    if (binary.IsEmpty() || binary.m_nBitCount != 1 || binary.m_nWidth < 3 || binary.m_nHeight < 3) return 0;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);
    std::vector<libIPLayout::TextLineInfo> lines;
    return confirmCardDirectBc(grey, layout, lines);
}

int CConfirmRURuzuCorners::confirmCardDirectBc(CRawImage& grey, libIPLayout::CAutoLayout& layout,
                                               std::vector<libIPLayout::TextLineInfo>& lines) {
    lines.clear();
    const int orientation = judgetCardHorOrVer(layout, lines);
    deleteLine(lines, orientation);
    if (grey.IsEmpty()) return -1;
    // The judge gets the grey picture and the orientation, with 5 passed as 3 and any other value
    // as 2. The line list is not passed to it.
    return corners::Orientation().JudgeDirectBc(grey, orientation == 5 ? 3 : 2);
}

// Returns the given kind on success, -1 when an input list is empty and -141 for a portrait
// candidate. Both failures come before m_nDirect is reset, so it keeps its earlier value then.
int CConfirmRURuzuCorners::VsOthersProcess(CRawImage region, std::vector<tagRECT>& components, TextRows& lines,
                                           std::vector<FOUR_POINTS>& candidates, int kind, bool direction) {
    if (candidates.empty() || components.empty() || lines.empty()) return -1;
    if (!IsLandscape(candidates[0])) return -141;
    m_nDirect = 0;
    if (direction) {
        CRawImage rotated;
        region.RotateEx(&rotated, 2, 0.0, 0, 1, 0);
        bool turned = false;
        corners::OrientationPort& judge = corners::Orientation();
        // Text lines are asked first; single components are consulted only when that call returns
        // false. If neither sets turned, the direction stays 0.
        if (!judge.Evaluate180OrientationByTextLines(region, rotated, lines, turned))
            judge.Evaluate180OrientationByCCN(region, rotated, components, turned);
        m_nDirect = turned ? 2 : 0;
    }
    AppendCorners(candidates[0]);
    return kind;
}
