/*
 * Stores dark runs as nodes of a graph and answers which of them hang together. The caller sets
 * the direction, calls Initialize for a strip and then AddNewCol column by column, which links
 * each new column with its neighbours in both directions. The IsConnected functions walk the links
 * one column at a time with a frontier of reachable nodes; the GetConnComp functions follow them
 * both ways to gather whole components. The walks share m_frontier and m_next, so they must not
 * run at the same time on one tree.
 */
#include "kernel/preprocess/lines/ConnTree.h"

#include <algorithm>
#include <new>

namespace libRURuzuKernal {

// Direction, rectangle and first position are kept: Initialize calls this first and still needs
// the direction set before. With a column count of 0, AddNewCol refuses every position until the
// next Initialize.
int CConnTree::FreeMem() {
    m_pColumnHead.clear();
    m_pColumnHead.shrink_to_fit();
    m_pNodes.clear();
    m_pNodes.shrink_to_fit();
    m_pVisited.clear();
    m_pStack.clear();
    m_pComponents.clear();
    m_nColumnCount = 0;
    m_nNodeCapacity = 0;
    m_nComponentCount = 0;
    m_nFreeHead = -1;
    m_nLeftMostPos = 0x1fffffff;
    return 0;
}

// Direction 1 makes each x of the strip a column, direction 0 each y. Both ends are inclusive, so
// a strip from 10 to 19 gives 10 columns with m_nFirstPos 10.
int CConnTree::Initialize(tagRECT strip) {
    FreeMem();
    if (strip.right < strip.left || strip.bottom < strip.top) return 0;
    if (m_nDirection != 0 && m_nDirection != 1) return 0;
    m_rcTree = strip;
    const int64_t first = m_nDirection == 1 ? strip.left : strip.top;
    const int64_t last = m_nDirection == 1 ? strip.right : strip.bottom;
    if (first < 0 || last >= 0x1fffffff) return 0;  // positions must fit the 29-bit field
    m_nFirstPos = int(first);
    m_nColumnCount = int(last - first + 1);
    try {
        m_pColumnHead.assign(size_t(m_nColumnCount), -2);
    } catch (const std::bad_alloc&) {
        m_nColumnCount = 0;
        return 0;
    }
    return AllocNewNodes();
}

// Indices survive a call, but the resize may move the nodes, so no reference into m_pNodes may be
// held across it. The free head is set only for the first block; once 5000 nodes are used it
// already equals 5000, the first new index.
int CConnTree::AllocNewNodes() {
    const int old = m_nNodeCapacity;
    try {
        m_pNodes.resize(size_t(old) + kNodeBlock);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (int i = old; i < old + kNodeBlock; ++i) {
        ConnTreeNode& n = m_pNodes[size_t(i)];
        n = ConnTreeNode{};
        n.nNextInColumn = i + 1 < old + kNodeBlock ? i + 1 : -1;
        n.nPrevFree = i - 1;
    }
    m_nNodeCapacity = old + kNodeBlock;
    if (m_nFreeHead < 0) m_nFreeHead = 0;
    return 1;
}

int CConnTree::ColumnHead(int column) const {
    if (column < 0 || column >= m_nColumnCount) return -2;
    return m_pColumnHead[size_t(column)];
}

namespace {

// A fresh node for a run: no links, the run's fields, pos as its position.
ConnTreeNode NodeOf(const LineValleyStruct& r, int pos) {
    ConnTreeNode n;
    // The mask also leaves the upper bits clear, so a fresh node starts without kNodeLeftOut.
    n.nPosFlags = uint32_t(pos) & 0x1FFFFFFFu;
    n.nStart = r.nStart;
    n.nEnd = r.nEnd;
    n.nCoreStart = r.nCoreStart;
    n.nCoreEnd = r.nCoreEnd;
    n.byBackground = r.byBackground;
    n.byDarkest = r.byDarkest;
    return n;
}

}  // namespace

// Runs must be ordered by offset, because LinkColumns merges two columns in one pass. An empty
// column does not move m_nLeftMostPos.
int CConnTree::AddNewCol(const LineValleyStruct* runs, int count, int pos) {
    const int column = pos - m_nFirstPos;
    if (column < 0 || column >= m_nColumnCount) return -1;
    if (count <= 0 || runs == nullptr) {
        m_pColumnHead[size_t(column)] = -1;
        return 0;
    }
    m_nLeftMostPos = std::min(m_nLeftMostPos, pos);
    if (m_nFreeHead < 0 && !AllocNewNodes()) return -1;
    // Grow first, so that the column's nodes stay consecutive and no partial column is left.
    while (m_nFreeHead + count > m_nNodeCapacity)
        if (!AllocNewNodes()) return -1;
    // Nodes are taken by index, not along the free chain. With the free head at 4998 and 5 runs,
    // the tree has just grown to 10000 and the column takes 4998 to 5002 across the block border.
    const int head = m_nFreeHead;
    for (int i = 0; i < count; ++i) {
        ConnTreeNode& n = m_pNodes[size_t(head + i)];
        n = NodeOf(runs[i], pos);
        n.nNextInColumn = i + 1 < count ? head + i + 1 : -1;
    }
    m_nFreeHead = head + count;
    if (m_nFreeHead < m_nNodeCapacity) m_pNodes[size_t(m_nFreeHead)].nPrevFree = -1;
    m_pColumnHead[size_t(column)] = head;
    // Links are stored on both sides of a border, so the neighbours are relinked along with this
    // column. The answers are ignored because a neighbour outside the tree, not yet added or empty
    // has nothing to link.
    MakeLeftConn(column);
    MakeRightConn(column - 1);
    MakeRightConn(column);
    MakeLeftConn(column + 1);
    return 0;
}

// The copies get no column head and no links, so GetAllConnComps makes each a component of its
// own. They do count in NodeCount.
int CConnTree::CopyValley(const LineValleyStruct* runs, int count) {
    if (count <= 0 || runs == nullptr) return -1;
    if (m_nFreeHead < 0 && !AllocNewNodes()) return -1;
    while (m_nFreeHead + count > m_nNodeCapacity)
        if (!AllocNewNodes()) return -1;
    for (int i = 0; i < count; ++i) {
        m_pNodes[size_t(m_nFreeHead + i)] = NodeOf(runs[i], runs[i].nPos);
    }
    m_nFreeHead += count;
    return 0;
}

namespace {

// Links every node of column `own` to the nodes of column `other` whose cores overlap or touch
// its core, in one merge pass over both ordered lists.
void LinkColumns(std::vector<ConnTreeNode>& nodes, int own, int other, bool left) {
    // The cursor never moves back. With own cores 10-14 and 20-24 against 8-10 and 12-21, the
    // first links to both and stops at 12-21, which ends beyond it; the cursor stays there, so
    // 20-24 links to 12-21 too.
    int cursor = other;
    for (int a = own; a >= 0; a = nodes[size_t(a)].nNextInColumn) {
        ConnTreeNode& na = nodes[size_t(a)];
        int count = 0, first = -1;
        while (cursor >= 0 && nodes[size_t(cursor)].nCoreEnd < na.nCoreStart)
            cursor = nodes[size_t(cursor)].nNextInColumn;
        for (int b = cursor; b >= 0; b = nodes[size_t(b)].nNextInColumn) {
            const ConnTreeNode& nb = nodes[size_t(b)];
            // The ends are inclusive, so cores must share an offset: 10-14 links with 14-18 but
            // not with 15-18.
            if (nb.nCoreEnd >= na.nCoreStart && na.nCoreEnd >= nb.nCoreStart) {
                if (count++ == 0) first = b;
            }
            if (nb.nCoreEnd >= na.nCoreEnd) break;  // the next a continues from here
            cursor = nodes[size_t(b)].nNextInColumn;
        }
        if (left) {
            na.nLeftCount = count;
            na.nFirstLeft = first;
        } else {
            na.nRightCount = count;
            na.nFirstRight = first;
        }
    }
}

}  // namespace

int CConnTree::MakeLeftConn(int column) {
    if (column < 0 || column >= m_nColumnCount) return -1;
    const int head = m_pColumnHead[size_t(column)];
    if (head < 0) return -2;
    if (column == 0) {
        for (int a = head; a >= 0; a = m_pNodes[size_t(a)].nNextInColumn) {
            m_pNodes[size_t(a)].nLeftCount = 0;
            m_pNodes[size_t(a)].nFirstLeft = -1;
        }
        return 0;
    }
    const int other = m_pColumnHead[size_t(column - 1)];
    if (other < 0) return 0;
    LinkColumns(m_pNodes, head, other, true);
    return 0;
}

// Mirror of MakeLeftConn. AddNewCol calls it again for the previous column, whose right links
// could not be made before its neighbour existed.
int CConnTree::MakeRightConn(int column) {
    if (column < 0 || column >= m_nColumnCount) return -1;
    const int head = m_pColumnHead[size_t(column)];
    if (head < 0) return -2;
    if (column == m_nColumnCount - 1) {
        for (int a = head; a >= 0; a = m_pNodes[size_t(a)].nNextInColumn) {
            m_pNodes[size_t(a)].nRightCount = 0;
            m_pNodes[size_t(a)].nFirstRight = -1;
        }
        return 0;
    }
    const int other = m_pColumnHead[size_t(column + 1)];
    if (other < 0) return 0;
    LinkColumns(m_pNodes, head, other, false);
    return 0;
}

// Relies on an ascending frontier: neighbour ranges then ascend too, and comparing with the last
// entry is enough to drop duplicates. Ranges 5-6 and 6-7 give 5, 6, 7, again in order for the next
// step.
void CConnTree::Expand(const std::vector<int>& frontier, bool left, std::vector<int>& next) const {
    next.clear();
    for (int n : frontier) {
        const ConnTreeNode& node = m_pNodes[size_t(n)];
        const int count = left ? node.nLeftCount : node.nRightCount;
        const int first = left ? node.nFirstLeft : node.nFirstRight;
        for (int i = 0; i < count; ++i)
            if (next.empty() || next.back() < first + i) next.push_back(first + i);
    }
}

// Measures from the lowest start to the highest end, gaps included: runs 10-12 and 18-20 give 11.
// An empty frontier leaves maxWidth as it is.
void CConnTree::Measure(const std::vector<int>& frontier, int& maxWidth) const {
    int lo = 0, hi = 0;
    bool any = false;
    for (int n : frontier) {
        const ConnTreeNode& node = m_pNodes[size_t(n)];
        lo = any ? std::min(lo, node.nStart) : node.nStart;
        hi = any ? std::max(hi, node.nEnd) : node.nEnd;
        any = true;
    }
    if (any) maxWidth = std::max(maxWidth, hi - lo + 1);
}

// After each step the frontier holds all nodes of column c reachable from a. The walk never turns
// back, so two nodes joined only by a detour, or lying in the same column, answer 0.
int CConnTree::WalkConnected(int a, int b, bool left) {
    const int used = NodeCount();
    if (a < 0 || b < 0 || a >= used || b >= used) return 0;
    const int ca = ColumnOf(a), cb = ColumnOf(b);
    if (left ? cb >= ca : cb <= ca) return 0;
    m_frontier.assign(1, a);
    for (int c = ca; c != cb;) {
        Expand(m_frontier, left, m_next);
        m_frontier.swap(m_next);
        if (m_frontier.empty()) return 0;
        c += left ? -1 : 1;
    }
    return std::find(m_frontier.begin(), m_frontier.end(), b) != m_frontier.end() ? 1 : 0;
}

int CConnTree::IsLeftConnected(int a, int b) { return WalkConnected(a, b, true); }
int CConnTree::IsRightConnected(int a, int b) { return WalkConnected(a, b, false); }

int CConnTree::IsConnected(int a, int b) {
    const int used = NodeCount();
    if (a < 0 || b < 0 || a >= used || b >= used) return 0;
    const int ca = ColumnOf(a), cb = ColumnOf(b);
    if (ca < cb) return IsRightConnected(a, b) || IsLeftConnected(b, a) ? 1 : 0;
    if (ca > cb) return IsLeftConnected(a, b) || IsRightConnected(b, a) ? 1 : 0;
    return 0;
}

// The walk from a towards b's column measures the widest ink met; when it does not reach b, a
// walk back from b finds how far b's side reaches, and gap ends as the number of columns that
// neither walk reached.
int CConnTree::WalkConnected2(int a, int b, bool left, int& maxWidth, int& gap) {
    const int used = NodeCount();
    // Bad indices and nodes on the wrong side leave with these values, so a gap of 0 alone does
    // not mean connected.
    maxWidth = 1;
    gap = 0;
    if (a < 0 || b < 0 || a >= used || b >= used) return 0;
    const int ca = ColumnOf(a), cb = ColumnOf(b);
    const int sign = left ? 1 : -1;  // distance of a column from b's, counted towards a
    if (sign * (ca - cb) <= 0) return 0;
    gap = sign * (ca - cb);
    m_frontier.assign(1, a);
    int c = ca;
    for (;;) {
        // Going left from column 10 to b in column 4, a walk that dies after column 8 leaves gap
        // at 4.
        gap = std::min(gap, sign * (c - cb));
        Measure(m_frontier, maxWidth);
        if (c == cb) {
            if (std::find(m_frontier.begin(), m_frontier.end(), b) != m_frontier.end()) return 1;
            break;
        }
        Expand(m_frontier, left, m_next);
        m_frontier.swap(m_next);
        if (m_frontier.empty()) break;
        c -= sign;
    }
    // Continuing that example, the walk back from b starts in column 4 and lowers gap to 3; if it
    // also reaches column 5 and then dies, gap ends at 2, for columns 6 and 7. A gap of 0 means
    // b's column was reached but not b, and nothing is left to search.
    if (gap > 0) {
        const int g0 = gap;
        m_frontier.assign(1, b);
        c = cb;
        for (int step = 0; step < g0 && !m_frontier.empty(); ++step) {
            gap = std::min(gap, g0 - sign * (c - cb) - 1);
            Measure(m_frontier, maxWidth);
            if (step + 1 == g0) break;
            Expand(m_frontier, !left, m_next);
            m_frontier.swap(m_next);
            c += sign;
        }
    }
    return 0;
}

int CConnTree::IsLeftConnected2(int a, int b, int& maxWidth, int& gap) {
    return WalkConnected2(a, b, true, maxWidth, gap);
}
int CConnTree::IsRightConnected2(int a, int b, int& maxWidth, int& gap) {
    return WalkConnected2(a, b, false, maxWidth, gap);
}

// Bad indices or a shared column return 0 without writing maxWidth and gap, so the caller must set
// them beforehand.
int CConnTree::IsConnected2(int a, int b, int& maxWidth, int& gap) {
    const int used = NodeCount();
    if (a < 0 || b < 0 || a >= used || b >= used) return 0;
    const int ca = ColumnOf(a), cb = ColumnOf(b);
    if (ca < cb) return IsRightConnected2(a, b, maxWidth, gap);
    if (ca > cb) return IsLeftConnected2(a, b, maxWidth, gap);
    return 0;
}

// Each node not yet visited starts a component, and the shared visited table keeps it from being
// found twice. The count is set only at the end, so a failed run leaves it 0.
int CConnTree::GetAllConnComps() {
    const int used = NodeCount();
    if (used <= 0) return -1;
    m_pComponents.clear();
    m_nComponentCount = 0;
    try {
        m_pVisited.assign(size_t(used), 0);
        m_pComponents.reserve(1000);
        for (int n = 0; n < used; ++n) {
            if (m_pVisited[size_t(n)]) continue;
            ConnComponentStruct comp;
            if (GetConnComp(comp, n, m_pVisited.data()) != 0) return -2;
            if (m_pComponents.size() == m_pComponents.capacity())
                m_pComponents.reserve(m_pComponents.size() + 1000);
            m_pComponents.push_back(comp);
        }
        m_pComponents.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    m_nComponentCount = int(m_pComponents.size());
    return 0;
}

// Depth-first search with an explicit stack: each round enters one unvisited neighbour of the top
// node, or pops it when there is none. Nodes are marked before they are pushed, so none enters
// twice and the reserved capacity suffices. The caller's visited table needs a byte per node and
// is not cleared here.
int CConnTree::GetConnComp(ConnComponentStruct& comp, int start, uint8_t* visited) {
    const int used = NodeCount();
    if (start < 0 || start >= used || visited == nullptr) return -1;
    try {
        if (m_pStack.capacity() < size_t(used)) m_pStack.reserve(size_t(used));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const ConnTreeNode& s = m_pNodes[size_t(start)];
    comp.nStartNode = start;
    // The start node's run is not added: a start run 5-9 with one neighbour 6-8 gives 3, and a
    // lone node gives 0.
    comp.nPixels = 0;
    comp.nMinPos = comp.nMaxPos = s.Pos();
    comp.nMinOffset = s.nCoreStart;
    comp.nMaxOffset = s.nCoreEnd;
    m_pStack.clear();
    visited[start] = 1;
    m_pStack.push_back(start);
    while (!m_pStack.empty()) {
        const ConnTreeNode& top = m_pNodes[size_t(m_pStack.back())];
        int found = -1;
        for (int i = 0; i < top.nLeftCount && found < 0; ++i)
            if (!visited[top.nFirstLeft + i]) found = top.nFirstLeft + i;
        for (int i = 0; i < top.nRightCount && found < 0; ++i)
            if (!visited[top.nFirstRight + i]) found = top.nFirstRight + i;
        if (found < 0) {
            m_pStack.pop_back();
            continue;
        }
        const ConnTreeNode& n = m_pNodes[size_t(found)];
        comp.nMinPos = std::min<int64_t>(comp.nMinPos, n.Pos());
        comp.nMaxPos = std::max<int64_t>(comp.nMaxPos, n.Pos());
        comp.nMinOffset = std::min<int64_t>(comp.nMinOffset, n.nCoreStart);
        comp.nMaxOffset = std::max<int64_t>(comp.nMaxOffset, n.nCoreEnd);
        comp.nPixels += n.nEnd - n.nStart + 1;
        visited[found] = 1;
        m_pStack.push_back(found);
    }
    return 0;
}

int CConnTree::GetConnComp(ConnComponentStruct& comp, int start) {
    std::vector<uint8_t> visited;
    try {
        visited.assign(size_t(std::max(NodeCount(), 0)), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return GetConnComp(comp, start, visited.data());
}

// Reads only nStartNode from comp and leaves the record unchanged. The indices come in visiting
// order, start node first, not sorted. A bad start or lack of memory gives a null pointer with
// count 0.
int* CConnTree::GetConnComp(ConnComponentStruct& comp, int* count) {
    if (count) *count = 0;
    std::vector<uint8_t> visited;
    std::vector<int> members;
    const int used = NodeCount();
    const int start = comp.nStartNode;
    if (start < 0 || start >= used) return nullptr;
    try {
        visited.assign(size_t(used), 0);
        std::vector<int> stack{start};
        visited[size_t(start)] = 1;
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            members.push_back(n);
            const ConnTreeNode& node = m_pNodes[size_t(n)];
            for (int i = 0; i < node.nLeftCount; ++i)
                if (!visited[size_t(node.nFirstLeft + i)]) {
                    // Marked when pushed rather than when popped, so a node reachable from several
                    // members is listed once.
                    visited[size_t(node.nFirstLeft + i)] = 1;
                    stack.push_back(node.nFirstLeft + i);
                }
            for (int i = 0; i < node.nRightCount; ++i)
                if (!visited[size_t(node.nFirstRight + i)]) {
                    visited[size_t(node.nFirstRight + i)] = 1;
                    stack.push_back(node.nFirstRight + i);
                }
        }
        int* out = new int[members.size()];
        std::copy(members.begin(), members.end(), out);
        if (count) *count = int(members.size());
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace libRURuzuKernal
