// CImageTool: the small image measurements the recognition flow shares.
//
//   Grey statistics (8-bit pixels)    HistogramAnalysis[Ex], HistogramAnalysisAverage[Ex],
//                                     LineAnalysis, LineAnalysisAverage[Ex], GrayAnalysisForColor
//                                     (24-bit); an empty block leaves the outputs untouched.
//   Projections (1-bit images)        HGetProjInfo (one entry per row of a rectangle),
//                                     VGetProjInfo (one per column, searched one row beyond the
//                                     rectangle above and below), GetAverageProj[Ex].  Entry k
//                                     describes row top + k (column left + k).  A rectangle outside
//                                     the image writes nothing.
//   Connected components              GetConnectedComponent (own flood fill inside a region; boxes
//                                     one-based relative to the region, right and bottom the last
//                                     column and row), GetConnectedComponentRawImage,
//                                     GetConnectedComponentEx (image-wide, boxes of the component
//                                     analyser: right one past), GetAccurentVecPos, EraseBlackRect.
//   Text lines from character boxes   CalWordLinePos, CalCurTextLine, IsValidNNC.
//   Drawing on 24-bit images          DrawRegionBorder, DrawLine.
//
// 1-bit rows hold the leftmost pixel in the most significant bit; a set bit is black.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/template/LocateInfo.h"

namespace libRURuzuKernal {

// One entry of a projection: black pixels, first black position, last black position (one past
// the last column for rows, the last row itself for columns).
struct ZQ_PROJINFO {
    int nCount = 0;
    int nStart = 0;
    int nEnd = 0;
};

// Fractions of bright pixels (a byte above 100) per channel of a 24-bit block.
struct _CheckPointResult {
    int nReserved = 0;
    float fFirst = 0.f;
    float fSecond = 0.f;
    float fThird = 0.f;
};

class CImageTool {
public:
    CImageTool() = default;

    // Byte tables of 1-bit rows: white pixels before the first black one, after the last black
    // one (0 for an empty byte), and black pixels per byte value.
    static const std::array<unsigned char, 256> m_LeftBlank;
    static const std::array<unsigned char, 256> m_RightBlank;
    static const std::array<unsigned char, 256> m_NumOfBlackDot;
    // m_lmask[k]: pixels k .. 7 of a byte; m_rmask[k]: pixels 0 .. k - 1; m_mask1[k]: pixel k;
    // m_mask0[k]: all but pixel k.
    static const unsigned char m_lmask[8];
    static const unsigned char m_rmask[8];
    static const unsigned char m_mask1[8];
    static const unsigned char m_mask0[8];

    // ---- grey statistics ----------------------------------------------------------------------
    void HistogramAnalysis(unsigned char** rows, int x, int y, int w, int h, float& mean, float& sd) const;
    void HistogramAnalysisEx(const unsigned char* buffer, int x, int y, int w, int h, int stride, float& mean,
                             float& sd) const;
    void HistogramAnalysisAverage(unsigned char** rows, int x, int y, int w, int h, float& mean) const;
    void HistogramAnalysisAverageEx(const unsigned char* buffer, int x, int y, int w, int h, int stride,
                                    float& mean) const;
    // Over rows[row][x1 .. x2], both ends included, when x1 < x2; var is the variance (no root).
    void LineAnalysis(unsigned char** rows, int row, int x1, int x2, float& mean, float& var) const;
    void LineAnalysisAverage(unsigned char** rows, int row, int x1, int x2, float& mean) const;
    void LineAnalysisAverageEx(const unsigned char* buffer, int row, int x1, int x2, int stride, float& mean) const;
    void GrayAnalysisForColor(unsigned char** rows, int x, int y, int w, int h, _CheckPointResult& result) const;

    // ---- projections of 1-bit images -----------------------------------------------------------
    void HGetProjInfo(const CRawImage& image, ZQ_PROJINFO* proj, const tagRECT* rect) const;
    void VGetProjInfo(unsigned char** rows, int width, int height, ZQ_PROJINFO* proj, const tagRECT* rect) const;
    int GetAverageProj(int first, int last, const ZQ_PROJINFO* proj) const;
    int GetAverageProjEx(int first, int last, const ZQ_PROJINFO* proj) const;

    // ---- connected components ------------------------------------------------------------------
    // Components of at least 5 pixels inside region (4-connected, or 8-connected when
    // connectivity is 2) into info.vecRect; false for an empty region (nothing changes).
    bool GetConnectedComponent(CLocateInfo& info, const CRawImage& image, tagRECT region, const bool& unsorted,
                               int connectivity) const;
    int GetConnectedComponentRawImage(CLocateInfo& info, CRawImage& image) const;
    int GetConnectedComponentEx(CLocateInfo& info, CRawImage& image, tagRECT unusedRect, const bool& unsorted,
                                int unused) const;
    int GetConnectedComponentEx(CRawImage& image, tagRECT unusedRect, std::vector<tagRECT>& out, int keepAll) const;
    int GetAccurentVecPos(CRawImage& image, std::vector<tagRECT>& boxes) const;
    // Removes from a 1-bit image the pixels of the component whose bounding box is exactly r.
    void EraseBlackRect(CRawImage& image, tagRECT r) const;
    // The same for several boxes at once, in one pass over the image.
    void EraseBlackRects(CRawImage& image, const std::vector<tagRECT>& rects) const;

    // ---- text lines from character boxes -------------------------------------------------------
    int CalWordLinePos(const CRawImage& image, const std::vector<tagRECT>& boxes, std::vector<tagRECT>& lines) const;
    int CalWordLinePos(double* profile, int n, int width, std::vector<tagRECT>& lines) const;
    bool CalCurTextLine(tagRECT& area, std::vector<tagRECT>& boxes, std::vector<std::vector<tagRECT>>& lines) const;
    static bool IsValidNNC(const tagRECT& a, const tagRECT& b);

    static bool CompareCcInfo(const tagRECT& a, const tagRECT& b);
    static bool CompareCcInfoMutilines(const tagRECT& a, const tagRECT& b);
    static bool sort_x(const tagRECT& a, const tagRECT& b);
    static int mid(int a, int b, int c);

    // ---- drawing on 24-bit images --------------------------------------------------------------
    void DrawRegionBorder(CRawImage& image, tagRECT r, unsigned long colour) const;
    void DrawRegionBorder(CRawImage& image, const std::vector<tagPOINT>& points, unsigned long colour) const;
    void DrawLine(CRawImage& image, tagPOINT p1, tagPOINT p2, unsigned long colour) const;

private:
    // The box filter shared by GetConnectedComponentEx and GetAccurentVecPos.
    static bool KeepBox(const tagRECT& box, int width, int height);
};

}  // namespace libRURuzuKernal
