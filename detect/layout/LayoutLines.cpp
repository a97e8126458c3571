// Candidate lines of the layout analyser: chains of linked blocks, merged, resolved between
// the two directions, and written out as text lines.
#include <algorithm>
#include <cmath>
#include <new>

#include "detect/layout/AutoLayout.h"

namespace libIPLayout {

namespace {

// The comparisons are inclusive, so rectangles that only share an edge count as touching: a right
// edge at 40 touches a left edge at 40, while one at 41 does not.
bool Touch(const tagRECT& a, const tagRECT& b) {
    return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}

// Index of value in the list, appended when absent; -1 when storage fails.
int AddIndexArray(CSimpleArrayTH<int>& list, int value) {
    // The linear search keeps the list free of duplicates. AddAllNeighbors relies on that to
    // finish when links form a cycle.
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value) return i;
    return list.Add(value);
}

}  // namespace

// Picks the type code of a line from its shape. Length runs along the reading direction and
// thickness across it, so vertical lines must be passed with height first. The tests run from the
// most extreme shape down, and the caller's own code comes back only when none of them applies.
int CAutoLayout::GetCandLineAttr(int length, int thickness, int code) const {
    const int lo = std::min(length, thickness), hi = std::max(length, thickness);
    // The division is on integers, so 509 by 10 gives 50 and passes, while 510 by 10 gives 51 and
    // returns 2. A zero side counts as ratio 0 and falls through to the size tests.
    if ((lo == 0 ? 0 : hi / lo) > 50) return 2;
    const int s = m_nSmallSize, p = m_nPeakSize;
    if (length < s / 2 || thickness < s / 2) return 7;
    // A line that is small in one direction survives only when it is long enough. With s = 10 and
    // thickness 8, a length of 31 returns 7 and a length of 32 goes on.
    if ((length < s || thickness < s) && length < 4 * thickness) return 7;
    if (length < 2 * thickness || thickness < p / 2) return 6;
    return code;
}

// Compares the tag under the centres of the three rectangles. Callers pass two parts and their
// union, so a merge whose middle falls on a different tag is refused. Without a tag image the test
// does not restrict anything and returns true.
bool CAutoLayout::SameTagAtCentres(const tagRECT& a, const tagRECT& b, const tagRECT& c) const {
    if (!m_pTagImage || m_nTagWidth <= 0 || m_nTagHeight <= 0) return true;
    auto tagAt = [this](const tagRECT& r) {
        // The centre is clamped to the image, so a rectangle that reaches past the border still
        // reads a pixel inside it.
        const int x = static_cast<int>(std::min<int64_t>(std::max<int64_t>((r.left + r.right) / 2, 0), m_nTagWidth - 1));
        const int y = static_cast<int>(std::min<int64_t>(std::max<int64_t>((r.top + r.bottom) / 2, 0), m_nTagHeight - 1));
        int t;
        GetPixel(m_pTagImage, x, y, &t);
        return t;
    };
    const int ta = tagAt(a);
    return ta == tagAt(b) && ta == tagAt(c);
}

