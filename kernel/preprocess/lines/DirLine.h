// CDirLine: the straight ruling lines of one direction (1 horizontal, 0 vertical) in a 1-, 8- or
// 24-bit image, and their erasure.
//
// A detection cuts the rectangle into strips of 400 offsets across the lines (overlapping by 20);
// every column of a strip becomes dark runs, runs of neighbouring columns are linked in one
// CConnTree per strip, the tree is cut into chains of one-to-one linked runs with least-squares
// fits, chains are joined into line records, and the records that are long, straight, thin and
// not made of character strokes become FormLineStruct lines (sorted by y1 for horizontal, x1 for
// vertical lines).  The erasers then repaint the runs of chosen lines: the background grey beside
// them (8 bits), white (24 bits) or cleared bits (1 bit).
//
//   DirLineDetect.cpp   strips, runs, trees, chains and their statistics, character size
//   DirLineJoin.cpp     chain joining, line selection and the later line operations
//   DirLineErase.cpp    erasers and pixel painters
//
// Inclusive rectangles: left..right and top..bottom are both part of a detection rectangle.
// Erasing needs a finished detection of the same object on the same image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/preprocess/lines/ConnTree.h"
#include "kernel/preprocess/lines/LineRecords.h"

namespace libRURuzuKernal {

class CDirLine {
public:
    static constexpr int kStripSize = 400;
    static constexpr int kStripOverlap = 20;

    CDirLine();
    ~CDirLine();
    CDirLine(const CDirLine&) = delete;
    CDirLine& operator=(const CDirLine&) = delete;

    int FreeMem();
    int SetDetectParams(int direction, const ParameterStruct& params);
    int SetDefaultDetectParams();

    // 0; -1 when the rectangle has no extent across the lines or a strip's tree cannot be built.
    int Detect(CRawImage& image, tagRECT rect);
    int Detect(CRawImage& image, tagRECT rect, int nStrips);

    int BuildConnTree(CRawImage& image, tagRECT strip);
    int CalTree();
    int ChainStatics(ChainStruct& chain);
    int GetAverCharWidth(int bLastStrip);
    CConnTree* GetAllConnComps(CRawImage& image, tagRECT rect);
    int InWhichTree(int chain) const;
    static double GetAngle(tagPOINT a, tagPOINT b);

    // Profiles and runs of one column or row; rows are the pixel row table of the image.
    static int GetColumnRunLength(unsigned char** rows, int bytesPerRow, int height, int x, int firstRow,
                                  int lastRow, LineValleyStruct* valleys, int bottomUp);
    static int GetRowRunLength(unsigned char** rows, int bytesPerRow, int height, int y, int firstX, int lastX,
                               LineValleyStruct* valleys, int bottomUp);
    static int ColRunLenSmooth(unsigned char** rows, int bytesPerRow, int height, int x, LineValleyStruct* valleys,
                               int& count);
    static int RowRunLenSmooth(unsigned char** rows, int bytesPerRow, int height, int y, LineValleyStruct* valleys,
                               int& count);
    static int AquireHorLineData(unsigned char** rows, int bytesPerRow, int height, int x, int firstRow, int lastRow,
                                 unsigned char* out, int bits, int channel, int bottomUp);
    static int AquireVerLineData(unsigned char** rows, int bytesPerRow, int height, int y, int firstX, int lastX,
                                 unsigned char* out, int bits, int channel, int bottomUp);
    static int ValleyDetect(const unsigned char* profile, int first, int last, LineValleyStruct* valleys,
                            std::vector<int>& scratch, int depth, int maxWidth);

    // Joining and selection.
    int MergeChains();
    int RightMerge(IntChainStruct* headLists, int* headBuckets, int& rec);
    int LeftMerge(IntChainStruct* tailLists, int* tailBuckets, int& rec);
    double ChainDistance(ChainsStruct& rec, ChainsStruct& cand, double limit);
    double ChainDistance(int rec, int chain, double limit);
    int PixelsBetween(ChainsStruct& rec, ChainStruct& chain, int& maxWidth);
    int AddChain(int& rec, int chain);
    int MergeChains(ChainsStruct& rec, ChainsStruct& other);
    int DeleteChains(int rec);
    int InWhichChains(int chain) const;
    int IsConnected(int a, int b);
    int IsConnected2(int a, int b, int& maxWidth, int& gap);
    int SortChainHead(IntChainStruct* lists, int* buckets);
    int SortChainTail(IntChainStruct* lists, int* buckets);
    int SortChainLen(int maxLen, IntChainStruct* lists, int* buckets);
    double ChainsQuality(ChainsStruct& rec);
    int IsStroke(CRawImage& image, ChainsStruct rec);
    int IsFormedByStroke(CRawImage& image, ChainsStruct rec);
    int SelectLines(CRawImage& image, int minLength, double minQuality, int maxWidth);
    int MergeLine(int target, int source, int bDelete);
    int DeleteSlantLine(double skew);
    int ChainsToFORMLINE(FormLineStruct& out, ChainsStruct& rec);
    int GetFirstLongLine(CRawImage& image, tagRECT rect, FormLineStruct& out, int bTopmost);
    double GetSkewAngle(CRawImage& image);
    void InitChains(ChainsStruct& rec, ChainStruct& chain, int index);

