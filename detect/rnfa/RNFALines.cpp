/*
 * Cuts chains of edge pixels into straight segments, drops those that chance could explain and
 * turns the rest into line records. Process drives the work: the edge detector fills m_chains, the
 * chains are cut into m_lines, and validation then filters that list in place. The image size,
 * minimum length and test count it stores are used by the later steps, so it has to run before the
 * others. GetLine and VsGetLine only read m_lines and can be called repeatedly with different
 * scales and modes.
 */
#include "detect/rnfa/RNFALines.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreePi = 3.1416;  // the degrees of a segment are taken with this pi
constexpr double kPrecision = 0.125;  // angle precision 1/8: tolerance pi/8
}  // namespace

RNFALines::RNFALines(int threshold) : m_edge(threshold), m_dMaxFitError(2.0) {}

bool RNFALines::Process(const CRawImage* image) {
    if (image == nullptr || image->IsEmpty()) return false;
    m_edge.Process(image, m_chains);
    if (m_chains.empty()) return false;
    m_nRows = image->m_nHeight;
    m_nCols = image->m_nWidth;
    const int pixels = m_nCols * m_nRows;
    m_dNumTests = static_cast<double>(pixels) * static_cast<double>(pixels);
    // Solves pixels^2 * (1/8)^length = 1 for the length, about the shortest at which a fully
    // aligned segment can pass validation. For 640 x 480 it is 2 ln 307200 / ln 8 = 12.15, so 12
    // after rounding.
    m_nMinLineLen = static_cast<int>(2 * std::log(static_cast<double>(pixels)) / std::log(8.0) + 0.5);
    m_lines.clear();
    for (const auto& chain : m_chains) GetLineFromPixelChain(chain.data(), static_cast<int>(chain.size()));
    if (m_lines.empty()) return false;
    // The validation reads the level-line angle on the segments' pixels only.
    m_angle.Reshape(m_nRows, m_nCols);
    for (const MyLine& line : m_lines)
        for (const MyPoint& p : line.pixels) m_angle.rowPtr[p.y][p.x] = m_edge.AngleAt(p.x, p.y);
    return CheckLineValidity();
}

// Refits the stored chains, for instance after m_dMaxFitError changes. It neither validates the
// segments nor refreshes m_angle, and it relies on the sizes left by Process: with m_nMinLineLen
// still 0 no segment is made.
bool RNFALines::LineFit() {
    m_lines.clear();
    for (const auto& chain : m_chains) GetLineFromPixelChain(chain.data(), static_cast<int>(chain.size()));
    return !m_lines.empty();
}

bool RNFALines::LeastSquaresLineFit(const MyPoint* p, int64_t n, RNFALineEquation& equation, double& error) {
    // The direction test below reads p[4], hence the minimum of five. The FLT_MAX error makes the
    // caller reject the seed, and the equation is left untouched.
    if (p == nullptr || n < 5) {
        error = FLT_MAX;
        return false;
    }
    // The axis with the larger spread over the first five pixels becomes the free variable, so a
    // vertical run does not end in a zero denominator. From (0,0) to (4,1) fits y on x; an exact
    // diagonal ties and fits x on y.
    const bool yOnX = std::llabs(p[0].x - p[4].x) > std::llabs(p[0].y - p[4].y);
    // u is the free variable, v the fitted one.
    double su = 0, sv = 0, suu = 0, suv = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t u = yOnX ? p[i].x : p[i].y, v = yOnX ? p[i].y : p[i].x;
        su += static_cast<double>(u);
        sv += static_cast<double>(v);
        suu += static_cast<double>(u * u);
        suv += static_cast<double>(u * v);
    }
    const double count = static_cast<double>(n);
    const double denominator = count * suu - su * su;
    equation.type = yOnX ? 1 : 2;
    equation.slope = static_cast<float>((count * suv - su * sv) / denominator);
    equation.intercept = static_cast<float>((suu * sv - suv * su) / denominator);
    // The error is the largest distance along v, not perpendicular to the line; an exact fit
    // reports FLT_MIN rather than 0.
    float worst = FLT_MIN;
    for (int64_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(yOnX ? p[i].x : p[i].y), v = static_cast<float>(yOnX ? p[i].y : p[i].x);
        worst = std::max(worst, std::fabs(v - equation.slope * u - equation.intercept));
    }
    error = worst;
    return true;
}

