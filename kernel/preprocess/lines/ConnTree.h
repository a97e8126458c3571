// CConnTree: the dark runs of one detection strip, column by column, each linked to the runs of
// the neighbouring columns whose cores overlap or touch its own.
//
// Nodes are taken from a free list refilled 5000 at a time and never returned, so the nodes of a
// column are consecutive indices and the links of a node to a neighbouring column are a count
// and the first of a consecutive range.  A column head is -2 before the column is added and -1
// for a column added without runs.  Columns must be added once each, in increasing position.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/preprocess/lines/LineRecords.h"

namespace libRURuzuKernal {

struct ConnTreeNode {
    int32_t nLeftCount = 0;
    int32_t nFirstLeft = -1;
    int32_t nRightCount = 0;
    int32_t nFirstRight = -1;
    int32_t nNextInColumn = -1;
    int32_t nPrevFree = -1;
    uint32_t nPosFlags = 0;  // position in the low 29 bits; kNodeLeftOut marks chain ends and wide nodes
    int32_t nStart = 0;
    int32_t nEnd = 0;
    int32_t nCoreStart = 0;
    int32_t nCoreEnd = 0;
    uint8_t byBackground = 255;
    uint8_t byDarkest = 0;

    int Pos() const { return int(nPosFlags & 0x1FFFFFFFu); }
    int Centre() const { return (nCoreStart + nCoreEnd) / 2; }
};

// Bits 30 and 31 of nPosFlags: the node takes no part in fits and distances.
constexpr uint32_t kNodeLeftOut = 0xC0000000u;

struct ConnComponentStruct {
    int32_t nStartNode = -1;
    int32_t nPixels = 0;  // run lengths of the nodes reached after the start node
    int64_t nMinPos = 0;
    int64_t nMinOffset = 0;
    int64_t nMaxPos = 0;
    int64_t nMaxOffset = 0;
};

class CConnTree {
public:
    static constexpr int kNodeBlock = 5000;

    CConnTree() = default;
    ~CConnTree() { FreeMem(); }
    CConnTree(const CConnTree&) = delete;
    CConnTree& operator=(const CConnTree&) = delete;

    int FreeMem();
    // 1 when ready; 0 for an inverted strip, a direction other than 0 / 1, or no memory.
    int Initialize(tagRECT strip);
    int AllocNewNodes();
    // 0, or -1 when pos lies outside the tree.
    int AddNewCol(const LineValleyStruct* runs, int count, int pos);
    int CopyValley(const LineValleyStruct* runs, int count);
    // 0; -1 column outside the tree; -2 column without nodes.
    int MakeLeftConn(int column);
    int MakeRightConn(int column);

    int IsLeftConnected(int a, int b);
    int IsRightConnected(int a, int b);
    int IsConnected(int a, int b);
    int IsLeftConnected2(int a, int b, int& maxWidth, int& gap);
    int IsRightConnected2(int a, int b, int& maxWidth, int& gap);
    int IsConnected2(int a, int b, int& maxWidth, int& gap);

    int GetLeftMostX() const { return m_nLeftMostPos; }
    int GetAllConnComps();
    int GetConnComp(ConnComponentStruct& comp, int start, uint8_t* visited);
    int GetConnComp(ConnComponentStruct& comp, int start);
    // The node indices of comp's component, newly allocated (delete[]), length in count.
    int* GetConnComp(ConnComponentStruct& comp, int* count);

    // Read access for the detector.
    int Direction() const { return m_nDirection; }
    void SetDirection(int direction) { m_nDirection = direction; }
    const tagRECT& Rect() const { return m_rcTree; }
    int ColumnCount() const { return m_nColumnCount; }
    int FirstPos() const { return m_nFirstPos; }
    int NodeCount() const { return m_nFreeHead < 0 ? 0 : m_nFreeHead; }
    int NodeCapacity() const { return m_nNodeCapacity; }
    int ColumnHead(int column) const;  // -2 outside the tree
    int ColumnOf(int node) const { return m_pNodes[node].Pos() - m_nFirstPos; }
    const ConnTreeNode& Node(int i) const { return m_pNodes[i]; }
    ConnTreeNode& Node(int i) { return m_pNodes[i]; }
    int ComponentCount() const { return m_nComponentCount; }
    const std::vector<ConnComponentStruct>& Components() const { return m_pComponents; }

private:
    // One step of a walk: the union of the left (right) neighbours of frontier, in column order.
    void Expand(const std::vector<int>& frontier, bool left, std::vector<int>& next) const;
    void Measure(const std::vector<int>& frontier, int& maxWidth) const;
    int WalkConnected(int a, int b, bool left);
    int WalkConnected2(int a, int b, bool left, int& maxWidth, int& gap);

    int m_nDirection = -1;
    tagRECT m_rcTree{};
    int m_nColumnCount = 0;
    std::vector<int32_t> m_pColumnHead;
    int m_nFreeHead = -1;
    int m_nNodeCapacity = 0;
    int m_nLeftMostPos = 0x1fffffff;
    int m_nFirstPos = 0;
    std::vector<ConnTreeNode> m_pNodes;
    std::vector<uint8_t> m_pVisited;
    std::vector<int32_t> m_pStack;
    std::vector<ConnComponentStruct> m_pComponents;
    int m_nComponentCount = 0;
    // Walk frontiers, sized by the columns they hold (never a fixed table).
    std::vector<int> m_frontier, m_next;
};

}  // namespace libRURuzuKernal
