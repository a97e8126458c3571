/*
 * Labels the black components of a 1-bit image and erases them again by flood fill. Analyse
 * collects records in m_ConnectBlocks, and EraseBlock passes a record's seed to
 * ForEachPtInConnectRgn, which clears the region in the source. Records are not updated when
 * pixels change.
 */
#include "imagelib/components/ConnectAnalyzer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/RunLabeller.h"
#include "imagelib/components/ScanlineFill.h"

// The rectangle takes the image size at construction; Analyse clips it again on each call.
CConnectAnalyzer::CConnectAnalyzer(CRawImage* source) : CImageAnalyzer(source) {
    if (source) {
        m_rcAnalyse.right = source->m_nWidth;
        m_rcAnalyse.bottom = source->m_nHeight;
    }
}

CConnectAnalyzer::~CConnectAnalyzer() = default;

bool CConnectAnalyzer::HasPixels() const {
    return HasUsablePixels(m_pSource, 1);
}

// The bounds tests come first because IsBlack reads the row unchecked.
bool CConnectAnalyzer::SeedUsable(const tagPOINT& seed) const {
    if (!HasPixels()) return false;
    if (seed.x < 0 || seed.y < 0 || seed.x >= m_pSource->m_nWidth || seed.y >= m_pSource->m_nHeight) return false;
    return binrow::IsBlack(m_pSource->m_ppRows[seed.y], static_cast<int>(seed.x));
}

int CConnectAnalyzer::Analyse(void* /*result*/) {
    if (!HasPixels()) return 0;
    // The rectangle is clipped to the image: pixels outside it do not exist.
    tagRECT rect;
    rect.left = std::max<int64_t>(m_rcAnalyse.left, 0);
    rect.top = std::max<int64_t>(m_rcAnalyse.top, 0);
    rect.right = std::min<int64_t>(m_rcAnalyse.right, m_pSource->m_nWidth);
    rect.bottom = std::min<int64_t>(m_rcAnalyse.bottom, m_pSource->m_nHeight);
    components::CRunLabeller labeller;
    // With rect.bottom 100, a component reaching row 99 reports bottom 99, not 100.
    labeller.Label(m_pSource->m_ppRows, rect, components::CRunLabeller::Bottom::ClampToLastRow);
    // Records are added behind those already present, so call Destroy first when a fresh list is
    // wanted.
    return labeller.AppendTo(m_ConnectBlocks, true) ? 1 : 0;
}

void CConnectAnalyzer::Destroy() { m_ConnectBlocks.RemoveAll(); }

void CConnectAnalyzer::RemoveBlock(CSimpleArrayLocal<CBlockConnect>* blocks, int attribute) {
    if (blocks) blocks->RemoveAttrib(attribute);
}

int CConnectAnalyzer::SetBin2LineColor(int row, int from, int to, int colour) {
    if (!HasPixels() || row < 0 || row >= m_pSource->m_nHeight) return 0;
    const int width = m_pSource->m_nWidth;
    // A span wholly right of the image stays empty rather than painting the last column.
    from = std::clamp(from, 0, width);
    // At width 100, a span from 120 to 130 becomes 100 to 100 and is rejected below.
    to = std::clamp(to, 0, width);
    if (from >= to) return 0;
    binrow::PaintSpan(m_pSource->m_ppRows[row], from, to, colour != 0);
    return 1;
}

int CConnectAnalyzer::ForEachPtInConnectRgn(tagPOINT seed, int eight, ConnectPointCallback callback, void* user) {
    if (!SeedUsable(seed)) return 0;
    const int width = m_pSource->m_nWidth;
    const int height = m_pSource->m_nHeight;
    int index = 0;
    // The seed is known to be black, so the fill, which paints the opposite value, clears the
    // region. The index runs on across runs, numbering the pixels from 0 in visiting order.
    binrow::ScanlineFill(m_pSource->m_ppRows, width, height, static_cast<int>(seed.x), static_cast<int>(seed.y),
                         eight != 0, [&](int first, int end, int y) {
                             if (!callback) return;
                             for (int i = first; i < end; ++i) callback(index++, i, y, user);
                         });
    return 1;
}

int CConnectAnalyzer::EraseBlock(int index) {
    if (!m_ConnectBlocks.IsValidIndex(index)) return 0;
    const CBlockConnect& block = m_ConnectBlocks[index];
    tagPOINT seed;
    seed.x = block.m_nSeedX;
    seed.y = block.m_nSeedY;
    // Records describe 8-connected components, so a 4-connected fill could leave parts joined only
    // diagonally. The record itself stays in the array.
    ForEachPtInConnectRgn(seed, 1, nullptr, nullptr);
    return 1;
}