void RNFALines::GetLineFromPixelChain(const MyPoint* pixels, int n) {
    const int m = m_nMinLineLen;
    const double e = m_dMaxFitError;
    if (pixels == nullptr || m < 1) return;
    while (n > m) {
        RNFALineEquation equation;
        double error = 0;
        LeastSquaresLineFit(pixels, m, equation, error);
        // Slides the seed one pixel at a time past corners and noise; skipped pixels belong to no
        // segment. With m = 12 and 13 pixels left, two seeds are tried before giving up.
        while (error > e) {
            if (n <= m) return;  // no seed fits
            ++pixels;
            --n;
            LeastSquaresLineFit(pixels, m, equation, error);
        }
        // Grow while the next pixel stays near the line; refit after every m accepted pixels.
        int length = m, sinceFit = 0;
        while (length < n) {
            const MyPoint& q = pixels[length];
            const double u = static_cast<double>(equation.type == 1 ? q.x : q.y);
            const double v = static_cast<double>(equation.type == 1 ? q.y : q.x);
            if (std::fabs(v - (equation.slope * u + equation.intercept)) > e) break;
            ++length;
            // With m = 12 the first refit comes at 25 pixels and the next at 38. Between refits,
            // pixels are tested against the older line.
            if (sinceFit == m) {
                LeastSquaresLineFit(pixels, length, equation, error);
                sinceFit = 0;
            } else {
                ++sinceFit;
            }
        }
        // Takes in the pixels accepted since the last refit, so the end points below come from the
        // whole run. The type cannot change, because the first five pixels stay the same.
        LeastSquaresLineFit(pixels, length, equation, error);

        MyLine line;
        line.pixels.assign(pixels, pixels + length);
        line.equation = equation;
        const MyPoint& first = pixels[0];
        const MyPoint& last = pixels[length - 1];
        const auto along = [&equation](int64_t u) { return equation.slope * static_cast<double>(u) + equation.intercept; };
        if (equation.type == 1) {
            const auto clampRow = [this](double y) { return y < 0 ? 0.0 : (y >= m_nRows ? m_nRows - 1.0 : y); };
            line.startX = static_cast<double>(first.x);
            line.endX = static_cast<double>(last.x);
            line.startY = clampRow(along(first.x));
            line.endY = clampRow(along(last.x));
        } else {
            const auto clampColumn = [this](double x) { return x < 0 ? 0.0 : (x >= m_nCols ? m_nCols - 1.0 : x); };
            line.startY = static_cast<double>(first.y);
            line.endY = static_cast<double>(last.y);
            line.startX = clampColumn(along(first.y));
            line.endX = clampColumn(along(last.y));
        }
        m_lines.push_back(std::move(line));
        pixels += length;
        n -= length;
    }
}

double RNFALines::BinProbability(int n, int k, double p) {
    if (n < 0) return 0;
    k = std::max(k, 0);
    if (k > n) return 0;
    if (p <= 0) return k == 0 ? 1.0 : 0.0;
    if (p >= 1) return 1.0;
    double term = std::pow(p, n);  // i = n
    double sum = term;
    // Each term follows from the one before, which avoids factorials. For n = 3, k = 2, p = 1/8
    // the first term is 1/512, the next is 3 * 7 = 21 times that, and the sum is 22/512.
    for (int t = 1; t <= n - k; ++t) {
        term = term * (static_cast<double>(n - t + 1) / t) * (1 - p) / p;
        sum += term;
    }
    return sum;
}

double RNFALines::NumberOfFalseAlarms(int length, int aligned) const {
    return m_dNumTests * BinProbability(length, aligned, kPrecision);
}

