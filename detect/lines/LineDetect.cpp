/*
 * Turns an image into line records by one of two routes, each working on its own copy, so the
 * caller's image stays unchanged. The list route filters what CFrameLine reports. The Hough route
 * sends cleaned grey pixels through HoughLine, whose polar lines come out strongest first, and
 * then through GetLineResult, which cuts them at the image border and splits them into two lists.
 * DetectMaxlenLine shares the cleaning and the voting but places its end points itself. No state
 * is kept between calls, and only the drawing helpers write to the image they are given.
 */
#include "detect/lines/LineDetect.h"

#include <algorithm>
#include <cmath>

#include "kernel/preprocess/lines/FrameLine.h"

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr double kPi = 3.14159265358979323846;
// Limits how many polar lines GetLineResult looks at. HoughLine appends by falling votes, so the
// weakest ones are left out.
constexpr size_t kMaxClippedLines = 100;

// A grey copy of the image whose black pixels are 0: binarised (block method), closed by 3 in
// both directions and expanded back to grey.  A 24-bit image is turned grey first.
CRawImage CleanedGrey(const CRawImage& image) {
    CRawImage copy(image);
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, 0);
    // A 1-bit image passes through unchanged. HoughLine accepts only 8 bits per pixel, so such an
    // image then yields no lines.
    if (copy.m_nBitCount == 8) {
        copy.GrayToBinary(nullptr, 6);
        copy.binClose(nullptr, 3, 3);
        copy.BinToGray(nullptr);
    }
    return copy;
}

// The ruling-line finder of the pre-processing steps (CFrameLine) on a 1-bit image inside the
// region: the lines of its horizontal and its vertical detector, end points and angle (radians,
// y up) as found.  0 on success, -1 when the image has no pixels or a step fails (the lists then
// hold whatever the finder left).
int FindFrameLines(CRawImage* image, tagRECT region, CLineDetect::Lines& horizontal, CLineDetect::Lines& vertical) {
    libRURuzuKernal::CFrameLine finder;
    const int result = finder.DetectFrame(image, region);
    auto copy = [](const libRURuzuKernal::CDirLine& detector, CLineDetect::Lines& out) {
        // Guards against a negative count and against one larger than the stored vector before it
        // is used as a loop bound.
        const size_t count = std::min(static_cast<size_t>(std::max(detector.m_nLineCount, 0)), detector.m_pLines.size());
        for (size_t i = 0; i < count; ++i) {
            const libRURuzuKernal::FormLineStruct& line = detector.m_pLines[i];
            out.push_back(CLineInfo{line.x1, line.y1, line.x2, line.y2, line.dAngle});
        }
    };
    copy(finder.m_HorDetector, horizontal);
    copy(finder.m_VerDetector, vertical);
    return result;
}

void SetPixel(CRawImage& image, int64_t row, int64_t column, unsigned long colour) {
    // The bounds are tested on the 64-bit values, before the narrowing to int, so that a far
    // coordinate cannot wrap into the image.
    if (row < 0 || column < 0 || row >= image.m_nHeight || column >= image.m_nWidth) return;
    image.Setpointcolor(static_cast<int>(row), static_cast<int>(column), colour);
}

}  // namespace

// The two minimums depend on the route: for method 1 they are the smallest horizontal and vertical
// length, while the Hough route uses the smaller of them as its vote threshold and ignores both
// want flags.
int CLineDetect::DetectLine(const CRawImage& image, bool wantHorizontal, Lines& horizontal, bool wantVertical,
                            Lines& vertical, int method, int minA, int minB) {
    horizontal.clear();
    vertical.clear();
    const int result = method == 1
                           ? DetectLineByConnList(image, wantHorizontal, horizontal, wantVertical, vertical, minA, minB)
                           : DetectLineByHough(image, horizontal, vertical, minA, minB);
    // Sorting runs whatever the result was, so the lines left by a failed finder are in order too.
    std::sort(horizontal.begin(), horizontal.end(), ComparePointY);
    std::sort(vertical.begin(), vertical.end(), ComparePointX);
    return result;
}

