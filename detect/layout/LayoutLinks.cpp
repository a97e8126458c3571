// Block merging, neighbour links, separator lines, dotted content and link pruning of the
// layout analyser.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "detect/layout/AutoLayout.h"
#include "detect/layout/LayoutSweep.h"

namespace libIPLayout {

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn a large gap
// into a negative one.
int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::min<int64_t>(std::max<int64_t>(v, -32768), 32767));
}

bool OverlapY(const tagRECT& a, const tagRECT& b) { return a.bottom >= b.top && b.bottom >= a.top; }
bool OverlapX(const tagRECT& a, const tagRECT& b) { return a.right >= b.left && b.right >= a.left; }

// Takes the smallest offset among the leading edges, the trailing edges and the centres, so blocks
// of different size still align when they share one of them. Tops 10 and 12 with bottoms 30 and 40
// give offsets 2, 10 and 6, hence 2.
int64_t AlignOf(const tagRECT& q, const tagRECT& s, bool horizontal) {
    if (horizontal)
        return std::min({std::llabs(q.top - s.top), std::llabs(q.bottom - s.bottom),
                         std::llabs((q.top + q.bottom) / 2 - (s.top + s.bottom) / 2)});
    return std::min({std::llabs(q.left - s.left), std::llabs(q.right - s.right),
                     std::llabs((q.left + q.right) / 2 - (s.left + s.right) / 2)});
}

// Sets only the index and the gap. Alignment and cost are filled in later by CalculateNNCS.
void SetLink(NEIGHBOR_LINK& l, int index, int64_t gap) {
    l.nIndex = static_cast<int16_t>(index);
    l.nGap = Clamp16(gap);
}

}  // namespace

// A dot has both sides from 6 to 20 and is at least 60 percent filled: 10 by 10 needs 60 pixels.
// The size test comes first and also keeps the divisor above zero.
bool CAutoLayout::IsBlackDot(const CBlock& b) const {
    const int W = RectW(b.rcBlock), H = RectH(b.rcBlock);
    if (W < 6 || W > 20 || H < 6 || H > 20) return false;
    return static_cast<float>(static_cast<double>(b.nPixelCount) / (static_cast<double>(W) * H)) >= 0.6f;
}

// Shared loop of the block merges. Block i absorbs each later block that passes the test, and
// passes repeat until one changes nothing, since a grown block can reach new partners. Blocks with
// an attribute below 4 take no part.
template <typename Test>
int CAutoLayout::MergePasses(CSimpleArrayTH<CBlock>& blocks, int stopGap, bool earlyStop, Test test) {
    for (bool merged = true; merged;) {
        merged = false;
        const int n = blocks.GetSize();
        for (int i = 0; i < n; ++i) {
            if (blocks[i].byAttr < 4) continue;
            for (int j = i + 1; j < n; ++j) {
                CBlock& q = blocks[i];
                CBlock& r = blocks[j];
                // Leaving the loop here is correct only when blocks are ordered by their top edge,
                // so that all later ones start at least as low. Callers whose test ignores
                // vertical distance must turn it off.
                if (earlyStop && r.rcBlock.top >= q.rcBlock.bottom + stopGap) break;
                if (r.byAttr < 4) continue;
                const tagRECT U = UnionRect(q.rcBlock, r.rcBlock);
                if (!test(q, r, U)) continue;
                q.rcBlock = U;
                r.byAttr = 0;
                q.nPixelCount += r.nPixelCount;
                // The block is classified again at its new size. If that makes it attribute 1 or
                // 2, it stops absorbing.
                SetAttribute(q);
                merged = true;
                if (q.byAttr == 1 || q.byAttr == 2) break;
            }
        }
        // Absorbed blocks are removed only between passes, so n and the indexes stay valid while a
        // pass runs.
        if (merged) RemoveBlock(blocks, 0);
    }
    return 1;
}