// Collects the group of blocks reachable from block i through the links of one direction, then
// checks that the sizes in it agree. Returns -1 when storage fails and 1 when the list is ready.
// It returns 0 when one oversized block was unlinked and the list emptied, in which case the
// caller has to collect again.
int CAutoLayout::AddAllNeighbors(int i, CSimpleArrayTH<int>& list, int dir) {
    if (list.Add(i) < 0) return -1;
    const int n = m_arrBlocks.GetSize();
    // Link sides are numbered 0 left, 1 top, 2 right and 3 bottom, so the opposite of a side is
    // (side + 2) % 4.
    const int a = dir == 0 ? 0 : 1, b = dir == 0 ? 2 : 3;
    // The list is also the work queue. Blocks appended in the body are visited later by the same
    // loop, which is why its size is read again on each step.
    for (int k = 0; k < list.GetSize(); ++k) {
        const CBlock& blk = m_arrBlocks[list[k]];
        for (int side : {a, b}) {
            const int j = blk.link[side].nIndex;
            if (j < 0 || j >= n) continue;
            if (AddIndexArray(list, j) < 0) return -1;
        }
    }
    if (list.GetSize() < 2) return 1;
    // A group of similar sizes with a running mean. Mean divides by count, so a new class must
    // receive its first block before it is asked for.
    struct SizeClass {
        int64_t sum;
        int count;
        int Mean() const { return static_cast<int>(sum / count); }
    };
    std::vector<SizeClass> classes;
    std::vector<int> classOf(static_cast<size_t>(list.GetSize()));
    for (int k = 0; k < list.GetSize(); ++k) {
        const tagRECT& r = m_arrBlocks[list[k]].rcBlock;
        const int size = std::max(RectW(r), RectH(r));
        int c = -1;
        for (size_t m = 0; m < classes.size(); ++m) {
            const int mean = classes[m].Mean();
            // Both bounds are strict, so a mean of 20 takes sizes 18 to 22. The first class that
            // fits wins and its mean then shifts, which makes the result depend on the order of
            // the list.
            if (mean - 3 < size && size < mean + 3) {
                c = static_cast<int>(m);
                break;
            }
        }
        if (c < 0) {
            classes.push_back({0, 0});
            c = static_cast<int>(classes.size()) - 1;
        }
        classes[c].sum += size;
        ++classes[c].count;
        classOf[k] = c;
    }
    int big = 0, pop = 0;
    for (size_t m = 1; m < classes.size(); ++m) {
        if (classes[m].Mean() > classes[big].Mean()) big = static_cast<int>(m);
        if (classes[m].count > classes[pop].count) pop = static_cast<int>(m);
    }
    // The group counts as mixed only when the largest class is more than twice the most common
    // one. With a common mean of 10, a largest mean of 20 is accepted and 21 is not.
    if (big == pop || classes[big].Mean() <= 2 * classes[pop].Mean()) return 1;
    bool keepBig;
    // The start block decides which side stays: if it belongs to the largest class, the large
    // blocks are kept and the others are dropped.
    if (classOf[0] == big) {
        keepBig = true;
    } else if (classes[big].count == 1) {
        int w = -1;
        for (int k = 0; k < list.GetSize(); ++k)
            if (classOf[k] == big) w = list[k];
        CBlock& wb = m_arrBlocks[w];
        // Cuts the single oversized block w out of the chain in both directions, so that the next
        // walk splits at it.
        for (int side : {a, b}) {
            const int j = wb.link[side].nIndex;
            if (j >= 0 && j < n && m_arrBlocks[j].link[(side + 2) % 4].nIndex == w)
                m_arrBlocks[j].link[(side + 2) % 4].nIndex = -1;
            wb.link[side].nIndex = -1;
        }
        // Other members may point at w without w pointing back. Those one-way links have to go
        // too, or the second walk would reach w again.
        for (int k = 0; k < list.GetSize(); ++k)
            for (int side : {a, b})
                if (m_arrBlocks[list[k]].link[side].nIndex == w) m_arrBlocks[list[k]].link[side].nIndex = -1;
        list.RemoveAll();
        return 0;
    } else {
        keepBig = false;
    }
    // Compacts in place. The write position never passes the read position, and classOf is still
    // indexed by the old position k. The start block is kept in any case.
    int out = 0;
    for (int k = 0; k < list.GetSize(); ++k) {
        const bool inBig = classOf[k] == big;
        if (k == 0 || inBig == keepBig) list[out++] = list[k];
    }
    list.m_nCount = out;
    return 1;
}

// Stores the group as a new candidate line and returns its index, or -1 on failure or for an empty
// group. The stored entry owns the malloc'ed member array, which RemoveCandLine or
// ReleaseCandidates later frees.
int CAutoLayout::AddCandLine(CSimpleArrayTH<CCandLine>& arr, CSimpleArrayTH<int>& list, unsigned char* used) {
    const int count = list.GetSize();
    if (count <= 0) return -1;
    CCandLine line{};
    line.rcCand = m_arrBlocks[list[0]].rcBlock;
    for (int k = 0; k < count; ++k) line.rcCand = UnionRect(line.rcCand, m_arrBlocks[list[k]].rcBlock);
    // The member array holds at least the usual room and always the whole group.
    line.pMembers = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(std::max(count, kMaxCandMembers))));
    if (!line.pMembers) return -1;
    for (int k = 0; k < count; ++k) {
        line.pMembers[k] = list[k];
        used[list[k]] = 1;
    }
    line.nMembers = count;
    // The value -1 means not yet calculated, and CalcConfidence works only on lines that carry it.
    line.fConf = -1.0f;
    const int at = arr.Add(line);
    // No entry refers to the array when the append fails, so it is freed here.
    if (at < 0) std::free(line.pMembers);
    return at;
}

