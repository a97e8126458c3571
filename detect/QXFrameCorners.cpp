// Card sides in four bands around an expected rectangle, and the card's corners from them: the
// ID-card search (longest line per band, missing side estimated by the card proportion 1.65), the
// driving-licence search (no enhancement, overlap merging, a minimum length, missing side by the
// minimum sizes) and the business-card search (gap merging, nearest line, missing corners from
// line ends, no size checks).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "detect/FrameLineMerge.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = CQXLineDetector::Lines;

// The public wrappers pass one of these to the shared searches, which branch on it at the steps
// where the card types differ.
enum class Kind { IdCard, DrivingLicence, BusinessCard };
// The values index status, lines and the band plans, so callers read results as left, top, right,
// bottom. The corners array has an order of its own.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

int Mid(int64_t a, int64_t b) { return static_cast<int>((a + b) / 2); }

// Slope angle of a chosen side line: 90 for a vertical one, else atan(-dy/dx) in degrees.
double SlopeAngle(const LIINE_INFO& line) {
    const int x1 = static_cast<int>(line.ptStart.x), x2 = static_cast<int>(line.ptEnd.x);
    if (x1 == x2) return 90.0;
    // Image y grows downwards, so start minus end makes a line rising to the right positive:
    // (0,10) to (100,0) gives atan(0.1), about 5.7 degrees. Steep lines come out near 90 or near
    // -90 depending on their lean, which is why callers compare the absolute value.
    const int dy = static_cast<int>(line.ptStart.y) - static_cast<int>(line.ptEnd.y);
    return std::atan(static_cast<double>(dy) / static_cast<double>(x2 - x1)) * 180 / 3.141593;
}

// A band cropped from the grey copy: rectangle clipped to the image, right and bottom exclusive.
struct Band {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<unsigned char> pixels;
    // Pointers into pixels. Moving a Band keeps them valid, since the buffer moves along, but a
    // copied Band would still point into the original's buffer.
    std::vector<unsigned char*> rows;
};

// Makes a copy because qxGrayEnhance writes in place and neighbouring bands overlap near the frame
// corners. If clipping leaves nothing, width stays 0, which FindSides tests before it runs the
// detector.
Band CropBand(unsigned char** rows, int width, int height, int64_t l, int64_t t, int64_t r, int64_t b) {
    Band band;
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, width);
    b = std::min<int64_t>(b, height);
    if (r <= l || b <= t) return band;
    band.left = static_cast<int>(l);
    band.top = static_cast<int>(t);
    band.width = static_cast<int>(r - l);
    band.height = static_cast<int>(b - t);
    band.pixels.resize(static_cast<size_t>(band.width) * band.height);
    band.rows.resize(static_cast<size_t>(band.height));
    for (int y = 0; y < band.height; ++y) {
        band.rows[y] = band.pixels.data() + static_cast<size_t>(y) * band.width;
        std::copy(rows[band.top + y] + band.left, rows[band.top + y] + band.left + band.width, band.rows[y]);
    }
    return band;
}

struct Corners {
    tagPOINT TL, TR, BR, BL;
};

tagPOINT Point(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

}  // namespace

