// CEraseBlackBorder::EraseBlackEdge: dark bands near the top and bottom, and margin strips at the
// left and right.
//
// Each row is cut into a left and a right half (the first half of its row bytes, and the rest).
// Near the bottom, the band of four rows a twentieth of the height from the bottom decides: when
// it is light, the first dark band further out starts the erasure; when it is dark, the first
// light row further in does.  The top is handled the same way, mirrored.  The outermost thirtieth
// of the rows is never touched here.  At the left and right, byte columns are scanned outwards
// from a quarter of the row bytes in: the first column much emptier (a twentieth) or much darker
// (five times) than every column met so far ends the page, and everything beyond it is erased.
#include <algorithm>

#include "imagelib/clean/BlackBorderRows.h"
#include "imagelib/clean/EraseBlackBorder.h"

namespace {

// The bands need four rows between a thirtieth and a twentieth of the height.
constexpr int kMinBandHeight = 80;

// Scans byte columns from `from` outwards by `step` while inside(c); count(c) is a column's black
// count over the rows between the outer thirtieths.  Returns the first column much emptier or
// much darker than the columns met before it (the first of them being `from` itself, counted as
// the image stands when the scan starts), or -1 when there is none.  Empty columns met before any
// inked one are passed over: with nothing to compare against they end nothing, so a page whose
// reference column is white keeps its quarter beyond it.
template <typename Inside, typename Count>
int64_t FindMarginEnd(int64_t from, int64_t step, Inside inside, Count count) {
    int64_t least = 0, most = 0;
    for (int64_t c = from; inside(c); c += step) {
        const int64_t n = count(c);
        if (most == 0) {
            least = most = n;
            continue;
        }
        if (n <= least / 20 || n >= 5 * most) return c;
        least = std::min(least, n);
        most = std::max(most, n);
    }
    return -1;
}

}  // namespace

int CEraseBlackBorder::EraseBlackEdge() {
    if (!HasPixels()) return 1;
    blackborder::Rows rows(*m_pSource);
    const int64_t w = rows.width, h = rows.height, rowBytes = m_pSource->m_nRowBytes;
    const int64_t h30 = h / 30, h20 = h / 20, half = rowBytes / 2;
    const int64_t bandThreshold = 16 * half, rowThreshold = 4 * half;
    // Pixel columns of the two halves of a row.
    const int64_t halves[2][2] = {{0, 8 * half}, {8 * half, w}};
    auto columnCount = [&](int64_t c) { return rows.Count(h30, h - h30, 8 * c, 8 * c + 8); };

    if (h >= kMinBandHeight) {
        for (int k = 0; k < 2; ++k) {
            const int64_t from = halves[k][0], to = halves[k][1];
            auto count = [&](int64_t top, int64_t bottom) { return rows.Count(top, bottom, from, to); };
            // Bottom.
            if (count(h - h20, h - h20 + 4) < bandThreshold) {
                for (int64_t r = h - h20; r < h - h30; r += 4) {
                    const int64_t band = count(r, r + 4);
                    if (k == 0 ? band >= bandThreshold : band > bandThreshold) {
                        rows.Clear(r, h - h30, from, to);
                        break;
                    }
                }
            } else {
                for (int64_t r = h - h20; r >= 1; --r) {
                    if (count(r, r + 1) < rowThreshold) {
                        rows.Clear(r, h - h30, from, to);
                        break;
                    }
                }
            }
        }
        for (int k = 0; k < 2; ++k) {
            const int64_t from = halves[k][0], to = halves[k][1];
            auto count = [&](int64_t top, int64_t bottom) { return rows.Count(top, bottom, from, to); };
            // Top.
            if (count(h20 - 3, h20 + 1) < bandThreshold) {
                for (int64_t r = h20; r > h30; r -= 4) {
                    if (count(r - 3, r + 1) >= bandThreshold) {
                        rows.Clear(h30 + 1, r + 1, from, to);
                        break;
                    }
                }
            } else {
                for (int64_t r = h20; r < h; ++r) {
                    if (count(r, r + 1) < rowThreshold) {
                        rows.Clear(h30 + 1, r + 1, from, to);
                        break;
                    }
                }
            }
        }
    }

    // Left margin: columns a quarter of the row bytes in, down to column 1 (column 0 is never
    // tested); the end column itself stays.
    if (rowBytes >= 4) {
        const int64_t end = FindMarginEnd(rowBytes / 4, -1, [](int64_t c) { return c >= 1; }, columnCount);
        if (end >= 0) rows.Clear(0, h, 0, 8 * end);
    }
    // Right margin: from three quarters of the row bytes to the last; the end column goes too.
    const int64_t end = FindMarginEnd(3 * rowBytes / 4, 1, [&](int64_t c) { return c < rowBytes; }, columnCount);
    if (end >= 0) rows.Clear(0, h, 8 * end, w);
    return 1;
}
