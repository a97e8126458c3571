// The text layout analyser: finds the text lines of a 1-bit image region.
//
// The black connected components (blocks) of the area are labelled, the page's character sizes
// are learned from a size histogram, fragments are merged, every block is linked to its nearest
// neighbour on each side, weak links are cut, and the linked chains become horizontal and
// vertical candidate lines.  `m_vecLines` then holds the horizontal lines, the vertical lines and
// one single-block line (type 6) for every block that joined no line.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace libIPLayout {

// The analyser's growable array of trivially copyable records (malloc/realloc/free storage).
template <typename T>
class CSimpleArrayTH {
    static_assert(std::is_trivially_copyable<T>::value, "records are moved with realloc");

public:
    // Allocates nothing; the first Insert takes room for at least initSize elements.
    explicit CSimpleArrayTH(int growBy = 1024, int initSize = 1024) : m_nGrowBy(growBy), m_nInitSize(initSize) {}
    ~CSimpleArrayTH() { RemoveAll(); }
    // The array owns m_pData and frees it in its destructor, so a member-wise copy would free the
    // same storage twice.
    CSimpleArrayTH(const CSimpleArrayTH&) = delete;
    CSimpleArrayTH& operator=(const CSimpleArrayTH&) = delete;

    int GetSize() const { return m_nCount; }
    // No bounds check. The reference goes stale as soon as an Insert moves the storage, so copy an
    // element that is needed across an Add.
    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }
    T* GetData() { return m_pData; }

    // Inserts n elements copied from src at pos; pos, or -1 (array unchanged) without storage.
    int Insert(int pos, const T* src, int n) {
        // pos may equal m_nCount, which appends; src must not point into this array, because
        // Reserve may move the storage before the copy is made.
        if (n < 0 || pos < 0 || pos > m_nCount) return -1;
        if (!Reserve(n)) return -1;
        // The ranges may overlap, hence memmove: with 5 elements, pos 2 and n 3, elements 2 to 4
        // move to 5 to 7 before the new ones fill 2 to 4.
        std::memmove(m_pData + pos + n, m_pData + pos, sizeof(T) * static_cast<size_t>(m_nCount - pos));
        std::memcpy(m_pData + pos, src, sizeof(T) * static_cast<size_t>(n));
        m_nCount += n;
        return pos;
    }
    int Add(const T& item) { return Insert(m_nCount, &item, 1); }

    // Keeps the elements for which keep(element) holds, in order.
    template <typename Pred>
    void RemoveIfNot(Pred keep) {
        int n = 0;
        for (int i = 0; i < m_nCount; ++i)
            if (keep(m_pData[i])) m_pData[n++] = m_pData[i];
        m_nCount = n;
        // An array that ends up empty gives its storage back, so the next Insert starts again from
        // m_nInitSize.
        if (m_nCount == 0) RemoveAll();
    }
    void RemoveAll() {
        std::free(m_pData);
        m_pData = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
    }

    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nGrowBy;
    int m_nInitSize;
    T* m_pData = nullptr;

private:
    // Makes room for n more elements. With growBy 1024 and initSize 10240 the first Add reserves
    // 10240 elements and the 10241st raises that to 11264; a larger request gets exactly what it
    // needs. The sums are 64-bit so that they cannot wrap before the INT32_MAX test.
    bool Reserve(int n) {
        int64_t need = static_cast<int64_t>(m_nCount) + n;
        if (need <= m_nCapacity) return true;
        int64_t cap = std::max<int64_t>(static_cast<int64_t>(m_nCapacity) + m_nGrowBy, need);
        if (!m_pData) cap = std::max<int64_t>(cap, m_nInitSize);
        if (cap > INT32_MAX) return false;
        // The result goes to a separate pointer first: when realloc fails, the old storage is
        // still valid and still owned by m_pData.
        void* p = std::realloc(m_pData, sizeof(T) * static_cast<size_t>(cap));
        if (!p) return false;
        m_pData = static_cast<T*>(p);
        m_nCapacity = static_cast<int>(cap);
        return true;
    }
};

// nIndex is a position in the block array, held in 16 bits; this is why CollectBlocks refuses more
// than kMaxLayoutBlocks blocks. Removing or reordering blocks makes stored indices stale.
struct NEIGHBOR_LINK {
    int16_t nIndex;
    int16_t nGap;
    int16_t nAlign;
    float fCost;
};

// An empty slot: every field with all bits set.
inline void ClearLink(NEIGHBOR_LINK& l) {
    l.nIndex = -1;
    l.nGap = -1;
    l.nAlign = -1;
    // As an IEEE float this pattern is a NaN, which compares unequal even to itself; test nIndex
    // for -1 to recognise an empty slot, not fCost.
    const uint32_t allBits = 0xffffffffu;
    std::memcpy(&l.fCost, &allBits, sizeof(l.fCost));
}

