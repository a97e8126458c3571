// Long straight border lines of a frame or a card edge: LSD segments of a half-size copy, sorted
// into horizontal and vertical lines, linked where pieces continue each other (chains of at least
// 151 pixels survive) and merged where lines lie on nearly the same straight line.
//
// Lines are in full-size pixels; horizontal lines run with x1 <= x2, vertical ones with y1 <= y2,
// and keep the angle of the segment as detected (a horizontal line may carry about 0 or 180).
// Linked and merged lines hold the squared length dx^2 + dy^2 (32-bit) in their length field.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"
#include "detect/ImageScale.h"
#include "detect/lsd/LineDectorOnLSD.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;

int SquaredLength(const LIINE_INFO& l) {
    const int32_t dx = static_cast<int32_t>(l.ptEnd.x - l.ptStart.x), dy = static_cast<int32_t>(l.ptEnd.y - l.ptStart.y);
    return static_cast<int32_t>(static_cast<uint32_t>(corners::Mul32(dx, dx)) + static_cast<uint32_t>(corners::Mul32(dy, dy)));
}

// Distance of point (mx, my) from the infinite line through k, truncated.
int DistanceToLine(int64_t mx, int64_t my, const LIINE_INFO& k) {
    const int32_t dx = static_cast<int32_t>(k.ptEnd.x - k.ptStart.x), dy = static_cast<int32_t>(k.ptEnd.y - k.ptStart.y);
    if (dx == 0) return static_cast<int>(std::llabs(mx - k.ptStart.x));
    if (dy == 0) return static_cast<int>(std::llabs(my - k.ptStart.y));
    const int64_t numerator = std::llabs(static_cast<int64_t>(dx) * (my - k.ptStart.y) + static_cast<int64_t>(dy) * (k.ptStart.x - mx));
    const int32_t squares = static_cast<int32_t>(static_cast<uint32_t>(corners::Mul32(dx, dx)) +
                                                 static_cast<uint32_t>(corners::Mul32(dy, dy)));
    return corners::TruncToInt(static_cast<double>(numerator) / std::sqrt(static_cast<float>(squares)));
}

// Merging passes, repeated until one merges nothing.  A merged line keeps the outer start and end
// along the lines (x for horizontal lists, y for vertical ones) and its own angle; the last line
// of the list moves into the merged line's slot.
void MergeAlong(Lines& lines, bool horizontal) {
    size_t n = lines.size();
    auto along1 = [horizontal](const LIINE_INFO& l) { return horizontal ? l.ptStart.x : l.ptStart.y; };
    auto along2 = [horizontal](const LIINE_INFO& l) { return horizontal ? l.ptEnd.x : l.ptEnd.y; };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t j = 0; j + 1 < n; ++j) {
            const int64_t mx = (lines[j].ptStart.x + lines[j].ptEnd.x) >> 1;
            const int64_t my = (lines[j].ptStart.y + lines[j].ptEnd.y) >> 1;
            for (size_t k = j + 1; k < n; ++k) {
                LIINE_INFO& a = lines[j];
                const LIINE_INFO& b = lines[k];
                if (DistanceToLine(mx, my, b) > 5 || std::abs(b.nAngle % 180 - a.nAngle % 180) > 2) continue;
                if (!(along1(a) < along1(b))) a.ptStart = b.ptStart;
                if (!(along2(a) > along2(b))) a.ptEnd = b.ptEnd;
                a.nLength = SquaredLength(a);
                --n;
                lines[k] = lines[n];
                merged = true;
            }
        }
    }
    lines.resize(n);
}

}  // namespace

int CConfirmRURuzuCorners::DetectLines4BL(unsigned char** rows, int width, int height, Lines& horizontal,
                                          Lines& vertical) {
    const int halfH = static_cast<int>(height * 0.5f), halfW = static_cast<int>(width * 0.5f);
    if (rows != nullptr && halfH >= 1 && halfW >= 1) {
        std::vector<unsigned char> pixels(static_cast<size_t>(halfW) * halfH, 0);
        std::vector<unsigned char*> halfRows(static_cast<size_t>(halfH));
        for (int y = 0; y < halfH; ++y) halfRows[y] = pixels.data() + static_cast<size_t>(y) * halfW;
        CImageScale::ResizeImageEx(rows, width, height, 8, halfRows.data(), 0.5f);
        std::vector<double> grey(pixels.begin(), pixels.end());
        CLineDectorOnLSD detector;
        int count = 0;
        detector.lsdExBL(&count, grey.data(), halfW, halfH);
        for (int i = 0; i < count && i < static_cast<int>(detector.m_vecSegments.size()); ++i) {
            const lineSegment& s = detector.m_vecSegments[i];
            LIINE_INFO line;
            line.ptStart = tagPOINT{2 * static_cast<int64_t>(s.x1), 2 * static_cast<int64_t>(s.y1)};
            line.ptEnd = tagPOINT{2 * static_cast<int64_t>(s.x2), 2 * static_cast<int64_t>(s.y2)};
            const int a = LineAngleOf(line.ptStart, line.ptEnd);
            line.nAngle = a;
            if (a < 40 || a >= 321 || (a >= 141 && a <= 219)) {
                if (line.ptStart.x > line.ptEnd.x) std::swap(line.ptStart, line.ptEnd);
                horizontal.push_back(line);
            } else if ((a >= 51 && a <= 129) || (a >= 231 && a <= 309)) {
                if (line.ptStart.y > line.ptEnd.y) std::swap(line.ptStart, line.ptEnd);
                vertical.push_back(line);
            }
        }
    }
    LinkHorLine(horizontal);
    LinkVerLine(vertical);
    MergeHorLine(horizontal);
    MergeVerLine(vertical);
    return 1;
}

// Linking is the frame-line detector's piece chaining (joints within 4 pixels, gaps under 30,
// angles within 4 modulo 180, chains of at least 151 pixels with their squared length).
int CConfirmRURuzuCorners::LinkHorLine(Lines& lines) { return CQXLineDetector().LinkHorLine(lines); }
int CConfirmRURuzuCorners::LinkVerLine(Lines& lines) { return CQXLineDetector().LinkVerLine(lines); }

int CConfirmRURuzuCorners::MergeHorLine(Lines& lines) {
    MergeAlong(lines, true);
    return 1;
}

int CConfirmRURuzuCorners::MergeVerLine(Lines& lines) {
    MergeAlong(lines, false);
    return 1;
}