    // The fitted offset of a record at a position; the offset of a line at a position.
    static double RecordOffset(const ChainsStruct& rec, double pos);
    double LineOffset(const FormLineStruct& line, double pos) const;

    // Erasure.
    int EraseLine(CRawImage& image, tagRECT rect);
    int EraseCompleteLine(CRawImage& image, tagRECT rect);
    int EraseLineSeg(CRawImage& image, LineSegStruct seg, int line, int bSpareTouching);
    int EraseLine(CRawImage& image, int line);
    int EraseLine(CRawImage& image, templLineStruc* lines, int n, tagRECT rect);
    int EraseChain(CRawImage& image, int chain, int line, int bComplete, int type);
    int ErasePixelsInLineSeg(CRawImage& image, LineSegStruct seg, int width);
    int GetHorLineOverLapType(CRawImage& image, tagPOINT p1, tagPOINT p2, int width, int& up, int& down);
    int GetVerLineOverLapType(CRawImage& image, tagPOINT p1, tagPOINT p2, int width, int& left, int& right);
    int HorLineMask(CRawImage&, tagPOINT, tagPOINT, int, int, int) { return 0; }
    int VerLineMask(CRawImage&, tagPOINT, tagPOINT, int, int, int) { return 0; }
    int GetLeftBorder(int chain, int node, double offset, double width);
    int GetRightBorder(int chain, int node, double offset, double width);
    static int SetEraseThreshold(double width);
    static int SetLine(unsigned char** rows, int bytesPerRow, int height, int pos, int start, int count, int direction,
                       int bits, int fill, int bottomUp);

    // Pixel painters (row y is memory row y, or height - 1 - y with bottomUp).
    static int SetVerLineToGrayscale(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                     int value, int bottomUp);
    static int SetHorLineToGrayscale(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                     int value, int bottomUp);
    static int SetVerLineToColor(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 unsigned long colour, int bottomUp);
    static int SetHorLineToColor(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 unsigned long colour, int bottomUp);
    static int SetVerLineToBlack(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 int bottomUp);
    static int SetVerLineToWhite(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 int bottomUp);
    static int SetHorLineToBlack(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 int bottomUp);
    static int SetHorLineToWhite(unsigned char** rows, int bytesPerRow, int height, int x, int y, int count,
                                 int bottomUp);
    static int SetHorLineToWhite(unsigned char* row, int x, int unused, int count);

    // State read by the frame-line detector and the erasers.
    int m_nCharSizeAlong = 0;
    int m_nCharSizeAcross = 0;
    int m_nDirection = 1;
    tagRECT m_rcDetect{};
    int m_nLineCount = 0;
    std::vector<FormLineStruct> m_pLines;  // m_nLineCount entries are valid
    std::vector<uint8_t> m_pColumnMask;    // one byte per position; set by the caller before erasing
    int m_bParamsSet = 0;
    ParameterStruct m_params;
    std::vector<ChainsStruct> m_pLineRecs;  // m_nLineRecCount entries are valid
    int m_nChainCount = 0;
    std::vector<ChainStruct> m_pChains;     // m_nChainCount entries are valid
    int m_nLineRecCount = 0;
    int m_bSolidEdge = 0;
    int m_nAlongHist[128] = {};
    int m_nAcrossHist[128] = {};
    int m_nStripCount = 1;
    int m_nCurStrip = 0;
    std::vector<std::unique_ptr<CConnTree>> m_ppTrees;
    int m_nStripFirstChain = 0;
    std::vector<int> m_nStripChainEnd;  // chains after each strip (one entry per strip)

private:
    int MergeSide(IntChainStruct* lists, int* buckets, int& rec, bool right);
    int RunStrip(CRawImage& image, tagRECT strip, int index, bool lastStrip, bool checkCalTree);
    bool PrepareStrips(int count);
    tagRECT StripRect(const tagRECT& rect, int64_t lo, int64_t hi) const;
    tagRECT StandardStrip(const tagRECT& rect, int index) const;
    bool StripCount(const tagRECT& rect, int& count) const;
    CConnTree* CurrentTree();
    CConnTree* TreeOfChain(int chain);
    bool AppendChain(const ChainStruct& chain);
    bool AppendRecord(const ChainsStruct& rec);
    bool AppendLine(const FormLineStruct& line);
    void RemoveLine(int index);
    void RecordToLine(const ChainsStruct& rec, FormLineStruct& out) const;
    int ChainEraseNode(CRawImage& image, int chain, int line, int bComplete, int type);
    int BorderWalk(int chain, int node, double offset, double width, bool left);
    bool LineMeetsRect(const FormLineStruct& line, const tagRECT& rect) const;
    bool ChainMeetsRect(const ChainStruct& chain, const tagRECT& rect) const;
    bool IsGoodLine(const FormLineStruct& line) const;
    void EraseWholeLine(CRawImage& image, int line, const tagRECT* rect);
};

}  // namespace libRURuzuKernal
