// CInpaint_: removal of ruling lines, underlines and dotted guide lines from the images of one
// text line or field (an 8-bit grey image and its 1-bit binary image of the same size), and
// Telea's fast-marching inpainting that repaints the grey pixels under what was removed.
//
//   eraseLines         lines erased from the binary image only (mode 2: the name-field road)
//   inpaintGrayImage   lines erased from the binary image, their pixels repainted in the grey one
//   eraseNoiseInpaint  every black pixel repainted in the grey image, a new binary image from
//                      the difference
//
// Lines are found by CFrameLine; the strokes of the text that a line runs through are spared
// (the line is marked 5) when the line mostly crosses narrow characters.  The class keeps no
// state between calls; every entry call answers false and leaves the outputs untouched for
// inputs without pixels or of different sizes.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/preprocess/lines/InpaintData.h"

namespace libRURuzuKernal {

class CFrameLine;

bool sort_rect(const tagRECT& a, const tagRECT& b);

struct Scalar4 {
    double v[4] = {0, 0, 0, 0};
};
Scalar4 initScalar(double a, double b, double c, double d);

class CInpaint_ {
public:
    using ByteMat = CImgDataRURuzu<unsigned char>;
    using IntMat = CImgDataRURuzu<int>;
    using FloatMat = CImgDataRURuzu<float>;
    using Rects = std::vector<tagRECT>;
    using RectGroups = std::vector<std::vector<tagRECT>>;

    bool eraseLines(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin, int mode, bool bDotLine);
    bool inpaintGrayImage(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin, bool bDotLine);
    bool eraseNoiseInpaint(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin);

    bool getComponent(CRawImage& bin, Rects& comps);
    bool getTextLines(CRawImage& bin, const Rects& comps, Rects& lines, RectGroups& groups, int minHeight);
    int calTextLinePos(const double* profile, int n, int width, Rects& lines);
    bool setEraseLine(CFrameLine& frame, const Rects& lines, RectGroups& groups);
    bool eraseLineForDPName(CRawImage& greyOfBin, CRawImage& bin, CFrameLine& frame, Rects& comps, const Rects& lines,
                            const RectGroups& groups);
    bool setEraseLineForDPName(CFrameLine& frame, tagRECT textLine, int minLength);
    bool getContour(CRawImage& greyOfBin, CRawImage& bin, tagRECT textLine, const Rects& comps);
    bool eraseSmallNoise(CRawImage& bin, const Rects& comps, tagRECT textLine);
    bool EraseDotLine(CRawImage& bin, const Rects& comps, const RectGroups& groups, int maxHalfHeight,
                      int maxHalfWidth);
    void FilterGauss(std::vector<int>& out, const std::vector<int>& in, float sigma);
    bool makeLine(const Rects& rects, float& a, float& b, float& c);
    static int mid(int a, int b, int c);

    // Fast-marching inpainting: dst (holding the image) is repainted where mask is non-zero; src
    // gives only the size.  False when there is nothing to inpaint (dst untouched).
    bool process(ByteMat& src, ByteMat& mask, ByteMat& dst, int radius);
    static float fastMarching_solve(int r1, int c1, int r2, int c2, const ByteMat& flags, const FloatMat& T);
    bool calcFMM(ByteMat& flags, FloatMat& T, CPriorityQueueFloat_& queue, bool negate);
    bool teleaInpaintFMM(ByteMat& flags, FloatMat& T, ByteMat& dst, int radius, CPriorityQueueFloat_& queue);

    static bool dilate(const ByteMat& src, ByteMat& dst, const IntMat& element, tagPOINT anchor);
    static void DilateSquare(const ByteMat& src, ByteMat& dst, int radius);
    static bool subMat(const ByteMat& a, const ByteMat& b, ByteMat& out);
    static bool setStructuringElement(IntMat& element, int anchorX, int anchorY, int shape);
    static void setBorder1Uchar(ByteMat& m, unsigned char value);
    static void copyMaskBorder1Uchar(const ByteMat& src, ByteMat& dst);
    static bool transRawimageToImgData(const CRawImage& image, ByteMat& m);

private:
    bool StartRoad(CRawImage& grey, CRawImage& bin, CRawImage& outGrey, CRawImage& outBin, CFrameLine& frame,
                   bool bDotLine, bool spareVerticals, int minHeight, Rects& comps, Rects& lines, RectGroups& groups);
    bool EraseUnspared(CFrameLine& frame, const Rects& lines, RectGroups& groups);
    template <typename Masked>
    bool InpaintWhere(const CRawImage& grey, ByteMat& dst, Masked masked);
    static float ArrivalTime(int r, int c, const ByteMat& flags, const FloatMat& T);
};

}  // namespace libRURuzuKernal
