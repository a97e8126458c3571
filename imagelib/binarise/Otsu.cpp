/*
 * Turns a grey image into 1-bit rows with one threshold taken from its histogram. The histogram
 * runs ahead of the pixels: SetThreshold levels the counts at once but parks the level in
 * m_pending, and Binarize picks the threshold from those counts and applies the parked level while
 * packing. Threshold and pixels therefore refer to the same levelled values, and replacing or
 * freeing the image must drop the parked level too.
 */
#include "imagelib/binarise/Otsu.h"

#include <algorithm>
#include <cmath>

void COtsu::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_pending.reset();
    m_gray.Borrow(width, height, rows, m_histogram);
    m_nWidth = m_gray.Width();
    m_nHeight = m_gray.Height();
}

void COtsu::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_ppBz = rows;
    m_nBzWidth = width;
    m_nBzHeight = height;
}

void COtsu::FreeBuff() {
    m_gray.Release();
    m_pending.reset();
    m_nWidth = m_nHeight = 0;
    std::fill(m_histogram, m_histogram + 256, int64_t{0});
}

int COtsu::SetThreshold() {
    if (m_gray.Empty() || !m_ppBz) return 0;
    // The copy's histogram is levelled now; its pixels are levelled as the decision reads them
    // (an earlier levelling still pending is applied first).
    if (m_pending) {
        // The rows may still be the caller's, and the next call rewrites pixels in place.
        m_gray.MakeOwn();
        ApplyBackgroundLevel(*m_pending, m_gray.Rows(), m_nWidth, m_nHeight);
    }
    const BackgroundLevel level = FindBackgroundLevel(m_histogram, int64_t(m_nWidth) * m_nHeight);
    LevelHistogram(level, m_histogram);
    m_pending = level;
    m_nBackCut = level.cut;
    return 1;
}

int COtsu::Binarize() {
    if (m_gray.Empty() || !m_ppBz) return 0;
    long histogram[256];
    std::copy(m_histogram, m_histogram + 256, histogram);
    const int threshold = Otsu(histogram);
    // The overlap of both sizes bounds the writes, while the threshold still reflects the whole
    // image.
    const int width = std::min(m_nWidth, m_nBzWidth), height = std::min(m_nHeight, m_nBzHeight);
    unsigned char** gray = m_gray.Rows();
    for (int y = 0; y < height; ++y) {
        if (m_pending) {
            PackLevelledBelow(gray[y], width, *m_pending, threshold, m_ppBz[y]);
        } else {
            PackBelow(gray[y], width, threshold, m_ppBz[y]);
        }
    }
    return 1;
}

int COtsu::Otsu(long* histogram) {
    if (!histogram) return 128;
    double total = 0, moment = 0;
    for (int i = 0; i < 256; ++i) {
        total += static_cast<double>(histogram[i]);
        moment += static_cast<double>(i) * static_cast<double>(histogram[i]);
    }
    double scores[256];
    double w0 = 0, sum0 = 0;
    for (int t = 0; t < 256; ++t) {
        w0 += static_cast<double>(histogram[t]);
        sum0 += static_cast<double>(t) * static_cast<double>(histogram[t]);
        const double w1 = total - w0;
        // An empty class gets mean 0 instead of a division by zero; its zero weight makes the
        // score 0.
        const double mean0 = w0 > 0 ? sum0 / w0 : 0.0;
        const double mean1 = w1 > 0 ? (moment - sum0) / w1 : 0.0;
        scores[t] = (mean0 - mean1) * (mean0 - mean1) * w0 * w1;
    }
    // With 10 pixels at 50 and 10 at 200, levels 50 to 199 all score 2250000, so 128 stays. A
    // histogram with one occupied level scores 0 throughout and also gives 128.
    int best = 128;
    for (int t = 0; t < 256; ++t) {
        if (scores[t] > scores[best]) best = t;
    }
    return best;
}

int COtsu::MaxMin(double* values, int mode) {
    if (!values) return 0;
    int maxIndex = 0, minIndex = 0;
    for (int i = 1; i < 256; ++i) {
        if (values[i] > values[maxIndex]) maxIndex = i;
        if (values[i] < values[minIndex]) minIndex = i;
    }
    if (values[128] == values[maxIndex]) maxIndex = 128;
    if (values[128] == values[minIndex]) minIndex = 128;
    const double high = values[maxIndex], low = values[minIndex];
    const double range = high - low;
    // Nearly equal values are left unscaled, since the range is the divisor below.
    if (std::fabs(range) <= 0.000001) return maxIndex;
    if (mode == 1) {
        // Mode 1 flips the scale, so the returned entry becomes 0 in either mode: for values
        // spanning 2 to 6, a 5 becomes 30 here and 90 below.
        for (int i = 0; i < 256; ++i) values[i] = (high - values[i]) * 120 / range;
        return maxIndex;
    }
    for (int i = 0; i < 256; ++i) values[i] = (values[i] - low) * 120 / range;
    return minIndex;
}