// Joins blocks at most one pixel apart, such as a right edge at 10 and a left edge at 11, if the
// union stays within the big size and one chunk. The test leaves out blocks lying below because
// the early stop already ends there.
int CAutoLayout::MergeBlock1(CSimpleArrayTH<CBlock>& blocks) {
    return MergePasses(blocks, 0, true, [this](const CBlock& q, const CBlock& r, const tagRECT& U) {
        const tagRECT &a = q.rcBlock, &b = r.rcBlock;
        if (!(a.right + 1 >= b.left && b.right + 1 >= a.left && b.bottom + 1 >= a.top)) return false;
        return RectW(U) <= m_nBigSize && RectH(U) <= m_nBigSize && InOneChunk(U);
    });
}

// A wider merge that allows a distance of 2. The stop gap of 3 matches it: a block that starts 2
// below the bottom edge is still tested, one that starts 3 below is not.
int CAutoLayout::MergeBlock2(CSimpleArrayTH<CBlock>& blocks) {
    return MergePasses(blocks, 3, true, [this](const CBlock& q, const CBlock& r, const tagRECT& U) {
        const tagRECT &a = q.rcBlock, &b = r.rcBlock;
        if (!(a.right + 2 >= b.left && b.right + 2 >= a.left && b.bottom + 2 >= a.top)) return false;
        // Blocks that meet only diagonally, with no overlap on either axis, are refused.
        if (!OverlapX(a, b) && !OverlapY(a, b)) return false;
        // A union no larger than the two sizes added up, on both axes, leaves little empty space
        // and is accepted at once.
        if (RectW(a) + RectW(b) >= RectW(U) && RectH(a) + RectH(b) >= RectH(U)) return true;
        const int half = m_nPeakSize / 2;
        // Two small pieces may join whatever shape results. With a peak size of 20, all four sides
        // must be 10 or less.
        if (RectW(a) <= half && RectH(a) <= half && RectW(b) <= half && RectH(b) <= half) return true;
        return ScoreOf(RectW(U), RectH(U)) > 0.9f;
    });
}

// Joins blocks that stand above each other and share more than three quarters of the narrower
// width. Widths 40 and 60 with 32 columns in common give 32 / 40 = 0.8 and pass. The early stop is
// off, since the vertical distance is limited only by the big size.
int CAutoLayout::MergeHoriOverlap(CSimpleArrayTH<CBlock>& blocks) {
    return MergePasses(blocks, 0, false, [this](const CBlock& q, const CBlock& r, const tagRECT& U) {
        const tagRECT &a = q.rcBlock, &b = r.rcBlock;
        const int minW = std::min(RectW(a), RectW(b));
        if (minW <= 0) return false;
        const double overlap = static_cast<double>(std::min(a.right, b.right) - std::max(a.left, b.left)) / minW;
        return overlap > 0.75 && RectW(U) <= m_nBigSize && RectH(U) <= m_nBigSize && InOneChunk(U);
    });
}

// The merges change the block sizes, so the peak value is taken again after them, and the block
// confidences come last.
int CAutoLayout::MergeBlock() {
    MergeBlock1(m_arrBlocks);
    MergeBlock2(m_arrBlocks);
    PeakValue();
    CalcBlockConf(m_arrBlocks);
    return 1;
}

int CAutoLayout::MergeContainment(CSimpleArrayTH<CBlock>&) { return 1; }

void CAutoLayout::ResetLinks() {
    for (int i = 0; i < m_arrBlocks.GetSize(); ++i)
        for (auto& l : m_arrBlocks[i].link) ClearLink(l);
}

// Folds each special negative index into -1, so that only one value for no neighbour remains.
void CAutoLayout::CheckBlockNeighbor() {
    for (int i = 0; i < m_arrBlocks.GetSize(); ++i)
        for (auto& l : m_arrBlocks[i].link)
            if (l.nIndex < -1) l.nIndex = -1;
}

