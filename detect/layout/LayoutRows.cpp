// The row road of the layout analyser (lines grouped into text rows) and the character
// segmentation entry point.
#include <algorithm>
#include <cmath>

#include "detect/layout/AutoLayout.h"
#include "detect/layout/LayoutSweep.h"

namespace libIPLayout {

namespace {

// Signed result: rows 10..30 and 25..50 give 5, while 10..30 and 40..60 give -10, so a negative
// value is the size of the vertical gap.
int64_t VertOverlap(const tagRECT& a, const tagRECT& b) { return std::min(a.bottom, b.bottom) - std::max(a.top, b.top); }

void ResetRowLinks(CTextRowInfo& row) {
    for (auto& l : row.link) ClearLink(l);
}

// Starts a live row from one line. State 4 marks a live row and 0 a dead one. nRowHeight is the
// founding line's height; lines pushed later do not change it, only AbsorbRow can raise it.
CTextRowInfo RowOf(const TextLineInfo& line) {
    CTextRowInfo row;
    row.vecLines.push_back(line);
    row.rcRow = line.rcLine;
    row.nRowHeight = RectH(line.rcLine);
    row.byRowState = 4;
    ResetRowLinks(row);
    return row;
}

// Appends q's lines to p and takes the larger reference height; q is left dead.
void AbsorbRow(CTextRowInfo& p, CTextRowInfo& q) {
    // p and q must be different rows, since a vector cannot insert a range of its own elements.
    p.vecLines.insert(p.vecLines.end(), q.vecLines.begin(), q.vecLines.end());
    p.nRowHeight = std::max(p.nRowHeight, q.nRowHeight);
    p.rcRow = UnionRect(p.rcRow, q.rcRow);
    // Only the mark is set here, so indices and references into the row vector stay valid while a
    // caller is still looping; EraseDeadRows removes the row afterwards.
    q.byRowState = 0;
}

void EraseDeadRows(std::vector<CTextRowInfo>& rows) {
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const CTextRowInfo& r) { return r.byRowState == 0; }),
               rows.end());
}