int CLineDetect::DetectLineByConnList(const CRawImage& image, bool wantHorizontal, Lines& horizontal,
                                      bool wantVertical, Lines& vertical, int minHorizontalLength,
                                      int minVerticalLength) {
    CRawImage copy(image);
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, 0);
    if (copy.m_nBitCount == 8) {
        copy.GrayToBinary(nullptr, 6);
        copy.binDilate(nullptr, 2, 1);
    }
    // Returns before the lists are touched. A direct caller keeps the old contents here, while
    // DetectLine has already emptied them.
    if (copy.IsEmpty() || copy.m_nBitCount != 1) return 1;
    Lines hor, ver;
    // Leaves out a margin of 5 pixels on each side: a 100 by 80 image is searched from (5, 5) to
    // (95, 75).
    const tagRECT region{5, 5, copy.m_nWidth - 5, copy.m_nHeight - 5};
    const int found = FindFrameLines(&copy, region, hor, ver);
    horizontal.clear();
    vertical.clear();
    if (wantHorizontal) {
        for (const CLineInfo& l : hor) {
            // The length must exceed the minimum, not just equal it. The angle limit of 0.21
            // radians is about 12 degrees to either side of level.
            if (l.x2 - l.x1 > minHorizontalLength && std::fabs(l.angle) <= 0.21) horizontal.push_back(l);
        }
    }
    if (wantVertical) {
        for (const CLineInfo& l : ver) {
            // Taking the absolute value twice accepts upright lines of either sign: an angle of
            // -1.5 becomes 1.5, which is 0.07 from 1.57 and passes.
            if (l.y2 - l.y1 > minVerticalLength && std::fabs(std::fabs(l.angle) - 1.57) <= 0.15) vertical.push_back(l);
        }
    }
    return found == 0 ? 0 : -1;
}

int CLineDetect::DetectLineByHough(const CRawImage& image, Lines& horizontal, Lines& vertical, int minA, int minB) {
    const CRawImage copy = CleanedGrey(image);
    std::vector<CLinePolar> lines;
    HoughLine(copy, 1.0f, kPiF / 180, std::min(minA, minB), 0.0f, kPiF, lines);
    GetLineResult(copy, lines, horizontal, vertical);
    return 0;
}

// Each black pixel votes once per angle for the distance of the line through it with that normal.
// Local maxima above the threshold become lines. Input that fails the first test appends nothing.
void CLineDetect::HoughLine(const CRawImage& image, float rhoStep, float thetaStep, int threshold, float minTheta,
                            float maxTheta, std::vector<CLinePolar>& lines) {
    if (image.IsEmpty() || image.m_nBitCount != 8 || !(rhoStep > 0) || !(thetaStep > 0) || !(maxTheta > minTheta))
        return;
    const int width = image.m_nWidth, height = image.m_nHeight;
    // The upper end is not sampled itself: a range of pi in steps of pi / 180 gives 180 angles, 0
    // to 179 degrees.
    const int numAngle = static_cast<int>(static_cast<double>((maxTheta - minTheta) / thetaStep) + 0.5);
    // Distances may be negative, so the table covers both signs. A height of 100 and 200 bytes per
    // row give 601 columns, and half = 300 is the column of distance 0.
    const int numRho =
        static_cast<int>(static_cast<double>(static_cast<float>(2 * (height + image.m_nRowBytes) + 1) / rhoStep) + 0.5);
    if (numAngle <= 0 || numRho <= 0) return;
    const int half = (numRho - 1) / 2;
    const int rowCells = numRho + 2;
    // One spare cell on each side of both axes lets the peak test read four neighbours without
    // bounds checks.
    std::vector<int> accumulator(static_cast<size_t>(numAngle + 2) * rowCells, 0);
    std::vector<float> sines(numAngle), cosines(numAngle);
    float angle = minTheta;
    for (int n = 0; n < numAngle; ++n, angle += thetaStep) {
        sines[n] = std::sin(angle);
        cosines[n] = std::cos(angle);
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = image.m_pBits + static_cast<size_t>(y) * image.m_nRowBytes;
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) continue;
            for (int n = 0; n < numAngle; ++n) {
                const float sum = static_cast<float>(x) * cosines[n] + static_cast<float>(y) * sines[n];
                const int r = static_cast<int>(static_cast<double>(sum) + 0.5) + half;
                if (r >= 0 && r <= numRho) ++accumulator[static_cast<size_t>(n + 1) * rowCells + r + 1];
            }
        }
    }
    std::vector<CLinePara> peaks;
    for (int r = 0; r < numRho; ++r) {
        for (int n = 0; n < numAngle; ++n) {
            const int cell = (n + 1) * rowCells + r + 1;
            const int v = accumulator[cell];
            // The comparison is strict towards the lower neighbours and not towards the higher
            // ones, so a tie gives one peak. Of two adjacent cells with 40 votes, the first passes
            // and the second fails 40 > 40.
            if (v > threshold && v > accumulator[cell - 1] && v >= accumulator[cell + 1] &&
                v > accumulator[cell - rowCells] && v >= accumulator[cell + rowCells])
                peaks.push_back(CLinePara{cell, v});
        }
    }
    std::sort(peaks.begin(), peaks.end(), hough_cmp);
    for (const CLinePara& peak : peaks) {
        // Undoes the cell formula. With 603 cells per row and half = 300, cell 55224 gives n = 91
        // - 1 = 90 and r = 55224 - 54873 - 1 - 300 = 50.
        const int n = peak.index / rowCells - 1;
        const int r = peak.index - (n + 1) * rowCells - 1 - half;
        CLinePolar line;
        line.rho = static_cast<float>(r) * rhoStep;
        line.angle = minTheta + static_cast<float>(n) * thetaStep;
        line.votes = peak.votes;
        if (line.rho == 0) continue;
        // A negative distance is made positive by turning the normal half a turn: -20 at 2.0
        // radians becomes 20 at about -1.14, the same line. Angles below minTheta can therefore
        // come out.
        if (line.rho < 0) {
            line.rho = -line.rho;
            line.angle -= kPiF;
        }
        lines.push_back(line);
    }
}

