// Card side lines from the a-contrario line detector: a reduced, enhanced copy of the image (scale
// by width, CalScale) gives segments in the caller's coordinates; still images keep the segments
// within 15 degrees of the axes and hand each to the side whose band (enlarged by 20 pixels) holds
// it; video frames split every segment into vertical and horizontal ones with a wide tolerance.
#include <cstdint>

#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"
#include "detect/rnfa/RNFALines.h"

namespace {

constexpr int kReferenceGradient = 120;
constexpr int kBandSlack = 20;
// At 45 the vertical range 45 to 135 and the horizontal ranges 0 to 45 and 135 to 180 meet, so no
// angle from 0 to 180 is lost. The shared limits 45 and 135 go to vertical, which is tested first.
constexpr int kVideoTolerance = 45;

// Maps each grey v to min(255, v^2 / m) when the mean grey m lies in [minMean, maxMean]; the
// division is a product with the single-precision reciprocal of m.
void SquareStretch(unsigned char** rows, int width, int height, unsigned minMean, unsigned maxMean) {
    if (rows == nullptr || width < 1 || height < 1) return;
    uint64_t sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) sum += rows[y][x];
    const unsigned mean = static_cast<unsigned>(sum / (static_cast<uint64_t>(width) * static_cast<uint64_t>(height)));
    // Outside the range the pixels stay as they are. Both callers pass a minimum of 140, which
    // also keeps a zero mean away from the reciprocal below.
    if (mean < minMean || mean > maxMean) return;
    const float r = static_cast<float>(1.0 / mean);
    unsigned char table[256];
    // Greys below the mean get darker and those above it brighter. With a mean of 150, 100 becomes
    // 66 and 200 is capped at 255.
    for (int v = 0; v < 256; ++v) {
        const float inner = static_cast<float>(static_cast<double>(v) * r);
        table[v] = static_cast<unsigned char>(std::min(255, static_cast<int>(static_cast<float>(v) * inner)));
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[y][x] = table[rows[y][x]];
}

// The a-contrario segments of an image, in the coordinates of the image it was reduced from.
bool RNFASegments(const CRawImage& image, float scale, std::vector<LIINE_INFO>& lines) {
    RNFALines detector(kReferenceGradient);
    return detector.Process(&image) && detector.GetLine(lines, scale, 3);
}

}  // namespace

// The first argument is ignored. The factor falls in steps as the width grows, so the reduced
// width jumps at each limit: 799 stays 799, 800 becomes 320 and 3000 becomes 300.
float CQXLineDetector::CalScale(int, int width) {
    if (width < 800) return 1.0f;
    if (width < 1200) return 0.4f;
    if (width < 1600) return 0.3f;
    if (width < 2000) return 0.25f;
    if (width < 2400) return 0.2f;
    return 0.1f;
}

// The result is a copy of the source in every case. Only 8-bit images of at most 400 by 300 are
// stretched, so an unreduced image 401 to 799 wide passes through unchanged.
void CQXLineDetector::enhance_gray(CRawImage source, CRawImage& result) {
    result = source;
    if (result.IsEmpty() || source.m_nBitCount != 8 || source.m_nWidth > 400 || source.m_nHeight > 300) return;
    // The maximum leaves the mean without an upper limit, whereas enhance_grayEx skips images with
    // a mean above 180.
    SquareStretch(result.m_ppRows, result.m_nWidth, result.m_nHeight, 140, UINT32_MAX);
}

void CQXLineDetector::enhance_grayEx(unsigned char** rows, int width, int height) {
    SquareStretch(rows, width, height, 140, 180);
}

// Status is all or nothing: four ones on success, otherwise zeros, except that an empty image
// returns before status is touched. The side lists are cleared only in qxSelectCardLine, so an
// earlier false leaves the caller's contents in them.
bool CQXLineDetector::qxDetectCardLineBaseRNFALines(CRawImage& image, tagRECT region, Lines& left, Lines& top,
                                                    Lines& right, Lines& bottom, int* status) {
    if (image.IsEmpty()) return false;
    // This call is made on the caller's own image, not on a copy.
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 15);
    int unusedStatus[4];
    if (status == nullptr) status = unusedStatus;
    for (int i = 0; i < 4; ++i) status[i] = 0;

    const float scale = CalScale(0, image.m_nWidth);
    // Resizing a copy keeps the full width and height of image available for the bands, which must
    // be in the same coordinates as the rescaled segments.
    CRawImage reduced(image), enhanced;
    CImageScale::ResizeImage(reduced, scale);
    enhance_gray(reduced, enhanced);
    Lines lines;
    // An empty enhanced image is not rejected here; it leaves lines empty, and FilterCardLineAngle
    // then returns false.
    if (!enhanced.IsEmpty() && !RNFASegments(enhanced, scale, lines)) return false;

    // This order differs from the left, top, right, bottom of the lists, hence the indices 0, 2,
    // 1, 3 in the call to qxSelectCardLine.
    tagRECT bands[4];  // left, right, top, bottom
    const int sides[4] = {EDGE_LEFT, EDGE_RIGHT, EDGE_TOP, EDGE_BOTTOM};
    for (int i = 0; i < 4; ++i) {
        if (!qxSetHandleRegion(bands[i], region, image.m_nWidth, image.m_nHeight, m_nXYOffScale, sides[i]))
            return false;
    }
    if (!FilterCardLineAngle(lines)) return false;
    if (!qxSelectCardLine(lines, left, top, right, bottom, bands[0], bands[2], bands[1], bands[3])) return false;
    for (int i = 0; i < 4; ++i) status[i] = 1;
    return true;
}

