/*
 * Flood fills and sets single pixels or spans in a 1-bit image, checking depth and bounds before
 * the rows are touched.
 */
#include "imagelib/clean/FillBin2BlockColor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/ScanlineFill.h"

bool CFillBin2BlockColor::HasPixels() const {
    return HasUsablePixels(m_pSource, 1);
}

int CFillBin2BlockColor::GetBincolor(int x, int y, int* out) const {
    if (!HasPixels()) return 0;
    // A null out is accepted; the return value then only tells whether the pixel could be read.
    bool black = false;
    if (!m_pSource->GetBincolor(x, y, &black)) return 0;
    if (out) *out = black ? 1 : 0;
    return 1;
}

int CFillBin2BlockColor::SetBin2LineColor(int row, int from, int to, int colour) {
    // The component analyser paints spans under the same clamping.
    CConnectAnalyzer painter(m_pSource);
    return painter.SetBin2LineColor(row, from, to, colour);
}

int CFillBin2BlockColor::Setpointcolor(int row, int x, int colour) {
    if (!HasPixels() || row < 0 || row >= m_pSource->m_nHeight || x < 0 || x >= m_pSource->m_nWidth) return 0;
    return m_pSource->Setpointcolor(row, x, colour != 0);
}

int CFillBin2BlockColor::FillBin2BlockColor(tagPOINT seed, int colour, int eight) {
    if (!HasPixels()) return 0;
    const int width = m_pSource->m_nWidth, height = m_pSource->m_nHeight;
    // This must precede the pixel test below, which indexes the rows unchecked.
    if (seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return 0;
    unsigned char** rows = m_pSource->m_ppRows;
    const bool target = binrow::IsBlack(rows[seed.y], static_cast<int>(seed.x));  // the value replaced
    // ScanlineFill takes no colour and paints the opposite of the seed's value. Refusing a seed
    // that already has the colour makes that opposite the requested one: a white seed with colour
    // 1 turns black.
    if (target == (colour != 0)) return 0;
    binrow::ScanlineFill(rows, width, height, static_cast<int>(seed.x), static_cast<int>(seed.y), eight != 0,
                         [](int, int, int) {});
    return 1;
}