// Turns each rectangle into a start and an end event along one axis and sorts them by coordinate.
// Indexes for which rectOf returns null are left out.
std::vector<SweepEvent> SortedEvents(int n, const std::function<const tagRECT*(int)>& rectOf, bool horizontal) {
    std::vector<SweepEvent> ev;
    for (int i = 0; i < n; ++i) {
        const tagRECT* r = rectOf(i);
        if (!r) continue;
        ev.push_back({i, static_cast<int>(horizontal ? r->left : r->top), 0});
        ev.push_back({i, static_cast<int>(horizontal ? r->right : r->bottom), 1});
    }
    std::sort(ev.begin(), ev.end(), [](const SweepEvent& a, const SweepEvent& b) {
        // On equal coordinates starts come before ends. A rectangle that starts exactly where
        // another ends is therefore not linked to it, and the gaps stored by SweepLinks are at
        // least 1.
        return a.coord != b.coord ? a.coord < b.coord : a.kind < b.kind;
    });
    return ev;
}

// Links every rectangle to the nearest overlapping one on each side through the sorted edges:
// a start edge looks back for the nearest end edge, an end edge forward for the nearest start.
void SweepLinks(const std::vector<SweepEvent>& ev, bool h, const std::function<const tagRECT*(int)>& rectOf,
                const std::function<NEIGHBOR_LINK*(int)>& linksOf) {
    // Links need not be mutual. Two blocks to the right of a tall one both point back at it, while
    // the tall one points forward only at the nearer of them.
    const int back = h ? 0 : 1, fwd = h ? 2 : 3;
    auto overlaps = [h](const tagRECT& a, const tagRECT& b) { return h ? OverlapY(a, b) : OverlapX(a, b); };
    for (size_t e = 0; e < ev.size(); ++e) {
        const tagRECT& s = *rectOf(ev[e].index);
        if (ev[e].kind == 0) {
            // The events are sorted, so the first overlapping end edge met on the way back is also
            // the nearest one and the search can stop there.
            for (size_t k = e; k-- > 0;) {
                if (ev[k].kind != 1 || ev[k].index == ev[e].index) continue;
                const tagRECT& p = *rectOf(ev[k].index);
                if (overlaps(s, p)) {
                    SetLink(linksOf(ev[e].index)[back], ev[k].index, h ? s.left - p.right : s.top - p.bottom);
                    break;
                }
            }
        } else {
            for (size_t k = e + 1; k < ev.size(); ++k) {
                if (ev[k].kind != 0 || ev[k].index == ev[e].index) continue;
                const tagRECT& p = *rectOf(ev[k].index);
                if (overlaps(s, p)) {
                    SetLink(linksOf(ev[e].index)[fwd], ev[k].index, h ? p.left - s.right : p.top - s.bottom);
                    break;
                }
            }
        }
    }
}

// Mode 0 computes the links and refreshes the size statistics. Any other mode uses the links to
// remove separators and merge fragments, and ends with all links cleared, so they have to be
// computed again before use.
int CAutoLayout::CalcAllNeighbor(int mode) {
    auto rectOf = [this](int i) -> const tagRECT* {
        const CBlock& b = m_arrBlocks[i];
        // Only blocks with attributes 6 to 9 receive links or are found as neighbours.
        return b.byAttr >= 6 && b.byAttr <= 9 ? &b.rcBlock : nullptr;
    };
    auto linksOf = [this](int i) { return m_arrBlocks[i].link; };
    const std::vector<SweepEvent> hor = SortedEvents(m_arrBlocks.GetSize(), rectOf, true);
    const std::vector<SweepEvent> ver = SortedEvents(m_arrBlocks.GetSize(), rectOf, false);
    SweepLinks(hor, true, rectOf, linksOf);
    SweepLinks(ver, false, rectOf, linksOf);
    if (mode == 0) {
        PeakValue();
        CalcBlockConf(m_arrBlocks);
        return 1;
    }
    RemoveSepLine();
    // Both passes use the events sorted above, which hold block indexes. Merged blocks are
    // therefore only marked with attribute 0, and the array is compacted after both passes.
    if (m_bHorLines) FragmentPass(hor, true);
    if (m_bVerLines) FragmentPass(ver, false);
    RemoveBlock(m_arrBlocks, 0);
    // Compacting shifts the block indexes, so the stored links no longer fit and are cleared.
    ResetLinks();
    return 1;
}