namespace {

// The corner search shared by the three kinds (see the file comment for what differs).
bool FindCorners(CQXLineDetector& d, Kind kind, Lines& hor, Lines& ver, int width, int height, int left, int right,
                 int top, int bottom, int divisor, int (*corners)[2]) {
    auto cross = [&](int h, int v) {
        return d.qxgetCrossPoint(hor[h].ptStart, hor[h].ptEnd, ver[v].ptStart, ver[v].ptEnd);
    };
    // A negative or too large index means that the side is missing. The branches below call cross
    // only for sides whose flag is true, since it indexes the lists unchecked.
    const bool L = left >= 0 && left < static_cast<int>(ver.size());
    const bool R = right >= 0 && right < static_cast<int>(ver.size());
    const bool T = top >= 0 && top < static_cast<int>(hor.size());
    const bool B = bottom >= 0 && bottom < static_cast<int>(hor.size());

    // Proportion width / height used to estimate a missing side.
    double proportion = 1.65;
    if (kind == Kind::DrivingLicence) {
        // The licence proportion comes from the configured minimum sizes, for example 320 / 200 =
        // 1.6, so a usable height is required even when four sides are given.
        if (d.m_nMinHeight <= 0) return false;
        proportion = static_cast<double>(d.m_nMinWidth) / static_cast<double>(d.m_nMinHeight);
        if (!std::isfinite(proportion)) return false;
    }
    // Estimated lengths are truncated to whole pixels, and capped because converting a double
    // beyond the int range is undefined. A side of 201 times 1.65 is 331.65 and becomes 331.
    auto scaled = [](double v) {
        return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int64_t>(static_cast<int>(v));
    };

    Corners c;
    if (L && R && T && B) {
        c.TL = cross(top, left);
        c.TR = cross(top, right);
        c.BL = cross(bottom, left);
        c.BR = cross(bottom, right);
    } else if (T && B && !L && !R) {
        if (kind == Kind::DrivingLicence) return false;
        // With no vertical side, the outermost line ends give the left and right x, which relies
        // on lines starting at their left end. Each corner keeps the y of its own line end, so a
        // tilt of the top or bottom survives.
        const int64_t minX = std::min(hor[top].ptStart.x, hor[bottom].ptStart.x);
        const int64_t maxX = std::max(hor[top].ptEnd.x, hor[bottom].ptEnd.x);
        c.TL = Point(minX, hor[top].ptStart.y);
        c.TR = Point(maxX, hor[top].ptEnd.y);
        c.BL = Point(minX, hor[bottom].ptStart.y);
        c.BR = Point(maxX, hor[bottom].ptEnd.y);
    } else if (T && B && R && !L) {
        c.TR = cross(top, right);
        c.BR = cross(bottom, right);
        if (kind == Kind::BusinessCard) {
            const int64_t x = std::min(hor[top].ptStart.x, hor[bottom].ptStart.x);
            c.TL = Point(x, c.TR.y);
            c.BL = Point(x, c.BR.y);
        } else {
            // The width follows from the side that was found, and both left corners are moved that
            // far left of their right-hand neighbours. The slant of the right side is thereby
            // carried over to the left.
            const int64_t w = scaled(SegmentLength(c.TR, c.BR) * proportion);
            c.TL = Point(c.TR.x - w, c.TR.y);
            c.BL = Point(c.BR.x - w, c.BR.y);
        }
    } else if (T && B && L && !R) {
        c.TL = cross(top, left);
        c.BL = cross(bottom, left);
        if (kind == Kind::BusinessCard) {
            const int64_t x = std::max(hor[top].ptEnd.x, hor[bottom].ptEnd.x);
            c.TR = Point(x, c.TL.y);
            c.BR = Point(x, c.BL.y);
        } else {
            const int64_t w = scaled(SegmentLength(c.TL, c.BL) * proportion);
            c.TR = Point(c.TL.x + w, c.TL.y);
            c.BR = Point(c.BL.x + w, c.BL.y);
        }
    } else if (L && R && !T && !B) {
        if (kind == Kind::DrivingLicence) return false;
        // The highest start and the lowest end of the two verticals set the top and bottom y, so
        // lines must start at their upper end.
        const int64_t m = std::min(ver[left].ptStart.y, ver[right].ptStart.y);
        const int64_t M = std::max(ver[left].ptEnd.y, ver[right].ptEnd.y);
        c.TL = Point(ver[left].ptStart.x, m);
        c.TR = Point(ver[right].ptStart.x, m);
        c.BL = Point(ver[left].ptEnd.x, M);
        c.BR = Point(ver[right].ptEnd.x, M);
    } else if (L && R && B && !T) {
        c.BL = cross(bottom, left);
        c.BR = cross(bottom, right);
        if (kind == Kind::BusinessCard) {
            const int64_t y = std::min(ver[left].ptStart.y, ver[right].ptStart.y);
            c.TL = Point(c.BL.x, y);
            c.TR = Point(c.BR.x, y);
        } else {
            // Here the proportion divides: a bottom side 200 wide at 1.65 gives 121.2, so the top
            // corners lie 121 above the bottom ones.
            const int64_t h = scaled(SegmentLength(c.BL, c.BR) / proportion);
            c.TL = Point(c.BL.x, c.BL.y - h);
            c.TR = Point(c.BR.x, c.BR.y - h);
        }
    } else if (L && R && T && !B) {
        c.TL = cross(top, left);
        c.TR = cross(top, right);
        if (kind == Kind::BusinessCard) {
            const int64_t y = std::max(ver[left].ptEnd.y, ver[right].ptEnd.y);
            c.BL = Point(c.TL.x, y);
            c.BR = Point(c.TR.x, y);
        } else {
            const int64_t h = scaled(SegmentLength(c.TL, c.TR) / proportion);
            c.BL = Point(c.TL.x, c.TL.y + h);
            c.BR = Point(c.TR.x, c.TR.y + h);
        }
    } else {
        return false;  // a vertical and a horizontal side are missing
    }

    const int sideHeight = std::min(SegmentLength(c.TL, c.BL), SegmentLength(c.TR, c.BR));
    const int sideWidth = std::min(SegmentLength(c.TL, c.TR), SegmentLength(c.BL, c.BR));
    // The angles are stored before the frame is judged, so after a refusal further down the
    // members describe the refused candidate.
    d.m_dLeftAngle = d.qxgetAngle(c.TL, c.BL);
    d.m_dTopAngle = d.qxgetAngle(c.TL, c.TR);
    d.m_dRightAngle = d.qxgetAngle(c.TR, c.BR);
    d.m_dBottomAngle = d.qxgetAngle(c.BL, c.BR);

    const double tol = d.m_dAngleTol;
    const double la = d.m_dLeftAngle, ta = d.m_dTopAngle, ra = d.m_dRightAngle, ba = d.m_dBottomAngle;
    // Left and right must be nearly upright, top and bottom nearly level, and top and bottom must
    // also agree. With a tolerance of 10, a top at 8 and a bottom at -8 each pass alone but differ
    // by 16 and fail.
    if (90 - std::fabs(la) > tol || std::fabs(ta) > tol || 90 - std::fabs(ra) > tol || std::fabs(ba) > tol ||
        std::fabs(ta - ba) > tol) {
        return false;
    }
    // When the upright sides have opposite signs, the angle between them is 180 minus both sizes.
    // Left 84 and right -83 give 13, which a tolerance of 10 refuses.
    if (((la < 0 && ra > 0) || (la > 0 && ra < 0)) && 180 - std::fabs(la) - std::fabs(ra) > tol) return false;
    if (kind != Kind::BusinessCard) {
        if (sideWidth < d.m_nMinWidth || sideHeight < d.m_nMinHeight) return false;
        // A frame without height has no proportion.
        if (sideHeight <= 0) return false;
        // The cast avoids integer division. If m_dRatio is 1.6, a frame of 300 by 200 gives 1.5
        // and passes, while 400 by 200 gives 2.0 and fails.
        if (std::fabs(static_cast<double>(sideWidth) / sideHeight - d.m_dRatio) > 0.30000001192092896) return false;
    }

    const tagRECT& roi = d.m_rcROI;
    // The divisor that laid out the bands also sets how far a side may lie from the expected
    // rectangle: 400 wide with divisor 8 allows 50. A divisor of 0 allows no deviation.
    const int mx = divisor != 0 ? static_cast<int>(roi.right - roi.left) / divisor : 0;
    const int my = divisor != 0 ? static_cast<int>(roi.bottom - roi.top) / divisor : 0;
    auto within = [](int64_t v, int64_t centre, int margin) { return v >= centre - margin && v <= centre + margin; };
    // Each side is judged by the middle of its two corners, so a tilt alone does not push it out.
    // Estimated sides are tested here too, although no band confined them.
    if (!within((c.TL.y + c.TR.y) / 2, roi.top, my) || !within((c.BL.y + c.BR.y) / 2, roi.bottom, my) ||
        !within((c.TL.x + c.BL.x) / 2, roi.left, mx) || !within((c.TR.x + c.BR.x) / 2, roi.right, mx)) {
        return false;
    }

    // corners is written only after the last test, so a refusal leaves the caller's array
    // unchanged.
    const tagPOINT out[4] = {c.TL, c.TR, c.BR, c.BL};
    for (int i = 0; i < 4; ++i) {
        int64_t x = out[i].x, y = out[i].y;
        if (kind == Kind::IdCard) {
            // Left corners are held at 0 or above and right ones at width or below, y likewise.
            // The other kinds may return corners outside the image.
            x = (i == 0 || i == 3) ? std::max<int64_t>(x, 0) : std::min<int64_t>(x, width);
            y = (i < 2) ? std::max<int64_t>(y, 0) : std::min<int64_t>(y, height);
        }
        corners[i][0] = static_cast<int>(x);
        corners[i][1] = static_cast<int>(y);
    }
    return true;
}

// The band search shared by the three kinds.
bool FindSides(CQXLineDetector& d, Kind kind, unsigned char** rows, int width, int height, tagRECT roi, double scale,
               int divisor, int* status, LIINE_INFO* lines, int (*corners)[2]) {
    // Both members must be set before the first band is searched: the chaining limits behind
    // qxlsdFrameLine read m_dScale, and FindCorners reads m_rcROI.
    d.m_dScale = scale;
    d.m_rcROI = roi;
    // Reset ahead of the argument check, so that an early return also reports four missing sides.
    // lines is filled only where status becomes 1.
    for (int i = 0; i < 4; ++i) status[i] = -1;
    if (rows == nullptr || width < 1 || height < 1) return false;

    const int roiW = static_cast<int>(roi.right - roi.left), roiH = static_cast<int>(roi.bottom - roi.top);
    // Half the thickness of a band. A rectangle from x 100 to 500 with divisor 8 gives dx 50,
    // hence a left band of 50 to 150 and a right band of 450 to 550.
    const int dx = divisor != 0 ? roiW / divisor : 0;
    const int dy = divisor != 0 ? roiH / divisor : 0;
    const int64_t L = std::max<int64_t>(roi.left - dx, 0), T = std::max<int64_t>(roi.top - dy, 0);
    const int64_t R = roi.right + dx < width ? roi.right + dx : width - 1;
    const int64_t B = roi.bottom + dy < height ? roi.bottom + dy : height - 1;
    struct BandPlan {
        Side side;
        int64_t l, t, r, b;
        bool vertical;
    };
    // Each band straddles one edge and runs the whole length of the widened rectangle, so a side
    // reaching past the expected corner is still seen. Entries stand in Side order because they
    // are looked up by side.
    const BandPlan plans[4] = {
        {kLeft, L, T, roi.left + dx < width ? roi.left + dx : width - 1, B, true},
        {kTop, L, T, R, roi.top + dy < height ? roi.top + dy : height - 1, false},
        {kRight, std::max<int64_t>(roi.right - dx, 0), T, R, B, true},
        {kBottom, L, std::max<int64_t>(roi.bottom - dy, 0), R, B, false},
    };
    const Side idOrder[4] = {kLeft, kTop, kRight, kBottom};
    // Left and right come first for business cards, because the tests on top and bottom lines read
    // the verticals already chosen.
    const Side cardOrder[4] = {kLeft, kRight, kTop, kBottom};
    const Side* order = kind == Kind::BusinessCard ? cardOrder : idOrder;

    for (int n = 0; n < 4; ++n) {
        const BandPlan& plan = plans[order[n]];
        Band band = CropBand(rows, width, height, plan.l, plan.t, plan.r, plan.b);
        Lines hor, ver;
        if (band.width > 0) {
            // Mode 1 strengthens left-to-right contrast, which is what an upright edge shows; mode
            // 0 does the same from top to bottom.
            if (kind != Kind::DrivingLicence) d.qxGrayEnhance(band.rows.data(), band.width, band.height, plan.vertical ? 1 : 0);
            d.qxlsdFrameLine(band.rows.data(), band.width, band.height, scale, hor, ver);
            if (kind == Kind::DrivingLicence) d.qxMergeLine(hor, ver, !plan.vertical);
            if (kind == Kind::BusinessCard) {
                const int gap = plan.side == kBottom ? roiW / 4 : plan.vertical ? roiH / 8 : roiW / 8;
                d.qxBusinessCardMergeLine(hor, ver, !plan.vertical, gap);
            }
        }
        Lines& list = plan.vertical ? ver : hor;
        for (LIINE_INFO& line : list) {
            // Must happen before the choice, since the tests below compare with the rectangle and
            // with earlier sides, which are in image coordinates.
            line.ptStart.x += band.left;
            line.ptEnd.x += band.left;
            line.ptStart.y += band.top;
            line.ptEnd.y += band.top;
        }

        int chosen = -1;
        if (kind == Kind::BusinessCard) {
            const int minLength = plan.vertical ? roiH / 4 : roiW / 4;
            int best = INT_MAX;
            const int64_t target = plan.side == kLeft ? roi.left : plan.side == kRight ? roi.right
                                   : plan.side == kTop ? roi.top : roi.bottom;
            for (size_t i = 0; i < list.size(); ++i) {
                const LIINE_INFO& line = list[i];
                if (SegmentLength(line.ptStart, line.ptEnd) <= minLength) continue;
                const int mid = plan.vertical ? Mid(line.ptStart.x, line.ptEnd.x) : Mid(line.ptStart.y, line.ptEnd.y);
                // A top line is dropped when it lies more than 30 below the upper end of both
                // verticals, a missing one counting as roi.bottom. With left starting at 100,
                // right missing and roi.bottom 400, a line at 200 stays.
                if (plan.side == kTop) {
                    const int64_t leftY = status[kLeft] == 1 ? lines[kLeft].ptStart.y : roi.bottom;
                    const int64_t rightY = status[kRight] == 1 ? lines[kRight].ptStart.y : roi.bottom;
                    if (mid - 30 > leftY && mid - 30 > rightY) continue;
                } else if (plan.side == kBottom) {
                    // The mirror of the top test. The 0 for a missing vertical cannot reject a
                    // line whose mid is 0 or more.
                    const int64_t leftY = status[kLeft] == 1 ? lines[kLeft].ptEnd.y : 0;
                    const int64_t rightY = status[kRight] == 1 ? lines[kRight].ptEnd.y : 0;
                    if (mid + 30 < leftY && mid + 30 < rightY) continue;
                }
                const int distance = static_cast<int>(std::llabs(mid - target));
                if (distance < best) {
                    best = distance;
                    chosen = static_cast<int>(i);
                }
            }
        } else {
            int best = 0;
            // Starting best above zero is what imposes the minimum length: with a height of 240 a
            // vertical line must be longer than 90.
            if (kind == Kind::DrivingLicence) best = plan.vertical ? (3 * roiH) / 8 : (3 * roiW) / 8;
            for (size_t i = 0; i < list.size(); ++i) {
                const int length = SegmentLength(list[i].ptStart, list[i].ptEnd);
                if (length > best) {
                    best = length;
                    chosen = static_cast<int>(i);
                }
            }
        }
        if (chosen < 0) continue;
        status[plan.side] = 1;
        lines[plan.side] = list[chosen];
        const double a = SlopeAngle(list[chosen]);
        // One chosen line off its direction ends the whole search; no second candidate is tried.
        // Sides found so far, this one included, stay reported in status and lines.
        if (plan.vertical ? 90 - std::fabs(a) > d.m_dAngleTol : std::fabs(a) > d.m_dAngleTol) return false;
    }

    // Empty entries keep top and left at index 0 and bottom and right at index 1. They are not
    // read, because a missing side is passed as -1.
    Lines hor{status[kTop] == 1 ? lines[kTop] : LIINE_INFO{}, status[kBottom] == 1 ? lines[kBottom] : LIINE_INFO{}};
    Lines ver{status[kLeft] == 1 ? lines[kLeft] : LIINE_INFO{}, status[kRight] == 1 ? lines[kRight] : LIINE_INFO{}};
    const int li = status[kLeft] == 1 ? 0 : -1, ri = status[kRight] == 1 ? 1 : -1;
    const int ti = status[kTop] == 1 ? 0 : -1, bi = status[kBottom] == 1 ? 1 : -1;
    return FindCorners(d, kind, hor, ver, width, height, li, ri, ti, bi, divisor, corners);
}

}  // namespace

