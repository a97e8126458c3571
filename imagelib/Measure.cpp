/*
 * Computes channel means, black pixel counts and grey statistics by direct passes over the image
 * rows. The processor methods first check depth and content through Usable, then bring indexes
 * into range or refuse them, so the loops do no bounds tests of their own. The two colour classes
 * share MeanColour, and both counting methods rely on bitcount::CountBlack. GreyMeanDeviation
 * works on bare row pointers instead, so its caller must keep the rectangle inside the rows.
 */
#include "imagelib/Measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imagelib/BitCount.h"

namespace {

bool Usable(const CRawImage* image, int bitCount) {
    return image && !image->IsEmpty() && image->m_nBitCount == bitCount;
}

// Integer means of the channels of one column (alongRow false) or one row of a 24-bit image.
void MeanColour(const CRawImage& image, int column, int row, bool alongRow, int& red, int& green, int& blue) {
    const int count = alongRow ? image.m_nWidth : image.m_nHeight;
    uint64_t b = 0, g = 0, r = 0;
    for (int k = 0; k < count; ++k) {
        // Along a row the pointer advances three bytes per pixel; down a column the row changes
        // and the byte offset stays fixed. The channels are stored blue, green, red.
        const unsigned char* p = alongRow ? image.m_ppRows[row] + 3 * k : image.m_ppRows[k] + 3 * column;
        b += p[0];
        g += p[1];
        r += p[2];
    }
    // Integer division drops the fraction: values 10 and 11 give 10. The count test avoids
    // division by zero.
    red = count > 0 ? static_cast<int>(r / count) : 0;
    green = count > 0 ? static_cast<int>(g / count) : 0;
    blue = count > 0 ? static_cast<int>(b / count) : 0;
}

}  // namespace

int CGetColumnRGB::GetRGB(int& red, int& green, int& blue, int column) {
    if (!Usable(m_pSource, 24)) return 0;
    // Column 500 of an image 200 wide is measured as column 199.
    column = std::clamp(column, 0, m_pSource->m_nWidth - 1);
    MeanColour(*m_pSource, column, 0, false, red, green, blue);
    return 1;
}

int CGetLineRGB::GetRGB(int& red, int& green, int& blue, int row) {
    if (!Usable(m_pSource, 24)) return 0;
    row = std::clamp(row, 0, m_pSource->m_nHeight - 1);
    MeanColour(*m_pSource, 0, row, true, red, green, blue);
    return 1;
}

int CGetBlackCount::GetBlackCount(int& black, int& white) {
    if (!Usable(m_pSource, 1)) return 0;
    int64_t counted = 0;
    for (int y = 0; y < m_pSource->m_nHeight; ++y) {
        counted += bitcount::CountBlack(m_pSource->m_ppRows[y], 0, m_pSource->m_nWidth);
    }
    // White comes from this image's own count, whatever black held before.
    const int64_t area = static_cast<int64_t>(m_pSource->m_nWidth) * m_pSource->m_nHeight;
    black = static_cast<int>(black + counted);
    white = static_cast<int>(area - counted);
    return 1;
}

int CGetBlackCount::GetBinBlackCount(int row, int from, int to) {
    if (!Usable(m_pSource, 1) || row < 0 || row >= m_pSource->m_nHeight) return 0;
    // The upper limit is the width itself, because the end column is exclusive: -5 to 1000 on a
    // width of 200 covers columns 0 to 199.
    from = std::clamp(from, 0, m_pSource->m_nWidth);
    to = std::clamp(to, 0, m_pSource->m_nWidth);
    return static_cast<int>(bitcount::CountBlack(m_pSource->m_ppRows[row], from, to));
}

namespace measure {

void GreyMeanDeviation(unsigned char** rows, int x, int y, int width, int height, float* mean, float* deviation) {
    if (!rows || width < 1 || height < 1 || !mean || !deviation) return;
    int64_t sum = 0;
    float squares = 0.0f;
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const int v = rows[row][col];
            sum += v;
            squares += float(v * v);
        }
    // The deviation is the root of the mean square minus the squared mean: pixels 10 and 20 give
    // mean 15, 500 / 2 - 225 = 25, deviation 5. On nearly uniform areas float rounding can push
    // that difference slightly below zero, where the root would be NaN without fabs.
    const float n = float(int64_t(width) * height);
    *mean = float(sum) / n;
    *deviation = std::sqrt(std::fabs(squares / n - *mean * *mean));
}

}  // namespace measure