// Merges character fragments into their neighbours along one direction.
void CAutoLayout::FragmentPass(const std::vector<SweepEvent>& ev, bool h) {
    // Each event leads to its block, and the block tries to merge with its neighbours, first
    // backward and then forward.
    const int n = m_arrBlocks.GetSize();
    std::vector<unsigned char> done(static_cast<size_t>(n), 0);
    const int back = h ? 0 : 1, fwd = h ? 2 : 3;
    const int P = m_nPeakSize;
    int list[100];
    for (size_t e = 0; e < ev.size(); ++e) {
        const int si = ev[e].index;
        CBlock& s = m_arrBlocks[si];
        // A block appears in two events but is handled once. Only blocks of attribute 6 with a
        // confidence of at least 60 serve as a centre.
        if (done[si] || s.byAttr != 6 || s.nConf < 60) continue;
        const int64_t sLo = h ? s.rcBlock.left : s.rcBlock.top;
        if (P >= s.link[back].nGap) {
            int count = 0;
            // Every qualifying candidate lies within max(P, gap) before s: the scan stops there.
            const int64_t reach = std::max<int64_t>(P, s.link[back].nGap);
            for (size_t k = e; k-- > 0 && count < 100;) {
                if (ev[k].coord < sLo - reach) break;
                if (ev[k].kind != 1) continue;
                const int pi = ev[k].index;
                const CBlock& p = m_arrBlocks[pi];
                // Attribute 0 marks blocks already absorbed during this run.
                if (pi == si || p.byAttr == 0) continue;
                const int64_t gap = h ? s.rcBlock.left - p.rcBlock.right : s.rcBlock.top - p.rcBlock.bottom;
                // A candidate qualifies if it links to s within the peak size, or if it overlaps s
                // across the direction and is no farther away than the linked neighbour of s. The
                // first case finds fragments that s itself does not point to.
                const bool linked = p.link[fwd].nIndex == si && P >= p.link[fwd].nGap;
                const bool near = (h ? OverlapY(s.rcBlock, p.rcBlock) : OverlapX(s.rcBlock, p.rcBlock)) &&
                                  gap <= s.link[back].nGap;
                if (linked || near) list[count++] = pi;
            }
            // The second argument is the side of the candidates that faces s: their right side
            // here, and their left side in the forward part below.
            if (h) TryMergeHorz(count, 2, list, si);
            else TryMergeVert(count, 3, list, si);
        }
        if (P >= s.link[fwd].nGap) {
            int count = 0;
            // The backward merge may have enlarged s, so its far edge is read here and not before.
            const int64_t sHi = h ? s.rcBlock.right : s.rcBlock.bottom;
            const int64_t reach = std::max<int64_t>(P, s.link[fwd].nGap);
            for (size_t k = e + 1; k < ev.size() && count < 100; ++k) {
                if (ev[k].coord > sHi + reach) break;
                if (ev[k].kind != 0) continue;
                const int pi = ev[k].index;
                const CBlock& p = m_arrBlocks[pi];
                if (pi == si || p.byAttr == 0) continue;
                const int64_t gap = h ? p.rcBlock.left - s.rcBlock.right : p.rcBlock.top - s.rcBlock.bottom;
                const bool linked = p.link[back].nIndex == si && P >= p.link[back].nGap;
                const bool near = (h ? OverlapY(s.rcBlock, p.rcBlock) : OverlapX(s.rcBlock, p.rcBlock)) &&
                                  gap <= s.link[fwd].nGap;
                if (linked || near) list[count++] = pi;
            }
            if (h) TryMergeHorz(count, 0, list, si);
            else TryMergeVert(count, 1, list, si);
        }
        done[si] = 1;
    }
}