// Starts a group at each block that is not yet in a line of the given direction. The directions
// have separate tables, so a block may end up in a horizontal and a vertical line at once, and
// DealConfusedLine settles that later. Returns 0 when storage fails.
int CAutoLayout::CreateCandLine() {
    const int n = m_arrBlocks.GetSize();
    if (n == 0) return 1;
    for (int i = 0; i < n; ++i) {
        for (int dir = 0; dir < 2; ++dir) {
            const bool enabled = dir == 0 ? m_bHorLines : m_bVerLines;
            unsigned char* used = dir == 0 ? m_pHorUsed : m_pVerUsed;
            if (!enabled || used[i]) continue;
            CSimpleArrayTH<int> list(100, 100);
            int r = AddAllNeighbors(i, list, dir);
            // An oversized block has just been unlinked, so the walk is repeated once. If that
            // ends with 0 as well, the list is empty and no line is made from this block.
            if (r == 0) {
                list.RemoveAll();
                r = AddAllNeighbors(i, list, dir);
            }
            if (r < 0) return 0;
            // A group of one block makes no line and stays unmarked. MergeAloneChar can then
            // attach it, or it is written out by itself.
            if (list.GetSize() >= 2 && AddCandLine(dir == 0 ? m_arrHorCand : m_arrVerCand, list, used) < 0) return 0;
        }
    }
    return 1;
}

// A member count of 0 is the deletion mark used throughout. The member arrays must be freed before
// the entries are dropped, since the entries hold the only pointers to them. Indexes into arr are
// no longer valid afterwards.
void CAutoLayout::RemoveCandLine(CSimpleArrayTH<CCandLine>& arr) {
    for (int i = 0; i < arr.GetSize(); ++i)
        if (arr[i].nMembers == 0) {
            std::free(arr[i].pMembers);
            arr[i].pMembers = nullptr;
        }
    arr.RemoveIfNot([](const CCandLine& l) { return l.nMembers != 0; });
}

// Discards lines whose rectangle fails InOneChunk. The used marks of their blocks stay set until
// ResetBlockIndex rebuilds the tables, so the first MergeAloneChar still skips those blocks.
void CAutoLayout::DelOnEdge() {
    for (auto* arr : {&m_arrHorCand, &m_arrVerCand})
        for (int i = 0; i < arr->GetSize(); ++i)
            if (!InOneChunk((*arr)[i].rcCand)) (*arr)[i].nMembers = 0;
    RemoveCandLine(m_arrHorCand);
    RemoveCandLine(m_arrVerCand);
}

namespace {

// Appends members while the target has room.
void AppendMembers(CCandLine& to, const int* from, int count) {
    // Once the target is full, the remaining indexes are dropped. AddCandLine allocates at least
    // kMaxCandMembers entries, so the writes stay inside the array.
    for (int k = 0; k < count && to.nMembers < kMaxCandMembers; ++k) to.pMembers[to.nMembers++] = from[k];
}

}  // namespace

