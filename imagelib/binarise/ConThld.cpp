/*
 * Turns a grey image into black and white with one global threshold, read from how many
 * light-to-dark steps each grey level would produce. Results pass between the steps through
 * members: the step counts feed the flatness profile, the profile yields the candidate thresholds,
 * and GetThres has run lengths and stroke widths worked out only when two or more candidates
 * survive. Binarize runs the steps in that order; a step called on its own works on whatever the
 * earlier ones last stored.
 */
#include "imagelib/binarise/ConThld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imagelib/binarise/BinaryConventions.h"

// Keeps only the pointer to the row table, so the rows must outlive the last step that reads them.
void CConThld::SetInImgBuf(int width, int height, unsigned char** rows) {
    m_nInWidth = width;
    m_nInHeight = height;
    m_ppIn = rows;
}

// Clears the rows at once, so it has to come before Binarize; a later call on the same rows would
// wipe the result.
void CConThld::SetOutImgBuf(int width, int height, unsigned char** rows) {
    m_nOutWidth = width;
    m_nOutHeight = height;
    m_ppOut = rows;
    ClearBinaryRows(rows, width, height);
}

void CConThld::GetRunHisto() {
    std::fill(m_runHisto, m_runHisto + 256, int64_t{0});
    if (!m_ppIn || m_nInWidth < 2 || m_nInHeight < 2) return;
    // With a height of 200 and a margin of 5 percent, b is 10 and y runs from 11 to 189. Starting
    // one past the margin keeps y - 1 and x - 1 inside the image even when the margin rounds down
    // to 0.
    const int64_t b = m_nInHeight * m_nMargin / 100, c = m_nInWidth * m_nMargin / 100;
    // A transition from a at or above level t to p below it, for every t in p + 1 .. a, is a
    // range increment: +1 at p + 1 and -1 at a + 1 of a difference array.
    int64_t diff[258] = {};
    for (int64_t y = b + 1; y <= m_nInHeight - b - 1; ++y) {
        const unsigned char* row = m_ppIn[y];
        const unsigned char* up = m_ppIn[y - 1];
        for (int64_t x = c + 1; x <= m_nInWidth - c - 1; ++x) {
            const int p = row[x], left = row[x - 1], above = up[x];
            // For left = 200 and p = 50, levels 51 to 200 see the step, so diff gets +1 at 51 and
            // -1 at 201. The highest index is 256, for left = 255.
            if (p < left) {
                ++diff[p + 1];
                --diff[left + 1];
            }
            if (p < above) {
                ++diff[p + 1];
                --diff[above + 1];
            }
        }
    }
    int64_t running = 0;
    for (int t = 0; t < 256; ++t) m_runHisto[t] = running += diff[t];
}

void CConThld::GetSlideProfile() {
    m_nScale = 1000;
    m_nPercent = 10;
    m_nMergeGap = 20;
    std::fill(m_profile, m_profile + 256, 0.0f);
    m_nProfileLen = 256;
    int64_t peak = 0;
    for (int t = 0; t < 256; ++t) peak = std::max(peak, m_runHisto[t]);
    if (peak == 0) {
        m_bValid = 0;
        return;
    }
    // Sigma is 0.3 of the highest count. With a peak of 1000 it is 300, so 20 neighbour
    // differences adding up to 300 score 1000 * exp(-0.5), about 607, while a level equal to all
    // its neighbours scores 1000.
    const double sigma = (static_cast<double>(peak * m_nPercent) / 100.0) * 3.0;
    // The bounds keep x - 10 and x + 10 inside the histogram. Levels below 11 and above 245 stay
    // at 0, so every region GetThres opens is also closed within the array.
    for (int x = 11; x <= 245; ++x) {
        int64_t spread = 0;
        for (int d = -10; d <= 10; ++d) {
            if (d != 0) spread += std::llabs(m_runHisto[x] - m_runHisto[x + d]);
        }
        const double q = static_cast<double>(spread) / sigma;
        m_profile[x] = static_cast<float>(m_nScale * std::exp(-0.5 * (q * q)));
    }
}

// Needs at least one candidate in the list, as the count is lowered unconditionally.
void CConThld::DropThreshold(int index) {
    for (int i = index; i + 1 < m_nThresholds; ++i) m_thresholds[i] = m_thresholds[i + 1];
    m_thresholds[--m_nThresholds] = 0;
}

