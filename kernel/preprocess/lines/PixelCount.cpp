// CFrameLine's counters of black pixels along a nearly straight line of a 1-bit image.
#include <algorithm>
#include <cstdlib>

#include "kernel/preprocess/lines/FrameLine.h"

namespace libRURuzuKernal {

uint8_t CFrameLine::lut[256] = {};
const uint8_t CFrameLine::lz[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const uint8_t CFrameLine::rz[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

void CFrameLine::BlackPixelsInByte() {
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int b = v; b; b >>= 1) n += b & 1;
        lut[v] = uint8_t(n);
    }
}

namespace {

// Set bits of columns [a, b) of a row; with `above` and `below` given, a column counts when any of
// the three rows has it set.  Whole bytes go through the bit-count table, partial bytes are masked.
int CountSpan(const uint8_t* row, const uint8_t* above, const uint8_t* below, int a, int b) {
    if (b <= a) return 0;
    auto byteAt = [&](int i) -> uint8_t {
        uint8_t v = row[i];
        if (above) v |= above[i];
        if (below) v |= below[i];
        return v;
    };
    // lz[k]: the bits from position k to the byte's end; rz[k]: the k bits before position k.
    const int first = a >> 3, last = (b - 1) >> 3;
    const int keep = ((b - 1) & 7) + 1;
    const uint8_t tail = keep == 8 ? 0xFF : CFrameLine::rz[keep];
    if (first == last) return CFrameLine::lut[byteAt(first) & CFrameLine::lz[a & 7] & tail];
    int n = CFrameLine::lut[byteAt(first) & CFrameLine::lz[a & 7]];
    for (int i = first + 1; i < last; ++i) n += CFrameLine::lut[byteAt(i)];
    n += CFrameLine::lut[byteAt(last) & tail];
    return n;
}

bool Black(const CRawImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.m_nWidth || y >= image.m_nHeight) return false;
    return (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
}

}  // namespace

int CFrameLine::ExHorLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode) {
    if (lut[255] == 0) BlackPixelsInByte();
    if (image.IsEmpty() || image.m_nBitCount != 1) return -1;
    int xs = x1, ys = y1, xe = x2, ye = y2;
    if (xs > xe) {
        xs = x2, ys = y2, xe = x1, ye = y1;
    }
    const int width = image.m_nWidth, height = image.m_nHeight;
    if (xe >= width || xs < 0 || xs >= xe) return -1;
    const int rise = std::abs(ys - ye);
    if (xe - xs < 5 * rise || ys <= 1 || ys > height - 3) return -1;
    const int step = rise == 0 ? xe - xs : std::max((xe - xs) / rise, 1);
    int count = 0;
    int row = ys;
    for (int u = xs; u < xe; u += step) {
        if (u != xs) {
            if (row < ye) ++row;
            else if (row > ye) --row;
            if (row < 2 || row > height - 3) break;
        }
        const int end = std::min(u + step, xe);
        const uint8_t* r = image.m_ppRows[row];
        count += mode == 1 ? CountSpan(r, nullptr, nullptr, u, end)
                           : CountSpan(r, image.m_ppRows[row - 1], image.m_ppRows[row + 1], u, end);
    }
    return count;
}

int CFrameLine::ExVerLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode) {
    if (lut[255] == 0) BlackPixelsInByte();
    if (image.IsEmpty() || image.m_nBitCount != 1) return -1;
    int xs = x1, ys = y1, xe = x2, ye = y2;
    if (ys > ye) {
        xs = x2, ys = y2, xe = x1, ye = y1;
    }
    const int width = image.m_nWidth, height = image.m_nHeight;
    if (ye >= height || ys < 0 || ys >= ye) return -1;
    const int run = std::abs(xs - xe);
    if (ye - ys < 5 * run || xs <= 1 || xs >= width - 3) return -1;
    const int step = run == 0 ? ye - ys : (ye - ys) / run;
    int count = 0;
    int x = xs;
    for (int y = ys; y <= ye; ++y) {
        if (y != ys && (y - ys) % step == 0 && x != xe) x += xe > x ? 1 : -1;
        const bool black = mode == 1 ? Black(image, x, y)
                                     : Black(image, x, y) || Black(image, x - 1, y) || Black(image, x + 1, y);
        if (black) ++count;
    }
    return count;
}

}  // namespace libRURuzuKernal
