// CIPImageTool: byte tables and projection helpers of the layout judge, and small statistics
// and drawing helpers of the card-kind locators and the image-processing object.
//
// 1-bit rows: pixel x is bit 7 - x % 8 of byte x / 8, and 1 is black.  The tables, indexed by
// such a byte, are built by the first CIPImageTool constructed (or by InitBits):
//   m_LeftBlank      clear bits above the highest set bit (blank pixels at the byte's left)
//   m_RightBlank     clear bits below the lowest set bit (blank pixels at the byte's right)
//   m_NumOfBlackDot  set bits
// and the masks, indexed by x % 8: m_mask1 the pixel's bit, m_mask0 all other bits, m_lmask the
// pixel and those after it, m_rmask the pixels before it.
//
// Projections (right and bottom exclusive):
//   HGetProjInfo  per row of the rectangle: {black pixels, first black column, last black
//                 column + 1}, or {0, left, left} for a blank row
//   VGetProjInfo  per column: {black pixels, first black row, last black row}, or {0, top, top},
//                 counting one row beyond the rectangle on each side (clamped to the image)
// Both do nothing for a rectangle outside the image; callers pass zeroed entries.
//
// Drawing colours hold red in bits 0-7, green in 8-15 and blue in 16-23; drawing turns the
// image into 24 bits first.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

struct ZQ_PROJINFO {
    int count = 0;
    int start = 0;
    int end = 0;
};

class CIPImageTool {
public:
    CIPImageTool();
    ~CIPImageTool() = default;

    static void InitBits();

    static void HGetProjInfo(CRawImage& image, ZQ_PROJINFO* entries, tagRECT* rect);
    static void VGetProjInfo(unsigned char** rows, int width, int height, ZQ_PROJINFO* entries, tagRECT* rect);
    // Mean count of the entries start..end with a positive count (0 when end < start).
    static int GetAverageProjEx(int start, int end, const ZQ_PROJINFO* entries);
    // Mean count of all entries start..end (0 when end < start).
    static int GetAverageProj(int start, int end, const ZQ_PROJINFO* entries);

    // Grey mean and standard deviation of the region; outputs unset for an empty region.
    static void HistogramAnalysis(unsigned char** rows, int x, int y, int width, int height, float* mean,
                                  float* deviation);
    static float HistogramAnalysisAverage(unsigned char** rows, int x, int y, int width, int height);
    // Mean and variance of columns x0..x1 of one row, when x1 > x0 (outputs unset otherwise).
    static void LineAnalysis(unsigned char** rows, int row, int x0, int x1, float* mean, float* variance);
    static float LineAnalysisAverage(unsigned char** rows, int row, int x0, int x1);

    // Border of the rectangle; nothing drawn for a negative coordinate; the corner at (right,
    // bottom) is left.
    static void DrawRegionBorder(CRawImage& image, tagRECT rect, unsigned long colour);
    // A three-pixel-wide line; the end with the larger coordinate along the scanned axis is left.
    static void DrawLine(CRawImage& image, tagPOINT from, tagPOINT to, unsigned long colour);

    // Column i of the image painted at row max(H - 1 - histogram[i], 0), down to the bottom when
    // fill is non-zero; nothing for an empty histogram or one with more bins than columns.
    static void DrawHistogram(const std::vector<int>& histogram, CRawImage& image, unsigned long colour, int fill);

    // Left edge, then right edge.
    static bool CompareCcInfo(const tagRECT& a, const tagRECT& b);
    // A rectangle wholly above another first; rectangles sharing rows as by CompareCcInfo.
    static bool CompareCcInfoMutilines(const tagRECT& a, const tagRECT& b);

    static unsigned char m_LeftBlank[256];
    static unsigned char m_RightBlank[256];
    static unsigned char m_NumOfBlackDot[256];
    static bool bInitBits;
    static const unsigned char m_mask1[8];
    static const unsigned char m_mask0[8];
    static const unsigned char m_lmask[8];
    static const unsigned char m_rmask[8];
};

// CIPJudgeLayMode: whether the text of a card image runs horizontally (0) or vertically (1).
// The black-pixel projections of the card's character-like components along rows and along
// columns decide when they differ clearly; otherwise the image whose text lines are more
// numerous, as given or turned a quarter turn clockwise, does.
class CIPJudgeLayMode {
public:
    CIPJudgeLayMode() = default;
    ~CIPJudgeLayMode() = default;

    // 0 horizontal, 1 vertical; never fails (an image without characters gives 0).
    int JudgeLayMode(const CRawImage& image);
    // Copies entries first..last, sorts the copy by CompareProjInfo and averages the sorted
    // positions from..to with GetAverageProjEx.
    static int GetSortResult(const ZQ_PROJINFO* entries, int first, int last, int from, int to);
    static bool CompareProjInfo(ZQ_PROJINFO a, ZQ_PROJINFO b);
};
