// A zone found in a photograph cut out of it straightened (PhotoZone.h).
#include "frontend/zone/PhotoZone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace frontend {

namespace {

// Cubic convolution weights (a = -0.5) of the four source pixels round a position f (0 .. 1)
// past the second of them.
void CubicWeights(double f, double w[4]) {
    const double f2 = f * f, f3 = f2 * f;
    w[0] = -0.5 * f3 + f2 - 0.5 * f;
    w[1] = 1.5 * f3 - 2.5 * f2 + 1;
    w[2] = -1.5 * f3 + 2 * f2 + 0.5 * f;
    w[3] = 0.5 * f3 - 0.5 * f2;
}

// The whole part of x, for x above -1 (std::floor, a library call on the baseline instruction set).
int FloorAbove(double x) {
    const int whole = static_cast<int>(x);
    return whole > x ? whole - 1 : whole;
}

// The grey of an 8-bit image at (x, y) (pixel centres at whole coordinates): bilinear, or cubic
// (sharper where a few source pixels spread over many); positions off the image are paper (white),
// taps past its edge take the edge's pixel.
double Sample(const CRawImage& grey, double x, double y, bool cubic) {
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    if (!(x >= -0.5 && y >= -0.5 && x <= w - 0.5 && y <= h - 0.5)) return 255;
    const int x0 = FloorAbove(x), y0 = FloorAbove(y);
    const double fx = x - x0, fy = y - y0;
    // Taps inside the image are read straight from its rows (the same greys the clamped reads give).
    const int reach = cubic ? 1 : 0;
    if (x0 - reach >= 0 && y0 - reach >= 0 && x0 + 1 + reach < w && y0 + 1 + reach < h) {
        unsigned char* const* rows = grey.m_ppRows;
        if (!cubic) {
            const unsigned char *top = rows[y0] + x0, *bottom = rows[y0 + 1] + x0;
            return (top[0] * (1 - fx) + top[1] * fx) * (1 - fy) + (bottom[0] * (1 - fx) + bottom[1] * fx) * fy;
        }
        double wx[4], wy[4];
        CubicWeights(fx, wx);
        CubicWeights(fy, wy);
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
            const unsigned char* row = rows[y0 - 1 + j] + (x0 - 1);
            double across = 0;
            for (int i = 0; i < 4; ++i) across += wx[i] * row[i];
            sum += wy[j] * across;
        }
        return sum;
    }
    auto at = [&](int i, int j) {
        return static_cast<double>(grey.m_ppRows[std::clamp(j, 0, h - 1)][std::clamp(i, 0, w - 1)]);
    };
    if (!cubic) {
        return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
    }
    double wx[4], wy[4];
    CubicWeights(fx, wx);
    CubicWeights(fy, wy);
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
        double row = 0;
        for (int i = 0; i < 4; ++i) row += wx[i] * at(x0 - 1 + i, y0 - 1 + j);
        sum += wy[j] * row;
    }
    return sum;
}

// The quadrilateral `corners` of an 8-bit image (top-left, top-right, bottom-left, bottom-right,
// in its pixels) warped onto width x height, `scale` of the image's pixels an output pixel.
// Each output pixel is the mean of the image over the part of it the pixel covers (a grid of
// samples across it): the same zone cut from a copy of any size gives the same pixels, as far as
// the copy holds them; a zone that is smaller than the output is enlarged by cubic interpolation.
bool WarpedZone(const CRawImage& grey, const double corners[4][2], double scale, int width, int height, CRawImage& out) {
    // The projective map of the unit square onto the corners (0, 0) -> top-left, (1, 0) ->
    // top-right, (1, 1) -> bottom-right, (0, 1) -> bottom-left.
    const double x0 = corners[0][0], y0 = corners[0][1], x1 = corners[1][0], y1 = corners[1][1];
    const double x2 = corners[3][0], y2 = corners[3][1], x3 = corners[2][0], y3 = corners[2][1];
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double a, b, c, d, e, f, g = 0, h = 0;
    if (std::fabs(sx) < 1e-9 && std::fabs(sy) < 1e-9) {
        a = x1 - x0, b = x2 - x1, c = x0, d = y1 - y0, e = y2 - y1, f = y0;
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(det) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
        a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, c = x0;
        d = y1 - y0 + g * y1, e = y3 - y0 + h * y3, f = y0;
    }
    if (!out.Init(width, height, 8, 300) || out.IsEmpty()) return false;
    // Samples a pixel across and down: enough to take in every image pixel under it.
    const int n = scale > 1 ? std::min(8, static_cast<int>(std::ceil(scale - 1e-6))) : 1;
    const bool cubic = scale < 1;
    const double du = 1.0 / std::max(1, width - 1), dv = 1.0 / std::max(1, height - 1);
    // The map's terms in u, the same for every row, are worked out once a column and sample.
    std::vector<double> ua(static_cast<size_t>(width) * n), ud(ua.size()), ug(ua.size());
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < n; ++i) {
            const double u = (x + (i + 0.5) / n - 0.5) * du;
            const size_t k = static_cast<size_t>(x) * n + i;
            ua[k] = a * u;
            ud[k] = d * u;
            ug[k] = g * u;
        }
    std::vector<double> vb(static_cast<size_t>(n)), ve(vb.size()), vh(vb.size());
    for (int y = 0; y < height; ++y) {
        for (int j = 0; j < n; ++j) {
            const double v = (y + (j + 0.5) / n - 0.5) * dv;
            vb[j] = b * v;
            ve[j] = e * v;
            vh[j] = h * v;
        }
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const size_t k = static_cast<size_t>(x) * n + i;
                    const double wgt = ug[k] + vh[j] + 1;
                    if (std::fabs(wgt) < 1e-12) {
                        sum += 255;
                        continue;
                    }
                    sum += Sample(grey, (ua[k] + vb[j] + c) / wgt, (ud[k] + ve[j] + f) / wgt, cubic);
                }
            out.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(sum / (n * n)), 0L, 255L));
        }
    }
    return true;
}

}  // namespace

