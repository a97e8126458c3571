#include "imagelib/clean/DotRemoval.h"

#include <algorithm>
#include <cstdlib>

#include "imagelib/clean/EraseRect.h"

namespace {

// Attribute codes of the decision pass; kBlockRemoved (11) marks a record merged into another.
constexpr unsigned char kSpeckRemoved = 0;
constexpr unsigned char kSpeckKept = 1;
constexpr unsigned char kBlockReserved = 12;  // records carrying it are never merged into
constexpr int kNoNeighbour = 9999;

int64_t Width(const CBlockConnect& b) { return b.m_rect.right - b.m_rect.left; }
int64_t Height(const CBlockConnect& b) { return b.m_rect.bottom - b.m_rect.top; }

bool MergesInto(const CBlockConnect& b) { return b.m_nAttrib != kBlockRemoved && b.m_nAttrib != kBlockReserved; }

// Record j joins record i: i takes the union of both rectangles and the sum of both counts.
void Merge(CBlockConnect& i, CBlockConnect& j) {
    i.m_rect.left = std::min(i.m_rect.left, j.m_rect.left);
    i.m_rect.top = std::min(i.m_rect.top, j.m_rect.top);
    i.m_rect.right = std::max(i.m_rect.right, j.m_rect.right);
    i.m_rect.bottom = std::max(i.m_rect.bottom, j.m_rect.bottom);
    i.m_nPixelCount += j.m_nPixelCount;
    j.m_nAttrib = kBlockRemoved;
}

// Runs merge passes until one merges nothing.  pairs(blocks, i) merges later records into
// record i and reports whether it merged any; merged records are dropped after each pass.
template <typename Pass>
void MergeUntilStable(CSimpleArrayLocal<CBlockConnect>& blocks, Pass pass) {
    for (;;) {
        bool merged = false;
        for (int i = 0; i < blocks.GetSize(); ++i) {
            if (MergesInto(blocks[i])) merged = pass(blocks, i) || merged;
        }
        if (!merged) return;
        CConnectAnalyzer::RemoveBlock(&blocks, kBlockRemoved);
    }
}

}  // namespace

int SortByBlockTopAscend(const void* first, const void* second) {
    const int a = static_cast<int>(static_cast<const CBlockConnect*>(first)->m_rect.top);
    const int b = static_cast<int>(static_cast<const CBlockConnect*>(second)->m_rect.top);
    return a > b ? 1 : (a < b ? -1 : 0);
}

CDeSpeckle::CDeSpeckle(CRawImage* source) : CImageProcessor(source), m_analyzer(source) {}

CDeSpeckle::~CDeSpeckle() { m_analyzer.Destroy(); }

void CDeSpeckle::SortRecords() {
    CSimpleArrayLocal<CBlockConnect>& blocks = m_analyzer.m_ConnectBlocks;
    if (blocks.GetSize() < 2) return;
    std::stable_sort(blocks.GetData(), blocks.GetData() + blocks.GetSize(),
                     [](const CBlockConnect& a, const CBlockConnect& b) { return SortByBlockTopAscend(&a, &b) < 0; });
}

// A record already merged in this pass is not merged a second time: its pixels are counted
// once, in the record that took it.

int CDeSpeckle::GetOverlapConn() {
    MergeUntilStable(m_analyzer.m_ConnectBlocks, [](CSimpleArrayLocal<CBlockConnect>& blocks, int i) {
        bool merged = false;
        for (int j = i + 1; j < blocks.GetSize() && blocks[j].m_rect.top < blocks[i].m_rect.bottom; ++j) {
            if (blocks[j].m_nAttrib == kBlockRemoved) continue;
            const tagRECT& a = blocks[i].m_rect;
            const tagRECT& b = blocks[j].m_rect;
            if (std::min(a.right, b.right) >= std::max(a.left, b.left)) {
                Merge(blocks[i], blocks[j]);
                merged = true;
            }
        }
        return merged;
    });
    return 1;
}

