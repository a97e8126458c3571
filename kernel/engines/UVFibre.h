// CUVFibre: counts security fibres, the short thin bright threads that show on a card under
// ultraviolet light.  A fibre is where a thin bright blob of the ultraviolet image's brightness
// channel (max of B, G, R) overlaps a pair of parallel edges of the same image, and where the
// infrared image shows no dark print.
//
// IsExistFibre (ultraviolet image, infrared image, type): both 24-bit and of the same size.  The
// band (20, 100, W - 20, H - 20) of both is searched:
//   blobs    pixels at or above min(240, p5 x mean brightness) form components; those with a
//            diagonal 19 .. 114, sides above 5 and fewer than p6 pixels per unit of diagonal
//            are kept (type 2: FilterCCFromVChannel must pass too)
//   edges    Canny (thresholds p1, p2) of the grey image, inverted (edges 0); its components with a
//            diagonal 19 .. 114 and sides above 5 whose crop shows two crossings with a gap below
//            p3 (IsAvailableRect), 1.8 .. 2.95 zero pixels per unit of diagonal, and 20 or fewer
//            infrared pixels below p4 (TextCheck)
//   blobs are confirmed by the edge crop the same way (type 2: unconditionally); every edge
//   candidate that overlaps a confirmed blob (type 1: any overlap; type 2: more than 0.3 x the
//   smaller area) adds the union box, in image coordinates, to the fibre list.
// Answer: the number of entries when at least p0, else 0 (the list cleared); -2 when the first
// call's type is neither 1 nor 2 (no parameter set is chosen then), when the images are not two
// 24-bit images of the same size larger than the band's margins, or when the edge image cannot
// be made.  The parameter set is chosen by the first call and kept; the type-2 steps
// (closing of the edge image, the blob profile, the area-share overlap) follow each call's type.
//
// The edges are the line and edge detectors' Canny (Canny_TEV, aperture 3, L1 gradient).
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CUVFibre {
public:
    struct Parameters {
        int nMinFibres;      // p0: least number of fibres for a positive answer
        int nCannyLow;       // p1
        int nCannyHigh;      // p2
        int nMaxEdgeGap;     // p3: bound on the gap between a fibre's two edges
        int nPrintLevel;     // p4: infrared grey level below which a pixel counts as print
        float fBlobFactor;   // p5: factor on the mean brightness giving the blob threshold
        float fMaxBlobDensity;  // p6: bound on a blob's pixels per unit of its diagonal
    };
    static constexpr Parameters kType1{2, 62, 78, 6, 120, 1.7f, 8.52f};
    static constexpr Parameters kType2{3, 160, 200, 15, 55, 1.5f, 9.38f};

    CUVFibre() = default;
    ~CUVFibre() = default;

    int IsExistFibre(CRawImage ultraviolet, CRawImage infrared, int type);
    // Writes the rectangle of fibre index when 0 <= index < count; otherwise nothing.
    void GetFibrePos(int index, int& left, int& top, int& right, int& bottom) const;
    // 1 when the set is chosen (now or before), 0 for a type other than 1 or 2.
    int InitParameters(int type);

    void GetCCFromVChannel(CRawImage image, std::vector<tagRECT>& rects, int type);
    bool FilterCCFromVChannel(CRawImage crop, tagRECT unused);
    bool IsAvailableRect(CRawImage crop);
    bool DiagonalDensity(CRawImage crop);
    bool TextCheck(CRawImage infrared, tagRECT rect);

    const std::vector<tagRECT>& Fibres() const { return m_vecRect; }
    const Parameters& Params() const { return m_params; }

private:
    std::vector<tagRECT> m_vecRect;
    Parameters m_params = kType1;
    bool m_bParamsChosen = false;
};

}  // namespace libRURuzuKernal