// Lets lines of A absorb touching lines of B while the union stays about as thick as before. Kinds
// 0 and 1 limit the height for horizontal lines, kinds 2 and 3 the width for vertical ones. Passes
// repeat until one merges nothing, because a grown rectangle can reach lines it missed earlier.
void CAutoLayout::MergeOverlappedCommon(CSimpleArrayTH<CCandLine>& A, CSimpleArrayTH<CCandLine>& B, int kind) {
    // When both arguments are the same array, j starts after i, so a pair is looked at once per
    // pass and a line is not compared with itself.
    const bool same = &A == &B;
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < A.GetSize(); ++i)
            for (int j = same ? i + 1 : 0; j < B.GetSize(); ++j) {
                CCandLine& p = A[i];
                CCandLine& q = B[j];
                if (&p == &q || !Touch(p.rcCand, q.rcCand)) continue;
                const tagRECT U = UnionRect(p.rcCand, q.rcCand);
                bool fits;
                switch (kind) {
                    // Two lines of the same direction are measured against the thicker one:
                    // heights 20 and 18 allow a union up to 22.
                    case 0: fits = RectH(U) <= std::max(RectH(p.rcCand), RectH(q.rcCand)) + 2; break;
                    // Across directions only the absorbing line counts. A vertical line that would
                    // make the horizontal one more than 2 taller stays separate.
                    case 1: fits = RectH(U) <= RectH(p.rcCand) + 2; break;
                    case 2: fits = RectW(U) <= std::max(RectW(p.rcCand), RectW(q.rcCand)) + 2; break;
                    default: fits = RectW(U) <= RectW(p.rcCand) + 2; break;
                }
                if (!fits || !SameTagAtCentres(p.rcCand, q.rcCand, U)) continue;
                p.rcCand = U;
                AppendMembers(p, q.pMembers, q.nMembers);
                // The absorbed line is only marked here. Removing it at once would shift the
                // entries under the running loops, so that waits until the pass ends.
                q.nMembers = 0;
                merged = true;
            }
        if (merged) RemoveCandLine(B);
    }
}

// Attaches blocks that belong to no line to the lines they touch. The search does not stop at the
// first fit, so one block can join several lines and even both directions.
void CAutoLayout::MergeAloneChar() {
    const int n = m_arrBlocks.GetSize();
    for (int bi = 0; bi < n; ++bi) {
        if (m_pHorUsed[bi] || m_pVerUsed[bi]) continue;
        const tagRECT& br = m_arrBlocks[bi].rcBlock;
        for (int dir = 0; dir < 2; ++dir) {
            auto& arr = dir == 0 ? m_arrHorCand : m_arrVerCand;
            for (int i = 0; i < arr.GetSize(); ++i) {
                CCandLine& q = arr[i];
                if (!Touch(br, q.rcCand)) continue;
                const tagRECT U = UnionRect(q.rcCand, br);
                // The block may make the line at most 2 thicker, while growth along the line is
                // not limited.
                const bool fits = dir == 0 ? RectH(U) <= RectH(q.rcCand) + 2 : RectW(U) <= RectW(q.rcCand) + 2;
                if (!fits || !SameTagAtCentres(q.rcCand, br, U)) continue;
                q.rcCand = U;
                // A full line still grows its rectangle but cannot record the block. The block
                // then stays unmarked unless another line takes it.
                if (q.nMembers < kMaxCandMembers) {
                    q.pMembers[q.nMembers++] = bi;
                    (dir == 0 ? m_pHorUsed : m_pVerUsed)[bi] = 1;
                }
            }
        }
    }
}