namespace {

// One merge attempt of the fragment pass; horizontal compares heights and vertical widths.
template <typename Layout>
int TryMerge(Layout& L, int n, int b, const int* list, int si, bool h) {
    // Nothing to do without candidates. A count of 100 means the list was cut off, and merging an
    // incomplete set is refused.
    if (n == 0 || n == 100) return 1;
    CBlock& s = L.m_arrBlocks[si];
    auto across = [h](const tagRECT& r) { return h ? RectH(r) : RectW(r); };
    const int small = L.m_nSmallSize;
    if (n == 1) {
        CBlock& p = L.m_arrBlocks[list[0]];
        const tagRECT U = UnionRect(p.rcBlock, s.rcBlock);
        // A single fragment joins s only if it is near, of similar size, aligned within 3 and the
        // union scores at least 0.7. With a small size of 10, the gap must be 4 or less.
        if (p.link[b].nGap < small / 2 && std::abs(across(p.rcBlock) - across(s.rcBlock)) < small &&
            AlignOf(p.rcBlock, s.rcBlock, h) <= 3 && L.CalcRectConf(U) >= 0.7f) {
            s.rcBlock = U;
            s.nPixelCount += p.nPixelCount;
            L.SetAttribute(s);
            p.byAttr = 0;
            // Since s now covers p, it takes over the neighbour on p's far side. With b = 2 that
            // is the left link.
            s.link[(b + 2) % 4] = p.link[(b + 2) % 4];
        }
        return 1;
    }
    // Several candidates are joined with each other and not with s, because they are treated as
    // pieces of one neighbouring character.
    tagRECT U = L.m_arrBlocks[list[0]].rcBlock;
    bool allPeak = true;
    for (int k = 0; k < n; ++k) {
        const tagRECT& r = L.m_arrBlocks[list[k]].rcBlock;
        U = UnionRect(U, r);
        if (std::abs(L.m_nPeakSize - across(r)) > small) allPeak = false;
    }
    // When each piece is already close to the peak size, they are taken as whole characters and
    // left alone.
    if (allPeak) return 1;
    if (h) {
        // The joined pieces may stick out beyond s only if their height stays close to that of s.
        // With a small size of 10, the difference must be below 5.
        if ((U.top < s.rcBlock.top || U.bottom > s.rcBlock.bottom) && std::abs(RectH(U) - RectH(s.rcBlock)) >= small / 2)
            return 1;
    } else {
        // The vertical direction uses a fixed limit instead: widths may differ by up to 9.
        if ((U.left < s.rcBlock.left || U.right > s.rcBlock.right) && std::abs(RectW(U) - RectW(s.rcBlock)) > 9)
            return 1;
    }
    if (L.CalcRectConf(U) <= 0.6f) return 1;
    CBlock& c0 = L.m_arrBlocks[list[0]];
    // The first piece carries the union, s is linked to it, and the other pieces are marked for
    // removal.
    c0.rcBlock = U;
    L.SetAttribute(c0);
    s.link[(b + 2) % 4].nIndex = static_cast<int16_t>(list[0]);
    for (int k = 1; k < n; ++k) {
        CBlock& c = L.m_arrBlocks[list[k]];
        c.byAttr = 0;
        c0.nPixelCount += c.nPixelCount;
    }
    return 1;
}

}  // namespace

int CAutoLayout::TryMergeHorz(int n, int b, const int* list, int s) { return TryMerge(*this, n, b, list, s, true); }

int CAutoLayout::TryMergeVert(int n, int b, const int* list, int s) { return TryMerge(*this, n, b, list, s, false); }

// Follows the links on one side from a block and extends rc over pieces that continue the line.
// Found indexes are appended to list, so after calls for two sides count covers both.
int CAutoLayout::MergeSepLine(int side, int code, tagRECT& rc, int block, int& count, std::vector<int>& list) {
    const int n = m_arrBlocks.GetSize();
    int cur = block;
    // The step limit ends the walk even if the links form a cycle that does not pass through the
    // start block.
    for (int guard = 0; guard < n; ++guard) {
        NEIGHBOR_LINK& l = m_arrBlocks[cur].link[side];
        if (l.nIndex < -1) {
            l.nIndex = -1;
            break;
        }
        const int qi = l.nIndex;
        if (qi < 0 || qi >= n || qi == block) break;
        const CBlock& q = m_arrBlocks[qi];
        // Pieces must have the same attribute as the line or attribute 7.
        if (q.byAttr != code && q.byAttr != 7) break;
        int64_t gap;
        // The gap is measured from the whole chain collected so far and not from the last piece.
        if (side == 0) gap = rc.left - q.rcBlock.right;
        else if (side == 2) gap = q.rcBlock.left - rc.right;
        else if (side == 1) gap = rc.top - q.rcBlock.bottom;
        else gap = q.rcBlock.top - rc.bottom;
        if (gap > m_nSmallSize) break;
        rc = UnionRect(rc, q.rcBlock);
        list.push_back(qi);
        cur = qi;
    }
    count = static_cast<int>(list.size());
    return 1;
}

