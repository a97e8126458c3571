#include "imagelib/binarise/WillnerBinary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

void CWillnerBinary::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppGray = rows;
}

void CWillnerBinary::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppBz = rows;
}

int CWillnerBinary::Binarize() {
    const int width = m_nWidth, height = m_nHeight;
    if (width < 1 || height < 1 || !m_ppGray || !m_ppBz) return 0;
    const int r = height > 303 ? height / 32 : 9;

    // The window sum of (x, y) is the sum over columns x0 + 1 .. x1 and rows y0 + 1 .. y1, the
    // four-corner difference of the inclusive integral image.  It is built from running column
    // sums over rows y0 + 1 .. y1 and their prefix along the row, which gives the same integers
    // as the integral image with one row of storage.
    std::vector<int64_t> columns(static_cast<size_t>(width), 0);
    std::vector<int64_t> prefix(static_cast<size_t>(width), 0);
    int rowsIn0 = 0, rowsIn1 = 0;  // the column sums cover rows rowsIn0 + 1 .. rowsIn1
    auto addRow = [&](int y, int sign) {
        const unsigned char* g = m_ppGray[y];
        for (int x = 0; x < width; ++x) columns[x] += sign * int64_t(g[x]);
    };
    for (int y = 0; y < height; ++y) {
        const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
        while (rowsIn1 < y1) addRow(++rowsIn1, 1);
        while (rowsIn0 < y0) addRow(++rowsIn0, -1);
        int64_t running = 0;
        for (int x = 0; x < width; ++x) prefix[x] = running += columns[x];

        const unsigned char* g = m_ppGray[y];
        unsigned char* out = m_ppBz[y];
        std::memset(out, 0, (static_cast<size_t>(width) + 7) / 8);
        const int64_t rowsSpan = y1 - y0;
        for (int x = 0; x < width; ++x) {
            const int x0 = std::max(x - r, 0), x1 = std::min(x + r, width - 1);
            const int64_t sum = prefix[x1] - prefix[x0];
            const int64_t area = int64_t(x1 - x0) * rowsSpan;
            if (sum * 82 / 100 > area * g[x]) out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return 1;
}