int CDeSpeckle::GetNearConn() {
    const int64_t u = m_nUnit;
    MergeUntilStable(m_analyzer.m_ConnectBlocks, [u](CSimpleArrayLocal<CBlockConnect>& blocks, int i) {
        if (blocks[i].m_nPixelCount < 3 * u) return false;
        bool merged = false;
        for (int j = i + 1; j < blocks.GetSize(); ++j) {
            if (blocks[j].m_nAttrib == kBlockRemoved || blocks[j].m_nPixelCount < 3 * u) continue;
            const tagRECT& a = blocks[i].m_rect;
            const tagRECT& b = blocks[j].m_rect;
            const bool aligned = std::llabs(a.left - b.left) < 2 * u || std::llabs(a.right - b.right) < 2 * u ||
                                 (a.left < b.left && a.right > b.right) || (a.left > b.left && a.right < b.right);
            const bool near = std::llabs(a.top - b.top) < 5 * u || std::llabs(a.bottom - b.bottom) < 5 * u ||
                              std::llabs(a.top - b.bottom) < 5 * u || std::llabs(a.bottom - b.top) < 5 * u;
            if (aligned && near) {
                Merge(blocks[i], blocks[j]);
                merged = true;
            }
        }
        return merged;
    });
    return 1;
}

// Decides one small record against the records around it (sorted by top).
bool CDeSpeckle::IsKept(int index) const {
    const CSimpleArrayLocal<CBlockConnect>& blocks = m_analyzer.m_ConnectBlocks;
    const int64_t u = m_nUnit;
    const CBlockConnect& p = blocks[index];
    const tagRECT& r = p.m_rect;
    const int64_t width = Width(p), height = Height(p), count = p.m_nPixelCount;

    // Gaps to the nearest text-sized neighbour on the left (m) and on the right (l) whose top or
    // bottom lines up with this record, or that spans it vertically.
    int64_t m = kNoNeighbour, l = kNoNeighbour;
    for (int k = 0; k < blocks.GetSize() && blocks[k].m_rect.top - r.top <= 33 * u; ++k) {
        const CBlockConnect& q = blocks[k];
        const bool textSized = (q.m_nPixelCount >= 17 * u || q.m_nAttrib == kSpeckKept) && Height(q) <= 50 * u &&
                               Width(q) <= 500 * u;
        const bool lined = std::llabs(r.top - q.m_rect.top) < 2 * u || std::llabs(r.bottom - q.m_rect.bottom) < 2 * u ||
                           (q.m_rect.top < r.top && r.bottom < q.m_rect.bottom);
        if (!textSized || !lined) continue;
        if (q.m_rect.right < r.left) m = std::min(m, r.left - q.m_rect.right);
        if (q.m_rect.left > r.right) l = std::min(l, q.m_rect.left - r.right);
    }

    const bool tiny = width <= u && height <= u;
    if (m < 20 * u && l < 20 * u) return true;  // a character between two text neighbours
    if (m < 10 * u && l == kNoNeighbour && !tiny && count > u) return true;
    if (l < 10 * u && m == kNoNeighbour && !tiny && count > u) return true;
    if (m < 10 * u && l >= 20 * u && l < 50 * u) return true;
    if (m > 20 * u && m < 50 * u && l < 10 * u) return true;
    if (m >= 20 * u && l >= 20 * u) return false;
    return !(count <= 13 * u && height <= 3 * u && width <= 3 * u);
}

int CDeSpeckle::DeleteNoise(CRawImage* dst) {
    m_nUnit = (m_pSource && m_pSource->m_nXDpi > 299) ? m_pSource->m_nXDpi / 100 : 2;
    m_removals.clear();
    if (!m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount != 1) return 0;
    m_analyzer.Destroy();
    if (!m_analyzer.Analyse(nullptr)) return 0;
    CSimpleArrayLocal<CBlockConnect>& blocks = m_analyzer.m_ConnectBlocks;
    if (blocks.GetSize() == 0) {
        m_analyzer.Destroy();
        return 1;
    }

    SortRecords();
    GetOverlapConn();
    SortRecords();
    GetNearConn();
    SortRecords();

    const int64_t u = m_nUnit;
    for (int i = 0; i < blocks.GetSize(); ++i) {
        CBlockConnect& block = blocks[i];
        if (Height(block) > 7 * u || Width(block) > 7 * u || IsKept(i)) {
            block.m_nAttrib = kSpeckKept;
            continue;
        }
        block.m_nAttrib = kSpeckRemoved;
        m_removals.push_back(block.m_rect);
    }
    m_analyzer.Destroy();
    if (m_removals.empty()) return 1;

    cleanerase::EraseRectsWhite(m_pSource, dst, m_removals);
    m_removals.clear();
    return 1;
}