// Attribute 9 is extended to the left and right, attribute 8 up and down. Only a chain long enough
// changes anything: its first block becomes one separator with attribute 2 and the pieces are
// marked 0 for later removal.
int CAutoLayout::RemoveSepLine() {
    const int n = m_arrBlocks.GetSize();
    for (int si = 0; si < n; ++si) {
        CBlock& s = m_arrBlocks[si];
        if (s.byAttr != 9 && s.byAttr != 8) continue;
        const bool flat = s.byAttr == 9;
        tagRECT chain = s.rcBlock;
        std::vector<int> members;
        int count = 0;
        MergeSepLine(flat ? 0 : 1, s.byAttr, chain, si, count, members);
        MergeSepLine(flat ? 2 : 3, s.byAttr, chain, si, count, members);
        const int64_t lo = std::min(chain.right - chain.left, chain.bottom - chain.top);
        const int64_t hi = std::max(chain.right - chain.left, chain.bottom - chain.top);
        // Integer ratio, as in GetCandLineAttr: 1020 by 20 gives 51 and counts as a separator,
        // 1000 by 20 gives 50 and does not. The test on lo prevents a division by zero.
        if (lo > 0 && hi / lo > 50) {
            s.rcBlock = chain;
            s.byAttr = 2;
            for (int m : members) m_arrBlocks[m].byAttr = 0;
        }
    }
    return 1;
}

// Whether b continues a's dotted line along dir.
bool CAutoLayout::CheckBlackDot(const CBlock& q, const CBlock& c, int dir) const {
    // Only q is tested as a dot. The caller starts at a dot and moves on only to accepted blocks,
    // so c is known to be one. The sides may differ by at most 6.
    if (!IsBlackDot(q) || std::abs(RectW(q.rcBlock) - RectW(c.rcBlock)) >= 7 ||
        std::abs(RectH(q.rcBlock) - RectH(c.rcBlock)) >= 7)
        return false;
    const tagRECT &a = q.rcBlock, &b = c.rcBlock;
    // The gap is negative when the dots overlap along the direction, which passes too. For dots 10
    // across, a gap up to 20 is accepted.
    const int64_t gap = dir == 0 ? std::max(a.left, b.left) - std::min(a.right, b.right)
                                 : std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
    const int64_t across = dir == 0 ? std::max(RectH(a), RectH(b)) : std::max(RectW(a), RectW(b));
    return gap <= 2 * across;
}

// Walks from dot i to both sides, so the list holds the start, then one side, then the other, and
// is not in reading order. The result is the list; the return value carries no information.
int CAutoLayout::AddBlackDotNeighbors(int i, std::vector<int>& list, int dir) {
    list.push_back(i);
    const int n = m_arrBlocks.GetSize();
    for (int side : {dir == 0 ? 0 : 1, dir == 0 ? 2 : 3}) {
        int cur = i;
        for (int guard = 0; guard < n; ++guard) {
            const int qi = m_arrBlocks[cur].link[side].nIndex;
            if (qi < 0 || qi >= n) break;
            if (!CheckBlackDot(m_arrBlocks[qi], m_arrBlocks[cur], dir)) break;
            list.push_back(qi);
            cur = qi;
        }
    }
    return 0;
}