// One block (connected component) of the analyser.
struct CBlock {
    tagRECT rcBlock;
    // Pixels of the component, capped at INT32_MAX; for blocks from CalcConnectComponentForReverse
    // these are white pixels of the image.
    int nPixelCount;
    // Codes from SetAttribute2: 0 discard, 1 or 2 oversized, 6 ordinary, 7 small both ways, 8
    // thin, 9 flat. Process3LineTable uses 3, and CheckReverse uses 7, as marks for blocks about
    // to be removed, so a code has its final meaning only after CollectBlocks has finished.
    unsigned char byAttr;
    // Likeness to a character from 0 to 100, written by CalcBlockConf; it depends on the peak list
    // in force at that moment.
    int nConf;
    NEIGHBOR_LINK link[4];  // 0 left, 1 top, 2 right, 3 bottom
};

// pMembers is a bare pointer because CSimpleArrayTH takes trivially copyable records. The array
// moves and frees the records without touching what pMembers points to, so its storage needs
// separate handling when a record is dropped.
struct CCandLine {
    tagRECT rcCand;
    int* pMembers;
    int nMembers;
    float fAspect;
    float fMeanSize;
    float fGapRatio;
    float fAlignRatio;
    float fMeanCost;
    float fConf;
};

// Holds a vector, so it is not trivially copyable and must live in a std::vector; CSimpleArrayTH
// would reject it at compile time.
struct TextLineInfo {
    tagRECT rcLine;
    unsigned char byLineType = 0;
    std::vector<tagRECT> vecCharRect;
    float fConf = 0;
};

struct LINE_BOX {
    tagRECT rcBox;
    unsigned char byType;
    int nReserved;
};

struct CTextRowInfo {
    std::vector<TextLineInfo> vecLines;
    tagRECT rcRow;
    int nRowHeight = 0;
    unsigned char byRowState = 4;
    NEIGHBOR_LINK link[4];
};

struct CCN_LINE {
    std::vector<tagRECT> vecRects;
};

struct LINE_CELLS {
    std::vector<tagRECT> vecCells;
};

// Largest number of blocks the 16-bit neighbour indices can address.
constexpr int kMaxLayoutBlocks = 32767;
// Room of a candidate line's member array.
constexpr int kMaxCandMembers = 2000;
// Size of m_nChunkLabel. GroupingChunks and InitTagImage both stop at this count, so they cannot
// index past the table.
constexpr int kMaxChunks = 3000;

// Declared here only by name: FragmentPass takes a reference to a vector of it, which needs no
// full definition.
struct SweepEvent;

class CAutoLayout {
public:
    CAutoLayout();
    ~CAutoLayout();
    // The object owns malloc storage through raw pointers such as m_pPeaks and m_pTagImage, so
    // copies are ruled out.
    CAutoLayout(const CAutoLayout&) = delete;
    CAutoLayout& operator=(const CAutoLayout&) = delete;

    void SetLayoutAtttib(bool bHorLines, bool bVerLines) {
        m_bHorLines = bHorLines;
        m_bVerLines = bVerLines;
    }
    // Takes effect at the next block collection. A block is erased only when it is below both
    // limits, so a long thin stroke survives.
    void EnableErasingSmallBlock(int nMinWidth, int nMinHeight, bool bEnable) {
        m_nEraseMinWidth = nMinWidth;
        m_nEraseMinHeight = nMinHeight;
        m_bEraseSmall = bEnable;
    }
    int Analyze(CRawImage& image, tagRECT rcArea, int nDpi);
    int AnalyzeTextLine(unsigned char** ppRows, int nWidth, int nHeight, tagRECT rcArea, int nDpi);
    void FreeArraryMemory();
    // Without a tag image InOneChunk answers true for any rectangle, so dropping it switches the
    // chunk separation off.
    int FreeTagImage();

