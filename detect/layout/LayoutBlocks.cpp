// Block collection of the layout analyser: labelling, size statistics, attribute codes,
// character confidence, three-rule tables and the chunk tag image.
#include <algorithm>
#include <cmath>
#include <new>

#include "detect/layout/AutoLayout.h"
#include "imagelib/components/RunLabeller.h"

namespace libIPLayout {

namespace {

// The links need ClearLink after the zeroing, because an nIndex of 0 would name the first block as
// a neighbour.
CBlock NewBlock() {
    CBlock b{};
    for (auto& l : b.link) ClearLink(l);
    b.nPixelCount = 0;
    b.byAttr = 0;
    b.nConf = 0;
    return b;
}

}  // namespace

// Labels the black 8-connected components of rc.  Runs of at most two pixels that touch nothing
// are never started; such components are too small to survive either filter anyway.
int CAutoLayout::Label(tagRECT rc, CSimpleArrayTH<CBlock>& blocks, bool characterFilter) {
    // Nothing to label counts as success with no blocks added; 0 is kept for running out of
    // memory.
    if (!m_ppRows || rc.left >= rc.right || rc.top >= rc.bottom) return 1;
    components::CRunLabeller labeller;
    try {
        labeller.Label(m_ppRows, rc, components::CRunLabeller::Bottom::ClampToLastRow);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int64_t areaW = rc.right - rc.left, areaH = rc.bottom - rc.top;
    for (const auto& r : labeller.Records()) {
        if (r.attrib == ::kBlockMerged) continue;
        const int64_t w = r.right - r.left, h = r.bottom - r.top, a = w * h;
        // The test is on the bounding box, not the pixels: 3 x 5 is dropped and 4 x 4 stays.
        bool drop = a <= 15;
        // Character-sized shapes only: not above 22000 pixels of box, not more than a third of the
        // area either way, and neither too flat nor too thin. A 30 x 10 box goes because 30 >= 3 *
        // 10; 29 x 10 stays if the area is at least 87 wide and 30 high.
        if (characterFilter)
            drop = drop || a > 22000 || 3 * w > areaW || 3 * h > areaH || w >= 3 * h || 5 * w < h || w < 5 || h <= 4;
        if (drop) continue;
        CBlock b = NewBlock();
        b.rcBlock = tagRECT{r.left, r.top, r.right, r.bottom};
        b.nPixelCount = static_cast<int>(std::min<int64_t>(r.pixels, INT32_MAX));
        if (blocks.Add(b) < 0) return 0;
    }
    return 1;
}

int CAutoLayout::CalcConnectComponent1(tagRECT rc, CSimpleArrayTH<CBlock>& blocks) { return Label(rc, blocks, true); }

int CAutoLayout::CalcConnectComponent(tagRECT rc, CSimpleArrayTH<CBlock>& blocks) { return Label(rc, blocks, false); }

// The blocks kept move down to close the gaps, in their old order, so any block index taken before
// this call is stale afterwards.
void CAutoLayout::RemoveBlock(CSimpleArrayTH<CBlock>& blocks, int code) {
    blocks.RemoveIfNot([code](const CBlock& b) { return b.byAttr != code; });
}

void CAutoLayout::EraseSmallBlock() {
    for (int i = 0; i < m_arrBlocks.GetSize(); ++i) {
        CBlock& b = m_arrBlocks[i];
        // Code 0 serves here as the removal mark. With limits of 5 and 5, a 4 x 4 block goes and a
        // 4 x 20 block stays.
        if (RectW(b.rcBlock) < m_nEraseMinWidth && RectH(b.rcBlock) < m_nEraseMinHeight) b.byAttr = 0;
    }
    RemoveBlock(m_arrBlocks, 0);
}

// The order matters: small blocks leave first so that they do not shape the size statistics,
// PeakValue then supplies the sizes that the reverse check, the table step and the attribute codes
// read, and the sparse blocks coded 0 go last. Answers 0 on failure; a page without blocks is a
// success.
int CAutoLayout::CollectBlocks(tagRECT rc, bool bTable, bool characterFilter) {
    if (!Label(rc, m_arrBlocks, characterFilter)) return 0;
    // The neighbour links address blocks with 16-bit indices: a page with more blocks cannot
    // be linked soundly and is refused as a failed collection.
    if (m_arrBlocks.GetSize() > kMaxLayoutBlocks) return 0;
    if (m_bEraseSmall) EraseSmallBlock();
    PeakValue();
    // The reverse check can add the characters it finds inside inverted areas, so the 16-bit limit
    // is tested a second time.
    if (m_bReverseCheck && (!CheckReverse() || m_arrBlocks.GetSize() > kMaxLayoutBlocks)) return 0;
    if (bTable) Process3LineTable();
    for (int i = 0; i < m_arrBlocks.GetSize(); ++i) SetAttribute2(m_arrBlocks[i], false);
    RemoveBlock(m_arrBlocks, 0);
    return 1;
}

int CAutoLayout::CalcConnectComponentForReverse(tagRECT rc) {
    if (!m_ppRows || rc.left >= rc.right || rc.top >= rc.bottom) return 1;
    // The white pixels of the rectangle, as black pixels of an inverted copy of its rows.
    const size_t rowBytes = static_cast<size_t>((rc.right + 7) / 8);
    // The copied rows start at column 0, not at rc.left, so that x keeps its meaning and its bit
    // position in the copy.
    const int64_t rows = rc.bottom - rc.top;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char*> table;
    try {
        pixels.resize(rowBytes * static_cast<size_t>(rows));
        // The table is indexed by the image's own y, so rc can be passed on unchanged; the entries
        // above rc.top stay null and only the rows of rc have pixels.
        table.resize(static_cast<size_t>(rc.bottom), nullptr);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int64_t y = rc.top; y < rc.bottom; ++y) {
        unsigned char* row = pixels.data() + rowBytes * static_cast<size_t>(y - rc.top);
        for (size_t k = 0; k < rowBytes; ++k) row[k] = static_cast<unsigned char>(~m_ppRows[y][k]);
        table[static_cast<size_t>(y)] = row;
    }
    components::CRunLabeller labeller;
    try {
        labeller.Label(table.data(), rc, components::CRunLabeller::Bottom::ClampToLastRow);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (const auto& r : labeller.Records()) {
        if (r.attrib == ::kBlockMerged) continue;
        const int64_t w = r.right - r.left, h = r.bottom - r.top;
        // Components on the border of rc face a stricter test, as they may be parts of the
        // surroundings cut off by the rectangle. With a small size of 8, a 3 x 20 piece is kept
        // inside and dropped on the edge; a height below 8 is dropped anywhere.
        const bool onEdge = r.left == rc.left || r.top == rc.top || r.right == rc.right || r.bottom == rc.bottom;
        if (w * h < 16 || (onEdge && w < m_nSmallSize) || h < m_nSmallSize) continue;
        CBlock b = NewBlock();
        b.rcBlock = tagRECT{r.left, r.top, r.right, r.bottom};
        b.nPixelCount = static_cast<int>(std::min<int64_t>(r.pixels, INT32_MAX));
        // Appends without clearing first, so the caller must hand over an empty
        // m_arrReverseBlocks.
        if (m_arrReverseBlocks.Add(b) < 0) return 0;
    }
    return 1;
}

// Decides whether the white components look like text. One block above the big size rejects the
// area, and so does too small a share of mid-sized or well-scored blocks.
bool CAutoLayout::IsReverse() {
    const int total = m_arrReverseBlocks.GetSize();
    if (total == 0) return false;
    int m = 0, j = 0;
    for (int k = 0; k < total; ++k) {
        const CBlock& b = m_arrReverseBlocks[k];
        const int W = RectW(b.rcBlock), H = RectH(b.rcBlock);
        // This skip comes before the veto below, so a long thin piece such as 200 x 3 is passed
        // over instead of rejecting the whole area.
        if (W <= m_nSmallSize || H <= m_nSmallSize) continue;
        if (W > m_nBigSize || H > m_nBigSize) return false;
        ++m;
        if (b.nConf > 60) ++j;
    }
    // Skipped blocks still count in total. Of 10 blocks at least 4 must be mid-sized, and of those
    // 4 at least 2 must have a confidence above 60.
    return m >= 0.4 * total && j >= 0.5 * m;
}

// Appends the white characters and marks with 7 the block i and what lies inside it. The marking
// stops at n, the count before the append; without that limit the new blocks, which lie inside
// block i too, would be removed with it.
int CAutoLayout::ChangeBlockArray(int i, int n) {
    if (m_arrReverseBlocks.GetSize() > 0 &&
        m_arrBlocks.Insert(m_arrBlocks.GetSize(), m_arrReverseBlocks.GetData(), m_arrReverseBlocks.GetSize()) < 0)
        return 0;
    // Read after the insert, which may have moved the storage.
    const tagRECT outer = m_arrBlocks[i].rcBlock;
    for (int k = 0; k < n; ++k) {
        const tagRECT& r = m_arrBlocks[k].rcBlock;
        if (k == i || (r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom))
            m_arrBlocks[k].byAttr = 7;
    }
    return 1;
}

// Inverts block i in the image itself, row by row, from the first to the last black pixel inside
// the rectangle. White beyond these ends stays white, so a slanted or rounded outline does not
// gain black corners: the row 01101100 becomes 00010000.
void CAutoLayout::ReverseArea(int i) {
    const tagRECT r = m_arrBlocks[i].rcBlock;
    for (int64_t y = std::max<int64_t>(r.top, 0); y < std::min<int64_t>(r.bottom, m_nImageHeight); ++y) {
        unsigned char* row = m_ppRows[y];
        // The leftmost pixel of a byte is its highest bit.
        auto black = [row](int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; };
        const int64_t lo = std::max<int64_t>(r.left, 0), hi = std::min<int64_t>(r.right, m_nImageWidth);
        int64_t first = -1, last = -1;
        for (int64_t x = lo; x < hi; ++x)
            if (black(x)) {
                if (first < 0) first = x;
                last = x;
            }
        // A row without black pixels leaves first at -1, and the loop does not run.
        for (int64_t x = first; first >= 0 && x <= last; ++x) row[x >> 3] ^= static_cast<unsigned char>(0x80 >> (x & 7));
    }
}

// Looks for large, well-filled blocks whose white parts read as characters, and replaces such a
// block by those characters. The count is taken once, so appended blocks are not examined
// themselves, and removal waits until the end so that the index i stays valid throughout.
int CAutoLayout::CheckReverse() {
    const int count = m_arrBlocks.GetSize();
    for (int i = 0; i < count; ++i) {
        // A copy, because ChangeBlockArray may move the block storage while the loop body still
        // uses the values.
        const CBlock b = m_arrBlocks[i];
        if (b.byAttr == 7) continue;
        const int W = RectW(b.rcBlock), H = RectH(b.rcBlock);
        if (!(W > 5 * m_nPeakSize || H > 5 * m_nPeakSize)) continue;
        // The size tests come first and keep the divisor above 0. The block must also be more than
        // two thirds black: a 300 x 60 block needs more than 12000 of its 18000 pixels.
        if (W <= m_nSmallSize || H <= m_nSmallSize || std::max(W, H) / std::min(W, H) > 49 ||
            static_cast<int64_t>(b.nPixelCount) <= 2 * static_cast<int64_t>(W) * H / 3)
            continue;
        // The search area is the block drawn in by 2 pixels on each side, so 100 to 400 becomes
        // 102 to 398. Very narrow blocks can come out with their edges crossed, which the swaps
        // below put right.
        tagRECT in{std::min<int64_t>(b.rcBlock.left + 2, m_nImageWidth - 1),
                   std::min<int64_t>(b.rcBlock.top + 2, m_nImageHeight - 1),
                   b.rcBlock.right < 3 ? 0 : b.rcBlock.right - 2, b.rcBlock.bottom < 3 ? 0 : b.rcBlock.bottom - 2};
        if (in.left > in.right) std::swap(in.left, in.right);
        if (in.top > in.bottom) std::swap(in.top, in.bottom);
        if (!CalcConnectComponentForReverse(in)) {
            m_arrReverseBlocks.RemoveAll();
            return 0;
        }
        // The blocks carry the ordinary code 6 while they are merged and go back to 0 afterwards;
        // their final code comes from SetAttribute2 in CollectBlocks, after this check.
        for (int k = 0; k < m_arrReverseBlocks.GetSize(); ++k) m_arrReverseBlocks[k].byAttr = 6;
        MergeBlock1(m_arrReverseBlocks);
        MergeBlock2(m_arrReverseBlocks);
        for (int k = 0; k < m_arrReverseBlocks.GetSize(); ++k) m_arrReverseBlocks[k].byAttr = 0;
        // Scored against the peaks of the whole page, from the earlier PeakValue; IsReverse reads
        // these scores, so they must be set first.
        CalcBlockConf(m_arrReverseBlocks);
        if (IsReverse()) {
            if (!ChangeBlockArray(i, m_arrBlocks.GetSize())) {
                m_arrReverseBlocks.RemoveAll();
                return 0;
            }
            ReverseArea(i);
        }
        m_arrReverseBlocks.RemoveAll();
    }
    // Drops the inverted blocks together with the old blocks inside them, whose place the appended
    // characters take.
    RemoveBlock(m_arrBlocks, 7);
    return 1;
}

// Applies the character filter of Label; GetAllBlock2 drops just the tiny boxes and so lets rules
// and large areas through.
int CAutoLayout::GetAllBlock3(tagRECT rc, bool bTable) { return CollectBlocks(rc, bTable, true); }

int CAutoLayout::GetAllBlock2(tagRECT rc, bool bTable) { return CollectBlocks(rc, bTable, false); }

namespace {

// The smallest and largest sizes below L that occur (0 when none).
void UsedRange(const std::vector<int>& hist, int L, int& first, int& last) {
    // A histogram in which nothing occurs below L gives 0 and 0, which OneSizeOnly then treats as
    // a single size of 0.
    first = last = 0;
    for (int s = 0; s < L; ++s)
        if (hist[s] > 0) {
            first = s;
            break;
        }
    for (int s = L - 1; s >= 0; --s)
        if (hist[s] > 0) {
            last = s;
            break;
        }
}

// The most frequent size t (count w) over from .. to and the second u (count v); ties keep the
// earlier size.
void BestTwo(const std::vector<int>& hist, int from, int to, int& t, int& w, int& u, int& v) {
    // With counts 4, 9 and 7 at sizes 20, 21 and 22, t goes from 20 to 21, u becomes 20 and then
    // 22. A size as frequent as the best is not taken as the second. An empty range leaves both
    // sizes at -1 and both counts at 0.
    t = u = -1;
    w = v = 0;
    for (int s = from; s <= to; ++s) {
        if (hist[s] > w) {
            u = t;
            v = w;
            t = s;
            w = hist[s];
        } else if (hist[s] > v && hist[s] < w) {
            u = s;
            v = hist[s];
        }
    }
}

}  // namespace

// Replaces the size statistics by zeros and the peak list by the given one.
void CAutoLayout::StoreSizes(const std::vector<int>& peaks) {
    std::free(m_pPeaks);
    m_pPeaks = nullptr;
    m_nPeakCount = 0;
    if (peaks.empty()) return;
    m_pPeaks = static_cast<int*>(std::malloc(sizeof(int) * peaks.size()));
    // The list and its count are already cleared here, so the exception leaves a consistent empty
    // list.
    if (!m_pPeaks) throw std::bad_alloc();
    std::copy(peaks.begin(), peaks.end(), m_pPeaks);
    m_nPeakCount = static_cast<int>(peaks.size());
}

// Small and big sizes from the sizes below L that occur; true when they coincide (the peak is
// that size).  Otherwise a page whose sizes all lie below the minimum character size lowers it.
bool CAutoLayout::OneSizeOnly(const std::vector<int>& hist, int L, int& first, int& last) {
    UsedRange(hist, L, first, last);
    m_nSmallSize = first;
    m_nBigSize = last;
    if (first == last) {
        m_nPeakSize = first;
        StoreSizes({first});
        return true;
    }
    // With a minimum of 10 and a largest size of 8, the minimum becomes 4.
    if (last < m_nMinCharSize) m_nMinCharSize = last / 2;
    return false;
}

// Learns the character sizes of the page. A block's size is its longer side; the sizes are counted
// in a histogram, its local tops become the peak list, and the most frequent size, after two
// corrections, becomes m_nPeakSize, from which the small and big sizes are derived.
int CAutoLayout::PeakValue() {
    m_nPeakSize = m_nSmallSize = m_nBigSize = 0;
    StoreSizes({});
    const int count = m_arrBlocks.GetSize();
    int M = 0;
    for (int i = 0; i < count; ++i) {
        const tagRECT& r = m_arrBlocks[i].rcBlock;
        M = std::max(M, std::max(RectW(r), RectH(r)));
    }
    std::vector<int> hist(static_cast<size_t>(M) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const tagRECT& r = m_arrBlocks[i].rcBlock;
        ++hist[std::max(std::max(RectW(r), RectH(r)), 0)];
    }
    // Sizes from m_nMaxCharSize upwards are counted in the histogram but left out of the
    // statistics, so pictures and rules do not distort them.
    const int L = std::min(M + 1, m_nMaxCharSize);
    int first, last;
    if (OneSizeOnly(hist, L, first, last)) return 1;
    // Read after OneSizeOnly, which may just have lowered the minimum.
    const int e = m_nMinCharSize;
    std::vector<int> slope(static_cast<size_t>(M) + 1, 0);
    for (int s = e + 1; s <= L - 2; ++s) {
        if (s < 1 || s + 1 > M) continue;
        const int p = hist[s - 1], n = hist[s + 1], c = hist[s];
        // 1 marks a rise and -1 a fall across s. Counts 2, 5, 9, 4, 1 at sizes 20 to 24 give 1 at
        // 21, 0 at 22 and -1 at 23, and the loop below then records 22 as a peak.
        slope[s] = (p > n && p >= c) ? -1 : ((n > p && n >= c) ? 1 : 0);
    }
    std::vector<int> peaks;
    for (int s = 0; s + 2 <= M; ++s)
        if (slope[s] == 1 && slope[s + 2] == -1) peaks.push_back(s + 1);
    if (peaks.empty()) {
        // Without a clear top, a narrow spread takes its largest size and a wide one its middle:
        // 12 to 15 gives 15, 12 to 40 gives 26. The small and big sizes keep the ends set by
        // OneSizeOnly.
        m_nPeakSize = (last - first < 4) ? last : (first + last) / 2;
        StoreSizes({m_nPeakSize});
        return 1;
    }
    const int h = peaks.front(), o = peaks.back();
    int t, w, u, v;
    BestTwo(hist, e + 3, std::min(M + 1, m_nMaxCharSize) - 4, t, w, u, v);
    m_nPeakSize = t;
    bool skip10 = false;
    // When the best size is also the lowest peak, and a size about twice as large is more than
    // half as frequent, the larger one is taken. For example 16 seen 40 times and 33 seen 25
    // times: 32 and 33 differ by 1 and 25 > 20, so the peak is 33.
    if (t == h && t != u && v > w / 2 && std::abs(2 * h - u) < 5) {
        t = u;
        m_nPeakSize = u;
        skip10 = true;
    }
    // Two close sizes of similar weight are averaged: 30 seen 20 times and 33 seen 12 times give
    // 31.
    if (!skip10 && t < u && u < t + 5 && v > w / 2) {
        t = (t + u) / 2;
        m_nPeakSize = t;
    }
    // The range covers all peaks and at least half to twice the main size: peaks from 12 to 48
    // around 30 give 12 and 60.
    m_nSmallSize = std::min(h, t / 2);
    m_nBigSize = std::max(o, 2 * t);
    StoreSizes(peaks);
    return 1;
}

// Learns the peak from block heights alone and stores a peak list only when a single height
// occurs. That early return also leaves the small and big sizes equal to that height.
int CAutoLayout::LineHeightAnalysis() {
    m_nPeakSize = m_nSmallSize = m_nBigSize = 0;
    StoreSizes({});
    const int count = m_arrBlocks.GetSize();
    int maxH = 0;
    for (int i = 0; i < count; ++i) maxH = std::max(maxH, RectH(m_arrBlocks[i].rcBlock));
    const int L = std::min(maxH + 1, m_nMaxCharSize);
    std::vector<int> hist(static_cast<size_t>(std::max(L, 1)), 0);
    for (int i = 0; i < count; ++i) {
        const int h = RectH(m_arrBlocks[i].rcBlock);
        if (h >= 0 && h < L) ++hist[h];
    }
    int first, last;
    if (OneSizeOnly(hist, L, first, last)) return 1;
    int t, w, u, v;
    BestTwo(hist, m_nMinCharSize + 3, L - 1, t, w, u, v);
    if (t >= 0 && t < u && u < t + 5 && v > w / 2) t = (t + u) / 2;
    m_nPeakSize = t;
    // With the range fully open, AttributeOf finds no block too large or too small and gives 6 to
    // each.
    m_nSmallSize = INT32_MIN;
    m_nBigSize = INT32_MAX;
    return 1;
}

namespace {

// Sorts a block by its sides against the small size a and the big size b. With a = 10 and b = 40,
// 100 x 50 is 1, 100 x 8 is 2, 30 x 30 is 6, 8 x 8 is 7, 8 x 30 is 8 and 30 x 8 is 9. For sparse
// blocks, demoteSparse turns 1 into 0.
unsigned char AttributeOf(int W, int H, int a, int b, int pixels, bool demoteSparse) {
    // Oversized means more than one and a half times b in either direction. The products are
    // 64-bit because b can be INT32_MAX after LineHeightAnalysis.
    if (2 * int64_t(W) > 3 * int64_t(b) || 2 * int64_t(H) > 3 * int64_t(b)) {
        const int lo = std::min(W, H), hi = std::max(W, H);
        if (a < W && a < H && lo > 0 && hi / lo < 50) {
            // Sparse means under a fifth black in a box larger than b squared: with b = 40, a 100
            // x 50 block with fewer than 1000 pixels gets 0, which CollectBlocks removes.
            if (demoteSparse && static_cast<int64_t>(W) * H > static_cast<int64_t>(b) * b &&
                pixels < static_cast<int64_t>(W) * H / 5)
                return 0;
            return 1;
        }
        return 2;
    }
    // With a single size on the page there is no range to judge by, so anything not oversized is
    // ordinary.
    if (a == b) return 6;
    const int64_t A = a;
    if (W < A && H < A) return 7;
    // A height just reaching a still counts as flat when the block is long: with a = 10, 40 x 11
    // gets 9 since 33 < 40, while 30 x 11 gets 6.
    if (H < A || (H < A + 2 && 3 * int64_t(H) < W)) return 9;
    if (W < A || (W < A + 2 && 3 * int64_t(W) < H)) return 8;
    return 6;
}

}  // namespace

int CAutoLayout::SetAttribute2(CBlock& block, bool) {
    block.byAttr = AttributeOf(RectW(block.rcBlock), RectH(block.rcBlock), m_nSmallSize, m_nBigSize,
                               block.nPixelCount, true);
    return 1;
}

// Differs from SetAttribute2 in not judging sparseness, so it does not give 0 and a large sparse
// block stays 1.
int CAutoLayout::SetAttribute(CBlock& block) {
    block.byAttr = AttributeOf(RectW(block.rcBlock), RectH(block.rcBlock), m_nSmallSize, m_nBigSize,
                               block.nPixelCount, false);
    return 1;
}

// Scores a box from 0 to 1: the relative distance of its better-fitting side to the nearest peak,
// weighted by how square it is. With a peak of 30, a 30 x 15 box fits exactly in width and has an
// aspect of 0.5, which gives about 0.65. Without peaks the distance stays huge and the score is 0.
float CAutoLayout::ScoreOf(int64_t W, int64_t H) const {
    float sW = 1e7f, sH = 1e7f;
    for (int k = 0; k < m_nPeakCount; ++k) {
        // A peak of 0 can occur on a page without usable sizes; dividing by at least 1 keeps the
        // score finite.
        const float p = static_cast<float>(std::max(m_pPeaks[k], 1));
        sW = std::min(sW, std::fabs(static_cast<float>(W - m_pPeaks[k])) / p);
        sH = std::min(sH, std::fabs(static_cast<float>(H - m_pPeaks[k])) / p);
    }
    const float s = std::min(sW, sH);
    const float f = s > 1.0f ? 0.0f : 1.0f - s;
    const float aspect = static_cast<float>(std::min(W, H)) / static_cast<float>(std::max<int64_t>(std::max(W, H), 1));
    return (0.3f + 0.7f * aspect) * f;
}

void CAutoLayout::CalcBlockConf(CSimpleArrayTH<CBlock>& blocks) {
    for (int i = 0; i < blocks.GetSize(); ++i) {
        const tagRECT& r = blocks[i].rcBlock;
        blocks[i].nConf = static_cast<int>(100.0 * static_cast<double>(ScoreOf(RectW(r), RectH(r))));
    }
}

float CAutoLayout::CalcRectConf(const tagRECT& rc) const { return ScoreOf(RectW(rc), RectH(rc)); }

// Joins three long rules of equal extent, one below the other, into one block spanning the table.
// The top rule grows down to the bottom of the third, and the other two are marked 3 and removed
// at the end, so indices hold during the search.
void CAutoLayout::Process3LineTable() {
    const int P = m_nPeakSize;
    const int n = m_arrBlocks.GetSize();
    for (int i = 0; i < n; ++i) {
        CBlock& r = m_arrBlocks[i];
        const int rH = RectH(r.rcBlock), rW = RectW(r.rcBlock);
        // A rule is at most two peak sizes high and at least 50 times as wide as high; the height
        // test comes before the division.
        if (r.byAttr == 3 || rH > 2 * P || rH <= 0 || rW / rH < 50 || i + 1 >= n) continue;
        std::vector<int> cand;
        for (int j = i + 1; j < n; ++j) {
            const CBlock& p = m_arrBlocks[j];
            const int pH = RectH(p.rcBlock);
            if (p.byAttr == 3 || pH > 2 * P || pH <= 0 || RectW(p.rcBlock) / pH <= 49) continue;
            if (p.rcBlock.top > r.rcBlock.top && std::llabs(p.rcBlock.left - r.rcBlock.left) <= 19 &&
                std::llabs(p.rcBlock.right - r.rcBlock.right) <= 19 && std::llabs(p.rcBlock.top - r.rcBlock.top) > P)
                cand.push_back(j);
        }
        // Two partners are needed besides the rule itself.
        if (cand.size() < 2) continue;
        CBlock& s = m_arrBlocks[cand[0]];
        // The candidates stand in block order. The first must lie at most 5 peak sizes below the
        // top rule; with a peak of 30, tops at 100 and 200 pass and tops at 100 and 300 do not.
        if (5 * static_cast<int64_t>(P) < s.rcBlock.top - r.rcBlock.top) continue;
        for (size_t k = 1; k < cand.size(); ++k) {
            CBlock& q = m_arrBlocks[cand[k]];
            // The third rule is the first candidate more than one peak size below the second, so a
            // doubled rule is not taken for it.
            if (q.rcBlock.top - s.rcBlock.top > P) {
                r.rcBlock.bottom = q.rcBlock.bottom;
                s.byAttr = 3;
                q.byAttr = 3;
                break;
            }
        }
    }
    RemoveBlock(m_arrBlocks, 3);
}

void CAutoLayout::GroupingChunks(CSimpleArrayTH<CBlock>& chunks) {
    // The label table has room for kMaxChunks chunks; further chunks stay ungrouped.
    const int n = std::min(chunks.GetSize(), kMaxChunks);
    for (int i = 0; i < n; ++i) m_nChunkLabel[i] = i;
    // Passes repeat until no label changes, because a link found late may join groups already
    // visited. If 0 touches 2 and 2 touches 1, chunk 2 takes label 0 first and then hands it to 1.
    // Labels only fall, so the loop ends.
    for (bool changed = n > 1; changed;) {
        changed = false;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (m_nChunkLabel[i] == m_nChunkLabel[j]) continue;
                const tagRECT &a = chunks[i].rcBlock, &b = chunks[j].rcBlock;
                // The comparisons include equality, so rectangles that merely share an edge are
                // grouped too.
                if (a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top) {
                    const int lo = std::min(m_nChunkLabel[i], m_nChunkLabel[j]);
                    m_nChunkLabel[i] = m_nChunkLabel[j] = lo;
                    changed = true;
                }
            }
    }
    m_nMaxChunkLabel = -100;
    for (int i = 0; i < n; ++i) m_nMaxChunkLabel = std::max(m_nMaxChunkLabel, m_nChunkLabel[i]);
}

// Paints the label of each chunk over its rectangle, grown by 5 pixels. Where grown chunks
// overlap, the later one wins. Answers 0, or 4 for a negative size or a failed allocation.
int CAutoLayout::InitTagImage(int w, int h, CSimpleArrayTH<CBlock>& chunks) {
    std::free(m_pTagImage);
    m_pTagImage = nullptr;
    if (w < 0 || h < 0) return 4;
    m_nTagWidth = w;
    m_nTagHeight = h;
    const int n = std::min(chunks.GetSize(), kMaxChunks);
    // Without chunks every tag would be 0, and the readers take a missing tag image to mean just
    // that (one chunk everywhere): a page-sized image of zeros is not worth clearing.
    if (n == 0) return 0;
    const size_t bytes = static_cast<size_t>(w) * 2 * static_cast<size_t>(h);
    m_pTagImage = static_cast<unsigned char*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (!m_pTagImage) return 4;
    for (int i = 0; i < n; ++i) {
        const tagRECT& r = chunks[i].rcBlock;
        // Starting at 257 keeps a chunk's tag apart from the background 0. The largest label,
        // 2999, gives 6255, which still fits the two bytes.
        const int tag = 257 + 2 * m_nChunkLabel[i];
        const int64_t l = r.left < 6 ? 0 : r.left - 5, t = r.top < 6 ? 0 : r.top - 5;
        const int64_t rr = std::min<int64_t>(r.right + 5, w - 1), bb = std::min<int64_t>(r.bottom + 5, h - 1);
        for (int64_t y = t; y < bb; ++y)
            for (int64_t x = l; x < rr; ++x) {
                // For w = 100, row 3 has its high bytes at 600 to 699 and its low bytes at 700 to
                // 799; GetPixel reads the same layout.
                m_pTagImage[2 * static_cast<size_t>(w) * y + x] = static_cast<unsigned char>(tag >> 8);
                m_pTagImage[2 * static_cast<size_t>(w) * y + w + x] = static_cast<unsigned char>(tag & 0xff);
            }
    }
    return 0;
}

// x and y are not checked; the caller must keep them inside the tag size, as InOneChunk does by
// clamping.
void CAutoLayout::GetPixel(const unsigned char* tag, int x, int y, int* out) const {
    const size_t row = 2 * static_cast<size_t>(m_nTagWidth) * y;
    *out = tag[row + x] * 256 + tag[row + m_nTagWidth + x];
}

bool CAutoLayout::InOneChunk(const tagRECT& rc) const {
    if (!m_pTagImage || m_nTagWidth <= 0 || m_nTagHeight <= 0) return true;
    auto clampX = [&](int64_t v) { return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, 0), m_nTagWidth - 1)); };
    auto clampY = [&](int64_t v) { return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v, 0), m_nTagHeight - 1)); };
    // Samples lie 5 pixels inside the corners: 100 to 200 is read at 105 and 195. In a box
    // narrower than 10 the two points cross over, which does no harm as just their tags are
    // compared.
    const int x0 = clampX(rc.left <= 0 ? 5 : rc.left + 5), x1 = clampX(rc.right <= 5 ? 0 : rc.right - 5);
    const int y0 = clampY(rc.top <= 0 ? 5 : rc.top + 5), y1 = clampY(rc.bottom <= 5 ? 0 : rc.bottom - 5);
    int a, b, c, d;
    GetPixel(m_pTagImage, x0, y0, &a);
    GetPixel(m_pTagImage, x1, y0, &b);
    GetPixel(m_pTagImage, x0, y1, &c);
    GetPixel(m_pTagImage, x1, y1, &d);
    // Only the four corners count; a different chunk crossing the middle goes unnoticed.
    return a == b && a == c && a == d;
}

// True when the corners fall into different chunks; without a tag image it is false.
bool CAutoLayout::TestOnBound(const tagRECT& rc, CSimpleArrayTH<CBlock>&) const { return !InOneChunk(rc); }

}  // namespace libIPLayout