// Scores a line from its block confidences, its shape and its links: long, tight and well aligned
// lines score high. The score is calculated once, so changes to the line after that do not alter
// it.
void CAutoLayout::CalcConfidence(CCandLine& line, int dir) {
    if (line.fConf != -1.0f || line.nMembers <= 0) return;
    const int back = dir == 0 ? 0 : 1, fwd = dir == 0 ? 2 : 3;
    int n = 0;
    float gapSum = 0, alignSum = 0, costSum = 0, sizeSum = 0, confSum = 0;
    for (int k = 0; k < line.nMembers; ++k) {
        const CBlock& m = m_arrBlocks[line.pMembers[k]];
        for (int side : {back, fwd}) {
            const int t = m.link[side].nIndex;
            // Only links between members of this line count. A pair linked both ways enters the
            // sums and n twice, which leaves the averages unchanged.
            if (t < 0 || std::find(line.pMembers, line.pMembers + line.nMembers, t) == line.pMembers + line.nMembers)
                continue;
            ++n;
            gapSum += m.link[side].nGap;
            alignSum += m.link[side].nAlign;
            costSum += m.link[side].fCost;
        }
        sizeSum += static_cast<float>(std::max(RectW(m.rcBlock), RectH(m.rcBlock)));
        confSum += static_cast<float>(m.nConf);
    }
    const int64_t lo = std::min(line.rcCand.right - line.rcCand.left, line.rcCand.bottom - line.rcCand.top);
    const int64_t hi = std::max(line.rcCand.right - line.rcCand.left, line.rcCand.bottom - line.rcCand.top);
    // A line thick enough uses its real side ratio, so 200 by 20 gives 10. A thinner one is
    // divided by the size sum per link instead, in integers: a sum of 60 over 4 links gives 15,
    // and 200 / 15 gives 13.
    if (lo >= m_nSmallSize && lo > 0) line.fAspect = static_cast<float>(hi) / static_cast<float>(lo);
    else if (n > 0 && static_cast<int64_t>(sizeSum) / n > 0) line.fAspect = static_cast<float>(hi / (static_cast<int64_t>(sizeSum) / n));
    else line.fAspect = 0;
    line.fMeanSize = sizeSum / static_cast<float>(line.nMembers);
    if (n > 0 && line.fMeanSize > 0) {
        line.fGapRatio = (gapSum / n) / line.fMeanSize;
        line.fAlignRatio = (alignSum / n) / line.fMeanSize;
        line.fMeanCost = costSum / n;
    } else {
        line.fGapRatio = line.fAlignRatio = 0;
    }
    // Block confidence is scaled down by 100, so the aspect usually weighs most. A mean of 80,
    // aspect 10, gap ratio 0.2 and align ratio 0.05 give 0.8 + 10 - 0.25 = 10.55.
    line.fConf = (confSum / line.nMembers) / 100 + line.fAspect - line.fGapRatio - line.fAlignRatio;
}

namespace {

bool ShareMember(const CCandLine& a, const CCandLine& b) {
    for (int i = 0; i < a.nMembers; ++i)
        if (std::find(b.pMembers, b.pMembers + b.nMembers, a.pMembers[i]) != b.pMembers + b.nMembers) return true;
    return false;
}

}  // namespace

// Settles one knot of crossing lines. Starting from line j, it gathers the horizontal and vertical
// lines that share blocks, directly or through each other, and then keeps one direction for the
// whole knot.
int CAutoLayout::DealOneConfusedLine(int j, int dir) {
    std::vector<int> SH, SV;
    (dir == 0 ? SH : SV).push_back(j);
    // These mark how far earlier rounds have compared each list, so that a round checks only the
    // lines added since.
    size_t doneH = 0, doneV = 0;
    for (bool grew = true; grew;) {
        grew = false;
        const size_t endH = SH.size();
        for (int v = 0; v < m_arrVerCand.GetSize(); ++v) {
            if (m_arrVerCand[v].nMembers == 0 || std::find(SV.begin(), SV.end(), v) != SV.end()) continue;
            for (size_t k = doneH; k < endH; ++k)
                if (m_arrHorCand[SH[k]].nMembers > 0 && ShareMember(m_arrHorCand[SH[k]], m_arrVerCand[v])) {
                    SV.push_back(v);
                    grew = true;
                    break;
                }
        }
        doneH = endH;
        const size_t endV = SV.size();
        for (int h = 0; h < m_arrHorCand.GetSize(); ++h) {
            if (m_arrHorCand[h].nMembers == 0 || std::find(SH.begin(), SH.end(), h) != SH.end()) continue;
            for (size_t k = doneV; k < endV; ++k)
                if (m_arrVerCand[SV[k]].nMembers > 0 && ShareMember(m_arrVerCand[SV[k]], m_arrHorCand[h])) {
                    SH.push_back(h);
                    grew = true;
                    break;
                }
        }
        doneV = endV;
    }
    // Without a line of the other direction there is no conflict, and the start line stays as it
    // is.
    if (SH.empty() || SV.empty()) return 1;
    float mH = 0, mV = 0;
    for (int h : SH) mH += m_arrHorCand[h].fConf;
    for (int v : SV) mV += m_arrVerCand[v].fConf;
    const size_t nH = SH.size(), nV = SV.size();
    mH /= static_cast<float>(nH);
    mV /= static_cast<float>(nV);
    // The direction with clearly more lines is favoured threefold. One horizontal against two
    // vertical lines triples mV, two against six does too, and two against one triples mH. One
    // against one, or two against three, is left to the plain means.
    if (nH == 1) {
        if (nV > 1) mV *= 3;
    } else if (nV >= 3 * nH) {
        mV *= 3;
    } else if (nV == 1 || nH >= 3 * nV) {
        mH *= 3;
    }
    // On a tie the vertical lines stay. Losers are only emptied here, so the indexes held by the
    // caller's loop remain valid.
    if (mH > mV)
        for (int v : SV) m_arrVerCand[v].nMembers = 0;
    else
        for (int h : SH) m_arrHorCand[h].nMembers = 0;
    return 1;
}

