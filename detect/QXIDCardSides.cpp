// ID-card side lines around a rough card region: each side is searched with LSD frame lines in a
// band an eighth of the region wide (or high) on either side of its edge; when exactly one side
// stays empty, its band is searched again with the classic Canny edges and connected-list lines.
#include <cstdlib>

#include "detect/QXLineDetector.h"
#include "detect/edge/DetectEdge.h"
#include "detect/lines/LineDetect.h"

namespace {

// These values index the line lists, the bands and the status array alike, so left, top, right,
// bottom must stay in this order everywhere. The early exits of the search loop rely on it too.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
constexpr int kFallbackMinLength = 80;
constexpr int kFallbackMargin = 10;  // a fallback line's middle keeps this far from the band's edges

bool IsVertical(int side) { return side == kLeft || side == kRight; }

// Shifts a segment from band coordinates to those of the whole image and measures its length
// again. No other field is filled in here, so the caller has to supply the angle.
LIINE_INFO Moved(tagPOINT start, tagPOINT end, const tagRECT& band) {
    LIINE_INFO line;
    line.ptStart = {start.x + band.left, start.y + band.top};
    line.ptEnd = {end.x + band.left, end.y + band.top};
    line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    return line;
}

// Canny edges of the band, binarised by `method`, and the connected-list lines of the side's
// orientation.  Nothing when no edge image could be made.
CLineDetect::Lines FallbackLines(const CRawImage& grey, const tagRECT& band, double highRatio, int method,
                                 bool vertical) {
    CLineDetect::Lines hor, ver;
    CRawImage edges;
    if (CDetectEdge().GetEdgeResult(grey, band, 0.75, highRatio, edges) != 0) return {};
    edges.GrayToBinary(nullptr, method);
    CLineDetect().DetectLine(edges, !vertical, hor, vertical, ver, 1, kFallbackMinLength, kFallbackMinLength);
    return vertical ? ver : hor;
}

}  // namespace

// Returns true only when every side ends up with at least one line. After a false result some
// lists may still hold lines. A status entry of 1 marks the side that went through the fallback,
// whether or not that found anything; sides settled by LSD keep 0.
bool CQXLineDetector::qxdetectRURuzuLine(unsigned char** rows, int width, int height, tagRECT region, double scale,
                                         Lines& left, Lines& top, Lines& right, Lines& bottom, int* status) {
    Lines* lists[4] = {&left, &top, &right, &bottom};
    for (Lines* list : lists) list->clear();
    int unusedStatus[4];
    if (status == nullptr) status = unusedStatus;
    for (int i = 0; i < 4; ++i) status[i] = 0;
    if (rows == nullptr || width < 1 || height < 1) return false;
    CRawImage grey;
    if (!grey.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) {
        if (rows[y] == nullptr) return false;
        std::copy(rows[y], rows[y] + width, grey.m_ppRows[y]);
    }

    const int l = static_cast<int>(region.left), t = static_cast<int>(region.top);
    const int r = static_cast<int>(region.right), b = static_cast<int>(region.bottom);
    // For a region from x 100 to 900 and y 100 to 600, dx is 100 and dy is 62, so the left band
    // spans x 0 to 200 and y 38 to 662 before clamping to the image.
    const int dx = (r - l) / 8, dy = (b - t) / 8;
    const auto band = [&](int x0, int y0, int x1, int y1) {
        return tagRECT{std::max(x0, 0), std::max(y0, 0), std::min(x1, width - 1), std::min(y1, height - 1)};
    };
    const tagRECT bands[4] = {band(l - dx, t - dy, l + dx, b + dy), band(l - dx, t - dy, r + dx, t + dy),
                              band(r - dx, t - dy, r + dx, b + dy), band(l - dx, b - dy, r + dx, b + dy)};
    const auto empties = [&](int upTo) {
        int count = 0;
        for (int i = 0; i <= upTo; ++i) count += lists[i]->empty();
        return count;
    };

    for (int side = kLeft; side <= kBottom; ++side) {
        const tagRECT& area = bands[side];
        // The enhancement works on this crop, so grey keeps its original values for the bands that
        // overlap this one and for the fallback.
        CRawImage crop;
        if (grey.Crop(&crop, area) && !crop.IsEmpty()) {
            qxGrayEnhance(crop.m_ppRows, crop.m_nWidth, crop.m_nHeight, IsVertical(side) ? 1 : 0);
            Lines hor, ver;
            qxlsdFrameLine(crop.m_ppRows, crop.m_nWidth, crop.m_nHeight, scale, hor, ver);
            for (const LIINE_INFO& found : IsVertical(side) ? ver : hor) {
                // Copying the record keeps the measured angle and its other fields; only the ends
                // and the length are replaced.
                LIINE_INFO line = found;
                const LIINE_INFO moved = Moved(found.ptStart, found.ptEnd, area);
                line.ptStart = moved.ptStart;
                line.ptEnd = moved.ptEnd;
                line.nLength = moved.nLength;
                lists[side]->push_back(line);
            }
        }
        // The fallback can repair a single side, so two empty ones already decide the outcome and
        // the remaining searches are skipped.
        if (side == kTop && empties(kTop) == 2) return false;
        if (side == kRight && empties(kRight) >= 2) return false;
    }
    const int missing = empties(kBottom);
    if (missing == 0) return true;
    if (missing >= 2) return false;

    // Exactly one list is empty at this point, which is what guarantees that the loop below stops.
    int side = kLeft;
    while (!lists[side]->empty()) ++side;
    const tagRECT& area = bands[side];
    const bool vertical = IsVertical(side);
    CLineDetect::Lines found = FallbackLines(grey, area, 0.9, 6, vertical);
    // The second attempt runs only if the first gave no lines at all. Lines that the margin test
    // below rejects do not trigger it.
    if (found.empty()) found = FallbackLines(grey, area, 0.85, 8, vertical);
    const int64_t extent = vertical ? area.right - area.left : area.bottom - area.top;
    for (const CLineInfo& c : found) {
        // The middle is measured across the band, still in band coordinates. With an extent of
        // 200, middles from 10 to 190 are kept, while 9 and 191 are dropped.
        const int64_t middle = vertical ? (c.x1 + c.x2) / 2 : (c.y1 + c.y2) / 2;
        if (middle < kFallbackMargin || std::llabs(extent - middle) < kFallbackMargin) continue;
        LIINE_INFO line = Moved(tagPOINT{c.x1, c.y1}, tagPOINT{c.x2, c.y2}, area);
        // This is a nominal angle for the side's orientation, not one measured from the line's
        // ends.
        line.nAngle = vertical ? 90 : 0;
        lists[side]->push_back(line);
    }
    status[side] = 1;
    return !lists[side]->empty();
}
