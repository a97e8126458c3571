/*
 * Flattens a rectangle of an image into square blocks of one mean value each. Descreen checks the
 * image, cuts the rectangle to it and hands both to a Region, whose Run walks the block rows from
 * the top and writes straight into the image. At 8 and 24 bits BlockAt reads the column sums that
 * SumColumns left for the current block row; at 1 bit it counts black pixels directly. ProcessTo
 * does the same work on a copy of the source.
 */
#include "imagelib/filter/DescreenRect.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagelib/BitCount.h"
#include "imagelib/components/BinaryRow.h"

namespace {

// One block's value: the bytes of a pixel at 8 and 24 bits, black or white at 1 bit.
struct BlockValue {
    unsigned char bytes[3] = {0, 0, 0};
    bool black = false;
};

// The region being descreened, cut to the image, with the writer of one value over a span.
class Region {
public:
    Region(CRawImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom, int n)
        : m_image(image), m_left(left), m_top(top), m_right(right), m_bottom(bottom), m_n(n),
          m_channels(image.m_nBitCount / 8) {}

    void Run() {
        BlockValue last;
        bool any = false;
        int64_t y = m_top;
        for (; y + m_n <= m_bottom; y += m_n) {
            // The sums must be taken for this y before Fill overwrites these rows, since BlockAt
            // does not check which row they belong to.
            if (m_image.m_nBitCount != 1) SumColumns(y);
            int64_t x = m_left;
            bool inRow = false;
            for (; x + m_n <= m_right; x += m_n) {
                last = BlockAt(x, y);
                Fill(x, x + m_n, y, y + m_n, last);
                any = inRow = true;
            }
            // x has stopped where no complete block fits: with left 0, right 10 and n 4, blocks
            // start at 0 and 4 and the strip is columns 8 and 9.
            if (inRow) Fill(x, m_right, y, y + m_n, last);  // the right-hand strip
        }
        // Without a complete block, last was never computed, so any keeps the default value from
        // being painted.
        if (any) Fill(m_left, m_right, y, m_bottom, last);  // the bottom strip
    }

private:
    // Each channel of each column of the rectangle summed over rows y .. y + n - 1.
    void SumColumns(int64_t y) {
        const int64_t count = (m_right - m_left) * m_channels;
        m_columnSums.assign(static_cast<size_t>(count), 0);
        for (int64_t r = y; r < y + m_n; ++r) {
            const unsigned char* row = m_image.m_ppRows[r] + m_left * m_channels;
            for (int64_t k = 0; k < count; ++k) m_columnSums[k] += row[k];
        }
    }

    BlockValue BlockAt(int64_t x, int64_t y) const {
        BlockValue value;
        const int64_t area = static_cast<int64_t>(m_n) * m_n;
        if (m_image.m_nBitCount == 1) {
            int64_t black = 0;
            for (int64_t r = y; r < y + m_n; ++r) black += bitcount::CountBlack(m_image.m_ppRows[r], x, x + m_n);
            // Doubling avoids halving an odd area: for n = 3, 5 black pixels give 10 >= 9, black,
            // and 4 give 8, white.
            value.black = 2 * black >= area;  // half black or more: black
            return value;
        }
        for (int c = 0; c < m_channels; ++c) {
            uint64_t sum = 0;
            // Column sums are indexed from the rectangle's left edge, not the image's, hence x -
            // m_left.
            for (int64_t k = x - m_left; k < x - m_left + m_n; ++k) sum += m_columnSums[k * m_channels + c];
            value.bytes[c] = static_cast<unsigned char>(sum / static_cast<uint64_t>(area));
        }
        return value;
    }

    void Fill(int64_t x0, int64_t x1, int64_t y0, int64_t y1, const BlockValue& value) {
        if (x0 >= x1) return;
        for (int64_t r = y0; r < y1; ++r) {
            unsigned char* row = m_image.m_ppRows[r];
            if (m_image.m_nBitCount == 1) {
                binrow::PaintSpan(row, static_cast<int>(x0), static_cast<int>(x1), value.black);
                continue;
            }
            for (int64_t x = x0; x < x1; ++x) {
                for (int c = 0; c < m_channels; ++c) row[x * m_channels + c] = value.bytes[c];
            }
        }
    }

    CRawImage& m_image;
    const int64_t m_left, m_top, m_right, m_bottom;
    const int m_n;
    const int m_channels;
    std::vector<uint64_t> m_columnSums;
};

}  // namespace

int CDescreenRect::Descreen(CRawImage* image) {
    if (!image || image->IsEmpty() || m_nScale < 1) return 0;
    const int bits = image->m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 0;
    const int64_t left = std::max<int64_t>(m_rect.left, 0), top = std::max<int64_t>(m_rect.top, 0);
    const int64_t right = std::min<int64_t>(m_rect.right, image->m_nWidth);
    const int64_t bottom = std::min<int64_t>(m_rect.bottom, image->m_nHeight);
    // A rectangle entirely outside the image is not an error: nothing is drawn and the result is
    // still 1.
    if (left < right && top < bottom) Region(*image, left, top, right, bottom, m_nScale).Run();
    return 1;
}

int CDescreenRect::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty() || m_nScale < 1) return 0;
    if (!dst->Copy(m_pSource)) return 0;
    return Descreen(dst);
}
