/*
 * Measures and draws on raw images. Black pixels of 1-bit images are counted along rows or columns
 * into ZQ_PROJINFO entries, which the averaging functions then reduce to one number; grey rows are
 * reduced to mean and spread; borders, lines and histograms are painted pixel by pixel. The row
 * projection works a byte at a time through three lookup tables shared by the whole process, which
 * must be filled before use, while the column projection tests single bits with constant masks.
 */
#include "ipapi/IPImageTool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "imagelib/Measure.h"

// All zero until InitBits has run. HGetProjInfo is static and can run before any object exists, so
// it checks bInitBits itself.
unsigned char CIPImageTool::m_LeftBlank[256] = {};
unsigned char CIPImageTool::m_RightBlank[256] = {};
unsigned char CIPImageTool::m_NumOfBlackDot[256] = {};
bool CIPImageTool::bInitBits = false;
const unsigned char CIPImageTool::m_mask1[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const unsigned char CIPImageTool::m_mask0[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};
const unsigned char CIPImageTool::m_lmask[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const unsigned char CIPImageTool::m_rmask[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

CIPImageTool::CIPImageTool() {
    if (!bInitBits) InitBits();
}

void CIPImageTool::InitBits() {
    for (int b = 0; b < 256; ++b) {
        int left = 0, right = 0, count = 0;
        // Byte 0 has no set bit, so the two searches would never end; it keeps 0 in all three
        // tables. For 0x28 (00101000) they give left 2, right 3 and count 2.
        if (b != 0) {
            while (!(b & (0x80 >> left))) ++left;
            while (!(b & (1 << right))) ++right;
        }
        for (int bit = 0; bit < 8; ++bit) count += (b >> bit) & 1;
        m_LeftBlank[b] = static_cast<unsigned char>(left);
        m_RightBlank[b] = static_cast<unsigned char>(right);
        m_NumOfBlackDot[b] = static_cast<unsigned char>(count);
    }
    bInitBits = true;
}

void CIPImageTool::HGetProjInfo(CRawImage& image, ZQ_PROJINFO* entries, tagRECT* rect) {
    if (!entries || !rect || image.IsEmpty() || image.m_nBitCount != 1) return;
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    const tagRECT r = *rect;
    // A right edge left of the left edge passes this test; such a span yields blank entries below
    // instead of leaving the entries untouched.
    if (r.left < 0 || r.left > W || r.right > W || r.top < 0 || r.top > H || r.bottom > H || r.bottom - r.top < 1) return;
    if (!bInitBits) InitBits();
    const int left = int(r.left), right = int(r.right);
    const int firstByte = left >> 3, lastByte = right >> 3;  // lastByte holds column right
    for (int64_t y = r.top; y < r.bottom; ++y) {
        ZQ_PROJINFO& entry = entries[y - r.top];
        // Written before the empty-span test, so each row of an accepted rectangle overwrites its
        // old entry.
        entry = ZQ_PROJINFO{0, left, left};
        if (right <= left) continue;
        const unsigned char* row = image.m_ppRows[y];
        // The span's bytes with the columns outside it masked off; a last byte that holds no
        // column of the span (right % 8 == 0) is never read.
        auto spanByte = [&](int i) -> unsigned char {
            unsigned char b = row[i];
            // Both masks apply when the span lies within one byte: for left 2 and right 5, 0x3F &
            // 0xF8 is 0x38, which is columns 2, 3 and 4.
            if (i == firstByte) b &= m_lmask[left & 7];
            if (i == lastByte) b &= m_rmask[right & 7];
            return b;
        };
        // With right 16, lastByte is 2 but column 15 is in byte 1, so the scan stops there. At the
        // image's right edge byte 2 could lie beyond the row.
        const int endByte = (right & 7) ? lastByte : lastByte - 1;
        int first = -1, last = -1;
        for (int i = firstByte; i <= endByte; ++i) {
            const unsigned char b = spanByte(i);
            if (!b) continue;
            entry.count += m_NumOfBlackDot[b];
            // Set once, at the first non-blank byte, while last moves on with each one. If byte 1
            // holds 0x28, first is 8 + 2 = 10 and last is 8 + 7 - 3 = 12.
            if (first < 0) first = i * 8 + m_LeftBlank[b];
            last = i * 8 + 7 - m_RightBlank[b];
        }
        if (first >= 0) {
            entry.start = first;
            entry.end = last + 1;
        }
    }
}

void CIPImageTool::VGetProjInfo(unsigned char** rows, int width, int height, ZQ_PROJINFO* entries, tagRECT* rect) {
    if (!rows || !entries || !rect || height <= 0) return;
    const tagRECT r = *rect;
    if (r.left < 0 || r.right > width || r.top > height || r.bottom > height || r.right - r.left < 1) return;
    // Both limits are included in the scan: top 10 and bottom 20 in a tall image read rows 9 to
    // 21, so a count can exceed the rectangle's height. The clamps also take care of a negative
    // top.
    const int from = int(std::max<int64_t>(r.top - 1, 0)), to = int(std::min<int64_t>(r.bottom + 1, height - 1));
    for (int64_t x = r.left; x < r.right; ++x) {
        ZQ_PROJINFO entry{0, int(r.top), int(r.top)};
        int first = -1, last = -1;
        for (int y = from; y <= to; ++y) {
            if (!(rows[y][x >> 3] & m_mask1[x & 7])) continue;
            ++entry.count;
            if (first < 0) first = y;
            last = y;
        }
        if (first >= 0) {
            entry.start = first;
            // The last black row itself, whereas HGetProjInfo stores one past the last black
            // column; a length computed from the two kinds of entry differs by one.
            entry.end = last;
        }
        // Entries are indexed from the rectangle's left edge, so the caller must provide right -
        // left of them.
        entries[x - r.left] = entry;
    }
}

int CIPImageTool::GetAverageProjEx(int start, int end, const ZQ_PROJINFO* entries) {
    if (end < start || !entries) return 0;
    int64_t sum = 0;
    int n = 0;
    for (int i = start; i <= end; ++i) {
        if (entries[i].count > 0) {
            sum += entries[i].count;
            ++n;
        }
    }
    // When no entry is positive n is 0, and the divisor of 1 gives 0. Counts 4, 0 and 7 give 11 /
    // 2 = 5 here, but 11 / 3 = 3 in GetAverageProj; both drop the fraction.
    return int(sum / std::max(n, 1));
}

int CIPImageTool::GetAverageProj(int start, int end, const ZQ_PROJINFO* entries) {
    if (end < start || !entries) return 0;
    int64_t sum = 0;
    for (int i = start; i <= end; ++i) sum += entries[i].count;
    return int(sum / (int64_t(end) - start + 1));
}

void CIPImageTool::HistogramAnalysis(unsigned char** rows, int x, int y, int width, int height, float* mean,
                                     float* deviation) {
    measure::GreyMeanDeviation(rows, x, y, width, height, mean, deviation);
}

float CIPImageTool::HistogramAnalysisAverage(unsigned char** rows, int x, int y, int width, int height) {
    // Starts at zero so that an empty region, which leaves the outputs unset, returns 0.
    float mean = 0.0f, deviation = 0.0f;
    HistogramAnalysis(rows, x, y, width, height, &mean, &deviation);
    return mean;
}

void CIPImageTool::LineAnalysis(unsigned char** rows, int row, int x0, int x1, float* mean, float* variance) {
    if (!rows || x1 <= x0 || !mean || !variance) return;
    double sum = 0.0, squares = 0.0;
    for (int x = x0; x <= x1; ++x) {
        const double v = rows[row][x];
        sum += v;
        squares += v * v;
    }
    // Both end columns count. The variance is the mean of the squares less the square of the mean:
    // values 10 and 20 give 250 - 225 = 25.
    const double n = double(x1) - x0 + 1;
    *mean = float(sum / n);
    *variance = float(squares / n - (sum / n) * (sum / n));
}

float CIPImageTool::LineAnalysisAverage(unsigned char** rows, int row, int x0, int x1) {
    float mean = 0.0f, variance = 0.0f;
    LineAnalysis(rows, row, x0, x1, &mean, &variance);
    return mean;
}

namespace {

void ToTrueColor(CRawImage& image) {
    // The tests are sequential, not alternatives: a 1-bit image becomes grey here and is then
    // taken to 24 bits by the next line.
    if (image.m_nBitCount == 1) image.BinToGray(nullptr);
    if (image.m_nBitCount == 8) image.GrayToTrueColor(nullptr);
}

}  // namespace

void CIPImageTool::DrawRegionBorder(CRawImage& image, tagRECT rect, unsigned long colour) {
    if (image.IsEmpty()) return;
    ToTrueColor(image);
    // Comes after the conversion, so a rejected rectangle still leaves the image in 24 bits.
    if (rect.left < 0 || rect.top < 0 || rect.right < 0 || rect.bottom < 0) return;
    const int64_t W = image.m_nWidth, H = image.m_nHeight;
    // An edge beyond the image is drawn on the last column or row instead of being dropped.
    const int64_t left = std::min(rect.left, W - 1), right = std::min(rect.right, W - 1);
    const int64_t top = std::min(rect.top, H - 1), bottom = std::min(rect.bottom, H - 1);
    for (int64_t y = top; y < bottom; ++y) {
        // Setpointcolor takes the row first, then the column.
        image.Setpointcolor(int(y), int(left), colour);
        image.Setpointcolor(int(y), int(right), colour);
    }
    for (int64_t x = left; x < right; ++x) {
        image.Setpointcolor(int(top), int(x), colour);
        image.Setpointcolor(int(bottom), int(x), colour);
    }
}

void CIPImageTool::DrawLine(CRawImage& image, tagPOINT from, tagPOINT to, unsigned long colour) {
    if (image.IsEmpty()) return;
    ToTrueColor(image);
    const int W = image.m_nWidth, H = image.m_nHeight;
    const int64_t x1 = ClampCoordinate(from.x), y1 = ClampCoordinate(from.y);
    const int64_t x2 = ClampCoordinate(to.x), y2 = ClampCoordinate(to.y);
    const int64_t dx = x1 - x2, dy = y1 - y2;
    // Paints the pixel and its two neighbours across the line, clamped to the image.
    auto across = [&](int64_t along, int64_t at, bool columns) {
        const int64_t limit = columns ? W : H;
        // At the image's edge the clamped neighbour repeats the edge pixel: position 0 paints 0, 0
        // and 1.
        for (int64_t v : {std::max<int64_t>(at, 1) - 1, at, std::min<int64_t>(at + 1, limit - 1)}) {
            if (columns) {
                image.Setpointcolor(int(along), int(v), colour);
            } else {
                image.Setpointcolor(int(v), int(along), colour);
            }
        }
    };
    // Stepping along the longer axis gives one sample per column or row, so the line has no gaps.
    // From (0,0) to (10,5) the slope is 0.5 and columns 0 to 9 are painted.
    if (std::llabs(dx) > std::llabs(dy)) {
        const float k = float(dy) / float(dx);
        const float b = float(y1) - k * float(x1);
        for (int64_t x = std::max<int64_t>(std::min(x1, x2), 0); x < std::min<int64_t>(std::max(x1, x2), W); ++x) {
            const int64_t y = int64_t(k * float(x) + b);
            if (y >= 0 && y < H) across(x, y, false);
        }
        return;
    }
    if (dx == 0 && dy == 0) return;
    // A vertical line has no slope, so k is only a filler and x stays at x1 below. Otherwise |dy|
    // is at least |dx| here, so k is not zero and can be divided by.
    const float k = dx == 0 ? 0.0f : float(dy) / float(dx);
    const float b = float(y1) - k * float(x1);
    for (int64_t y = std::max<int64_t>(std::min(y1, y2), 0); y < std::min<int64_t>(std::max(y1, y2), H); ++y) {
        const int64_t x = dx == 0 ? x1 : int64_t((float(y) - b) / k);
        if (x >= 0 && x < W) across(y, x, true);
    }
}

void CIPImageTool::DrawHistogram(const std::vector<int>& histogram, CRawImage& image, unsigned long colour, int fill) {
    // Unlike DrawLine and DrawRegionBorder, the image keeps its bit depth here.
    if (image.IsEmpty() || histogram.empty() || histogram.size() > size_t(image.m_nWidth)) return;
    const int H = image.m_nHeight;
    for (size_t i = 0; i < histogram.size(); ++i) {
        // With 100 rows a value of 30 starts at row 69, and 150 is cut to row 0.
        const int64_t top = std::max<int64_t>(int64_t(H) - 1 - histogram[i], 0);
        for (int64_t y = top; y < (fill ? H : top + 1); ++y) image.Setpointcolor(int(y), int(i), colour);
    }
}

bool CIPImageTool::CompareCcInfo(const tagRECT& a, const tagRECT& b) {
    // Equal rectangles compare false in both directions, as std::sort requires.
    return a.left != b.left ? a.left < b.left : a.right < b.right;
}

bool CIPImageTool::CompareCcInfoMutilines(const tagRECT& a, const tagRECT& b) {
    // Bottom is exclusive, so rows 0-10 and 10-20 do not overlap and the upper one comes first.
    if (a.bottom <= b.top) return true;
    if (b.bottom <= a.top) return false;
    return CompareCcInfo(a, b);
}
