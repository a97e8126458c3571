/*
 * Chooses one global threshold from two histogram splits by comparing the dark strokes each would
 * leave, then packs the image to 1 bit. GetHisto, GetThres and GetRunHisto each read what the one
 * before stored in members, so they must run in that order, as they do in Binarize. The threshold
 * list holds t1 first and t2 second, and the run-length histograms and stroke widths use the same
 * index.
 */
#include "imagelib/binarise/Fuzz.h"

#include <algorithm>
#include <cmath>

#include "imagelib/binarise/BinaryConventions.h"

namespace {

// Between-class score of split t for a histogram part with cumulative weights w and moments mu,
// mean of the whole muT; 0 when one class is (almost) empty.
double SplitScore(double w, double mu, double muT) {
    const double spread = w * (1 - w);
    if (std::fabs(spread) < 0.000001) return 0;
    const double between = muT * w - mu;
    return between * between / spread;
}

}  // namespace

void CFuzz::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppGray = rows;
}

// Leaves the rows as they are. Binarize only adds black bits, so the rows must be white
// beforehand.
void CFuzz::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nBzWidth = width;
    m_nBzHeight = height;
    m_ppBz = rows;
}

void CFuzz::GetHisto() {
    const bool usable = m_ppGray && m_nWidth > 0 && m_nHeight > 0;
    GreyHistogram(usable ? m_ppGray : nullptr, 0, static_cast<int>(m_nWidth), 0, static_cast<int>(m_nHeight),
                  m_grayHisto);
}

void CFuzz::GetThres() {
    double weight[256], moment[256];
    const int64_t pixels = std::max<int64_t>(m_nWidth * m_nHeight, 0);
    ClassMoments(m_grayHisto, 256, static_cast<double>(std::max<int64_t>(pixels, 1)), weight, moment);
    // t1: the best split of the whole histogram, a later split winning ties.
    int t1 = 0;
    double best = SplitScore(weight[0], moment[0], moment[255]);
    m_bTwoClasses = best > 0;
    for (int t = 1; t < 256; ++t) {
        const double score = SplitScore(weight[t], moment[t], moment[255]);
        if (score > 0) m_bTwoClasses = true;
        // If every split scores 0, the ties carry t1 up to 255; m_bTwoClasses then stays false,
        // which makes Binarize disregard both splits.
        if (score >= best) {
            best = score;
            t1 = t;
        }
    }
    // t2: the best split of levels 0 .. t1 - 1, which must beat split 0 of that part strictly.
    int t2 = t1;
    // weight and moment are refilled here for the lower part alone. With grey only at 50 and 200,
    // t1 is 199, the part below it holds a single level, no split scores above 0, and t2 stays
    // equal to t1.
    if (t1 >= 1) {
        int64_t lower = 0;
        for (int level = 0; level < t1; ++level) lower += m_grayHisto[level];
        ClassMoments(m_grayHisto, t1, static_cast<double>(std::max<int64_t>(lower, 1)), weight, moment);
        const double muT = moment[t1 - 1];
        double lowerBest = SplitScore(weight[0], moment[0], muT);
        for (int t = 1; t < t1; ++t) {
            const double score = SplitScore(weight[t], moment[t], muT);
            if (score > lowerBest) {
                lowerBest = score;
                t2 = t;
            }
        }
    }
    m_nThresholds = 2;
    m_thresholds = {t1, t2};
}

void CFuzz::GetRunHisto() {
    m_runLengths.clear();
    for (int r = 0; r < m_nThresholds && r < static_cast<int>(m_thresholds.size()); ++r) {
        m_runLengths.push_back(DarkRunHistogram(m_ppGray, m_nWidth, m_nHeight, m_thresholds[r]));
    }
}

int CFuzz::Binarize() {
    GetHisto();
    GetThres();
    GetRunHisto();

    // Stroke widths: the most frequent run length of 2 .. 255, the first on ties; the peak of
    // t1 is where the search for t2 starts.
    m_strokeWidths.assign(2, 0);
    int64_t peak = 0;
    int width = 0;
    // peak and width are not reset between the two passes. If h1 peaks with 500 runs at length 3
    // and h2 with 400 at length 2, s2 is 3 as well.
    for (int r = 0; r < 2; ++r) {
        for (int length = 2; length < m_nHistoLen; ++length) {
            if (m_runLengths[r][length] > peak) {
                peak = m_runLengths[r][length];
                width = length;
            }
        }
        m_strokeWidths[r] = width;
    }
    const int t1 = m_thresholds[0], t2 = m_thresholds[1];
    const int s1 = m_strokeWidths[0], s2 = m_strokeWidths[1];
    const RunLengthHisto& h1 = m_runLengths[0];
    const RunLengthHisto& h2 = m_runLengths[1];

    int threshold;
    if (!m_bTwoClasses || s1 < s2) {
        threshold = 0;  // all white
    } else {
        // The lower limit of 1 keeps the ratios below from dividing by zero.
        const double a = static_cast<double>(std::max<int64_t>(h1[s1], 1));
        const double b = static_cast<double>(std::max<int64_t>(h2[s2], 1));
        int64_t smallest = h2[1];
        for (int length = 2; length < s2; ++length) {
            if (h2[length] != 0 && h2[length] < smallest) smallest = h2[length];
        }
        const double bc = static_cast<double>(smallest) / b;
        int64_t long1 = 0, long2 = 0;
        for (int length = m_nMinLongRun; length < m_nHistoLen; ++length) {
            long1 += h1[length];
            long2 += h2[length];
        }
        // With 400 runs at s2, a smallest count of 100 gives bc = 0.25 and 80 long runs give 0.2,
        // so t2 is taken.
        if (bc < 0.55 && static_cast<double>(long2) / b < 0.6) {
            threshold = t2;
        } else if (static_cast<double>(h2[s2]) / a < 0.4 && bc > 0.55 && static_cast<double>(long1) / a < 1.0) {
            // Only possible when s1 equals s2: a different s2 means its count exceeded the peak of
            // t1, which puts the first ratio above 1.
            threshold = t1;
        } else {
            // Integer division rounds down: 180 and 101 give 140.
            threshold = (t1 + t2) / 2;
        }
    }
    if (m_ppGray && m_ppBz) {
        // The smaller of the two sizes applies, so neither row table is read or written past its
        // end.
        const int w = static_cast<int>(std::min<int64_t>(m_nWidth, m_nBzWidth));
        const int h = static_cast<int>(std::min<int64_t>(m_nHeight, m_nBzHeight));
        for (int y = 0; y < h; ++y) PackBelow(m_ppGray[y], w, threshold, m_ppBz[y], true);
    }
    return 1;
}