// Finds two points on each polar line, intersects the line through them with the four image
// borders, and keeps the first two crossings that lie inside.
void CLineDetect::GetLineResult(const CRawImage& image, const std::vector<CLinePolar>& lines, Lines& horizontal,
                                Lines& vertical) {
    const int width = image.m_nWidth, height = image.m_nHeight;
    if (width <= 0 || height <= 0) return;
    const tagPOINT corners[4] = {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}};
    // Borders in the order left, top, right, bottom.
    const tagPOINT borders[4][2] = {{corners[0], corners[3]}, {corners[0], corners[1]},
                                    {corners[1], corners[2]}, {corners[3], corners[2]}};
    const size_t count = std::min(lines.size(), kMaxClippedLines);
    for (size_t i = 0; i < count; ++i) {
        const CLinePolar& polar = lines[i];
        const float s = std::sin(polar.angle), c = std::cos(polar.angle);
        tagPOINT a, b;
        // With the sine near 0 the line is upright, and dividing by it would throw the intercept
        // far away. One column is used for both points instead, limited to the last column.
        if (std::fabs(s) < 0.01f) {
            const int64_t x = static_cast<int64_t>(std::min(std::fabs(polar.rho / c), static_cast<float>(width - 1)));
            a = {x, 0};
            b = {x, height - 1};
        } else if (std::fabs(c) < 0.01f) {
            const int64_t y = static_cast<int64_t>(std::min(std::fabs(polar.rho / s), static_cast<float>(height - 1)));
            a = {0, y};
            b = {width - 1, y};
        } else {
            // The two points are where the line meets the axes. A distance of 50 at 45 degrees
            // gives 70 on both after truncation.
            a = {0, static_cast<int64_t>(polar.rho / s)};
            b = {static_cast<int64_t>(polar.rho / c), 0};
        }
        std::vector<tagPOINT> inside;
        for (const auto& border : borders) {
            // A border parallel to the line answers (-1, -1), which lies outside the image.
            const tagPOINT p = GetCrossPoint(a, b, border[0], border[1]);
            if (p.x >= 0 && p.x < width && p.y >= 0 && p.y < height) inside.push_back(p);
        }
        // A line that misses the image, or has only one crossing inside, gives no record.
        if (inside.size() < 2) continue;
        // The record holds the line's own direction, so a normal at pi / 2 gives 0. The split by
        // pi / 4 relies on HoughLine's half turn: an upright line voted at 3.1 radians with
        // negative distance arrives at about -0.04 and goes to the vertical list.
        const CLineInfo line{inside[0].x, inside[0].y, inside[1].x, inside[1].y, kPi / 2 - polar.angle};
        (std::fabs(polar.angle) > kPi / 4 ? horizontal : vertical).push_back(line);
    }
}