    // Blocks: labelling, size statistics, attributes.
    int CalcConnectComponent1(tagRECT rc, CSimpleArrayTH<CBlock>& blocks);
    int CalcConnectComponent(tagRECT rc, CSimpleArrayTH<CBlock>& blocks);
    static void RemoveBlock(CSimpleArrayTH<CBlock>& blocks, int code);
    int GetAllBlock3(tagRECT rc, bool bTable);
    int GetAllBlock2(tagRECT rc, bool bTable);
    void EraseSmallBlock();
    int CalcConnectComponentForReverse(tagRECT rc);
    int CheckReverse();
    bool IsReverse();
    // n is the number of blocks before the reverse blocks are appended; only those first n can be
    // marked for removal.
    int ChangeBlockArray(int i, int n);
    void ReverseArea(int i);
    int PeakValue();
    int LineHeightAnalysis();
    int SetAttribute2(CBlock& block, bool unused);
    int SetAttribute(CBlock& block);
    void CalcBlockConf(CSimpleArrayTH<CBlock>& blocks);
    float CalcRectConf(const tagRECT& rc) const;
    void Process3LineTable();
    void GroupingChunks(CSimpleArrayTH<CBlock>& chunks);
    int InitTagImage(int w, int h, CSimpleArrayTH<CBlock>& chunks);
    void GetPixel(const unsigned char* tag, int x, int y, int* out) const;
    bool TestOnBound(const tagRECT& rc, CSimpleArrayTH<CBlock>& unused) const;

    std::vector<TextLineInfo> m_vecLines;
    CSimpleArrayTH<CBlock> m_arrBlocks{1024, 10240};
    CSimpleArrayTH<LINE_BOX> m_arrLineBoxes{1024, 1024};
    // Scratch space of CheckReverse, emptied after each candidate area so that the blocks of one
    // area do not count for the next.
    CSimpleArrayTH<CBlock> m_arrReverseBlocks{1024, 1024};
    CSimpleArrayTH<CBlock> m_arrChunks{1024, 1024};
    // Borrowed from the caller and not freed here. ReverseArea writes through these pointers, so
    // an analysis with m_bReverseCheck set can change the caller's pixels.
    unsigned char** m_ppRows = nullptr;
    // The small and big sizes bound what AttributeOf takes for an ordinary block.
    // LineHeightAnalysis may open them to INT32_MIN and INT32_MAX, so arithmetic on them must be
    // 64-bit.
    int m_nSmallSize = 0;
    int m_nBigSize = 0;
    int m_nPeakSize = 0;
    // The peak sizes in ascending order, m_nPeakCount of them; malloc storage that StoreSizes
    // replaces as a whole.
    int* m_pPeaks = nullptr;
    int m_nPeakCount = 0;
    bool m_bReverseCheck = false;
    // Two byte rows for each image row, the high bytes of the tags and then the low bytes. Null
    // stands for one chunk everywhere.
    unsigned char* m_pTagImage = nullptr;
    int m_nTagWidth = 0;
    int m_nTagHeight = 0;
    // Set from the dpi at the start of an analysis, but OneSizeOnly may lower it when a page has
    // only tiny blocks; later steps see the lowered value.
    int m_nMinCharSize = 10;
    int m_nMaxCharSize = 250;
    int m_nChunkLabel[kMaxChunks] = {};
    // Highest label in use after GroupingChunks; -100 means that there are no chunks.
    int m_nMaxChunkLabel = -100;
    int m_nContentCode = 0;
    unsigned char* m_pHorUsed = nullptr;
    unsigned char* m_pVerUsed = nullptr;
    bool m_bVerLines = true;
    bool m_bHorLines = true;
    CSimpleArrayTH<CCandLine> m_arrHorCand{1024, 1024};
    CSimpleArrayTH<CCandLine> m_arrVerCand{1024, 1024};
    float m_fSkew = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    std::vector<TextLineInfo> m_vecOverHeight;
    std::vector<CTextRowInfo> m_vecRows;
    std::vector<int> m_vecRowProfile;
    bool m_bEraseSmall = false;
    int m_nEraseMinWidth = 0;
    int m_nEraseMinHeight = 0;

    // Merging, neighbour links, dotted content, link pruning.
    int MergeBlock1(CSimpleArrayTH<CBlock>& blocks);
    int MergeBlock2(CSimpleArrayTH<CBlock>& blocks);
    int MergeHoriOverlap(CSimpleArrayTH<CBlock>& blocks);
    int MergeBlock();
    int MergeContainment(CSimpleArrayTH<CBlock>& blocks);
    int CalcAllNeighbor(int mode);
    int RemoveSepLine();
    // Follows the links of one side from block through pieces coded 7 or code, widening rc and
    // appending their indices to list (count: its length).
    int MergeSepLine(int side, int code, tagRECT& rc, int block, int& count, std::vector<int>& list);
    int TryMergeHorz(int n, int b, const int* list, int s);
    int TryMergeVert(int n, int b, const int* list, int s);
    void CheckBlockNeighbor();
    bool CheckContent(int dir);
    // Direction 0 is tried first and wins with 1; direction 1 is tested only when it fails and
    // gives 2. The result is 0 when neither holds.
    int CheckContent() { return CheckContent(0) ? 1 : 2 * static_cast<int>(CheckContent(1)); }
    bool CheckBlackDot(const CBlock& block) const { return IsBlackDot(block); }
    bool CheckBlackDot(const CBlock& a, const CBlock& b, int dir) const;
    int AddBlackDotNeighbors(int i, std::vector<int>& list, int dir);
    int ProjectByCCN(std::vector<LINE_CELLS>& lines, int dir);
    int CalculateNNCS();