// True when at least six long dotted lines pass a common position, as the leader dots of a table
// of contents do.
bool CAutoLayout::CheckContent(int dir) {
    const int n = m_arrBlocks.GetSize();
    std::vector<unsigned char> visited(static_cast<size_t>(n), 0);
    std::vector<LINE_CELLS> lines;
    for (int i = 0; i < n; ++i) {
        if (visited[i]) continue;
        visited[i] = 1;
        if (!IsBlackDot(m_arrBlocks[i])) continue;
        std::vector<int> chain;
        AddBlackDotNeighbors(i, chain, dir);
        // Chains below 20 dots are ignored. Apart from the start, their dots stay unvisited and
        // may begin a walk of their own.
        if (chain.size() < 20) continue;
        LINE_CELLS line;
        for (int k : chain) {
            line.vecCells.push_back(m_arrBlocks[k].rcBlock);
            visited[k] = 1;
        }
        // ProjectByCCN reads the first and last cell as the ends of the line, so the cells must be
        // sorted along the direction.
        std::sort(line.vecCells.begin(), line.vecCells.end(), [dir](const tagRECT& a, const tagRECT& b) {
            return dir == 0 ? a.left < b.left : a.top < b.top;
        });
        lines.push_back(std::move(line));
    }
    return ProjectByCCN(lines, dir) > 5;
}

// Returns the largest number of lines that cover one position along the direction, or 0 when there
// are none.
int CAutoLayout::ProjectByCCN(std::vector<LINE_CELLS>& lines, int dir) {
    const int extent = dir == 0 ? m_nImageWidth : m_nImageHeight;
    const int minLen = dir == 0 ? m_nImageWidth / 5 : m_nImageHeight / 6;
    int best = 0;
    for (int x = 0; x < extent; ++x) {
        int count = 0;
        for (const LINE_CELLS& l : lines) {
            if (l.vecCells.empty()) continue;
            const int64_t lo = dir == 0 ? l.vecCells.front().left : l.vecCells.front().top;
            const int64_t hi = dir == 0 ? l.vecCells.back().right : l.vecCells.back().bottom;
            // Short lines do not count: on an image 1000 wide, a horizontal line must span at
            // least 200. The end positions themselves are not covered.
            if (lo < x && x < hi && hi - lo >= minLen) ++count;
        }
        best = std::max(best, count);
    }
    return best;
}