int CConThld::GetThres() {
    m_nThresholds = 0;
    std::fill(m_regionStart, m_regionStart + 256, 0);
    std::fill(m_regionEnd, m_regionEnd + 256, 0);
    int count = 0;

    if (m_bValid && m_nProfileLen >= 1) {
        // Regions where the profile stays at or above the level.
        const double level = m_nScale * m_nPercent / 100.0;
        const int length = std::min(m_nProfileLen, 256);
        for (int i = 0; i < length; ++i) {
            const bool above = m_profile[i] >= level;
            const bool previousAbove = i > 0 && m_profile[i - 1] >= level;
            if (above && !previousAbove) {
                m_regionStart[count] = i;
                m_thresholds[count] = i;
            } else if (!above && previousAbove) {
                m_regionEnd[count++] = i;
            }
        }
        // Tighten each region to where the profile crosses 90 % of its peak.
        for (int r = 0; r < count; ++r) {
            int s = m_regionStart[r], e = m_regionEnd[r];
            float peak = m_profile[s];
            for (int k = s; k < e; ++k) peak = std::max(peak, m_profile[k]);
            // The factor is 0.9 with m_nPercent at 10. The falling edge is sought from the top
            // down and the rising edge from the bottom up, so dips inside a region do not split
            // it; a bound without a crossing stays as it was.
            const double cut = (1 + m_nPercent / -100.0) * peak;
            for (int k = e; k >= s; --k) {
                if (k + 1 < 256 && m_profile[k] > cut && cut > m_profile[k + 1]) {
                    e = k;
                    break;
                }
            }
            for (int k = s; k <= e; ++k) {
                if (k >= 1 && m_profile[k] > cut && cut > m_profile[k - 1]) {
                    s = k;
                    break;
                }
            }
            m_regionStart[r] = s;
            m_regionEnd[r] = e;
        }
        // Merge regions closer than the merge gap.
        for (int r = 1; r < count;) {
            // A region ending at 100 and one starting at 115 are 15 apart and become one. r stays
            // put after a merge, so the widened region is also tested against its next neighbour.
            if (m_regionStart[r] - m_regionEnd[r - 1] < m_nMergeGap) {
                m_regionEnd[r - 1] = m_regionEnd[r];
                for (int i = r; i + 1 < count; ++i) {
                    m_regionStart[i] = m_regionStart[i + 1];
                    m_regionEnd[i] = m_regionEnd[i + 1];
                }
                m_regionStart[count - 1] = m_regionEnd[count - 1] = 0;
                --count;
            } else {
                ++r;
            }
        }
        // Each region's candidate: the profile's peak within its last 40 levels.
        for (int r = 0; r < count; ++r) {
            const int s = m_regionStart[r], e = m_regionEnd[r];
            // For s = 50 and e = 120 the search covers 81 to 120, and the highest level wins a
            // tie.
            int best = std::max(s, e - 39);
            for (int k = best; k <= e; ++k) {
                if (m_profile[k] >= m_profile[best]) best = k;
            }
            m_thresholds[r] = best;
        }
        m_nThresholds = count;

        // Drop weak candidates and those too close to either end of the grey scale.
        if (m_nThresholds >= 1) {
            int64_t strongest = 0;
            for (int r = 0; r < m_nThresholds; ++r) strongest = std::max(strongest, m_runHisto[m_thresholds[r]]);
            const int64_t tenth = strongest / 10;
            // A lone candidate skips this test, so the list still has an entry when its first one
            // is read below. Of 100, 225 and 240, all with strong counts, 240 goes here, 225 falls
            // to the 220 limit, and 100 is returned.
            if (m_nThresholds > 1) {
                const int last = m_thresholds[m_nThresholds - 1];
                if (m_runHisto[last] < tenth || last >= 236) DropThreshold(m_nThresholds - 1);
            }
            if (m_runHisto[m_thresholds[0]] < tenth || m_thresholds[0] < 60) DropThreshold(0);
            if (m_nThresholds >= 1 && m_thresholds[m_nThresholds - 1] >= 220) DropThreshold(m_nThresholds - 1);
        }
        if (m_nThresholds == 1) return m_thresholds[0];
        if (m_nThresholds >= 2) {
            // The stroke width nearest 3 decides between the last two candidates.
            GetThresHisto();
            GetStrokeWidth();
            const int a = m_strokeWidths[m_nThresholds - 1], p = m_strokeWidths[m_nThresholds - 2];
            // Equal distances favour the last candidate. Widths p = 4 and a = 6 are 1 and 3 away
            // from 3, so the second last wins; p = 12 and a = 11 are 9 and 8 away, and since 11
            // exceeds 10 the result is 128.
            if (std::abs(p - 3) < std::abs(a - 3)) return m_thresholds[m_nThresholds - 2];
            return a <= 10 ? m_thresholds[m_nThresholds - 1] : 128;
        }
    }
    return FallbackSplit();
}