bool RNFALines::CheckLineValidity() {
    const int m = m_nMinLineLen;
    std::vector<MyLine> kept;
    for (MyLine& line : m_lines) {
        const int length = static_cast<int>(line.pixels.size());
        // Long segments, from 96 pixels when m is 12, are kept without the alignment test.
        if (length >= 8 * m) {
            kept.push_back(std::move(line));
            continue;
        }
        if (length < m) continue;
        // A vertical segment divides by 0.0, and the arctangent of the resulting infinity is plus
        // or minus pi/2.
        const double theta = std::atan((line.startY - line.endY) / (line.startX - line.endX));
        int same = 0, opposite = 0;
        for (const MyPoint& p : line.pixels) {
            const double d = std::fabs(m_angle.rowPtr[p.y][p.x] - theta);
            same += d < kPi / 8;
            opposite += kPi - d < kPi / 8;
        }
        // At 640 x 480, 13 of 13 aligned pixels give 9.44e10 / 8^13 = 0.17 and pass, while 12 of
        // 12 give 1.37 and fail.
        if (NumberOfFalseAlarms(length, std::max(same, opposite)) <= 1) kept.push_back(std::move(line));
    }
    m_lines.swap(kept);
    return !m_lines.empty();
}

int RNFALines::SegmentAngle(const RNFALineEquation& equation) {
    if (equation.type == 1) {
        // The slope is negated because rows grow downwards. Slope 1 gives -44.9999, cut to -44 and
        // returned as 136; a horizontal segment gives 180, not 0.
        int g = static_cast<int>(std::atan2(-static_cast<double>(equation.slope), 1.0) * 180 / kDegreePi);
        return g <= 0 ? g + 180 : g;
    }
    // Without this case, kDegreePi would bring a vertical segment to 89.9998, cut to 89.
    if (std::fabs(equation.slope) < 1e-6) return 90;
    return static_cast<int>(std::atan2(1.0, -static_cast<double>(equation.slope)) * 180 / kDegreePi);
}

bool RNFALines::LineTran(const MyLine& line, LIINE_INFO& record, float scale) {
    if (line.pixels.empty()) return false;
    if (!(scale > 0)) scale = 1.0f;  // a scale of 0 would divide the coordinates by zero
    record = LIINE_INFO();
    record.ptStart.x = static_cast<int64_t>(line.startX / scale);
    record.ptStart.y = static_cast<int64_t>(line.startY / scale);
    record.ptEnd.x = static_cast<int64_t>(line.endX / scale);
    record.ptEnd.y = static_cast<int64_t>(line.endY / scale);
    record.nAngle = SegmentAngle(line.equation);
    record.nLength = static_cast<int>(std::sqrt((line.endX - line.startX) * (line.endX - line.startX) +
                                                     (line.endY - line.startY) * (line.endY - line.startY)) /
                                           scale);
    return true;
}

bool RNFALines::Select(std::vector<LIINE_INFO>& lines, float scale, int mode, bool nearAxes) {
    lines.clear();
    if (mode < 1 || mode > 3) mode = 3;
    for (const MyLine& line : m_lines) {
        // The type doubles as a bit mask: mode 3 passes types 1 and 2, and an unfitted type 0
        // never passes.
        if (line.pixels.empty() || (line.equation.type & mode) == 0) continue;
        LIINE_INFO record;
        LineTran(line, record, scale);
        const int a = record.nAngle;
        // Keeps segments within 15 degrees of horizontal or vertical; horizontal ones lie at both
        // ends of the range.
        if (nearAxes && !(a <= 15 || (a >= 75 && a <= 105) || a >= 165)) continue;
        lines.push_back(record);
    }
    return !lines.empty();
}

// Answers true even when the list is empty, so callers have to check the list; VsGetLine reports
// an empty one as false.
bool RNFALines::GetLine(std::vector<LIINE_INFO>& lines, float scale, int mode) {
    Select(lines, scale, mode, false);
    return true;
}

bool RNFALines::VsGetLine(std::vector<LIINE_INFO>& lines, float scale, int mode) {
    return Select(lines, scale, mode, true);
}