tagPOINT CLineDetect::GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4) {
    const double d1x = static_cast<double>(p2.x - p1.x), d1y = static_cast<double>(p2.y - p1.y);
    const double d2x = static_cast<double>(p4.x - p3.x), d2y = static_cast<double>(p4.y - p3.y);
    // The cross product of the two directions is zero for parallel lines, and both formulas below
    // would divide by it or by a zero run.
    if (d1y * d2x == d1x * d2y) return tagPOINT{-1, -1};
    double x, y;
    // An upright first line fixes x, and y follows from the second line's slope. The borders
    // passed by GetLineResult run left to right, so d2x is positive here.
    if (p1.x == p2.x) {
        x = static_cast<double>(p1.x);
        y = static_cast<double>(p1.x - p3.x) * d2y / std::max(d2x, 1.0) + static_cast<double>(p3.y);
    } else {
        x = (d1y * d2x * static_cast<double>(p1.x) + d1x * d2x * static_cast<double>(p3.y - p1.y) -
             d1x * d2y * static_cast<double>(p3.x)) /
            (d1y * d2x - d1x * d2y);
        y = static_cast<double>(p1.y) + d1y * (x - static_cast<double>(p1.x)) / d1x;
    }
    // Far intersections are limited to the int range before the rounding conversion.
    const auto round = [](double v) {
        // Adding a half and truncating takes 70.4 to 70 and 70.5 to 71, but -2.6 to -2.
        v = std::min(std::max(v + 0.5, -2147483647.0), 2147483647.0);
        return static_cast<int64_t>(static_cast<int>(v));
    };
    return tagPOINT{round(x), round(y)};
}

// Takes line directions in degrees and appends to the list without clearing it. The rectangle does
// not limit the search; its left and top only shift the end points. True means that at least one
// line was added.
bool CLineDetect::DetectMaxlenLine(const CRawImage& image, tagRECT rect, float minAngle, float maxAngle,
                                   int threshold, Lines& lines, int maxCount) {
    if (maxAngle < minAngle || maxAngle - minAngle > 180) return false;
    const CRawImage cleaned = CleanedGrey(image);
    const CRawImage copy(cleaned);
    // Converts line directions to directions of the normal. A range of -5 to 5 becomes 85 to 95
    // degrees, and 85 to 95 becomes -5 to 5.
    const double offset = std::fabs(minAngle) < 45 ? 90 : -90;
    const float lo = static_cast<float>((offset + minAngle) * kPi / 180);
    const float hi = static_cast<float>((offset + maxAngle) * kPi / 180);
    std::vector<CLinePolar> polar;
    HoughLine(copy, 1.0f, 0.017453292f, threshold, lo, hi, polar);
    const int width = copy.m_nWidth, height = copy.m_nHeight;
    bool appended = false;
    for (const CLinePolar& line : polar) {
        // The limit counts records that were in the list before the call.
        if (static_cast<int>(lines.size()) >= maxCount) break;
        // HoughLine's half turn for negative distances can move an angle out of the requested
        // range, and such lines are dropped.
        if (line.angle < lo || line.angle > hi) continue;
        const float s = std::sin(line.angle), c = std::cos(line.angle);
        float ax, ay, bx, by;
        if (std::fabs(s) < 0.01f) {
            const float x = static_cast<float>(static_cast<int64_t>(line.rho / c));
            ax = bx = x;
            ay = 0;
            by = static_cast<float>(height - 1);
        } else {
            const float y0 = static_cast<float>(static_cast<int64_t>(line.rho / s));
            if (std::fabs(c) < 0.01f) {
                ax = 0;
                bx = static_cast<float>(width - 1);
                ay = by = y0;
            } else {
                const float g = -c / s;
                // Both terms estimate the intercept on the y axis, one from each truncated axis
                // crossing, and their mean evens out the truncation.
                const float f = (y0 - g * static_cast<float>(static_cast<int64_t>(line.rho / c))) * 0.5f;
                // Steep lines are given from the top row to the bottom row, flatter ones from the
                // first column to the last. The other coordinate is not clipped and may lie
                // outside the image.
                if (std::fabs(g) > 1) {
                    ax = -f / g;
                    ay = 0;
                    bx = (static_cast<float>(height - 1) - f) / g;
                    by = static_cast<float>(height - 1);
                } else {
                    ax = 0;
                    ay = f;
                    bx = static_cast<float>(width - 1);
                    by = g * static_cast<float>(width - 1) + f;
                }
            }
        }
        // The angle stored here is that of the normal, unlike the line direction that
        // GetLineResult stores.
        lines.push_back(CLineInfo{static_cast<int64_t>(ax) + rect.left, static_cast<int64_t>(ay) + rect.top,
                                  static_cast<int64_t>(bx) + rect.left, static_cast<int64_t>(by) + rect.top,
                                  static_cast<double>(line.angle)});
        appended = true;
    }
    return appended;
}

