// CDirLine, second half of a detection: chains joined into line records, records scored and
// selected as lines, duplicates merged; and the later line operations (merging, slant filter,
// the first long line, the skew angle).
#include <algorithm>
#include <cmath>
#include <new>

#include "kernel/preprocess/lines/DirLine.h"

namespace libRURuzuKernal {

namespace {

// Stands for "no usable distance". MergeSide fills its candidate list with it and recognises an
// unused place by a value above 1e99.
constexpr double kFar = 1.7e308;
constexpr double kPi = 3.1415926535;
constexpr double kHalfPi = 1.57079632675;

// Nodes flagged as left out stay in the chain's links but are ignored when distances and
// straightness are measured.
bool TakesPart(const ConnTreeNode& n) { return (n.nPosFlags & kNodeLeftOut) == 0; }

// The nodes of one chain, head to tail (forward) or tail to head, at most nNodeCount of them.
template <typename Visit>
bool WalkChainNodes(const CConnTree& tree, const ChainStruct& chain, bool forward, Visit visit) {
    int n = forward ? chain.nHeadNode : chain.nTailNode;
    // The count limits the walk in case the links do not lead to the far end. The result is false
    // only if visit asked to stop; a chain that ends early still gives true.
    for (int k = 0; k < chain.nNodeCount && n >= 0; ++k) {
        const ConnTreeNode& node = tree.Node(n);
        if (!visit(node)) return false;
        if (n == (forward ? chain.nTailNode : chain.nHeadNode)) break;
        const int count = forward ? node.nRightCount : node.nLeftCount;
        n = count > 0 ? (forward ? node.nFirstRight : node.nFirstLeft) : -1;
    }
    return true;
}

}  // namespace

// Offset of the record's least-squares line at pos, worked out from the running sums alone. For
// the points (0, 1) and (2, 5) the sums are 2, 6, 4 and 10, Q is 4 - 8 = -4, and pos 1 gives (-8 -
// 4) / -4 = 3. No node has to be visited, which is why the callers can ask for it at each
// position.
double CDirLine::RecordOffset(const ChainsStruct& rec, double pos) {
    const double n = rec.nFitCount;
    const double Q = rec.dSumPos * rec.dSumPos - n * rec.dSumPos2;
    // Q vanishes when there are no points or when they share one position, and no slope can be
    // found then. The mean offset is used instead, and without points the bare sum, so nothing is
    // divided by zero.
    if (std::fabs(Q) > 1e-8)
        return ((rec.dSumPos * rec.dSumOffset - n * rec.dSumPosOffset) * pos +
                (rec.dSumPosOffset * rec.dSumPos - rec.dSumPos2 * rec.dSumOffset)) /
               Q;
    return rec.nFitCount != 0 ? rec.dSumOffset / n : rec.dSumOffset;
}

// Uses the fit of the line's record if it has one, which is finer than the whole-number ends. A
// line without a record is interpolated between its ends, and one whose ends share a position
// gives the first offset rather than a division by zero.
double CDirLine::LineOffset(const FormLineStruct& line, double pos) const {
    if (line.nChain >= 0 && line.nChain < m_nLineRecCount) return RecordOffset(m_pLineRecs[size_t(line.nChain)], pos);
    const bool horizontal = m_nDirection == 1;
    const double p1 = double(horizontal ? line.x1 : line.y1), p2 = double(horizontal ? line.x2 : line.y2);
    const double o1 = double(horizontal ? line.y1 : line.x1), o2 = double(horizontal ? line.y2 : line.x2);
    if (p1 == p2) return o1;
    return o1 + (o2 - o1) * (pos - p1) / (p2 - p1);
}

// Makes a record of a single chain by copying its ends and fit sums, so the record starts with the
// chain's own fit. The chain's links are not touched; it counts as unjoined until MergeChains
// links it. dQuality is 1.0 only until ChainsQuality replaces it.
void CDirLine::InitChains(ChainsStruct& rec, ChainStruct& chain, int index) {
    rec = ChainsStruct{};
    rec.nFirstChain = rec.nLastChain = index;
    rec.nStartPos = chain.nFirstPos;
    rec.nEndPos = chain.nLastPos;
    rec.nStartOffset = chain.nFirstOffset;
    rec.nEndOffset = chain.nLastOffset;
    rec.nFitCount = chain.nFitCount;
    rec.dStraightness = chain.dStraightness;
    rec.dQuality = 1.0;
    rec.dAngle = LineAngle(chain.nFirstPos, chain.nFirstOffset, chain.nLastPos, chain.nLastOffset);
    rec.dWidth = chain.dWidth;
    rec.dSumPos = chain.dSumPos;
    rec.dSumOffset = chain.dSumOffset;
    rec.dSumPos2 = chain.dSumPos2;
    rec.dSumPosOffset = chain.dSumPosOffset;
}

// rec must not refer to an element of m_pLineRecs, since reserve can move the array before rec is
// copied. For the same reason references to records taken earlier are not valid afterwards. If
// memory runs out the answer is false and the count stays as it was.
bool CDirLine::AppendRecord(const ChainsStruct& rec) {
    try {
        if (m_pLineRecs.capacity() == 0) m_pLineRecs.reserve(1000);
        if (size_t(m_nLineRecCount) >= m_pLineRecs.capacity()) m_pLineRecs.reserve(m_pLineRecs.capacity() + 1000);
        // Brings the vector to the counted length, so that push_back puts the new record at index
        // m_nLineRecCount.
        m_pLineRecs.resize(size_t(m_nLineRecCount));
        m_pLineRecs.push_back(rec);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_nLineRecCount;
    return true;
}

// The records behind the removed one move down by one. Neither nChain in lines already made nor
// the links of the chains are adjusted, so the caller must not rely on higher indices afterwards.
int CDirLine::DeleteChains(int rec) {
    if (rec < 0 || rec >= m_nLineRecCount) return -1;
    m_pLineRecs.erase(m_pLineRecs.begin() + rec);
    --m_nLineRecCount;
    return 0;
}

namespace {

// Bucket lists: a chain is pushed to the front of its bucket.
void PushChain(IntChainStruct* lists, int* buckets, int entry, int bucket, int chain) {
    lists[entry].nChain = chain;
    lists[entry].nNext = buckets[bucket];
    buckets[bucket] = entry;
}

}  // namespace

// Files the chains of the current strip by the column where they start, so that MergeSide can look
// up the heads at a given position. With a leftmost x of 100 a chain starting at 130 goes to
// bucket 30. buckets needs ColumnCount entries and lists one per chain of the strip; entries are
// numbered from the strip's first chain.
int CDirLine::SortChainHead(IntChainStruct* lists, int* buckets) {
    CConnTree* tree = CurrentTree();
    if (!tree || !lists || !buckets) return -1;
    const int columns = tree->ColumnCount(), left = tree->GetLeftMostX();
    std::fill(buckets, buckets + columns, -1);
    for (int c = m_nStripFirstChain; c < m_nChainCount; ++c) {
        const int b = m_pChains[size_t(c)].nFirstPos - left;
        if (b >= 0 && b < columns) PushChain(lists, buckets, c - m_nStripFirstChain, b, c);
    }
    return 0;
}

// The same filing by the column where a chain ends, for joins at a record's left end.
int CDirLine::SortChainTail(IntChainStruct* lists, int* buckets) {
    CConnTree* tree = CurrentTree();
    if (!tree || !lists || !buckets) return -1;
    const int columns = tree->ColumnCount(), left = tree->GetLeftMostX();
    std::fill(buckets, buckets + columns, -1);
    for (int c = m_nStripFirstChain; c < m_nChainCount; ++c) {
        const int b = m_pChains[size_t(c)].nLastPos - left;
        if (b >= 0 && b < columns) PushChain(lists, buckets, c - m_nStripFirstChain, b, c);
    }
    return 0;
}

// Files the chains by length, with maxLen + 1 buckets. A chain from 10 to 19 has len 9 and goes to
// bucket 10, the number of positions it covers, so bucket 0 stays empty. Chains with len of maxLen
// or more are not filed.
int CDirLine::SortChainLen(int maxLen, IntChainStruct* lists, int* buckets) {
    if (!lists || !buckets || maxLen < 0) return -1;
    std::fill(buckets, buckets + maxLen + 1, -1);
    for (int c = m_nStripFirstChain; c < m_nChainCount; ++c) {
        const int len = m_pChains[size_t(c)].nLastPos - m_pChains[size_t(c)].nFirstPos;
        if (len >= 0 && len < maxLen) PushChain(lists, buckets, c - m_nStripFirstChain, len + 1, c);
    }
    return 0;
}

// Turns the chains of the current strip into line records. The longest unjoined chain starts a
// record, which then grows to the right and to the left as far as MergeSide finds partners. -1
// means there was nothing to join or memory ran out.
int CDirLine::MergeChains() {
    CConnTree* tree = CurrentTree();
    const int chains = m_nChainCount - m_nStripFirstChain;
    if (!tree || chains <= 0) return -1;
    const int columns = tree->ColumnCount();
    std::vector<IntChainStruct> headLists, tailLists, lenLists;
    std::vector<int> headBuckets, tailBuckets, lenBuckets;
    try {
        headLists.resize(size_t(chains));
        tailLists.resize(size_t(chains));
        lenLists.resize(size_t(chains));
        headBuckets.resize(size_t(columns));
        tailBuckets.resize(size_t(columns));
        lenBuckets.resize(size_t(columns) + 1);
        if (m_pLineRecs.capacity() == 0) m_pLineRecs.reserve(1000);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SortChainHead(headLists.data(), headBuckets.data());
    SortChainTail(tailLists.data(), tailBuckets.data());
    SortChainLen(columns, lenLists.data(), lenBuckets.data());
    const int firstRec = m_nLineRecCount;
    // Going from long to short lets the fragments be taken up by long chains, whose fit is
    // steadier, before they could start records of their own.
    for (int bucket = columns; bucket >= 0; --bucket) {
        for (int e = lenBuckets[size_t(bucket)]; e >= 0; e = lenLists[size_t(e)].nNext) {
            const int c = lenLists[size_t(e)].nChain;
            ChainStruct& chain = m_pChains[size_t(c)];
            // Chains already joined to a record, or marked -2 below, are passed over.
            if (chain.nPrevChain != -1 || chain.nNextChain != -1) continue;
            // A chain in which fewer than half of the nodes took part in the fit is too doubtful
            // to start a record, though it may still be joined to one.
            if (chain.nFitCount < chain.nNodeCount / 2) continue;
            ChainsStruct rec;
            InitChains(rec, chain, c);
            if (!AppendRecord(rec)) return -1;
            int index = m_nLineRecCount - 1;
            // Each 0 means one more chain was joined and the record's end moved, so the search is
            // repeated from the new end. A negative answer ends it.
            while (RightMerge(headLists.data(), headBuckets.data(), index) == 0) {
            }
            while (LeftMerge(tailLists.data(), tailBuckets.data(), index) == 0) {
            }
            ChainStruct& start = m_pChains[size_t(c)];
            // The chain found no partner. From a length of 30 it keeps its record, and the mark -2
            // keeps it from being joined later; a shorter one loses the record and stays at -1,
            // free for later records. The record is the last one, so deleting it shifts no other.
            if (start.nPrevChain == -1 && start.nNextChain == -1) {
                if (start.nLastPos - start.nFirstPos >= 30) start.nPrevChain = start.nNextChain = -2;
                else DeleteChains(index);
            }
        }
    }
    // Copies of lines that lie in the overlap with a neighbouring strip are left to that strip.
    const bool horizontal = m_nDirection == 1;
    const tagRECT& r = tree->Rect();
    const int64_t firstOffset = horizontal ? r.top : r.left;
    const int64_t lastOffset = horizontal ? r.bottom : r.right;
    const int64_t detectLast = horizontal ? m_rcDetect.bottom : m_rcDetect.right;
    const bool notFirst = m_nCurStrip > 0;
    // Only a strip with a successor, and with more than 20 pixels of the detection area left
    // behind it, gives up the lines at its far border.
    const bool notLast = m_nCurStrip < m_nStripCount - 1 && detectLast - lastOffset > 20;
    for (int i = firstRec; i < m_nLineRecCount;) {
        const ChainsStruct& rec = m_pLineRecs[size_t(i)];
        // Both ends have to lie in the border band of 10. For a strip beginning at offset 200, a
        // record from 205 to 208 is dropped, while one from 205 to 215 stays.
        const bool inTop = notFirst && rec.nStartOffset < firstOffset + 10 && rec.nEndOffset < firstOffset + 10;
        const bool inBottom = notLast && rec.nStartOffset > lastOffset - 10 && rec.nEndOffset > lastOffset - 10;
        // After a deletion the next record sits at index i, so i only moves on when nothing was
        // removed.
        if (inTop || inBottom) DeleteChains(i);
        else ++i;
    }
    return 0;
}

// Joining one more chain to the right (left) end of record rec.  Columns after the record's end
// (before its start) are visited inside the search window, closest first, keeping the three
// unjoined chains whose head (tail) lies there with the smallest distances; the visit stops once
// the third-best distance is below the column's distance from the record.  The kept candidates
// are tried in order: too wide, too far off the line's fit, or a gap that the pixels between do
// not bridge rule a candidate out.
int CDirLine::MergeSide(IntChainStruct* lists, int* buckets, int& rec, bool right) {
    CConnTree* tree = CurrentTree();
    if (!tree || rec < 0 || rec >= m_nLineRecCount) return -1;
    const ChainsStruct R = m_pLineRecs[size_t(rec)];
    const int s = R.nStartPos, e = R.nEndPos;
    const double h = R.dWidth;
    // The search reaches about twice the record's length, kept between 40 and 80: a length of 10
    // gives 40, 30 gives 62 and 100 gives 80. On the left the character size replaces it if one is
    // set.
    const int span = std::clamp(2 * (e - s) + 2, 40, 80);
    const int window = right ? span : (m_nCharSizeAlong > 0 ? m_nCharSizeAlong : span);
    double best[3] = {kFar, kFar, kFar};
    int bestChain[3] = {-1, -1, -1};
    const int left = tree->GetLeftMostX();
    const int firstPos = tree->FirstPos(), lastPos = firstPos + tree->ColumnCount() - 1;
    const int from = right ? e + 1 : s - 1, steps = right ? window - 1 : window;
    for (int k = 0; k < steps; ++k) {
        const int pos = right ? from + k : from - k;
        if (pos > lastPos || pos < firstPos) break;
        if (best[2] < (right ? pos - e : s - pos)) break;
        const int bucket = pos - left;
        if (bucket < 0 || bucket >= tree->ColumnCount()) continue;
        for (int en = buckets[bucket]; en >= 0; en = lists[en].nNext) {
            const int c = lists[en].nChain;
            ChainStruct& chain = m_pChains[size_t(c)];
            // Only chains with both links at -1 are free. This leaves out the record's own linked
            // chains and the long single ones marked -2.
            if (chain.nPrevChain != -1 || chain.nNextChain != -1) continue;
            const int endPos = right ? chain.nFirstPos : chain.nLastPos;
            const int endOffset = right ? chain.nFirstOffset : chain.nLastOffset;
            // A cheap test on one end point, made before ChainDistance has to walk the nodes of
            // the chain.
            if (!(std::fabs(endOffset - RecordOffset(R, endPos)) < 15)) continue;
            ChainsStruct cand;
            InitChains(cand, chain, c);
            // The third-best distance is passed as the limit, so a chain that cannot enter the
            // list is given up before its last node.
            const double d = ChainDistance(m_pLineRecs[size_t(rec)], cand, best[2]);
            for (int slot = 0; slot < 3; ++slot)
                if (d < best[slot]) {
                    // Moves the weaker candidates one place down, which keeps the list in
                    // ascending order and drops the former third.
                    for (int m = 2; m > slot; --m) best[m] = best[m - 1], bestChain[m] = bestChain[m - 1];
                    best[slot] = d, bestChain[slot] = c;
                    break;
                }
        }
    }
    for (int k = 0; k < 3; ++k) {
        // The list is sorted, so the first unused place means that no candidates are left.
        if (best[k] > 1e99) return -1;
        ChainStruct& cand = m_pChains[size_t(bestChain[k])];
        // Too wide means both more than 8 pixels and more than twice the record's width; a thin
        // record can thus still take a chain up to 8 wide.
        if (cand.dWidth > 8 && cand.dWidth > 2 * h) continue;
        const int gap = right ? cand.nFirstPos - e - 1 : s - cand.nLastPos - 1;
        // ChainDistance adds the gap to the mean squared deviation, so the gap is taken off again
        // before the root. On the right the rest is halved: a distance of 12 with a gap of 4 gives
        // a deviation of 2 there and about 2.8 on the left.
        const double dev = std::sqrt(std::max(0.0, (best[k] - gap) * (right ? 0.5 : 1.0)));
        // A candidate with 20 nodes or more may deviate by up to 1.5 widths, a shorter one by up
        // to one width or 3 pixels, whichever is more. For width 4 the limits are 6 and 4.
        if (cand.nNodeCount >= 20 ? dev >= 1.5 * h : dev >= std::max(h, 3.0)) continue;
        int maxW = -1;
        const int px = PixelsBetween(m_pLineRecs[size_t(rec)], cand, maxW);
        const int maxGap = m_params.nMaxGap;
        // The gap is accepted in four cases: runs fill it but for one position; it is almost empty
        // and below the allowed gap; the runs in it are thinner than twice the line and the
        // unfilled rest is below the allowed gap; or something thick crosses it and it is at most
        // 3 wide.
        if (gap - px < 2 || (px <= 1 && gap < maxGap) || (maxW >= 0 && 2 * h > maxW && gap - px < maxGap) ||
            (2 * h <= maxW && gap <= 3))
            return AddChain(rec, bestChain[k]);
    }
    return -1;
}

// The lists must come from SortChainHead, because a record grows to the right at the head of the
// next chain.
int CDirLine::RightMerge(IntChainStruct* headLists, int* headBuckets, int& rec) {
    return MergeSide(headLists, headBuckets, rec, true);
}

// The lists must come from SortChainTail: to the left the record meets the end of the earlier
// chain.
int CDirLine::LeftMerge(IntChainStruct* tailLists, int* tailBuckets, int& rec) {
    return MergeSide(tailLists, tailBuckets, rec, false);
}

// The mean squared distance of cand's node centres from rec's fitted line, plus the gap between
// the two. A smaller value is a better partner. Records that overlap along the line, or a cand
// without usable nodes, give kFar.
double CDirLine::ChainDistance(ChainsStruct& rec, ChainsStruct& cand, double limit) {
    // If the mean may not exceed limit, the sum may not exceed limit times the positions covered:
    // for limit 10 and 20 positions the walk ends once the sum passes 200, and kFar is returned.
    const double bound = double(cand.nEndPos - cand.nStartPos + 1) * limit;
    bool before;
    int gap;
    if (cand.nEndPos < rec.nStartPos) before = true, gap = rec.nStartPos - cand.nEndPos - 1;
    else if (cand.nStartPos > rec.nEndPos) before = false, gap = cand.nStartPos - rec.nEndPos - 1;
    else return kFar;
    double sum = 0;
    int k = 0;
    bool over = false;
    // The walk begins at the end of cand that faces rec and moves away from it, so both the chains
    // and the nodes inside them are followed in that direction.
    int c = before ? cand.nLastChain : cand.nFirstChain;
    for (int guard = 0; c >= 0 && c < m_nChainCount && guard <= m_nChainCount && !over; ++guard) {
        const ChainStruct& chain = m_pChains[size_t(c)];
        CConnTree* tree = TreeOfChain(c);
        if (tree)
            WalkChainNodes(*tree, chain, !before, [&](const ConnTreeNode& n) {
                if (!TakesPart(n)) return true;
                const double d = n.Centre() - RecordOffset(rec, n.Pos());
                sum += d * d;
                ++k;
                if (sum > bound) {
                    over = true;
                    return false;
                }
                return true;
            });
        if (c == (before ? cand.nFirstChain : cand.nLastChain)) break;
        c = before ? chain.nPrevChain : chain.nNextChain;
    }
    if (over || k == 0) return kFar;
    return sum / k + gap;
}

// The same distance with indices. An unjoined chain is measured alone; a joined one stands for the
// whole record that holds it, so the distance is then that of the full record.
double CDirLine::ChainDistance(int rec, int chain, double limit) {
    if (rec < 0 || rec >= m_nLineRecCount || chain < 0 || chain >= m_nChainCount) return kFar;
    ChainStruct& c = m_pChains[size_t(chain)];
    ChainsStruct cand;
    if (c.nPrevChain < 0 && c.nNextChain < 0) {
        InitChains(cand, c, chain);
    } else {
        const int holder = InWhichChains(chain);
        if (holder < 0) return kFar;
        cand = m_pLineRecs[size_t(holder)];
    }
    return ChainDistance(m_pLineRecs[size_t(rec)], cand, limit);
}

// Counts the runs close to the record's fit in the columns between record and chain, and reports
// the thickest of them. maxWidth is -1 if none was found. If the two overlap along the line, the
// answer is 0 and maxWidth keeps the caller's value.
int CDirLine::PixelsBetween(ChainsStruct& rec, ChainStruct& chain, int& maxWidth) {
    int from, to;
    if (chain.nFirstPos > rec.nEndPos) from = rec.nEndPos + 1, to = chain.nFirstPos - 1;
    else if (chain.nLastPos < rec.nStartPos) from = chain.nLastPos + 1, to = rec.nStartPos - 1;
    else return 0;
    maxWidth = -1;
    // The index is worked out from the address, so chain has to be an element of m_pChains and not
    // a copy. It is needed to find the tree of the strip the chain came from.
    const int index = int(&chain - m_pChains.data());
    CConnTree* tree = (index >= 0 && index < m_nChainCount) ? TreeOfChain(index) : CurrentTree();
    if (!tree) tree = CurrentTree();
    if (!tree) return 0;
    // The band around the fit grows with the line width but stops at 4 pixels to each side, so
    // that thick lines do not collect runs lying beside them.
    const double B = std::min(int(rec.dWidth), 4);
    int count = 0;
    for (int p = from; p <= to; ++p) {
        const double t = RecordOffset(rec, p);
        for (int n = tree->ColumnHead(p - tree->FirstPos()); n >= 0; n = tree->Node(n).nNextInColumn) {
            const ConnTreeNode& node = tree->Node(n);
            if (node.nCoreEnd < t - B) continue;
            // The runs of a column are read in order of offset, so the first one beyond the band
            // ends the search in that column.
            if (node.nCoreStart > t + B) break;
            // Runs are counted, not columns: two runs in the band at one position add 2.
            ++count;
            maxWidth = std::max(maxWidth, node.nCoreEnd - node.nCoreStart + 1);
        }
    }
    return count;
}

// Joins a chain to record rec; if the chain already belongs to another record, that whole record
// is joined. A chain linked on both sides is refused with -1, and -2 means that no record has the
// ends found by following the links.
int CDirLine::AddChain(int& rec, int chain) {
    if (rec < 0 || rec >= m_nLineRecCount || chain < 0 || chain >= m_nChainCount) return -1;
    ChainStruct& c = m_pChains[size_t(chain)];
    if (c.nPrevChain < 0 && c.nNextChain < 0) {
        ChainsStruct one;
        InitChains(one, c, chain);
        MergeChains(m_pLineRecs[size_t(rec)], one);
        return 0;
    }
    if (c.nPrevChain >= 0 && c.nNextChain >= 0) return -1;
    // The links are followed to both ends because a record is recognised by its first and last
    // chain together. Both loops are bounded in case the links form a ring.
    int first = chain, last = chain;
    for (int guard = 0; m_pChains[size_t(first)].nPrevChain >= 0 && guard < m_nChainCount; ++guard)
        first = m_pChains[size_t(first)].nPrevChain;
    for (int guard = 0; m_pChains[size_t(last)].nNextChain >= 0 && guard < m_nChainCount; ++guard)
        last = m_pChains[size_t(last)].nNextChain;
    for (int r = 0; r < m_nLineRecCount; ++r)
        if (m_pLineRecs[size_t(r)].nFirstChain == first && m_pLineRecs[size_t(r)].nLastChain == last) {
            if (r == rec) return -1;  // a record never joins itself
            // The absorbed record is not removed from m_pLineRecs, so the indices that lines keep
            // in nChain stay valid.
            ChainsStruct other = m_pLineRecs[size_t(r)];
            MergeChains(m_pLineRecs[size_t(rec)], other);
            return 0;
        }
    return -2;
}

// Links other to the end of rec on which it lies and combines the figures of both. -1 leaves the
// links and rec unchanged: for invalid chains, for an other that reaches beyond rec on neither
// side, or for chains already linked the opposite way. rec's angle, straightness and quality are
// not renewed here; ChainsQuality does that.
int CDirLine::MergeChains(ChainsStruct& rec, ChainsStruct& other) {
    auto valid = [&](int c) { return c >= 0 && c < m_nChainCount; };
    if (!valid(rec.nFirstChain) || !valid(rec.nLastChain) || !valid(other.nFirstChain) || !valid(other.nLastChain))
        return -1;
    if (other.nEndPos > rec.nEndPos) {
        ChainStruct& last = m_pChains[size_t(rec.nLastChain)];
        ChainStruct& next = m_pChains[size_t(other.nFirstChain)];
        // If the two chains are already neighbours in the reverse order, linking them again would
        // make a ring of two.
        if (last.nPrevChain == other.nFirstChain || next.nNextChain == rec.nLastChain) return -1;
        last.nNextChain = other.nFirstChain;
        next.nPrevChain = rec.nLastChain;
        rec.nEndPos = other.nEndPos;
        rec.nLastChain = other.nLastChain;
    } else {
        if (other.nStartPos >= rec.nStartPos) return -1;
        ChainStruct& first = m_pChains[size_t(rec.nFirstChain)];
        ChainStruct& prev = m_pChains[size_t(other.nLastChain)];
        if (first.nNextChain == other.nLastChain || prev.nPrevChain == rec.nFirstChain) return -1;
        prev.nNextChain = rec.nFirstChain;
        first.nPrevChain = other.nLastChain;
        rec.nStartPos = other.nStartPos;
        rec.nFirstChain = other.nFirstChain;
    }
    const int total = rec.nFitCount + other.nFitCount;
    // The width is averaged by the number of fitted nodes: 4 from 30 nodes and 6 from 10 give 4.5.
    // Without fitted nodes the old width stays, which avoids a division by zero.
    if (total > 0) rec.dWidth = (rec.dWidth * rec.nFitCount + other.dWidth * other.nFitCount) / total;
    rec.nFitCount = total;
    // Sums over both sets of points simply add up, so the common fit is exact without visiting a
    // node again.
    rec.dSumPos += other.dSumPos;
    rec.dSumOffset += other.dSumOffset;
    rec.dSumPos2 += other.dSumPos2;
    rec.dSumPosOffset += other.dSumPosOffset;
    // This has to follow the sums and the new ends, as RecordOffset reads them. Both end offsets
    // now come from the common fit, cut to whole numbers, not from the end nodes.
    rec.nStartOffset = int(RecordOffset(rec, rec.nStartPos));
    rec.nEndOffset = int(RecordOffset(rec, rec.nEndPos));
    return 0;
}

// Finds the record holding a chain by following the links of each record in turn. Both links at -1
// mean unjoined and give -1 at once; a chain marked -2 does have a record and is searched for.
int CDirLine::InWhichChains(int chain) const {
    if (chain < 0 || chain >= m_nChainCount) return -1;
    const ChainStruct& c = m_pChains[size_t(chain)];
    if (c.nPrevChain == -1 && c.nNextChain == -1) return -1;
    for (int r = 0; r < m_nLineRecCount; ++r) {
        int k = m_pLineRecs[size_t(r)].nFirstChain;
        for (int guard = 0; k >= 0 && k < m_nChainCount && guard <= m_nChainCount; ++guard) {
            if (k == chain) return r;
            if (k == m_pLineRecs[size_t(r)].nLastChain) break;
            k = m_pChains[size_t(k)].nNextChain;
        }
    }
    return -1;
}

namespace {

// The facing end nodes of two chains: the tail of the earlier and the head of the later.
void FacingNodes(const ChainStruct& a, const ChainStruct& b, int& na, int& nb) {
    if (a.nLastPos < b.nFirstPos) na = a.nTailNode, nb = b.nHeadNode;
    else na = a.nHeadNode, nb = b.nTailNode;
}

}  // namespace

// Both end nodes are looked up in the tree of chain a, so a and b have to come from the same
// strip.
int CDirLine::IsConnected(int a, int b) {
    if (a < 0 || b < 0 || a >= m_nChainCount || b >= m_nChainCount) return 0;
    CConnTree* tree = TreeOfChain(a);
    if (!tree) return 0;
    int na, nb;
    FacingNodes(m_pChains[size_t(a)], m_pChains[size_t(b)], na, nb);
    return tree->IsConnected(na, nb);
}

// As above, and also reports the thickest run and the unbridged part of the gap. On a bad index or
// a missing tree neither is written, so the caller gives them a start value.
int CDirLine::IsConnected2(int a, int b, int& maxWidth, int& gap) {
    if (a < 0 || b < 0 || a >= m_nChainCount || b >= m_nChainCount) return 0;
    CConnTree* tree = TreeOfChain(a);
    if (!tree) return 0;
    int na, nb;
    FacingNodes(m_pChains[size_t(a)], m_pChains[size_t(b)], na, nb);
    return tree->IsConnected2(na, nb, maxWidth, gap);
}

// Scores a record from its coverage, its gaps and its straightness, and stores straightness, angle
// and score in rec. RecordToLine later passes the score on as the fill rate, so this has to run
// before it.
double CDirLine::ChainsQuality(ChainsStruct& rec) {
    double B = 0, C = 0, N = 0, Gs = 0;
    int G = 0;
    double hv = 0, hh = 0, vv = 0;
    const double fit = rec.nFitCount;
    // Straightness is measured as a correlation on axes turned by 45 degrees, position plus offset
    // against offset minus position. On the plain axes a perfectly level line has no variation in
    // offset and no correlation could be formed. With centres at 50 and positions 0, 1, 2 the
    // turned values are -1, 0, 1 and 1, 0, -1, which gives exactly 1.
    const double meanSum = fit > 0 ? (rec.dSumPos + rec.dSumOffset) / fit : 0.0;
    const double meanDiff = fit > 0 ? (rec.dSumOffset - rec.dSumPos) / fit : 0.0;
    int c = rec.nFirstChain;
    for (int guard = 0; c >= 0 && c < m_nChainCount && guard <= m_nChainCount; ++guard) {
        const ChainStruct& chain = m_pChains[size_t(c)];
        B += chain.nFitCount + 2;
        C += chain.dStraightness * chain.nNodeCount;
        N += chain.nNodeCount;
        if (CConnTree* tree = TreeOfChain(c))
            WalkChainNodes(*tree, chain, true, [&](const ConnTreeNode& n) {
                if (!TakesPart(n)) return true;
                const double h = n.Pos() + n.Centre() - meanSum;
                const double v = n.Centre() - n.Pos() - meanDiff;
                hv += h * v, hh += h * h, vv += v * v;
                return true;
            });
        if (c == rec.nLastChain) break;
        const int next = chain.nNextChain;
        if (next < 0 || next >= m_nChainCount) break;
        const int g = m_pChains[size_t(next)].nFirstPos - chain.nLastPos - 1;
        // The start values describe a gap with nothing in it, in case IsConnected2 returns without
        // setting them.
        int maxWidth = 1, unbridged = g;
        const bool connected = IsConnected2(c, next, maxWidth, unbridged) != 0;
        const bool thick = maxWidth >= 2 * rec.dWidth;
        if (!connected) {
            // For a gap of 10 with 4 unbridged, a thin crossing adds 6 to the coverage and 4 to
            // the gap sum; with a thick crossing the whole 10 is counted as gap. A gap that is
            // connected through something thick adds to neither.
            const int counted = thick ? g : unbridged;
            if (!thick) B += g - unbridged;
            ++G;
            Gs += counted;
        } else if (!thick) {
            B += g;
        }
        c = next;
    }
    const double len = rec.nEndPos - rec.nStartPos + 1;
    // The factor falls with the mean gap in relation to the length: two gaps of together 20 in a
    // length of 100 give the root of 0.9, about 0.95.
    const double F = G == 0 ? 1.0 : std::sqrt(std::max(0.0, 1.0 - Gs / G / len));
    const double root = std::sqrt(hh * vv);
    // A product near zero means there are too few different points to measure, and the record then
    // counts as straight.
    const double S = root < 1e-8 ? 1.0 : std::fabs(hv / root);
    rec.dStraightness = S;
    rec.dAngle = LineAngle(rec.nStartPos, rec.nStartOffset, rec.nEndPos, rec.nEndOffset);
    // Coverage is taken over the length without the gaps, since those are already punished by F.
    // If nothing remains, it becomes 0.
    const double covered = len - Gs;
    B = covered > 0 ? B / covered : 0.0;
    // More gaps make the score harsher: a coverage of 0.81 becomes about 0.95 without gaps and 0.9
    // with three or more, where the root is taken.
    const double power = G == 0 ? 0.25 : (G <= 2 ? 0.333 : 0.5);
    double score = std::pow(std::max(B, 0.0), power);
    // The angle is measured against the direction of detection. Only within 30 degrees of it do
    // the straightness of the record and that of its chains enter the score.
    if (std::fabs(rec.dAngle) < 0.5235987755833333) score *= F * S * S * (N > 0 ? C / N : 0.0);
    else score *= F;
    rec.dQuality = score;
    return score;
}

// Two cheap tests come before the pixels are read. A record with more fitted nodes than about five
// character sizes is no stroke: for size 15 the bound is 37 * 2 = 74. Nor is one whose fitted
// nodes cover at least nine tenths of its length.
int CDirLine::IsStroke(CRawImage& image, ChainsStruct rec) {
    const int c = m_nDirection == 1 ? m_nCharSizeAlong : m_nCharSizeAcross;
    if (((c * 5) / 2) * 2 < rec.nFitCount) return 0;
    if (!((rec.nEndPos - rec.nStartPos) * 0.9 > rec.nFitCount)) return 0;
    return IsFormedByStroke(image, rec);
}

// Looks at the pixels around the record's fit and answers 1 if too many positions are empty or
// have black both on the line and beside it, as where strokes cross it. Only 1-bit images are
// examined; others give 0.
int CDirLine::IsFormedByStroke(CRawImage& image, ChainsStruct rec) {
    if (image.IsEmpty() || image.m_nBitCount != 1) return 0;
    const bool horizontal = m_nDirection == 1;
    const int last = (horizontal ? image.m_nHeight : image.m_nWidth) - 1;
    const int posLimit = horizontal ? image.m_nWidth : image.m_nHeight;
    const double W = rec.dWidth;
    auto black = [&](int p, int o) {
        const int x = horizontal ? p : o, y = horizontal ? o : p;
        return (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
    };
    int empty = 0, crossed = 0;
    for (int p = rec.nStartPos; p <= rec.nEndPos; ++p) {
        // A position outside the image keeps both counts at zero and is therefore counted as
        // empty.
        int j = 0, k = 0;
        if (p >= 0 && p < posLimit) {
            const double t = RecordOffset(rec, p);
            const int o = std::min(last, int(t));
            // For width 4 and offset 100 the side bands are 87..91 and 109..113, and the middle
            // band is 95..104. The space between them keeps a slightly thick or uneven line from
            // counting as its own neighbour.
            const int a0 = int(std::max(o - W - 10, 0.0)), a1 = int(std::max(o - W - 5, 0.0));
            for (int q = a0 + 1; q <= a1 && q <= last; ++q) j += q >= 0 && black(p, q);
            const int b0 = int(std::min(o + W + 5, double(last))), b1 = int(std::min(o + W + 10, double(last)));
            for (int q = std::max(b0, 0); q < b1; ++q) j += black(p, q);
            const int c0 = int(std::max(o - (W + 5) / 2, 0.0)), c1 = int(std::min(double(last), o + (W + 5) / 2));
            for (int q = c0; q <= c1; ++q) k += q >= 0 && black(p, q);
        }
        if (j > 0 && k > 0) ++crossed;
        if (j == 0 && k == 0) ++empty;
    }
    // An empty position weighs 3 and a crossed one 2. For a length of 60 the bound is 120, reached
    // for instance by 30 empty and 15 crossed positions.
    return 3 * empty + 2 * crossed >= 2 * (rec.nEndPos - rec.nStartPos) ? 1 : 0;
}

// Turns positions and offsets back into x and y and works out the angle anew in image terms. Kind,
// slant and erase mark are reset. nChain is not set, so a caller that needs the link to the record
// has to store it itself.
void CDirLine::RecordToLine(const ChainsStruct& rec, FormLineStruct& out) const {
    if (m_nDirection == 1) {
        out.x1 = rec.nStartPos, out.y1 = rec.nStartOffset, out.x2 = rec.nEndPos, out.y2 = rec.nEndOffset;
    } else {
        out.x1 = rec.nStartOffset, out.y1 = rec.nStartPos, out.x2 = rec.nEndOffset, out.y2 = rec.nEndPos;
    }
    out.dAngle = LineAngle(double(out.x1), double(out.y1), double(out.x2), double(out.y2));
    out.dWidth = rec.dWidth;
    out.dFillRate = rec.dQuality;
    out.nKind = 0;
    out.bSlant = 0;
    out.nEraseMark = 0;
}

int CDirLine::ChainsToFORMLINE(FormLineStruct& out, ChainsStruct& rec) {
    RecordToLine(rec, out);
    return 0;
}

// line must not refer to an element of m_pLines, because growing the array can move it before the
// copy is made. On lack of memory the answer is false and the count is unchanged.
bool CDirLine::AppendLine(const FormLineStruct& line) {
    try {
        if (m_pLines.capacity() == 0) m_pLines.reserve(50);
        if (size_t(m_nLineCount) >= m_pLines.capacity()) m_pLines.reserve(m_pLines.capacity() + 50);
        m_pLines.resize(size_t(m_nLineCount));
        m_pLines.push_back(line);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_nLineCount;
    return true;
}

// index is not checked. The lines behind it move down by one, while the record of the removed line
// stays where it is.
void CDirLine::RemoveLine(int index) {
    m_pLines.erase(m_pLines.begin() + index);
    --m_nLineCount;
}

// Makes lines of the records that pass the tests, removes those too far off the direction, merges
// duplicates and overlapping pieces, and sorts what is left by offset. -1 means there were no
// records or no memory.
int CDirLine::SelectLines(CRawImage& image, int minLength, double minQuality, int maxWidth) {
    if (m_nLineRecCount <= 0) return -1;
    const bool horizontal = m_nDirection == 1;
    for (int i = 0; i < m_nLineRecCount; ++i) {
        ChainsStruct& rec = m_pLineRecs[size_t(i)];
        if (!(rec.dWidth < maxWidth)) continue;
        // The length must exceed ten widths as well as minLength: for width 3 and minLength 20
        // more than 30 is needed.
        if (!(std::max(10 * rec.dWidth, double(minLength)) < rec.nEndPos - rec.nStartPos)) continue;
        // ChainsQuality also writes dQuality into the record, which RecordToLine copies a few
        // lines further down, so the call cannot simply be moved behind it.
        if (!(minQuality < ChainsQuality(rec))) continue;
        if (IsStroke(image, rec) != 0) continue;
        FormLineStruct line;
        RecordToLine(rec, line);
        line.nChain = i;
        if (!AppendLine(line)) return -1;
    }
    for (int i = 0; i < m_nLineCount;) {
        const double a = m_pLines[size_t(i)].dAngle;
        // The angle can describe the same line in either sense, so the smaller of two deviations
        // is taken. Lines more than 45 degrees off the direction are removed.
        const double off = horizontal ? std::min(std::fabs(a), std::fabs(a + kPi))
                                      : std::min(std::fabs(a + kHalfPi), std::fabs(a - kHalfPi));
        if (off > 0.785398163375) RemoveLine(i);
        else ++i;
    }
    auto start = [&](const FormLineStruct& l) { return double(horizontal ? l.x1 : l.y1); };
    auto end = [&](const FormLineStruct& l) { return double(horizontal ? l.x2 : l.y2); };
    auto startOff = [&](const FormLineStruct& l) { return double(horizontal ? l.y1 : l.x1); };
    auto endOff = [&](const FormLineStruct& l) { return double(horizontal ? l.y2 : l.x2); };
    auto within = [&](double d, double T) { return horizontal ? d < T : d <= T; };
    for (int j = 0; j < m_nLineCount; ++j) {
        int k = j + 1;
        while (k < m_nLineCount) {
            // These references are taken afresh in each round, because RemoveLine and MergeLine
            // change what stands at j and k.
            const FormLineStruct& A = m_pLines[size_t(j)];
            const FormLineStruct& B = m_pLines[size_t(k)];
            // Parallel means within 1.5 degrees. Absolute angles are compared, so upright lines
            // with angles just beside plus and minus a quarter turn still match.
            const bool parallel = std::fabs(std::fabs(A.dAngle) - std::fabs(B.dAngle)) <= 0.02617993877916667;
            const bool overlap = std::min(end(A), end(B)) - 5 >= std::max(start(A), start(B));
            if (!parallel || !overlap) {
                ++k;
                continue;
            }
            // The allowed distance between the two lines: for widths 4 and 6 it is 6 pixels on
            // horizontal lines and 9 on vertical ones.
            const double T = (horizontal ? 0.5 : 1.0) * std::max(A.dWidth, B.dWidth) + 3;
            // B is a duplicate of A if it lies inside A's extent, give or take 3 pixels, and both
            // its ends are close to A's fit.
            const bool kInJ = start(A) < start(B) + 3 && end(B) - 3 < end(A) &&
                              within(std::fabs(LineOffset(A, start(B)) - startOff(B)), T) &&
                              within(std::fabs(LineOffset(A, end(B)) - endOff(B)), T);
            const bool jInK = !kInJ && start(B) < start(A) + 3 && end(A) - 3 < end(B) &&
                              within(std::fabs(LineOffset(B, start(A)) - startOff(A)), T) &&
                              within(std::fabs(LineOffset(B, end(A)) - endOff(A)), T);
            if (kInJ || jInK) {
                // The longer line has to survive at index j, so it is copied there before k is
                // removed. The search then restarts behind j, since the changed line may now match
                // ones passed over before.
                if (jInK) m_pLines[size_t(j)] = m_pLines[size_t(k)];
                RemoveLine(k);
                k = j + 1;
                continue;
            }
            const FormLineStruct& later = start(A) >= start(B) ? A : B;
            const FormLineStruct& other = start(A) >= start(B) ? B : A;
            const double earlierEnd = std::min(end(A), end(B));
            // Neither line contains the other. They are joined if the later one starts on the
            // other line and both fits still agree where the first of them ends, so that two lines
            // merely crossing stay apart.
            if (std::fabs(LineOffset(other, start(later)) - startOff(later)) < T &&
                std::fabs(LineOffset(later, earlierEnd) - LineOffset(other, earlierEnd)) < T &&
                MergeLine(j, k, 1) == 0) {
                k = j + 1;
                continue;
            }
            ++k;
        }
    }
    // Sorting moves the lines but not the records; nChain travels with each line and still leads
    // to the right one.
    std::stable_sort(m_pLines.begin(), m_pLines.begin() + m_nLineCount,
                     [&](const FormLineStruct& a, const FormLineStruct& b) {
                         return horizontal ? a.y1 < b.y1 : a.x1 < b.x1;
                     });
    return 0;
}

// Merges line source into target. Lines with records are joined through their chains, so that the
// fit covers both; if one has no record, which only kind 3 may have, just the ends and figures are
// combined. With bDelete the source is removed, and a target behind it then moves down by one.
int CDirLine::MergeLine(int target, int source, int bDelete) {
    if (target < 0 || target >= m_nLineCount || source < 0 || source >= m_nLineCount || target == source) return -1;
    FormLineStruct& t = m_pLines[size_t(target)];
    // A copy, because the target may be overwritten below while the source's values are still
    // needed.
    const FormLineStruct s = m_pLines[size_t(source)];
    if ((t.nChain < 0 && t.nKind != 3) || (s.nChain < 0 && s.nKind != 3)) return -1;
    const bool horizontal = m_nDirection == 1;
    auto start = [&](const FormLineStruct& l) { return horizontal ? l.x1 : l.y1; };
    auto end = [&](const FormLineStruct& l) { return horizontal ? l.x2 : l.y2; };
    if (t.nChain < 0 || s.nChain < 0) {
        FormLineStruct merged = t;
        // first and last may refer to t itself, so the result is built in merged and stored only
        // when they are no longer needed.
        const FormLineStruct& first = start(s) < start(t) ? s : t;
        const FormLineStruct& last = end(s) > end(t) ? s : t;
        merged.x1 = first.x1, merged.y1 = first.y1;
        merged.x2 = last.x2, merged.y2 = last.y2;
        merged.dAngle = LineAngle(double(merged.x1), double(merged.y1), double(merged.x2), double(merged.y2));
        // The cautious figures are kept: the larger width and the lower fill rate. A target
        // without a record takes over the record and kind of the source.
        merged.dWidth = std::max(t.dWidth, s.dWidth);
        merged.dFillRate = std::min(t.dFillRate, s.dFillRate);
        if (t.nChain < 0) merged.nChain = s.nChain, merged.nKind = s.nKind;
        t = merged;
    } else {
        bool joined = false;
        // If one line contains the other along the direction, the longer is kept as it is and no
        // chains are linked.
        if (end(t) <= end(s) && start(t) >= start(s)) {
            t = s;
        } else if (!(end(s) <= end(t) && start(s) >= start(t))) {
            if (s.nChain < m_nLineRecCount) {
                int rec = t.nChain;
                // Naming the first chain of the source's record is enough: AddChain finds the
                // whole record from it.
                AddChain(rec, m_pLineRecs[size_t(s.nChain)].nFirstChain);
                joined = true;
            }
        }
        // The ends, angle and width are read again from the record. A vertical line is renewed
        // only after a join; a horizontal one is renewed each time, which also resets its kind and
        // marks.
        if ((horizontal || joined) && t.nChain >= 0 && t.nChain < m_nLineRecCount) {
            const int chain = t.nChain;
            RecordToLine(m_pLineRecs[size_t(chain)], t);
            t.nChain = chain;
        }
    }
    if (bDelete) RemoveLine(source);
    return 0;
}

// Removes lines more than 7 degrees away from skew. For vertical detection a quarter turn is added
// first, so the same skew serves both directions: an angle of -1.5 becomes about 0.07 and is kept
// for skew 0.
int CDirLine::DeleteSlantLine(double skew) {
    const double shift = m_nDirection == 1 ? 0.0 : kHalfPi;
    for (int i = 0; i < m_nLineCount;) {
        if (std::fabs(m_pLines[size_t(i)].dAngle + shift - skew) > 0.12217304763611113) RemoveLine(i);
        else ++i;
    }
    return 0;
}

// Runs a detection strip by strip and stops at the first strip with a suitable line. Results of an
// earlier detection are thrown away by FreeMem. 0 is returned even if nothing was found, so the
// caller has to look at out.nChain, which is then -1.
int CDirLine::GetFirstLongLine(CRawImage& image, tagRECT rect, FormLineStruct& out, int bTopmost) {
    if (m_nDirection != 1) return -100;
    FreeMem();
    m_rcDetect = rect;
    if (!m_bParamsSet) SetDefaultDetectParams();
    out.nChain = -1;
    if (bTopmost) out.y1 = out.y2 = (rect.bottom - rect.top) + 2;
    else out.x1 = out.y1 = out.x2 = out.y2 = 0;
    const int64_t width = rect.right - rect.left + 1;
    // The line must be longer than a third of the width, and on wide areas longer than 400: width
    // 900 asks for more than 300, width 1500 for more than 400.
    const double minLength = width > 1202 ? 400.0 : double(width / 3);
    const double centre = double(width / 2);
    int n = 0;
    if (!StripCount(rect, n) || !PrepareStrips(n)) return -1;
    double bestOffset = 1e10;
    for (int i = 0; i < n; ++i) {
        m_nCurStrip = i;
        m_ppTrees[size_t(i)].reset(new (std::nothrow) CConnTree());
        if (!m_ppTrees[size_t(i)]) return -1;
        if (BuildConnTree(image, StandardStrip(rect, i)) != 0) return -1;
        CalTree();
        m_nStripChainEnd[size_t(i)] = m_nChainCount;
        MergeChains();
        // MergeChains works on the chains from m_nStripFirstChain on, so the mark may move to the
        // next strip only after it has run.
        m_nStripFirstChain = m_nChainCount;
        for (int r = 0; r < m_nLineRecCount; ++r) {
            const ChainsStruct& rec = m_pLineRecs[size_t(r)];
            const double angle = LineAngle(rec.nStartPos, rec.nStartOffset, rec.nEndPos, rec.nEndOffset);
            const int span = rec.nEndPos - rec.nStartPos;
            bool take;
            if (bTopmost) {
                // The offset of the record at position centre, on the straight line between its
                // ends: from 100 at offset 50 to 500 at offset 58, position 300 gives 54.
                // Comparing at one common position keeps slightly sloping lines comparable, and a
                // record of a single position uses its start offset.
                const double at = rec.nEndPos == rec.nStartPos
                                      ? rec.nStartOffset
                                      : rec.nStartOffset + double(rec.nEndOffset - rec.nStartOffset) *
                                                               (centre - rec.nStartPos) / span;
                // A topmost line must be within 3 degrees of level, thinner than 7, longer than
                // the minimum and fitted over more than two thirds of its length; among those the
                // smallest offset wins.
                take = std::fabs(angle) <= 0.05235987755833334 && rec.dWidth < 7 &&
                       rec.nFitCount > (2 * span) / 3 && span > minLength && at < bestOffset;
                if (take) bestOffset = at;
            } else {
                const double dx = span, dy = rec.nEndOffset - rec.nStartOffset;
                const int length = int(std::sqrt(dx * dx + dy * dy) + 0.5);
                const double ox = double(out.x2 - out.x1), oy = double(out.y2 - out.y1);
                const int current = int(std::sqrt(ox * ox + oy * oy) + 0.5);
                // Without bTopmost the longest thin record wins, whatever its slope. out began
                // with both ends at zero, so its length is 0 until the first one is taken.
                take = rec.dWidth < 7 && length > minLength && length > current;
            }
            if (take) {
                RecordToLine(rec, out);
                // r is an index into the records of this detection and stays meaningful only as
                // long as they are kept.
                out.nChain = r;
            }
        }
        if (out.nChain >= 0) break;
    }
    return 0;
}

// The angle of a long thin line, in radians, or -100 if there is none or the object does not
// detect horizontal lines. It goes through GetFirstLongLine and therefore discards earlier
// detection results.
double CDirLine::GetSkewAngle(CRawImage& image) {
    if (m_nDirection != 1 || image.IsEmpty()) return -100;
    FormLineStruct out;
    GetFirstLongLine(image, tagRECT{0, 0, image.m_nWidth - 1, image.m_nHeight - 1}, out, 0);
    // GetFirstLongLine sets nChain to -1 before it does anything that can fail, so this one test
    // covers failure as well as finding nothing.
    return out.nChain < 0 ? -100 : out.dAngle;
}

}  // namespace libRURuzuKernal