// Rebuilds both used tables from the surviving lines, which releases the blocks of deleted lines
// for another try.
void CAutoLayout::ResetBlockIndex() {
    const size_t n = static_cast<size_t>(m_arrBlocks.GetSize());
    std::fill(m_pHorUsed, m_pHorUsed + n, 0);
    std::fill(m_pVerUsed, m_pVerUsed + n, 0);
    for (int i = 0; i < m_arrHorCand.GetSize(); ++i)
        for (int k = 0; k < m_arrHorCand[i].nMembers; ++k) m_pHorUsed[m_arrHorCand[i].pMembers[k]] = 1;
    for (int i = 0; i < m_arrVerCand.GetSize(); ++i)
        for (int k = 0; k < m_arrVerCand[i].nMembers; ++k) m_pVerUsed[m_arrVerCand[i].pMembers[k]] = 1;
}

// Scores the lines of both directions first, because settling a knot compares them. Emptied lines
// are skipped while a loop runs and removed after it, and the used tables are rebuilt last.
int CAutoLayout::DealConfusedLine() {
    for (int i = 0; i < m_arrHorCand.GetSize(); ++i) CalcConfidence(m_arrHorCand[i], 0);
    for (int i = 0; i < m_arrVerCand.GetSize(); ++i) CalcConfidence(m_arrVerCand[i], 1);
    for (int j = 0; j < m_arrHorCand.GetSize(); ++j)
        if (m_arrHorCand[j].nMembers > 0 && !DealOneConfusedLine(j, 0)) return 0;
    RemoveCandLine(m_arrHorCand);
    RemoveCandLine(m_arrVerCand);
    for (int j = 0; j < m_arrVerCand.GetSize(); ++j)
        if (m_arrVerCand[j].nMembers > 0 && !DealOneConfusedLine(j, 1)) return 0;
    RemoveCandLine(m_arrHorCand);
    RemoveCandLine(m_arrVerCand);
    ResetBlockIndex();
    return 1;
}

// Sets the skew to the median slope of the first three lines, so callers must sort the most useful
// lines to the front. Each of them needs at least one rectangle, and their rectangles are
// reordered here. With fewer than three lines it returns 0 and leaves m_fSkew alone.
int CAutoLayout::CalculateSkewByWordLines(std::vector<CCN_LINE>& lines, int horizontal) {
    if (lines.size() < 3) return 0;
    float angles[3];
    for (int i = 0; i < 3; ++i) {
        auto& r = lines[i].vecRects;
        std::sort(r.begin(), r.end(), [horizontal](const tagRECT& a, const tagRECT& b) {
            return horizontal ? a.left < b.left : a.top < b.top;
        });
        const int64_t cx0 = (r.front().left + r.front().right) / 2, cy0 = (r.front().top + r.front().bottom) / 2;
        const int64_t cx1 = (r.back().left + r.back().right) / 2, cy1 = (r.back().top + r.back().bottom) / 2;
        if (horizontal) {
            // A distance below 2 is replaced by 1, which avoids a division by zero. Centres at
            // (10, 50) and (210, 40) give atan(10 / 200), about 0.05 radians, positive when the
            // line rises to the right.
            const int64_t dx = cx1 - cx0, d = dx < 2 ? 1 : dx;
            angles[i] = static_cast<float>(std::atan(static_cast<double>(cy0 - cy1) / static_cast<double>(d)));
        } else {
            const int64_t dy = cy1 - cy0, d = dy < 2 ? 1 : dy;
            // The same turn of the page moves the lower end of a vertical line to the right, so
            // the sign agrees with the horizontal case.
            angles[i] = static_cast<float>(std::atan(static_cast<double>(cx1 - cx0) / static_cast<double>(d)));
        }
    }
    // Taking the middle angle keeps a single stray line from setting the skew.
    std::sort(angles, angles + 3);
    m_fSkew = angles[1];
    return 1;
}

