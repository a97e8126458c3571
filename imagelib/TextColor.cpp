/*
 * Averages two classes of pixels separately, using the binarised crop as a mask over a colour copy
 * of the same crop. ExtractColor crops into m_binary, duplicates that into m_colour, binarises
 * m_binary and adds each colour pixel to one of two running sums.
 */
#include "imagelib/TextColor.h"

#include <cstdint>

#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/components/BinaryRow.h"

namespace {

struct ColourSums {
    uint64_t blue = 0, green = 0, red = 0, count = 0;

    void Add(const unsigned char* pixel) {
        blue += pixel[0];
        green += pixel[1];
        red += pixel[2];
        ++count;
    }

    // The mean colour, written only when every channel sum is non-zero.
    void WriteTo(unsigned long& colour) const {
        // This also catches an empty sum, so the divisions never see a zero count. Means of red
        // 16, green 32 and blue 48 give 0x302010.
        if (blue == 0 || green == 0 || red == 0) return;
        colour = static_cast<unsigned long>(red / count) | static_cast<unsigned long>(green / count) << 8 |
                 static_cast<unsigned long>(blue / count) << 16;
    }
};

}  // namespace

int CExtractTextColor::ExtractColor(unsigned long& background, unsigned long& text) {
    if (!m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount != 24) return 0;

    CCropper cropper(m_pSource);
    cropper.SetRect(m_rect);
    if (!cropper.ProcessTo(&m_binary) || m_binary.IsEmpty() || m_binary.m_nHeight <= 0) return 1;
    // Must precede the conversions below, which rewrite m_binary in place.
    m_colour.Copy(&m_binary);

    CTrueColorToGray grey(&m_binary);
    grey.SetFilter(0);
    grey.Process();
    CGrayToBinary binariser(&m_binary);
    binariser.SetMethod(6);
    binariser.Process();
    // The converters' results are not looked at; this test matters because the loop reads both
    // images at the same x and y.
    if (m_binary.m_nBitCount != 1 || m_binary.m_nWidth != m_colour.m_nWidth ||
        m_binary.m_nHeight != m_colour.m_nHeight) {
        return 1;
    }

    ColourSums paper, ink;
    for (int y = 0; y < m_colour.m_nHeight; ++y) {
        const unsigned char* bits = m_binary.m_ppRows[y];
        const unsigned char* pixels = m_colour.m_ppRows[y];
        for (int x = 0; x < m_colour.m_nWidth; ++x) {
            (binrow::IsBlack(bits, x) ? ink : paper).Add(pixels + 3 * x);
        }
    }
    paper.WriteTo(background);
    ink.WriteTo(text);
    return 1;
}
