#include "imagelib/geometry/ShapeCorrect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "imagelib/Cropper.h"
#include "imagelib/PixelRows.h"

namespace {

constexpr double kDegrees = 180.0 / 3.1415926535;
constexpr double kFar = 2147483646.0;  // distances at least this far are unusable
constexpr double kLow = -1073741824.0, kHigh = 1073741823.0;  // -2^30 and 2^30 - 1

tagDPOINT ToD(tagPOINT p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

double Distance(tagDPOINT a, tagDPOINT b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The slope angle of a direction in degrees; a vertical direction gives 90.
template <typename Real>
Real SlopeAngle(Real dx, Real dy) {
    return dx == 0 ? Real(90) : static_cast<Real>(std::atan(dy / dx) * Real(kDegrees));
}

// The difference of two slope angles folded into 0 .. 90.
template <typename Real>
Real AngleBetween(Real first, Real second) {
    const Real difference = std::fabs(first - second);
    return difference > 90 ? 180 - difference : difference;
}

// Index of a rounded sample coordinate (plus 0.5 already added): 0 for negative or undefined
// values, the last index for values beyond it.
int SampleIndex(double value, int last) {
    if (!(value >= 0.0)) return 0;
    return value >= last ? last : static_cast<int>(value);
}

// The source geometry of one output column: P on the top edge, S on the bottom edge, and the
// column correction's lengths |S - P|, d(V2, P), d(V2, S).
struct Column {
    tagDPOINT top, bottom;
    double length, toTop, toBottom;
};

}  // namespace

int CShapeCorrect::SetParams(int mode, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                             tagPOINT bottomRight) {
    m_nMode = mode;
    m_points[0] = topLeft;
    m_points[1] = topRight;
    m_points[2] = bottomRight;
    m_points[3] = bottomLeft;
    return 1;
}

// The fallback crop.  A crop that fails (a bounding box wholly outside the image) writes no
// pixel, and dst may already hold uncleared memory made for the correction: it is emptied.
int CShapeCorrect::CropBoundingBox(CRawImage& dst) const {
    const tagPOINT &tl = m_points[0], &tr = m_points[1], &br = m_points[2], &bl = m_points[3];
    CCropper cropper(m_pSource);
    cropper.SetRect(tagRECT{std::min(tl.x, bl.x), std::min(tl.y, tr.y), std::max(tr.x, br.x), std::max(bl.y, br.y)});
    const int result = cropper.ProcessTo(&dst);
    if (result == 0) dst.Unload();
    return result;
}

int CShapeCorrect::ProcessTo(CRawImage& dst) {
    if (&dst == m_pSource) return 0;
    const tagPOINT &tl = m_points[0], &tr = m_points[1], &br = m_points[2], &bl = m_points[3];
    const bool depth = m_pSource && !m_pSource->IsEmpty() &&
                       (m_pSource->m_nBitCount == 8 || m_pSource->m_nBitCount == 24);
    const bool ordered = tl.y < bl.y && tl.y < br.y && tr.y < bl.y && tr.y < br.y && tl.x < tr.x && tl.x < br.x &&
                         bl.x < tr.x && bl.x < br.x;
    if (!depth || !ordered) {
        dst.Unload();
        return 0;
    }
    const tagDPOINT TL = ToD(tl), TR = ToD(tr), BR = ToD(br), BL = ToD(bl);
    tagDPOINT v1, v2;
    const bool hasV1 = IntersectionD(v1, TL, TR, BR, BL, 0) != 0;
    const bool hasV2 = IntersectionD(v2, TL, BL, TR, BR, 0) != 0;
    const auto usable = [](double d) { return d > 0.0 && d < kFar; };
    const bool rowCorrection = hasV1 && usable(Distance(v1, TL)) && usable(Distance(v1, TR)) &&
                               usable(Distance(v1, BR)) && usable(Distance(v1, BL));
    const bool columnCorrection = hasV2 && (!hasV1 || rowCorrection);
    if (!rowCorrection && !columnCorrection) return CropBoundingBox(dst);

    const int64_t width = std::max(tr.x, br.x) - std::min(tl.x, bl.x);
    const int64_t height = std::max(bl.y, br.y) - std::min(tl.y, tr.y);
    if (width > INT_MAX || height > INT_MAX) {
        dst.Unload();
        return 0;
    }

    // Every pixel is written: a kept allocation needs no clearing pass, only its padding.
    const int depthBytes = m_pSource->m_nBitCount / 8;
    if (!imagerows::InitForOverwrite(&dst, static_cast<int>(width), static_cast<int>(height), m_pSource->m_nBitCount,
                                     300)) {
        dst.Unload();
        return 0;
    }

    // Each output column i is the segment from P (top edge) to S (bottom edge) at fraction i / width;
    // the row correction bends the fractions towards V1, the column correction bends the steps
    // along the segment towards V2.  Columns are set up and written a block at a time; a column
    // whose correction cannot be used sends the whole image to the fallback crop, which rewrites dst.
    constexpr int64_t kBlock = 256;
    Column block[kBlock];
    const double topLength = Distance(TR, TL), bottomLength = Distance(BL, BR);
    const int lastX = m_pSource->m_nWidth - 1, lastY = m_pSource->m_nHeight - 1;
    for (int64_t first = 0; first < width; first += kBlock) {
        const int64_t count = std::min(kBlock, width - first);
        for (int64_t k = 0; k < count; ++k) {
            const double l = static_cast<double>(first + k) / static_cast<double>(width);
            double topFraction = l, bottomFraction = l;
            if (rowCorrection) {
                topFraction = Distance(v1, TL) * l / (topLength * l + Distance(v1, TR));
                bottomFraction = Distance(v1, BL) * l / (bottomLength * l + Distance(v1, BR));
            }
            Column& column = block[k];
            column.top = {TL.x + topFraction * (TR.x - TL.x), TL.y + topFraction * (TR.y - TL.y)};
            column.bottom = {BL.x + bottomFraction * (BR.x - BL.x), BL.y + bottomFraction * (BR.y - BL.y)};
            if (columnCorrection) {
                column.length = Distance(column.bottom, column.top);
                column.toTop = Distance(v2, column.top);
                column.toBottom = Distance(v2, column.bottom);
                for (double v : {column.length, column.toTop, column.toBottom}) {
                    if (!(v + 0.5 >= 1.0) || v >= kFar) return CropBoundingBox(dst);
                }
            }
        }
        for (int64_t j = 0; j < height; ++j) {
            const double u = static_cast<double>(j) / static_cast<double>(height);
            unsigned char* out = dst.m_ppRows[j] + first * depthBytes;
            for (int64_t k = 0; k < count; ++k, out += depthBytes) {
                const Column& column = block[k];
                const double step =
                    columnCorrection ? u * column.toTop / (column.toBottom - column.length * u) : u;
                const double x = column.top.x + step * (column.bottom.x - column.top.x);
                const double y = column.top.y + step * (column.bottom.y - column.top.y);
                const unsigned char* from =
                    m_pSource->m_ppRows[SampleIndex(y + 0.5, lastY)] + SampleIndex(x + 0.5, lastX) * depthBytes;
                for (int c = 0; c < depthBytes; ++c) out[c] = from[c];
            }
        }
    }
    for (int64_t j = 0; j < height; ++j) {
        imagerows::ClearRowTail(dst.m_ppRows[j], static_cast<size_t>(width) * depthBytes, dst.m_nRowBytes);
    }
    return 1;
}

int CShapeCorrect::Process() {
    if (!m_pSource) return 1;
    CRawImage copy(*m_pSource);
    CShapeCorrect worker(*this);
    worker.m_pSource = &copy;
    // A refusal or a crop of nothing empties its destination: the caller's image is put back as
    // it was.
    if (worker.ProcessTo(*m_pSource) == 0) *m_pSource = std::move(copy);
    return 1;
}

int CShapeCorrect::IntersectionD(tagDPOINT& out, tagDPOINT a, tagDPOINT b, tagDPOINT c, tagDPOINT d,
                                 int minDelta) {
    const double abx = a.x - b.x, aby = a.y - b.y, cdx = c.x - d.x, cdy = c.y - d.y;
    if ((abx == 0 && aby == 0) || (cdx == 0 && cdy == 0)) return 0;
    if (AngleBetween(SlopeAngle(abx, aby), SlopeAngle(cdx, cdy)) < 1.0) return 0;
    if ((std::fabs(abx) <= minDelta && std::fabs(cdx) <= minDelta) ||
        (std::fabs(aby) <= minDelta && std::fabs(cdy) <= minDelta)) {
        return 0;
    }
    const bool abVertical = std::fabs(abx) <= 1e-6, cdVertical = std::fabs(cdx) <= 1e-6;
    if (abVertical && cdVertical) return 0;
    tagDPOINT point;
    if (abVertical) {
        const double k = cdy / cdx;
        if (std::fabs(k) <= 0.5) return 0;
        point = {a.x, k * a.x + (d.x * c.y - c.x * d.y) / (d.x - c.x)};
    } else {
        const double k = aby / abx;
        if (std::fabs(k) <= 0.5) return 0;
        point = {c.x, k * c.x + (b.x * a.y - a.x * b.y) / (b.x - a.x)};
    }
    if (!(point.y > kLow && point.y < kHigh)) return 0;
    out = point;
    return 1;
}

tagPOINT CShapeCorrect::Intersection(tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d, int minDelta) {
    const tagPOINT none{-1, -1};
    const double abx = double(a.x) - b.x, aby = double(a.y) - b.y, cdx = double(c.x) - d.x, cdy = double(c.y) - d.y;
    if ((abx == 0 && aby == 0) || (cdx == 0 && cdy == 0)) return none;
    const float between = AngleBetween(SlopeAngle(float(abx), float(aby)), SlopeAngle(float(cdx), float(cdy)));
    if (between < 2.3f) return none;
    if ((std::fabs(abx) <= minDelta && std::fabs(cdx) <= minDelta) ||
        (std::fabs(aby) <= minDelta && std::fabs(cdy) <= minDelta)) {
        return none;
    }
    const auto slope = [](double dx, double dy) { return dy / dx; };
    const auto intercept = [](tagPOINT p, tagPOINT q) {
        return (double(p.y) * q.x - double(p.x) * q.y) / (double(q.x) - p.x);
    };
    double x, y;
    if (c.x == d.x) {
        const double k = slope(abx, aby);
        if (!(std::fabs(k) > 0.5)) return none;
        x = double(c.x);
        y = k * x + intercept(a, b);
    } else if (a.x == b.x) {
        const double k = slope(cdx, cdy);
        if (!(std::fabs(k) > 0.5)) return none;
        x = double(a.x);
        y = k * x + intercept(c, d);
    } else {
        const double kab = slope(abx, aby), kcd = slope(cdx, cdy);
        const double bab = intercept(a, b), bcd = intercept(c, d);
        if (!(std::fabs(kab - kcd) > 0.5)) return none;
        x = (bcd - bab) / (kab - kcd);
        y = (kab * bcd - bab * kcd) / (kab - kcd);
    }
    if (!(x > kLow && x < kHigh && y > kLow && y < kHigh)) return none;
    return tagPOINT{static_cast<int64_t>(std::round(x)), static_cast<int64_t>(std::round(y))};
}

float calculRotateAng(tagPOINT p, tagPOINT q) {
    const float dy = static_cast<float>(q.y - p.y), dx = static_cast<float>(q.x - p.x);
    return std::atan(dy / dx) * static_cast<float>(180.0 / 3.1415926535);
}

double calculRotateAngD(tagDPOINT p, tagDPOINT q) { return std::atan((q.y - p.y) / (q.x - p.x)) * kDegrees; }