// Tries the horizontal lines first and falls back to the vertical ones when fewer than three of
// them qualify.
int CAutoLayout::EstimateSkewByCandLine() {
    const float P = static_cast<float>(m_nPeakSize);
    auto byCount = [](const CCN_LINE& a, const CCN_LINE& b) { return a.vecRects.size() > b.vecRects.size(); };
    std::vector<CCN_LINE> words;
    for (int i = 0; i < m_arrHorCand.GetSize(); ++i) {
        const CCandLine& l = m_arrHorCand[i];
        const float H = static_cast<float>(RectH(l.rcCand));
        // A line needs at least four members and a height near the peak size. With P = 20, heights
        // 15 to 32 pass.
        if (l.nMembers <= 3 || H < 0.75f * P || H > 1.6f * P) continue;
        CCN_LINE w;
        for (int k = 0; k < l.nMembers; ++k) {
            const tagRECT& r = m_arrBlocks[l.pMembers[k]].rcBlock;
            const float h = static_cast<float>(RectH(r));
            // Drops members of unusual height, whose centres would tilt the line. With P = 20,
            // only heights strictly between 15 and 26 are used.
            if (0.75f * P < h && h < 1.3f * P) w.vecRects.push_back(r);
        }
        if (w.vecRects.size() >= 2) words.push_back(std::move(w));
    }
    // CalculateSkewByWordLines reads only the first three entries, so the lines with the most
    // blocks must come first.
    std::sort(words.begin(), words.end(), byCount);
    if (CalculateSkewByWordLines(words, 1)) return 1;
    words.clear();
    for (int i = 0; i < m_arrVerCand.GetSize(); ++i) {
        const CCandLine& l = m_arrVerCand[i];
        if (l.nMembers <= 8) continue;
        CCN_LINE w;
        for (int k = 0; k < l.nMembers; ++k) w.vecRects.push_back(m_arrBlocks[l.pMembers[k]].rcBlock);
        words.push_back(std::move(w));
    }
    std::sort(words.begin(), words.end(), byCount);
    return CalculateSkewByWordLines(words, 0);
}

// Writes the result to m_arrLineBoxes: horizontal lines, vertical lines, then blocks that are in
// no line, which keep their own attribute. Returns 0 as soon as a box cannot be stored.
int CAutoLayout::CandLineToLine() {
    for (int i = 0; i < m_arrHorCand.GetSize(); ++i) {
        const tagRECT& r = m_arrHorCand[i].rcCand;
        LINE_BOX box{r, static_cast<unsigned char>(GetCandLineAttr(RectW(r), RectH(r), 4)), 0};
        if (m_arrLineBoxes.Add(box) < 0) return 0;
    }
    for (int i = 0; i < m_arrVerCand.GetSize(); ++i) {
        const tagRECT& r = m_arrVerCand[i].rcCand;
        // Height is the length of a vertical line, so the two sizes are swapped compared with the
        // loop above.
        LINE_BOX box{r, static_cast<unsigned char>(GetCandLineAttr(RectH(r), RectW(r), 5)), 0};
        if (m_arrLineBoxes.Add(box) < 0) return 0;
    }
    for (int i = 0; i < m_arrBlocks.GetSize(); ++i) {
        if (m_pHorUsed[i] || m_pVerUsed[i]) continue;
        LINE_BOX box{m_arrBlocks[i].rcBlock, m_arrBlocks[i].byAttr, 0};
        if (m_arrLineBoxes.Add(box) < 0) return 0;
    }
    return 1;
}

// Lines of one direction are joined before they may absorb the other direction. Horizontal lines
// go first and so have the first claim on crossing vertical ones.
void CAutoLayout::MergeOverlapped() {
    MergeOverlappedCommon(m_arrHorCand, m_arrHorCand, 0);
    MergeOverlappedCommon(m_arrHorCand, m_arrVerCand, 1);
    MergeOverlappedCommon(m_arrVerCand, m_arrVerCand, 2);
    MergeOverlappedCommon(m_arrVerCand, m_arrHorCand, 3);
}