// Draws from p1 up to but not including p2, so p1 must have the smaller coordinate along the drawn
// axis: rows 10 to 14 paint 10, 11, 12 and 13, and a reversed pair paints nothing.
int CLineDetect::DrawSegment(CRawImage& image, tagPOINT p1, tagPOINT p2, unsigned long colour) {
    if (image.IsEmpty() || image.m_nBitCount != 24) return 1;
    const int64_t width = image.m_nWidth, height = image.m_nHeight;
    if (p1.x == p2.x) {
        for (int64_t y = std::max<int64_t>(p1.y, 0); y < std::min<int64_t>(p2.y, height - 1); ++y)
            SetPixel(image, y, p1.x, colour);
    } else if (p1.y == p2.y) {
        for (int64_t x = std::max<int64_t>(p1.x, 0); x < std::min<int64_t>(p2.x, width - 1); ++x)
            SetPixel(image, p1.y, x, colour);
    } else {
        const float k = static_cast<float>(p2.y - p1.y) / static_cast<float>(p2.x - p1.x);
        const float b = static_cast<float>(p1.y) - static_cast<float>(p1.x) * k;
        // Stepping along the longer axis leaves no gaps: a slope of 0.5 sets one pixel per column,
        // a slope of 3 one per row.
        if (std::fabs(k) < 1) {
            for (int64_t x = std::max<int64_t>(p1.x, 0); x < std::min<int64_t>(p2.x, width - 1); ++x) {
                const int row = static_cast<int>(k * static_cast<float>(x) + b);
                if (row >= 1 && row <= height - 1) SetPixel(image, row, x, colour);
            }
        } else {
            for (int64_t y = std::max<int64_t>(p1.y, 0); y < std::min<int64_t>(p2.y, height - 1); ++y) {
                const int column = static_cast<int>((static_cast<float>(y) - b) / k);
                if (column >= 1 && column <= width - 1) SetPixel(image, y, column, colour);
            }
        }
    }
    return 0;
}

// Paints two parallel sides of the rectangle spanned by the points, not the line between them:
// rows p1.y and p2.y for a horizontal pair, columns p1.x and p2.x otherwise.
int CLineDetect::DrawLine(CRawImage& image, tagPOINT p1, tagPOINT p2, bool horizontalPair, unsigned long colour) {
    if (image.IsEmpty() || image.m_nBitCount != 24) return 1;
    if (horizontalPair) {
        for (int64_t x = std::max<int64_t>(p1.x, 0); x < std::min<int64_t>(p2.x, image.m_nWidth); ++x) {
            SetPixel(image, p1.y, x, colour);
            SetPixel(image, p2.y, x, colour);
        }
    } else {
        for (int64_t y = std::max<int64_t>(p1.y, 0); y < std::min<int64_t>(p2.y, image.m_nHeight); ++y) {
            SetPixel(image, y, p1.x, colour);
            SetPixel(image, y, p2.x, colour);
        }
    }
    return 0;
}
