/*
 * Turns an image by a small angle without resampling: strips of pixels move by whole-pixel
 * offsets, columns vertically first, then rows sideways. ShearStep converts an angle to a strip
 * thickness, which ShearByStrips takes along with the direction as a separate flag. Each pass
 * makes a filled canvas, gets every strip's offset from Shift and places it with CopyStrip; the
 * row pass reads the column pass's canvas, or the input if that pass was skipped.
 */
#include "imagelib/geometry/StripShear.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "imagelib/PixelRows.h"

namespace geometry {
namespace {

template <typename Real>
int StepOf(Real angle) {
    const Real magnitude = std::fabs(angle);
    // The negated test also rejects NaN, and the lower bound keeps the inverse near a million at
    // most, so the cast to int cannot overflow.
    if (!(static_cast<double>(magnitude) >= 1e-6)) return 0;
    const Real inverse = Real(1) / magnitude;
    return inverse >= Real(1) ? static_cast<int>(inverse) : 0;
}

// Moves the strip rect of from to (x, y) of canvas, clipped to both.  On a white 1-bit canvas
// ORing the bits is copying them (CDib::CopyRegionFrom); on a black one the bits are assigned.
void CopyStrip(CRawImage& canvas, const CRawImage& from, tagRECT rect, int x, int y, int fillByte) {
    if (canvas.m_nBitCount != 1 || fillByte == 0) {
        canvas.CopyRegionFrom(from, rect, x, y);
        return;
    }
    // The third term is the source column that lands on canvas column 0, so a strip shifted left
    // loses its leading columns.
    const int64_t x0 = std::max<int64_t>({rect.left, int64_t(0), rect.left - x});
    const int64_t y0 = std::max<int64_t>({rect.top, int64_t(0), rect.top - y});
    const int64_t x1 = std::min<int64_t>({rect.right, int64_t(from.m_nWidth), rect.left - x + canvas.m_nWidth});
    const int64_t y1 = std::min<int64_t>({rect.bottom, int64_t(from.m_nHeight), rect.top - y + canvas.m_nHeight});
    for (int64_t sy = y0; sy < y1; ++sy) {
        imagerows::CopyBits(from.m_ppRows[sy], x0, canvas.m_ppRows[sy - rect.top + y], x0 - rect.left + x, x1 - x0);
    }
}

bool MakeCanvas(CRawImage& canvas, int64_t width, int64_t height, int bitCount, int fillByte) {
    // Sizes arrive as 64-bit so that height or width plus the strip count cannot wrap before this
    // check.
    if (width > INT_MAX || height > INT_MAX) return false;
    if (!canvas.Init(static_cast<int>(width), static_cast<int>(height), bitCount, 300)) return false;
    FillCanvas(canvas, fillByte);
    return true;
}

// The shift of strip k of count strips.
int Shift(int k, int count, bool positive, bool keepSize) {
    // With 5 strips and keepSize, positive gives 1, 0, -1, -2, -3 and negative gives -2 to 2;
    // without keepSize no shift is negative.
    if (positive) return keepSize ? count / 2 - 1 - k : count - 1 - k;
    return keepSize ? k - count / 2 : k;
}

}  // namespace

void FillCanvas(CRawImage& canvas, int fillByte) {
    if (!fillByte || canvas.IsEmpty()) return;  // Init leaves the pixels zero
    std::memset(canvas.m_pBits, fillByte, static_cast<size_t>(canvas.m_nRowBytes) * canvas.m_nHeight);
    if (canvas.m_nBitCount != 1) return;
    for (int y = 0; y < canvas.m_nHeight; ++y) {
        imagerows::ClearBitTail(canvas.m_ppRows[y], canvas.m_nWidth, static_cast<size_t>(canvas.m_nRowBytes));
    }
}

int ShearStep(double angle) { return StepOf(angle); }
int ShearStep(float angle) { return StepOf(angle); }

bool ShearByStrips(const CRawImage& input, CRawImage& output, int step, bool positive, bool keepSize,
                   int fillByte) {
    const int width = input.m_nWidth, height = input.m_nHeight, depth = input.m_nBitCount;
    if (input.IsEmpty() || step < 1 || (step >= width && step >= height)) return false;

    CRawImage columns;
    const CRawImage* current = &input;
    if (step < width) {
        const int count = (width - 1) / step + 1;
        if (!MakeCanvas(columns, width, keepSize ? height : int64_t(height) + count, depth, fillByte)) return false;
        for (int k = 0; k < count; ++k) {
            const int left = k * step, right = std::min(left + step, width);
            CopyStrip(columns, input, tagRECT{left, 0, right, height}, left, Shift(k, count, positive, keepSize),
                      fillByte);
        }
        current = &columns;
    }

    const int rowsHigh = current->m_nHeight;
    if (step < rowsHigh) {
        const int count = (rowsHigh - 1) / step + 1;
        CRawImage rows;
        if (!MakeCanvas(rows, keepSize ? width : int64_t(width) + count, rowsHigh, depth, fillByte)) return false;
        for (int i = 0; i < count; ++i) {
            // Only the topmost strip can be short: 10 rows at step 4 give rows 6-10, 2-6 and 0-2.
            const int bottom = rowsHigh - i * step, top = bottom - std::min(step, bottom);
            CopyStrip(rows, *current, tagRECT{0, top, width, bottom}, Shift(i, count, positive, keepSize), top,
                      fillByte);
        }
        output.Copy(&rows);
    } else {
        // Reached only after a column pass: the entry check rejects a step that reaches both
        // sides, so columns is filled here.
        output.Copy(&columns);
    }
    return true;
}

}  // namespace geometry