// The first block overwrites rc and the others extend it. An empty list leaves rc untouched.
void CAutoLayout::CalcBoundRect(CSimpleArrayTH<int>& list, tagRECT& rc) const {
    for (int k = 0; k < list.GetSize(); ++k)
        rc = k == 0 ? m_arrBlocks[list[k]].rcBlock : UnionRect(rc, m_arrBlocks[list[k]].rcBlock);
}

// True when joining the two would cross a tag change, so without a tag image the answer is false.
bool CAutoLayout::TestOnCentre(const tagRECT& r1, const tagRECT& r2) const {
    return !SameTagAtCentres(r1, r2, UnionRect(r1, r2));
}

// Runs the steps in a fixed order. Overlaps are merged before the conflicts are settled, because
// each line is scored only once. The second MergeAloneChar picks up blocks released by the losing
// lines. The skew result is not checked, so a page without enough lines still succeeds.
int CAutoLayout::MergeLineReal() {
    if (!CreateCandLine()) return 0;
    DelOnEdge();
    MergeOverlapped();
    MergeAloneChar();
    if (!DealConfusedLine()) return 0;
    MergeAloneChar();
    EstimateSkewByCandLine();
    return CandLineToLine();
}

// Frees the member arrays before the entries that point to them. The tables are set to null, so a
// repeated call does no harm.
void CAutoLayout::ReleaseCandidates() {
    for (auto* arr : {&m_arrHorCand, &m_arrVerCand}) {
        for (int i = 0; i < arr->GetSize(); ++i) std::free((*arr)[i].pMembers);
        arr->RemoveAll();
    }
    std::free(m_pHorUsed);
    std::free(m_pVerUsed);
    m_pHorUsed = m_pVerUsed = nullptr;
}

// Allocates the used tables, runs the whole merge and appends the lines to the caller's vector,
// whose earlier content stays. The candidates and tables are released before it returns.
int CAutoLayout::MergeLine2(std::vector<TextLineInfo>& lines) {
    const size_t n = static_cast<size_t>(m_arrBlocks.GetSize());
    // At least one byte is requested, so a null result means failure even when there are no
    // blocks.
    m_pHorUsed = static_cast<unsigned char*>(std::calloc(std::max<size_t>(n, 1), 1));
    m_pVerUsed = static_cast<unsigned char*>(std::calloc(std::max<size_t>(n, 1), 1));
    if (!m_pHorUsed || !m_pVerUsed) {
        ReleaseCandidates();
        return 0;
    }
    // The copy below runs even when this returns 0, so the vector may hold partial lines and the
    // caller has to look at the return value.
    const int r = MergeLineReal();
    for (int dir = 0; dir < 2; ++dir) {
        auto& arr = dir == 0 ? m_arrHorCand : m_arrVerCand;
        for (int i = 0; i < arr.GetSize(); ++i) {
            const CCandLine& c = arr[i];
            TextLineInfo line;
            line.rcLine = c.rcCand;
            line.byLineType = static_cast<unsigned char>(dir == 0 ? GetCandLineAttr(RectW(c.rcCand), RectH(c.rcCand), 4)
                                                                  : GetCandLineAttr(RectH(c.rcCand), RectW(c.rcCand), 5));
            for (int k = 0; k < c.nMembers; ++k) line.vecCharRect.push_back(m_arrBlocks[c.pMembers[k]].rcBlock);
            line.fConf = c.fConf;
            lines.push_back(std::move(line));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (m_pHorUsed[i] || m_pVerUsed[i]) continue;
        TextLineInfo line;
        line.rcLine = m_arrBlocks[static_cast<int>(i)].rcBlock;
        // Single blocks are reported with the fixed type 6 and confidence 0, unlike in
        // CandLineToLine, where they keep their own attribute.
        line.byLineType = 6;
        line.fConf = 0;
        line.vecCharRect.push_back(line.rcLine);
        lines.push_back(std::move(line));
    }
    ReleaseCandidates();
    return r;
}

}  // namespace libIPLayout