// Must run before qxSelectCardLine, which matches bands by the nLineType set here. Angles of 75 to
// 105 become vertical, those up to 15 or from 165 to 180 horizontal; 20, for example, is dropped.
bool CQXLineDetector::FilterCardLineAngle(Lines& lines) {
    if (lines.empty()) return false;
    Lines kept;
    for (LIINE_INFO line : lines) {
        const int a = line.nAngle;
        if (a >= 75 && a <= 105) {
            line.nLineType = 2;
        } else if (a < 16 || (a >= 165 && a <= 180)) {
            line.nLineType = 1;
        } else {
            continue;
        }
        kept.push_back(line);
    }
    lines.swap(kept);
    return !lines.empty();
}

// Gives each line to at most one side and succeeds only when all four sides received one. On
// failure the lists keep whatever was sorted in.
bool CQXLineDetector::qxSelectCardLine(Lines lines, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                       tagRECT leftBand, tagRECT topBand, tagRECT rightBand, tagRECT bottomBand) {
    left.clear();
    top.clear();
    right.clear();
    bottom.clear();
    struct Candidate {
        const tagRECT* band;
        Lines* list;
        int type;  // the line type the band takes: 2 vertical, 1 horizontal
    };
    const Candidate order[4] = {{&leftBand, &left, 2}, {&rightBand, &right, 2}, {&topBand, &top, 1},
                                {&bottomBand, &bottom, 1}};
    for (const LIINE_INFO& line : lines) {
        for (const Candidate& c : order) {
            if (line.nLineType != c.type) continue;
            const auto inX = [&](int64_t x) { return x >= c.band->left - kBandSlack && x <= c.band->right + kBandSlack; };
            const auto inY = [&](int64_t y) { return y >= c.band->top - kBandSlack && y <= c.band->bottom + kBandSlack; };
            const bool x1 = inX(line.ptStart.x), x2 = inX(line.ptEnd.x);
            const bool y1 = inY(line.ptStart.y), y2 = inY(line.ptEnd.y);
            // What decides is the coordinate across the side; the line may run past the band's
            // ends. A left band from x 100 to 200 takes a vertical line with x 90 and 210, since
            // 80 to 220 is allowed, whatever its y values are.
            const int inside = x1 + x2 + y1 + y2;
            // Vertical sides need both x inside, horizontal ones both y.
            const bool across = c.type == 2 ? (x1 && x2) : (y1 && y2);
            if (inside == 4 || (inside >= 2 && across)) {
                c.list->push_back(line);
                // A line that fits two enlarged bands goes to the first in the order above, so
                // left wins over right and top over bottom.
                break;
            }
        }
    }
    return !left.empty() && !top.empty() && !right.empty() && !bottom.empty();
}

void CQXLineDetector::AddProcess(const CRawImage& source, CRawImage& result) {
    result = source;
    const int w = result.m_nWidth, h = result.m_nHeight;
    if (result.IsEmpty() || w % 4 == 0 || result.m_nBitCount != 8 || w <= 10 || h <= 10) return;
    const int roundedUp = (w + 3) / 4 * 4;
    // Only the right edge moves in, for example to 100 for a width of 103. The origin stays at (0,
    // 0), so segment coordinates need no correction.
    result.Crop(nullptr, tagRECT{0, 0, roundedUp - 4, h - 1});
}

bool CQXLineDetector::RTqxDetectCardLineBaseRNFALines(CRawImage& image, Lines& vertical, Lines& horizontal) {
    return RTqxDetectCardLineBaseRNFALines(image, CalScale(0, image.m_nWidth), vertical, horizontal);
}

// Unlike the still-image path, this one applies no grey stretch and no side bands. The same scale
// must serve both the resize and the segment search, or the lines would not map back onto image.
bool CQXLineDetector::RTqxDetectCardLineBaseRNFALines(CRawImage& image, float scale, Lines& vertical, Lines& horizontal) {
    if (image.IsEmpty()) return false;
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 15);
    CRawImage reduced(image), trimmed;
    CImageScale::ResizeImage(reduced, scale);
    AddProcess(reduced, trimmed);
    if (trimmed.IsEmpty()) return false;
    Lines lines;
    if (!RNFASegments(trimmed, scale, lines)) return false;
    return RTFilterCardLineAngle(lines, kVideoTolerance, vertical, horizontal);
}

// Needs at least one line of each orientation to succeed. Empty input returns before the output
// lists are cleared, so they keep their old contents; angles above 180 enter neither list.
bool CQXLineDetector::RTFilterCardLineAngle(Lines& lines, int t, Lines& vertical, Lines& horizontal) {
    if (lines.empty()) return false;
    vertical.clear();
    horizontal.clear();
    for (LIINE_INFO line : lines) {
        const int a = line.nAngle;
        if (a >= 90 - t && a <= 90 + t) {
            line.nLineType = 2;
            vertical.push_back(line);
        } else if ((a >= 0 && a <= t) || (a >= 180 - t && a <= 180)) {
            line.nLineType = 1;
            horizontal.push_back(line);
        }
    }
    // The input is used up whether or not both orientations were found.
    lines.clear();
    return !vertical.empty() && !horizontal.empty();
}