// The later line takes the union and the earlier one's rectangles; the earlier one is erased.
void MergeIntoNext(std::vector<TextLineInfo>& lines, size_t i) {
    // Needs i + 1 < lines.size(). After the erase the merged line sits at index i, which is why
    // callers do not advance i after a merge and go on to test the wider line against its new
    // neighbour.
    TextLineInfo& next = lines[i + 1];
    next.rcLine = UnionRect(next.rcLine, lines[i].rcLine);
    // Inserting at the front keeps the earlier line's rectangles ahead of the later one's.
    next.vecCharRect.insert(next.vecCharRect.begin(), lines[i].vecCharRect.begin(), lines[i].vecCharRect.end());
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace

// Ties on the top edge fall back to the bottom edge, which keeps this a strict ordering as
// std::sort requires. The other three comparators follow the same pattern.
bool CAutoLayout::CompareVert(const TextLineInfo& a, const TextLineInfo& b) {
    return a.rcLine.top != b.rcLine.top ? a.rcLine.top < b.rcLine.top : a.rcLine.bottom < b.rcLine.bottom;
}
bool CAutoLayout::CompareHori(const TextLineInfo& a, const TextLineInfo& b) {
    return a.rcLine.left != b.rcLine.left ? a.rcLine.left < b.rcLine.left : a.rcLine.right < b.rcLine.right;
}
bool CAutoLayout::CompareTextRowInfoVert(const CTextRowInfo& a, const CTextRowInfo& b) {
    return a.rcRow.top != b.rcRow.top ? a.rcRow.top < b.rcRow.top : a.rcRow.bottom < b.rcRow.bottom;
}
bool CAutoLayout::CompareTextRowInfoHori(const CTextRowInfo& a, const CTextRowInfo& b) {
    return a.rcRow.left != b.rcRow.left ? a.rcRow.left < b.rcRow.left : a.rcRow.right < b.rcRow.right;
}

// Rebuilds each row's rectangle from its lines and sets those lines back to type 4. Needed after
// steps that push lines into a row without widening rcRow. A row without lines keeps its old
// rectangle.
void CAutoLayout::UpdateEdge(std::vector<CTextRowInfo>& rows) {
    for (CTextRowInfo& row : rows) {
        if (row.vecLines.empty()) continue;
        row.rcRow = row.vecLines.front().rcLine;
        for (TextLineInfo& l : row.vecLines) {
            row.rcRow = UnionRect(row.rcRow, l.rcLine);
            l.byLineType = 4;
        }
    }
}

// Re-examines lines that are over 1.75 peak sizes tall and hold a single rectangle, by looking at
// their connected components. A line is kept, replaced by flatter pieces, or moved to
// m_vecOverHeight for MergeOverHeightLine. Returns 0 only when there were no lines to begin with.
int CAutoLayout::SplitOverHeightBolck() {
    m_vecOverHeight.clear();
    if (m_vecLines.empty()) return 0;
    const int P = m_nPeakSize;
    // The count is fixed before the loop, so pieces appended below are not split again.
    const size_t count = m_vecLines.size();
    for (size_t i = 0; i < count; ++i) {
        // Taken by value because the push_back further down may reallocate m_vecLines.
        const TextLineInfo line = m_vecLines[i];
        const int W = RectW(line.rcLine), H = RectH(line.rcLine);
        if (line.byLineType == 0 || H <= 1.75 * P || line.vecCharRect.size() != 1 || H <= 0) continue;
        CSimpleArrayTH<CBlock> parts;
        if (!CalcConnectComponent(line.rcLine, parts)) continue;
        if (parts.GetSize() < 2) {
            // A lone component is set aside if narrow or very tall. With P = 20, a 30x60 line
            // (0.5) is set aside, a 50x60 line (0.83) stays, and anything over 120 high is set
            // aside whatever its width.
            if (static_cast<double>(W) / H < 0.6 || H > 3 * std::max(P, 40)) {
                m_vecLines[i].byLineType = 0;
                m_vecOverHeight.push_back(line);
            }
            continue;
        }
        std::vector<TextLineInfo> subs;
        const int wide = P < 30 ? 10 : P / 3;
        for (int k = 0; k < parts.GetSize(); ++k) {
            const tagRECT& c = parts[k].rcBlock;
            const int cW = RectW(c), cH = RectH(c);
            if (cH <= 0) continue;
            // Skips components that fill over 90% of the line's height, those wider than the limit
            // yet much taller than wide, and small ones. The small limit is 12 for P = 16 and
            // stops growing at 15 from P = 20 on.
            if (static_cast<double>(cH) / H > 0.9 || (cW > wide && static_cast<double>(cW) / cH < 0.6) ||
                cH <= std::min(0.75 * P, 15.0))
                continue;
            bool joined = false;
            for (TextLineInfo& sub : subs) {
                // The overlap is measured against the piece's current height, which grows as
                // components join it. The first piece that fits takes the component.
                const double ratio = static_cast<double>(VertOverlap(sub.rcLine, c)) / std::max(RectH(sub.rcLine), 1);
                if (ratio > 0.8 && ratio < 1.25) {
                    sub.rcLine = UnionRect(sub.rcLine, c);
                    sub.vecCharRect.push_back(c);
                    joined = true;
                    break;
                }
            }
            if (!joined) {
                TextLineInfo sub;
                sub.rcLine = c;
                sub.byLineType = 4;
                sub.vecCharRect.push_back(c);
                subs.push_back(std::move(sub));
            }
        }
        // The original line goes in either case: its pieces replace it, or it moves to the
        // over-height list if no component passed the filters.
        m_vecLines[i].byLineType = 0;
        if (subs.empty()) {
            m_vecOverHeight.push_back(line);
            continue;
        }
        std::sort(subs.begin(), subs.end(), CompareVert);
        for (size_t k = 0; k + 1 < subs.size(); ++k) {
            TextLineInfo &a = subs[k], &b = subs[k + 1];
            const int ha = RectH(a.rcLine), hb = RectH(b.rcLine);
            // Where two neighbouring pieces share more than half of the shorter one's height, the
            // taller is dropped; at equal heights the lower-sorted one, b, goes.
            if (VertOverlap(a.rcLine, b.rcLine) > 0.5 * std::min(ha, hb)) (ha > hb ? a : b).byLineType = 0;
        }
        for (TextLineInfo& sub : subs) {
            if (sub.byLineType == 0) continue;
            // Each piece spans the full width of the original line, while its vecCharRect keeps
            // the true component rectangles.
            sub.rcLine.left = line.rcLine.left;
            sub.rcLine.right = line.rcLine.right;
            m_vecLines.push_back(sub);
        }
    }
    // Erasing waits until the loop is done, so index i stays correct. The list can end up empty
    // here even though 1 is returned.
    m_vecLines.erase(std::remove_if(m_vecLines.begin(), m_vecLines.end(),
                                    [](const TextLineInfo& l) { return l.byLineType == 0; }),
                     m_vecLines.end());
    return 1;
}

// Groups lines into rows greedily; expects them sorted left to right. Lines below minH are left
// out and keep their non-zero type, which is how MergeSmallBlocks finds them later.
int CAutoLayout::Cluster2LineBase(std::vector<TextLineInfo>& lines) {
    m_vecRows.clear();
    if (lines.empty()) return 0;
    const int P = m_nPeakSize;
    const int minH = P < 30 ? 10 : P / 3;
    for (TextLineInfo& line : lines) {
        const int H = RectH(line.rcLine);
        if (H < minH) continue;
        // Type 0 means consumed. The copy stored in the row carries it too, until UpdateEdge sets
        // it to 4.
        line.byLineType = 0;
        bool joined = false;
        for (CTextRowInfo& row : m_vecRows) {
            // Comparing with the row's last line, not its whole rectangle, lets a row follow a
            // gentle slope. The larger height sets the bar: a 20-high line cannot join a 40-high
            // row, because it would need an overlap above 30.
            if (VertOverlap(row.vecLines.back().rcLine, line.rcLine) > 0.75 * std::max(H, row.nRowHeight)) {
                row.vecLines.push_back(line);
                joined = true;
                break;
            }
        }
        if (!joined) m_vecRows.push_back(RowOf(line));
    }
    UpdateEdge(m_vecRows);
    return 1;
}

// Shared pass for the two merges below. Rows must be sorted by CompareTextRowInfoVert first, since
// the inner loop stops at the first row that starts below p. p's rectangle grows with each
// absorbed row, so later candidates are tested against the union.
template <typename Merge>
int CAutoLayout::MergeRows(Merge shouldMerge) {
    if (m_vecRows.empty()) return 0;
    for (size_t i = 0; i < m_vecRows.size(); ++i) {
        CTextRowInfo& p = m_vecRows[i];
        if (p.byRowState == 0) continue;
        for (size_t j = i + 1; j < m_vecRows.size(); ++j) {
            CTextRowInfo& q = m_vecRows[j];
            if (q.rcRow.top > p.rcRow.bottom || q.rcRow.bottom < p.rcRow.top) break;
            if (q.byRowState != 0 && shouldMerge(p.rcRow, q.rcRow)) AbsorbRow(p, q);
        }
    }
    EraseDeadRows(m_vecRows);
    UpdateEdge(m_vecRows);
    return m_vecRows.empty() ? 0 : 1;
}

// Merges a row that lies vertically inside another, give or take 3 pixels, and whose left edge
// falls within the other's width. For p at 100..140, a q at 105..142 passes because 142 <= 143.
int CAutoLayout::MergeRowsInclude() {
    return MergeRows([](const tagRECT& p, const tagRECT& q) {
        return (q.top >= p.top - 3 && q.bottom <= p.bottom + 3 && q.left >= p.left && q.left <= p.right) ||
               (q.top <= p.top - 3 && q.bottom >= p.bottom + 3 && p.left >= q.left && p.left <= q.right);
    });
}

// Looks at vertical position and height only, so rows far apart horizontally can merge. Rows at
// 100..140 and 103..137 do: the shorter is fully overlapped and 34/40 = 0.85 exceeds 0.75.
int CAutoLayout::MergeRowInSameHeight() {
    return MergeRows([](const tagRECT& p, const tagRECT& q) {
        const int hp = RectH(p), hq = RectH(q), lo = std::min(hp, hq), hi = std::max(hp, hq);
        if (lo <= 0) return false;
        return static_cast<double>(VertOverlap(p, q)) / lo > 0.85 && static_cast<double>(lo) / hi > 0.75;
    });
}

// Gives each line that Cluster2LineBase skipped to the horizontally nearest row overlapping over
// 60% of the smaller height. A line with no such row is added to none. rcRow is not widened here,
// so the choice of row does not depend on the order of the small lines.
int CAutoLayout::MergeSmallBlocks() {
    for (TextLineInfo& line : m_vecLines) {
        if (line.byLineType == 0) continue;
        line.byLineType = 0;
        CTextRowInfo* best = nullptr;
        int64_t bestDist = m_nImageWidth;
        for (CTextRowInfo& row : m_vecRows) {
            const int lo = std::min(RectH(row.rcRow), RectH(line.rcLine));
            if (lo <= 0 || static_cast<double>(VertOverlap(row.rcRow, line.rcLine)) / lo <= 0.6) continue;
            // Negative when the two overlap horizontally, so the deepest overlap wins.
            const int64_t dist = std::max(row.rcRow.left, line.rcLine.left) - std::min(row.rcRow.right, line.rcLine.right);
            if (dist < bestDist) {
                bestDist = dist;
                best = &row;
            }
        }
        if (best) best->vecLines.push_back(line);
    }
    return 1;
}

int CAutoLayout::MergeInRows() {
    if (m_vecRows.empty()) return 0;
    const int P = m_nPeakSize;
    for (CTextRowInfo& row : m_vecRows) {
        row.byRowState = 4;
        auto& lines = row.vecLines;
        std::sort(lines.begin(), lines.end(), CompareHori);
        for (size_t i = 0; i + 1 < lines.size();) {
            const tagRECT &a = lines[i].rcLine, &b = lines[i + 1].rcLine;
            const int64_t gap = b.left - a.right;
            // With P = 30 and heights 24 and 28 the limit is min(15, 14) = 14: a gap of 13 merges,
            // 14 does not. The separate gap < 0 test merges overlapping lines whatever the limit.
            const int limit = std::min(P / 2, std::max(RectH(a), RectH(b)) / 2);
            if (gap < 0 || gap < limit) MergeIntoNext(lines, i);
            else ++i;
        }
    }
    return 1;
}

// Links hold positions in the given vector, so they go stale once rows are sorted or erased;
// MergeAndSplitNeighbor has to use them before that. Rows beyond kMaxLayoutBlocks are left with
// cleared links.
int CAutoLayout::CalcAllNeighbor(std::vector<CTextRowInfo>& rows) {
    if (rows.empty()) return 0;
    for (CTextRowInfo& row : rows) {
        row.byRowState = 4;
        ResetRowLinks(row);
    }
    auto rectOf = [&rows](int i) -> const tagRECT* { return &rows[i].rcRow; };
    auto linksOf = [&rows](int i) { return rows[i].link; };
    const int n = static_cast<int>(std::min<size_t>(rows.size(), kMaxLayoutBlocks));
    SweepLinks(SortedEvents(n, rectOf, true), true, rectOf, linksOf);
    SweepLinks(SortedEvents(n, rectOf, false), false, rectOf, linksOf);
    return 1;
}

// Joins linked rows with a union-find over row indices, then absorbs each group into its root.
// Rectangles stay unchanged while groups form, so the overlap tests do not depend on earlier
// unions.
int CAutoLayout::MergeAndSplitNeighbor() {
    if (m_vecRows.empty()) return 0;
    const int n = static_cast<int>(m_vecRows.size());
    std::vector<int> root(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) root[i] = i;
    auto find = [&root](int i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (int i = 0; i < n; ++i) {
        const CTextRowInfo& row = m_vecRows[i];
        for (int side : {0, 2}) {
            const int j = row.link[side].nIndex;
            if (j < 0 || j >= n) continue;
            // Measured against this row's own height, so one direction is enough: a 20-high row
            // inside a 60-high one passes from its own side (20 > 12) but not from the other (20 <
            // 36).
            if (VertOverlap(m_vecRows[j].rcRow, row.rcRow) > 0.6 * RectH(row.rcRow)) {
                const int a = find(i), b = find(j);
                // The smaller index becomes the root, so after the horizontal sort in GetTextLine
                // the leftmost row of a group survives.
                if (a != b) root[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const int r = find(i);
        if (r != i) AbsorbRow(m_vecRows[r], m_vecRows[i]);
    }
    EraseDeadRows(m_vecRows);
    for (CTextRowInfo& row : m_vecRows) std::sort(row.vecLines.begin(), row.vecLines.end(), CompareHori);
    return 1;
}

// Puts the set-aside tall lines back. Any vertical overlap with one line of a row is enough, and
// the first such row wins; otherwise the line starts its own row, which later tall lines may join.
int CAutoLayout::MergeOverHeightLine() {
    for (const TextLineInfo& line : m_vecOverHeight) {
        bool joined = false;
        for (CTextRowInfo& row : m_vecRows) {
            for (const TextLineInfo& l : row.vecLines)
                if (VertOverlap(l.rcLine, line.rcLine) > 0) {
                    joined = true;
                    break;
                }
            if (joined) {
                // Pushed only after the scan of vecLines has ended, since growing the vector would
                // invalidate that loop's iterators.
                row.vecLines.push_back(line);
                row.rcRow = UnionRect(row.rcRow, line.rcLine);
                break;
            }
        }
        if (!joined) m_vecRows.push_back(RowOf(line));
    }
    return 1;
}

// Final joining of lines within rows, stricter than MergeInRows: apart from dots, only lines of
// similar height are joined. Sorting again is needed because MergeOverHeightLine appends at the
// end.
int CAutoLayout::FormatOutput() {
    if (m_vecRows.empty()) return 0;
    const int P = m_nPeakSize;
    for (CTextRowInfo& row : m_vecRows) {
        auto& lines = row.vecLines;
        if (lines.size() < 2) continue;
        std::sort(lines.begin(), lines.end(), CompareHori);
        for (size_t i = 0; i + 1 < lines.size();) {
            const TextLineInfo &a = lines[i], &b = lines[i + 1];
            const int64_t gap = b.rcLine.left - a.rcLine.right;
            const int ha = RectH(a.rcLine), hb = RectH(b.rcLine);
            bool merge = false;
            // The limit for a dot comes from the other line's height, as the dot's own would be
            // too small: P = 30 beside a 24-high line allows gaps below 12.
            if (IsDot(a)) merge = gap < std::min(P / 2, hb / 2);
            else if (IsDot(b)) merge = gap < std::min(P / 2, ha / 2);
            else if (std::max(ha, hb) > 0 && static_cast<double>(std::min(ha, hb)) / std::max(ha, hb) >= 0.85) {
                // Heights 40 and 36 pass the ratio test at 0.9, and then a gap below 9 merges.
                const int lo = std::min(ha, hb);
                merge = gap < lo / 4 || (lo >= 44 && gap < 10);
            }
            if (merge) MergeIntoNext(lines, i);
            else ++i;
        }
    }
    return 1;
}

// Adds a triangular weight per line to the row profile: 1000 at the vertical centre, falling
// towards both edges. For a 20-high line at 100..120, y = 110 adds 1000 and y = 105 adds 500.
int CAutoLayout::CalcHoriProj(std::vector<TextLineInfo>& lines) {
    if (m_nImageHeight <= 0) return 0;
    m_vecRowProfile.resize(static_cast<size_t>(m_nImageHeight), 0);
    for (const TextLineInfo& l : lines) {
        const int H = RectH(l.rcLine);
        if (H <= 9) continue;
        // Clamping keeps the index inside the profile; the weight still uses the unclamped edges.
        const int64_t top = std::max<int64_t>(l.rcLine.top, 0), bottom = std::min<int64_t>(l.rcLine.bottom, m_nImageHeight);
        for (int64_t y = top; y < bottom; ++y)
            m_vecRowProfile[static_cast<size_t>(y)] +=
                static_cast<int>(1000 * (1 - std::fabs(static_cast<double>(l.rcLine.top + l.rcLine.bottom - 2 * y)) / H));
    }
    return 1;
}

// Returns 0 on success, -1 when there are no lines to start from, -3 when splitting removed them
// all, and -4 when a later stage finds no rows, for example because every line was below the
// minimum height.
int CAutoLayout::GetTextLine(CRawImage& image, tagRECT rcArea, int nDpi) {
    m_vecRows.clear();
    AnalyzeTextLine(image.m_ppRows, image.m_nWidth, image.m_nHeight, rcArea, nDpi);
    if (!SplitOverHeightBolck()) return -1;
    std::sort(m_vecLines.begin(), m_vecLines.end(), CompareHori);
    if (!Cluster2LineBase(m_vecLines)) return -3;
    // MergeRows relies on vertical order, so both merge passes are preceded by this sort.
    std::sort(m_vecRows.begin(), m_vecRows.end(), CompareTextRowInfoVert);
    if (!MergeRowsInclude()) return -4;
    std::sort(m_vecRows.begin(), m_vecRows.end(), CompareTextRowInfoVert);
    if (!MergeRowInSameHeight()) return -4;
    std::sort(m_vecRows.begin(), m_vecRows.end(), CompareTextRowInfoHori);
    MergeSmallBlocks();
    if (!MergeInRows() || !CalcAllNeighbor(m_vecRows) || !MergeAndSplitNeighbor()) return -4;
    MergeOverHeightLine();
    if (!FormatOutput()) return -4;
    std::sort(m_vecRows.begin(), m_vecRows.end(), CompareTextRowInfoVert);
    // MergeSmallBlocks adds lines without touching rcRow or their type; this last pass brings both
    // up to date.
    UpdateEdge(m_vecRows);
    return 0;
}

// Returns 0 on success, 1 if preparation fails and 4 if finding blocks or building lines fails.
// Only the paths returning 4 free the arrays here; on success they are left in place.
int CAutoLayout::SegmentChars(CRawImage& image, tagRECT rcArea, int nDpi) {
    if (PrepareAnalysis(image.m_ppRows, image.m_nWidth, image.m_nHeight, rcArea, nDpi) != 0) return 1;
    if (!GetAllBlock2(rcArea, false)) {
        FreeArraryMemory();
        return 4;
    }
    MergeHoriOverlap(m_arrBlocks);
    LineHeightAnalysis();
    CalcBlockConf(m_arrBlocks);
    CalcAllNeighbor(1);
    if (MergeLine2(m_vecLines)) return 0;
    FreeArraryMemory();
    return 4;
}

}  // namespace libIPLayout