bool GreyZoneRegion(const CRawImage& image, const PhotoZone& zone, ZoneRegion& out) {
    out = ZoneRegion();
    if (image.IsEmpty() || (image.m_nBitCount != 8 && image.m_nBitCount != 24)) return false;
    const double(&q)[4][2] = zone.corners;
    double x0 = q[0][0], x1 = q[0][0], y0 = q[0][1], y1 = q[0][1];
    for (const auto& p : q) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
    }
    const int left = std::max(0, static_cast<int>(std::floor(x0))), top = std::max(0, static_cast<int>(std::floor(y0)));
    const int right = std::min(image.m_nWidth, static_cast<int>(std::ceil(x1)) + 1);
    const int bottom = std::min(image.m_nHeight, static_cast<int>(std::ceil(y1)) + 1);
    if (left >= right || top >= bottom || !out.grey.Init(right - left, bottom - top, 8, image.m_nXDpi)) return false;
    out.grey.m_nYDpi = image.m_nYDpi;
    out.grey.m_bResolutionFromFile = image.m_bResolutionFromFile;
    out.left = left;
    out.top = top;
    // Grey as the zone's black ink shows it: a pixel's brightest channel, so that a coloured
    // stamp, signature or annotation over the zone reads as paper.
    for (int y = top; y < bottom; ++y) {
        const unsigned char* from = image.m_ppRows[y] + static_cast<size_t>(left) * (image.m_nBitCount / 8);
        unsigned char* to = out.grey.m_ppRows[y - top];
        if (image.m_nBitCount == 8) {
            std::copy(from, from + (right - left), to);
            continue;
        }
        for (int x = 0; x < right - left; ++x, from += 3) to[x] = std::max({from[0], from[1], from[2]});
    }
    return true;
}

bool CutZoneFromRegion(const ZoneRegion& region, const PhotoZone& zone, int pitch, CRawImage& out) {
    if (region.grey.IsEmpty() || zone.pitch <= 0 || pitch <= 0) return false;
    // The zone warped to the pitch from the corners as found (not rounded to pixels): each pixel
    // of the cut the mean of what it covers of the photograph, so that copies of the photograph
    // at any size give the same cut (WarpedZone).
    const double(&q)[4][2] = zone.corners;
    const double across = (std::hypot(q[1][0] - q[0][0], q[1][1] - q[0][1]) + std::hypot(q[3][0] - q[2][0], q[3][1] - q[2][1])) / 2;
    const double down = (std::hypot(q[2][0] - q[0][0], q[2][1] - q[0][1]) + std::hypot(q[3][0] - q[1][0], q[3][1] - q[1][1])) / 2;
    const int width = static_cast<int>(std::lround(across / zone.pitch * pitch));
    const int height = static_cast<int>(std::lround(down / zone.pitch * pitch));
    if (width < 16 || height < 8 || width > 8000 || height > 4000) return false;
    double corners[4][2];
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = q[i][0] - region.left;
        corners[i][1] = q[i][1] - region.top;
    }
    return WarpedZone(region.grey, corners, zone.pitch / pitch, width, height, out) && !out.IsEmpty();
}

bool CutPhotoZone(CRawImage& image, const PhotoZone& zone, int pitch, bool upsideDown, CRawImage& out) {
    ZoneRegion region;
    if (!GreyZoneRegion(image, zone, region) || !CutZoneFromRegion(region, zone, pitch, out)) return false;
    if (upsideDown) out.Rotate(nullptr, 2, 0);
    return !out.IsEmpty();
}

}  // namespace frontend