    // Candidate lines and output lines.
    int MergeLine2(std::vector<TextLineInfo>& lines);
    int MergeLineReal();
    int CreateCandLine();
    int AddAllNeighbors(int i, CSimpleArrayTH<int>& list, int dir);
    int AddCandLine(CSimpleArrayTH<CCandLine>& arr, CSimpleArrayTH<int>& list, unsigned char* used);
    void DelOnEdge();
    static void RemoveCandLine(CSimpleArrayTH<CCandLine>& arr);
    void MergeOverlappedCommon(CSimpleArrayTH<CCandLine>& A, CSimpleArrayTH<CCandLine>& B, int kind);
    void MergeAloneChar();
    void CalcConfidence(CCandLine& line, int dir);
    int DealConfusedLine();
    int DealOneConfusedLine(int j, int dir);
    int EstimateSkewByCandLine();
    int CalculateSkewByWordLines(std::vector<CCN_LINE>& lines, int horizontal);
    int GetCandLineAttr(int length, int thickness, int code) const;
    int CandLineToLine();
    void MergeOverlapped();
    void ResetBlockIndex();
    void CalcBoundRect(CSimpleArrayTH<int>& list, tagRECT& rc) const;
    bool TestOnCentre(const tagRECT& r1, const tagRECT& r2) const;

    // Text rows and character segmentation.
    int GetTextLine(CRawImage& image, tagRECT rcArea, int nDpi);
    int SegmentChars(CRawImage& image, tagRECT rcArea, int nDpi);
    int SplitOverHeightBolck();
    int Cluster2LineBase(std::vector<TextLineInfo>& lines);
    bool Cluster2Line(std::vector<TextLineInfo>& lines) { return !lines.empty(); }
    int MergeRowsInclude();
    int MergeRowInSameHeight();
    int MergeSmallBlocks();
    int MergeInRows();
    int CalcAllNeighbor(std::vector<CTextRowInfo>& rows);
    int MergeAndSplitNeighbor();
    int MergeOverHeightLine();
    int FormatOutput();
    static void UpdateEdge(std::vector<CTextRowInfo>& rows);
    int CalcHoriProj(std::vector<TextLineInfo>& lines);
    // The limit is in pixels and does not scale with the dpi; 15 x 15 is a dot, 16 x 3 is not.
    static bool IsDot(const TextLineInfo& line) {
        return line.rcLine.right - line.rcLine.left < 16 && line.rcLine.bottom - line.rcLine.top < 16;
    }
    static bool CompareVert(const TextLineInfo& a, const TextLineInfo& b);
    static bool CompareHori(const TextLineInfo& a, const TextLineInfo& b);
    static bool CompareTextRowInfoVert(const CTextRowInfo& a, const CTextRowInfo& b);
    static bool CompareTextRowInfoHori(const CTextRowInfo& a, const CTextRowInfo& b);

private:
    int PrepareAnalysis(unsigned char** ppRows, int nWidth, int nHeight, tagRECT& rcArea, int nDpi);
    template <typename Merge>
    int MergeRows(Merge shouldMerge);
    int Label(tagRECT rc, CSimpleArrayTH<CBlock>& blocks, bool characterFilter);
    int CollectBlocks(tagRECT rc, bool bTable, bool characterFilter);
    void StoreSizes(const std::vector<int>& peaks);
    bool OneSizeOnly(const std::vector<int>& hist, int L, int& first, int& last);
    bool InOneChunk(const tagRECT& rc) const;
    float ScoreOf(int64_t w, int64_t h) const;
    bool IsBlackDot(const CBlock& b) const;
    bool SameTagAtCentres(const tagRECT& a, const tagRECT& b, const tagRECT& c) const;
    template <typename Test>
    int MergePasses(CSimpleArrayTH<CBlock>& blocks, int stopGap, bool earlyStop, Test test);
    void FragmentPass(const std::vector<SweepEvent>& events, bool horizontal);
    void ResetLinks();
    void ReleaseCandidates();
};

// Width and height of a block rectangle, as 32-bit ints.
inline int RectW(const tagRECT& r) { return static_cast<int>(r.right - r.left); }
inline int RectH(const tagRECT& r) { return static_cast<int>(r.bottom - r.top); }

}  // namespace libIPLayout
