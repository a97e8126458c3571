/*
 * Finds the 8-connected black components of a rectangle in one pass from top to bottom. Each row
 * is cut into runs, and each run joins the records of the runs it touches in the row above, so
 * only two rows of runs are held. Records form a union-find forest: a merged one stays in the
 * table, pointing towards its survivor.
 */
#include "imagelib/components/RunLabeller.h"

#include "imagelib/components/BinaryRow.h"

namespace components {

// Walks the row 64 pixels at a time; words without a run boundary cost one test.
void CRunLabeller::ExtractRuns(const unsigned char* row, int left, int right, std::vector<Run>& runs) {
    runs.clear();
    if (left >= right) return;
    const int byteCount = (right + 7) >> 3;
    const int firstWord = left >> 6;
    const int lastWord = (right - 1) >> 6;
    bool inRun = false;
    int start = 0;
    for (int i = firstWord; i <= lastWord; ++i) {
        uint64_t word = binrow::LoadWord(row, i, byteCount);
        const int base = i << 6;
        if (i == firstWord) word &= binrow::FromBit(left - base);
        if (i == lastWord) word &= ~binrow::FromBit(right - base);
        // All white outside a run, or all black inside one, means no run starts or ends in this
        // word.
        if (word == (inRun ? ~0ull : 0ull)) continue;
        int pos = 0;
        for (;;) {
            if (!inRun) {
                const uint64_t black = word & binrow::FromBit(pos);
                if (!black) break;
                pos = __builtin_clzll(black);
                start = base + pos;
                inRun = true;
            }
            const uint64_t white = ~word & binrow::FromBit(pos);
            if (!white) break;  // the run goes on in the next word
            pos = __builtin_clzll(white);
            runs.push_back({start, base + pos, -1});
            inRun = false;
        }
    }
    // Reached with an open run only when right is a multiple of 64: for right 100 the mask above
    // leaves a white bit at 36 of the second word, which closes the run in the loop.
    if (inRun) runs.push_back({start, right, -1});
}

int CRunLabeller::Find(int label) {
    while (m_records[label].parent != label) {
        // Path halving: each record visited is pointed at its grandparent, which shortens later
        // searches. A root is its own parent.
        const int grand = m_records[m_records[label].parent].parent;
        m_records[label].parent = grand;
        label = grand;
    }
    return label;
}

bool CRunLabeller::Label(unsigned char* const* rows, const tagRECT& rect, Bottom bottom, int64_t maxPixels) {
    m_records.clear();
    m_previous.clear();
    // Nothing lies left of or above the first pixel of a row table.
    const int64_t top = std::max<int64_t>(rect.top, 0);
    const int left = static_cast<int>(std::max<int64_t>(rect.left, 0));
    const int right = static_cast<int>(rect.right);
    if (!rows || left >= right || top >= rect.bottom) return true;
    const int64_t limit = maxPixels < 0 ? INT64_MAX : maxPixels;

    for (int64_t y = top; y < rect.bottom; ++y) {
        ExtractRuns(rows[y], left, right, m_current);
        // With rect.bottom 10, a component ending in row 9 gets bottom 9 when clamped and 10
        // otherwise; one ending in row 5 gets 6 either way.
        const int64_t rowBottom = bottom == Bottom::ClampToLastRow ? std::min(y + 1, rect.bottom - 1) : y + 1;
        size_t first = 0;  // first run of the previous row that may touch the current run
        for (Run& run : m_current) {
            const int d = run.start;
            const int b = run.end;
            // A previous run [s, e) touches this one when it reaches columns d - 1 .. b.
            while (first < m_previous.size() && m_previous[first].end < d) ++first;
            int label = -1;
            for (size_t k = first; k < m_previous.size() && m_previous[k].start <= b; ++k) {
                const int other = Find(m_previous[k].label);
                if (label < 0) {
                    Record& joined = m_records[other];
                    joined.left = std::min<int64_t>(joined.left, d);
                    joined.right = std::max<int64_t>(joined.right, b);
                    joined.bottom = rowBottom;
                    // The run's pixels are counted once, at the first touching record; later
                    // merges add only the other record's total.
                    joined.pixels += b - d;
                    label = other;
                    if (joined.pixels > limit) return false;
                } else if (other != label) {
                    // The lower index survives, so parents always point to earlier records and no
                    // cycle can form.
                    const int survivor = std::min(label, other);
                    const int absorbed = std::max(label, other);
                    Record& s = m_records[survivor];
                    Record& a = m_records[absorbed];
                    s.left = std::min(s.left, a.left);
                    s.top = std::min(s.top, a.top);
                    s.right = std::max(s.right, a.right);
                    s.bottom = rowBottom;
                    s.pixels += a.pixels;
                    a.attrib = kBlockMerged;
                    a.parent = survivor;
                    label = survivor;
                    if (s.pixels > limit) return false;
                }
            }
            if (label < 0) {
                label = static_cast<int>(m_records.size());
                m_records.push_back({d, y, b, rowBottom, b - d, d, static_cast<int>(y), label, kBlockNew});
                if (b - d > limit) return false;
            }
            // This label may be absorbed later in the row, which is why the next row looks it up
            // through Find.
            run.label = label;
        }
        m_previous.swap(m_current);
    }
    return true;
}

}  // namespace components