bool CQXLineDetector::qxdetectFrameLine3(unsigned char** rows, int width, int height, tagRECT roi, double scale,
                                         int divisor, int* status, LIINE_INFO* lines, int (*corners)[2]) {
    return FindSides(*this, Kind::IdCard, rows, width, height, roi, scale, divisor, status, lines, corners);
}

// For callers that already have lines. m_rcROI, the angle tolerance, the ratio and the minimum
// sizes must be set beforehand, since nothing here sets them.
bool CQXLineDetector::qxfindFramelineCorners(Lines& hor, Lines& ver, int width, int height, int left, int right,
                                             int top, int bottom, int divisor, int (*corners)[2]) {
    return FindCorners(*this, Kind::IdCard, hor, ver, width, height, left, right, top, bottom, divisor, corners);
}

bool CQXLineDetector::qxdetectFrameLineDrivingLicense(unsigned char** rows, int width, int height, tagRECT roi,
                                                      double scale, int divisor, int* status, LIINE_INFO* lines,
                                                      int (*corners)[2]) {
    return FindSides(*this, Kind::DrivingLicence, rows, width, height, roi, scale, divisor, status, lines, corners);
}

bool CQXLineDetector::qxdrivingLicenseFindLineCorners(Lines& hor, Lines& ver, int width, int height, int left,
                                                      int right, int top, int bottom, int divisor, int (*corners)[2]) {
    return FindCorners(*this, Kind::DrivingLicence, hor, ver, width, height, left, right, top, bottom, divisor,
                       corners);
}