// Prunes the links in stages: first those crossing a frame, then those too far or too costly
// compared with the best link of the block, and finally those whose target has no link on the
// facing side.
int CAutoLayout::CalculateNNCS() {
    const int n = m_arrBlocks.GetSize();
    auto inside = [](const tagRECT& in, const tagRECT& out) {
        return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
    };
    std::vector<int> owner(static_cast<size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
        const CBlock& c = m_arrBlocks[j];
        if (c.byAttr != 1 && c.byAttr != 3) continue;
        for (int k = 0; k < n; ++k) {
            if (!inside(m_arrBlocks[k].rcBlock, c.rcBlock)) continue;
            // A frame replaces the current owner when it encloses it, so with nested frames the
            // outermost one ends up as owner. Blocks outside all frames keep -1.
            if (owner[k] < 0 || inside(m_arrBlocks[owner[k]].rcBlock, c.rcBlock)) owner[k] = j;
        }
    }
    auto valid = [n](const NEIGHBOR_LINK& l) { return l.nIndex >= 0 && l.nIndex < n; };
    for (int k = 0; k < n; ++k)
        for (auto& l : m_arrBlocks[k].link)
            if (valid(l) && owner[k] != owner[l.nIndex]) l.nIndex = -1;
    // Stands for a side without a link, so that the search for the cheapest side passes it by.
    const float kNone = 2147483648.0f;
    for (int qi = 0; qi < n; ++qi) {
        CBlock& q = m_arrBlocks[qi];
        float cost[4];
        bool any = false;
        for (int d = 0; d < 4; ++d) {
            NEIGHBOR_LINK& l = q.link[d];
            cost[d] = kNone;
            if (!valid(l)) continue;
            const CBlock& s = m_arrBlocks[l.nIndex];
            const bool h = d == 0 || d == 2;
            const int64_t align = AlignOf(q.rcBlock, s.rcBlock, h);
            l.nAlign = Clamp16(align);
            auto sizeOf = [h](const CBlock& b) {
                // For attributes 7 to 9 the longer side is used, since the side across the link
                // may say little about the size of a thin stroke.
                if (b.byAttr >= 7 && b.byAttr <= 9) return std::max(RectW(b.rcBlock), RectH(b.rcBlock));
                return h ? RectH(b.rcBlock) : RectW(b.rcBlock);
            };
            const int J = sizeOf(q), K = sizeOf(s), lo = std::min(J, K), hi = std::max(J, K);
            // The reference length, never below the small size so that tiny blocks do not get
            // extreme costs.
            int Ln = lo < m_nSmallSize ? m_nSmallSize : (hi + lo) / 2;
            const bool thinPair = q.byAttr >= 7 && q.byAttr <= 9 && s.byAttr >= 7 && s.byAttr <= 9 &&
                                  std::abs(RectW(q.rcBlock) - RectW(s.rcBlock)) <= 1 &&
                                  std::abs(RectH(q.rcBlock) - RectH(s.rcBlock)) <= 1;
            // Two thin blocks of nearly equal size get a longer reference length, which lowers the
            // cost and allows a wider gap: 20 becomes 30 when the block is elongated along the
            // link, otherwise 24.
            if (thinPair) {
                const bool elongated = h ? 3 * RectH(q.rcBlock) < RectW(q.rcBlock) : 3 * RectW(q.rcBlock) < RectH(q.rcBlock);
                Ln = elongated ? Ln * 150 / 100 : Ln * 120 / 100;
            }
            // Cost grows with size difference, misalignment and, counted twice, the gap. Sizes 20
            // and 24, align 2, gap 5 and a reference of 22 give (4 + 2 + 10) / 22, about 0.73.
            cost[d] = static_cast<float>(hi - lo + align + 2 * static_cast<int64_t>(l.nGap)) / static_cast<float>(Ln);
            l.fCost = cost[d];
            any = true;
            // A gap wider than the reference length cuts the link, but its cost still takes part
            // in the comparison below.
            if (Ln < l.nGap) l.nIndex = -1;
        }
        if (!any) continue;
        int B = 0;
        for (int d = 1; d < 4; ++d)
            if (cost[d] < cost[B]) B = d;
        const float best = cost[B];
        // If even the cheapest side costs more than 2, the block stands alone and loses all its
        // links.
        if (best > 2) {
            for (auto& l : q.link) l.nIndex = -1;
            continue;
        }
        // The cheapest side B suggests the reading direction. The opposite side O continues it,
        // and the two others run across it.
        const int O = (B + 2) % 4;
        const int p1 = (B + 1) % 4, p2 = (B + 3) % 4;
        float v = 0, u = 3;
        // When a side across is cheaper than the opposite one, the direction is in doubt, so the
        // limits are relaxed and links of both directions can survive.
        if ((valid(q.link[p1]) && cost[O] > cost[p1]) || (valid(q.link[p2]) && cost[O] > cost[p2])) {
            v = 2;
            u = 4;
        }
        for (int d = 0; d < 4; ++d) {
            if (d == B || !valid(q.link[d])) continue;
            const float c = cost[d];
            if (d == O) {
                // With a best cost of 0.4, an opposite cost of 1.3 has a ratio of 3.25: cut at the
                // normal limit of 3, kept at the relaxed 4. A best cost of 0 gives an infinite
                // ratio, so the link is cut.
                if (c > 3 || (c > 1 && c / best > u)) q.link[d].nIndex = -1;
            } else if (c > 1.5f || (c > 0.5f && c / best > v)) {
                q.link[d].nIndex = -1;
            }
        }
    }
    for (int qi = 0; qi < n; ++qi)
        for (int d = 0; d < 4; ++d) {
            NEIGHBOR_LINK& l = m_arrBlocks[qi].link[d];
            // The target needs some valid link on the facing side, not necessarily one back to
            // this block. Links are cut in place, so a cut made here can affect blocks checked
            // later in the loop.
            if (valid(l) && !valid(m_arrBlocks[l.nIndex].link[(d + 2) % 4])) l.nIndex = -1;
        }
    return 1;
}

}  // namespace libIPLayout
