// ConnectRC: the plain labeller over a table of 1-bit rows and a rectangle, with noise deletion
// and a test for an oversized component.  It labels exactly as CConnectAnalyzer does except
// that every record's bottom is one past its last row.  The caller fills m_ppRows and
// m_rcAnalyse (inside the image) before labelling.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/components/Block.h"

class ConnectRC {
public:
    ConnectRC() = default;
    ~ConnectRC() = default;
    ConnectRC(const ConnectRC&) = delete;
    ConnectRC& operator=(const ConnectRC&) = delete;

    // Frees the blocks.
    void Destroy();

    // Labels the rectangle of the rows and appends one block per component (attribute 6).
    void CalcConnectComponent();

    // 1 as soon as some component has more than maxPixels black pixels (the blocks are then
    // freed); 0 otherwise, the blocks then holding every record made (attribute 0 for the
    // components, 7 for the records merged into earlier ones).
    int IsHaveBigBlock(int maxPixels);

    // Removes the blocks narrower and lower than size (mode 0) or wider or higher than size
    // (mode 1), painting their rectangles white; any other mode removes nothing.  1.
    int DeleteNoise(int size, int mode);

    // Paints the block's rectangle, clipped to the labelled rectangle, white.  1.
    int SetBlock(CBlock block, unsigned char unused);

    // Drops every block whose attribute equals attribute, keeping the order of the others.
    static void RemoveBlock(CSimpleArrayLocal<CBlock>* blocks, int attribute);

    // Kept for callers of the original interface; they do nothing.
    void DeleteBlackEdge(unsigned char** rows, tagRECT rect);
    int CheckReverse(CSimpleArrayLocal<CBlock>& blocks, unsigned char** rows);
    int CalcConnectComponentForReverse(tagRECT& rect, unsigned char** rows);

    unsigned char** m_ppRows = nullptr;
    tagRECT m_rcAnalyse;
    CSimpleArrayLocal<CBlock> m_Blocks;
};
