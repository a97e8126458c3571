// The binary image convention and the pieces every binariser shares.
//
// A binary image has 1 bit per pixel, rows top to bottom, the leftmost pixel of a byte in its
// most significant bit; a set bit is black (foreground), a clear bit white.  Pixel x of a row is
// the byte x / 8 masked with Bit[x & 7].
//
// Binarisers are plain classes: SetGrayImgBuf(width, height, rows) gives the 8-bit source,
// SetBzImgBuf(width, height, rows) the 1-bit destination (both borrowed), Binarize() runs.
// The helpers here are what they have in common:
//   GreyHistogram      256-level histogram of a rectangle of grey rows (one pass)
//   PackBelow          one destination row: black where grey < threshold
//   CGreyCopy          a binariser's own copy of the grey image (row stride rounded up to 4)
//   LevelBackground    the background levelling of the Otsu and Niblack binarisers
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imagelib/components/BitTable.h"

// BitReverse[v]: the byte v with its bit order reversed.  Turns a mask with pixel 0 in bit 0
// (as SIMD compares give) into the image order, and mirrors 8 pixels of a binary row.
constexpr std::array<unsigned char, 256> MakeBitReverse() {
    std::array<unsigned char, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
        table[v] = static_cast<unsigned char>(r);
    }
    return table;
}
inline constexpr std::array<unsigned char, 256> BitReverse = MakeBitReverse();

inline bool IsBlackPixel(const unsigned char* row, int64_t x) { return (row[x >> 3] & Bit[x & 7]) != 0; }
inline void SetBlackPixel(unsigned char* row, int64_t x) { row[x >> 3] |= Bit[x & 7]; }

// hist[v] = number of pixels of value v in columns [x0, x1) of rows [y0, y1); hist is cleared
// first.  An empty rectangle gives an all-zero histogram.
void GreyHistogram(unsigned char* const* rows, int x0, int x1, int y0, int y1, int64_t hist[256]);

// Writes the (width + 7) / 8 bytes of a binary row: pixel x black when grey[x] < threshold, the
// bits past width clear.  With orInto the black bits are added to what the row holds instead.
void PackBelow(const unsigned char* grey, int width, int threshold, unsigned char* out, bool orInto = false);

// Zeroes the first (width + 7) / 8 bytes of every row (a white binary image).
void ClearBinaryRows(unsigned char* const* rows, int width, int height);

// A private copy of a grey image with rows of (width + 3) / 4 * 4 bytes, the padding zero.
class CGreyCopy {
public:
    // Copies width bytes of each source row; false (and an empty copy) for a bad geometry or rows.
    bool Assign(int width, int height, unsigned char* const* rows);
    void Release();

    bool Empty() const { return m_rows.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned char** Rows() { return m_rows.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_pixels;
    std::vector<unsigned char*> m_rows;
};

// Background levelling over an image whose histogram is hist: finds the background level m3
// and a cut T (at least 128) from the dark level of the brightest pixels and the spread of the
// bright half, replaces every value above T by m3 (low byte) and updates hist to match.
// Returns T's low byte; an image without pixels is left alone and gives 255.
unsigned char LevelBackground(unsigned char* const* rows, int width, int height, int64_t hist[256]);
