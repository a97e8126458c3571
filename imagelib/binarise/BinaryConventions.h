// The binary image convention and the helpers every binariser shares.
//
// A binary image has 1 bit per pixel, rows top to bottom, the leftmost pixel of a byte in its
// most significant bit; a set bit is black (foreground), a clear bit white.  Pixel x of a row is
// the byte x / 8 masked with Bit[x & 7].
//
// Binarisers are plain classes: SetGrayImgBuf(width, height, rows) gives the 8-bit source,
// SetBzImgBuf(width, height, rows) the 1-bit destination (both borrowed), Binarize() runs.
// The helpers here are what they have in common:
//   Bit, BitReverse    pixel masks of a byte; a byte's pixels mirrored
//   PackFlags8         8 per-pixel flags to one binary byte
//   GreyHistogram      256-level histogram of a rectangle of grey rows (one pass)
//   PackBelow          one destination row: black where grey < threshold
//   CGreyCopy          a binariser's own copy of the grey image (row stride rounded up to 4),
//                      optionally counted into a histogram as it is copied
//   BackgroundLevel    the background levelling of the Otsu and Niblack binarisers: found from
//                      the histogram (FindBackgroundLevel), applied to rows (LevelBackground,
//                      ApplyBackgroundLevel) or folded into the decision (PackLevelledBelow)
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imagelib/VectorClones.h"
#include "imagelib/components/BitTable.h"

// BitReverse[v]: the byte v with its bit order reversed, that is its 8 pixels mirrored.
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

// One binary byte from 8 flag bytes (each 0 or 1, pixel 0 first): pixel 0 lands in the top bit.
CARDIVEX_FORCE_INLINE unsigned char PackFlags8(const unsigned char* flags) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Flag i sits at bit 8 i of the word; the product moves it to bit 63 - i, and no other
    // partial product reaches bits 56 .. 63.
    uint64_t word;
    std::memcpy(&word, flags, sizeof(word));
    return static_cast<unsigned char>((word * 0x8040201008040201ull) >> 56);
#else
    unsigned b = 0;
    for (int i = 0; i < 8; ++i) b |= static_cast<unsigned>(flags[i] != 0) << (7 - i);
    return static_cast<unsigned char>(b);
#endif
}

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
    // Copies width bytes of each source row (a missing row reads as 0) and, when hist is given,
    // fills it with the histogram of the copy.  False (and an empty copy, an all-zero hist) for
    // a bad geometry or missing rows.
    bool Assign(int width, int height, unsigned char* const* rows, int64_t* hist = nullptr);
    // The same without copying: the source rows are read in place (they must outlive the reads
    // and stay unchanged) until MakeOwn copies them, which any change to the pixels must do first.
    bool Borrow(int width, int height, unsigned char* const* rows, int64_t* hist = nullptr);
    // Turns borrowed rows into an own copy; nothing when the rows are owned already.
    void MakeOwn();
    void Release();

    bool Empty() const { return m_rows.empty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    unsigned char** Rows() { return m_rows.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<unsigned char[]> m_pixels;
    std::vector<unsigned char*> m_rows;
    std::vector<unsigned char> m_zeroRow;  // stands in for a missing borrowed row
    bool m_borrowed = false;
};

// Background levelling (Otsu and Niblack binarisers): from the histogram of an image, the
// background level m3 (the mean of the bright half) and a cut T of at least 128 derived from it,
// the dark level of the brightest pixels and the spread of the bright half.  Levelling replaces
// every grey value above T by m3 (both kept as their low byte).
struct BackgroundLevel {
    unsigned char cut = 255;
    unsigned char background = 255;
};
// The level of an image of `pixels` pixels with histogram hist; none (cut 255) without pixels.
BackgroundLevel FindBackgroundLevel(const int64_t hist[256], int64_t pixels);
// The histogram after levelling.
void LevelHistogram(const BackgroundLevel& level, int64_t hist[256]);
// Levels the rows in place.
void ApplyBackgroundLevel(const BackgroundLevel& level, unsigned char* const* rows, int width, int height);
// All three: finds the level from hist, levels the rows and hist, and returns the cut; an image
// without pixels is left alone and gives 255.
unsigned char LevelBackground(unsigned char* const* rows, int width, int height, int64_t hist[256]);

// PackBelow of the levelled row without levelling it: black where the grey value, replaced by
// the background when above the cut, is below threshold.
void PackLevelledBelow(const unsigned char* grey, int width, const BackgroundLevel& level, int threshold,
                       unsigned char* out);