int CConThld::FallbackSplit() {
    m_bValid = 0;
    GetHisto();
    const int64_t n = m_nInWidth * m_nInHeight;
    int last = 255;
    double total = static_cast<double>(n);
    // A mostly white image is split without its white pixels.
    if (n > 0 && static_cast<double>(m_grayHisto[255]) / static_cast<double>(n) >= 0.5) {
        last = 254;
        total = static_cast<double>(n - m_grayHisto[255]);
    }
    int best = -1;
    double bestScore = 0;
    if (total > 0) {
        double weight[256], moment[256];
        ClassMoments(m_grayHisto, last + 1, total, weight, moment);
        const double momentAll = moment[last];
        for (int t = 1; t <= last; ++t) {
            const double w = weight[t];
            if (!(w > 0 && w < 1)) continue;
            const double between = momentAll * w - moment[t];
            const double score = between * between / (w * (1 - w));
            m_bValid = 1;
            // A later level wins a tie: with grey only at 50 and 200, levels 50 to 199 score alike
            // and 199 is kept, so 50 turns black and 200 stays white.
            if (best < 0 || score >= bestScore) {
                best = t;
                bestScore = score;
            }
        }
    }
    if (best >= 0) {
        m_thresholds[0] = best;
        m_nThresholds = 1;
        return best;
    }
    // Reached when no level separates two classes. A uniform image of grey 120 gives 119 and stays
    // white; if white fills most of the image and the rest is all 50, the mode is 255 and the
    // result 254 turns that rest black.
    int mode = 0;
    for (int level = 1; level < 256; ++level) {
        if (m_grayHisto[level] > m_grayHisto[mode]) mode = level;
    }
    return mode - 1;
}

void CConThld::GetHisto() {
    const bool usable = m_ppIn && m_nInWidth > 0 && m_nInHeight > 0;
    GreyHistogram(usable ? m_ppIn : nullptr, 0, static_cast<int>(m_nInWidth), 0, static_cast<int>(m_nInHeight),
                  m_grayHisto);
}

void CConThld::GetThresHisto() {
    m_runLengths.clear();
    for (int r = 0; r < m_nThresholds; ++r) {
        m_runLengths.push_back(DarkRunHistogram(m_ppIn, m_nInWidth, m_nInHeight, m_thresholds[r]));
    }
}

// Single-pixel runs do not count towards the stroke width, and the shorter length wins a tie. A
// candidate without longer runs takes over the width of the one before it, or 0 if it is the
// first.
void CConThld::GetStrokeWidth() {
    m_strokeWidths.assign(m_runLengths.size(), 0);
    int previous = 0;
    for (size_t r = 0; r < m_runLengths.size(); ++r) {
        const RunLengthHisto& h = m_runLengths[r];
        int64_t best = 0;
        int width = previous;
        for (int length = 2; length < 256; ++length) {
            if (h[length] > best) {
                best = h[length];
                width = length;
            }
        }
        m_strokeWidths[r] = previous = width;
    }
}

int CConThld::Binarize() {
    GetRunHisto();
    GetSlideProfile();
    const int threshold = GetThres();
    if (m_ppIn && m_ppOut) {
        const int width = static_cast<int>(std::min<int64_t>(m_nInWidth, m_nOutWidth));
        const int height = static_cast<int>(std::min<int64_t>(m_nInHeight, m_nOutHeight));
        for (int y = 0; y < height; ++y) PackBelow(m_ppIn[y], width, threshold, m_ppOut[y], true);
    }
    // The four measures below read these lists and therefore return 0 once Binarize has run; to
    // use them, call the steps one by one.
    m_runLengths.clear();
    m_strokeWidths.clear();
    return 1;
}

bool CConThld::HasRunLengths(int r) const {
    return r >= 0 && static_cast<size_t>(r) < m_runLengths.size() && static_cast<size_t>(r) < m_strokeWidths.size();
}

double CConThld::GetBC(int r) {
    if (!HasRunLengths(r)) return 0;
    const RunLengthHisto& h = m_runLengths[r];
    const int s = m_strokeWidths[r];
    if (s == 2) return 0.5;
    int64_t smallest = h[1];
    // With s = 3, h(1) = 40, h(2) = 15 and h(3) = 60, the result is 15 / 60 = 0.25.
    for (int length = 2; length < s; ++length) {
        if (h[length] != 0 && h[length] < smallest) smallest = h[length];
    }
    return h[s] ? static_cast<double>(smallest) / static_cast<double>(h[s]) : 0.0;
}

double CConThld::GetSPN(int r) {
    if (!HasRunLengths(r) || !HasRunLengths(r - 1)) return 0;
    const int64_t before = m_runLengths[r - 1][m_strokeWidths[r - 1]];
    return before ? static_cast<double>(m_runLengths[r][m_strokeWidths[r]]) / static_cast<double>(before) : 0.0;
}

double CConThld::GetURN(int r) {
    if (!HasRunLengths(r)) return 0;
    const int64_t atStroke = m_runLengths[r][m_strokeWidths[r]];
    return atStroke ? static_cast<double>(m_runLengths[r][1]) / static_cast<double>(atStroke) : 0.0;
}

double CConThld::GetLRN(int r) {
    if (!HasRunLengths(r)) return 0;
    const RunLengthHisto& h = m_runLengths[r];
    const int s = m_strokeWidths[r];
    int64_t longRuns = 0;
    // For s = 3 this sums lengths 13 to 255; above 245 no length is left and the sum stays 0.
    if (s <= 245) {
        for (int length = s + 10; length < 256; ++length) longRuns += h[length];
    }
    return h[s] ? static_cast<double>(longRuns) / static_cast<double>(h[s]) : 0.0;
}
