/*
 * Labels the black components of a rectangle in a 1-bit row table and keeps them as blocks for
 * noise deletion to work on. Each completed labelling adds its records to m_Blocks without
 * clearing it, so earlier blocks stay until Destroy. Noise deletion judges only stored blocks, so
 * labelling has to come first.
 */
#include "imagelib/components/ConnectRC.h"

#include <algorithm>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/RunLabeller.h"

void ConnectRC::Destroy() { m_Blocks.RemoveAll(); }

void ConnectRC::CalcConnectComponent() {
    components::CRunLabeller labeller;
    labeller.Label(m_ppRows, m_rcAnalyse, components::CRunLabeller::Bottom::OnePastRow);
    labeller.AppendTo(m_Blocks, true);
}

int ConnectRC::IsHaveBigBlock(int maxPixels) {
    components::CRunLabeller labeller;
    // Labelling stops at the first component over the limit. A negative maxPixels means no limit,
    // so the answer is then 0.
    if (!labeller.Label(m_ppRows, m_rcAnalyse, components::CRunLabeller::Bottom::OnePastRow, maxPixels)) {
        m_Blocks.RemoveAll();
        return 1;
    }
    labeller.AppendTo(m_Blocks, false);
    return 0;
}

int ConnectRC::DeleteNoise(int size, int mode) {
    for (int i = 0; i < m_Blocks.GetSize(); ++i) {
        CBlock& block = m_Blocks[i];
        const int width = static_cast<int>(block.m_rect.right - block.m_rect.left);
        const int height = static_cast<int>(block.m_rect.bottom - block.m_rect.top);
        // With size 5, mode 0 removes a 4 x 4 block but keeps 4 x 5; mode 1 keeps 5 x 5 but
        // removes 6 x 2.
        const bool remove = (mode == 0 && width < size && height < size) ||
                            (mode == 1 && (width > size || height > size));
        if (!remove) continue;
        // Only marked here, so the loop's indices stay valid until the single sweep after it.
        block.m_nAttrib = kBlockRemoved;
        SetBlock(block, 0);
    }
    RemoveBlock(&m_Blocks, kBlockRemoved);
    return 1;
}

int ConnectRC::SetBlock(CBlock block, unsigned char /*unused*/) {
    if (!m_ppRows) return 1;
    const int64_t left = std::max(block.m_rect.left, m_rcAnalyse.left);
    const int64_t right = std::min(block.m_rect.right, m_rcAnalyse.right);
    const int64_t top = std::max(block.m_rect.top, m_rcAnalyse.top);
    const int64_t bottom = std::min(block.m_rect.bottom, m_rcAnalyse.bottom);
    for (int64_t y = top; y < bottom && left < right; ++y) {
        binrow::PaintSpan(m_ppRows[y], static_cast<int>(left), static_cast<int>(right), false);
    }
    return 1;
}

void ConnectRC::RemoveBlock(CSimpleArrayLocal<CBlock>* blocks, int attribute) {
    if (blocks) blocks->RemoveAttrib(attribute);
}

void ConnectRC::DeleteBlackEdge(unsigned char** /*rows*/, tagRECT /*rect*/) {}

int ConnectRC::CheckReverse(CSimpleArrayLocal<CBlock>& /*blocks*/, unsigned char** /*rows*/) { return 1; }

int ConnectRC::CalcConnectComponentForReverse(tagRECT& /*rect*/, unsigned char** /*rows*/) { return 1; }