bool CQXLineDetector::qxdetectFrameLineBusinessCard(unsigned char** rows, int width, int height, tagRECT roi,
                                                    double scale, int divisor, int* status, LIINE_INFO* lines,
                                                    int (*corners)[2]) {
    return FindSides(*this, Kind::BusinessCard, rows, width, height, roi, scale, divisor, status, lines, corners);
}

bool CQXLineDetector::qxbusinessCardFindLineCorners(Lines& hor, Lines& ver, int width, int height, int left,
                                                    int right, int top, int bottom, int divisor, int (*corners)[2]) {
    return FindCorners(*this, Kind::BusinessCard, hor, ver, width, height, left, right, top, bottom, divisor,
                       corners);
}

// The list should be ordered across the lines, as qxlsdFrameLine leaves it, because the scan in
// OverlapMerge ends at the first line too far away.
void CQXLineDetector::qxBusinessCardMergeLine(Lines& hor, Lines& ver, bool horizontal, int gap) {
    OverlapMergeSettings s;
    s.mergeMax = 29;
    s.verticalByMid = true;
    s.gap = gap;
    OverlapMerge(horizontal ? hor : ver, horizontal, s);
}

int CQXLineDetector::qxfindFourLine(Lines& hor, Lines& ver, int, int, int* out) {
    // The rectangle is overwritten by its scaled version: it must hold unscaled coordinates on
    // entry and is in zoomed coordinates afterwards.
    m_rcROI.left = static_cast<int>(m_rcROI.left * m_dScale);
    m_rcROI.top = static_cast<int>(m_rcROI.top * m_dScale);
    m_rcROI.right = static_cast<int>(m_rcROI.right * m_dScale);
    m_rcROI.bottom = static_cast<int>(m_rcROI.bottom * m_dScale);
    const int64_t left = m_rcROI.left, top = m_rcROI.top, right = m_rcROI.right, bottom = m_rcROI.bottom;
    const int64_t q = (right - left) / 4;
    // Returns the index of the longest qualifying line, or -1. stops is asked before qualifies and
    // ends the walk, so the lists must be sorted from one edge to the other; walking backwards
    // serves bottom and right.
    auto pick = [](const Lines& lines, bool forwards, auto qualifies, auto stops) {
        int chosen = -1, best = 0;
        const int n = static_cast<int>(lines.size());
        for (int k = 0; k < n; ++k) {
            const int i = forwards ? k : n - 1 - k;
            if (stops(lines[i])) break;
            if (!qualifies(lines[i])) continue;
            const int length = SegmentLength(lines[i].ptStart, lines[i].ptEnd);
            if (length > best) {
                best = length;
                chosen = i;
            }
        }
        return chosen;
    };
    auto minY = [](const LIINE_INFO& l) { return std::min(l.ptStart.y, l.ptEnd.y); };
    auto maxY = [](const LIINE_INFO& l) { return std::max(l.ptStart.y, l.ptEnd.y); };
    auto minX = [](const LIINE_INFO& l) { return std::min(l.ptStart.x, l.ptEnd.x); };
    auto maxX = [](const LIINE_INFO& l) { return std::max(l.ptStart.x, l.ptEnd.x); };
    auto midX = [](const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) / 2; };
    auto midY = [](const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) / 2; };
    // Results go out as top, bottom, left, right, which differs from Side. With top 100 and q 100,
    // the walk ends at the first line reaching below 200, while a line starting above 100 is
    // skipped without ending it.
    out[0] = pick(hor, true, [&](const LIINE_INFO& l) { return minY(l) >= top && midX(l) >= left && midX(l) <= right; },
                  [&](const LIINE_INFO& l) { return maxY(l) > top + q; });
    out[1] = pick(hor, false, [&](const LIINE_INFO& l) { return maxY(l) <= bottom && midX(l) >= left && midX(l) <= right; },
                  [&](const LIINE_INFO& l) { return minY(l) < bottom - q; });
    out[2] = pick(ver, true, [&](const LIINE_INFO& l) { return minX(l) >= left && midY(l) >= top && midY(l) <= bottom; },
                  [&](const LIINE_INFO& l) { return maxX(l) > left + q; });
    out[3] = pick(ver, false, [&](const LIINE_INFO& l) { return maxX(l) <= right && midY(l) >= top && midY(l) <= bottom; },
                  [&](const LIINE_INFO& l) { return minX(l) < right - q; });
    return 0;
}
