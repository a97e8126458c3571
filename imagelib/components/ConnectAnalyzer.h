// CConnectAnalyzer: the labeller of the 8-connected black components of a 1-bit image, and the
// operations on one component.
//
//   Analyse                     labels the analysis rectangle and appends one CBlockConnect per
//                               component, in raster order of each component's first pixel
//   Destroy / RemoveBlock       free the records / drop the records carrying an attribute
//   ForEachPtInConnectRgn       flood fill from a seed that clears the region to white, visiting
//                               its pixels (EraseBlock erases a record's component this way)
//   ForEachPtInConnectRgnEdge   walks the outline of the component from a seed
//   GetObliquity                slope of a thin component from the centre line of its outline
//   SetBin2LineColor            paints a span of one row black or white
//
// Bottom convention: a component that reaches the last row of the analysis rectangle reports
// bottom = rectangle bottom - 1 instead of one past its last row (callers rely on it).
#pragma once

#include "imagelib/ImageProcessor.h"
#include "imagelib/components/Block.h"

// Called per visited pixel as callback(index, x, y, user); the result is ignored.
typedef int (*ConnectPointCallback)(int index, int x, int y, void* user);

class CConnectAnalyzer : public CImageAnalyzer {
public:
    explicit CConnectAnalyzer(CRawImage* source);
    ~CConnectAnalyzer() override;

    // Labels the analysis rectangle (clipped to the image) and appends its components to
    // m_ConnectBlocks.  1 on success; 0 when the source is not a 1-bit image with pixels or the
    // records cannot grow (the array is then untouched).  The argument is not used.
    int Analyse(void* result) override;

    // Frees the records; the analyser stays usable.
    void Destroy();

    // Drops every record whose attribute equals attribute, keeping the order of the others.
    static void RemoveBlock(CSimpleArrayLocal<CBlockConnect>* blocks, int attribute);

    // Flood fill from seed (8-connected when eight is non-zero, else 4-connected) that paints the
    // region white, calling callback(index, x, y, user) for each pixel when given.  0 when the
    // source is not a 1-bit image with pixels, the seed lies outside it or is white; else 1.
    int ForEachPtInConnectRgn(tagPOINT seed, int eight, ConnectPointCallback callback, void* user);

    // Walks the outline from the topmost black pixel above seed, calling callback(0, x, y, user)
    // per point until the start point is reported again; a lone start pixel is reported once.
    // The image is not changed.  0 under the fill's conditions, for a seed on the image border,
    // or when the walk falls into a loop that never passes the start again; else 1.
    int ForEachPtInConnectRgnEdge(tagPOINT seed, int unused, ConnectPointCallback callback, void* user);

    // Paints columns from .. to - 1 of row black (colour non-zero) or white, both clamped to
    // [0, width].  0 when the row is outside or the clamped span empty; else 1.
    int SetBin2LineColor(int row, int from, int to, int colour);

    // Clears the component of record index from the image.  0 for an index outside the records.
    int EraseBlock(int index);

    // Slope (dy per dx) of record index's component: a line fitted to the centre of every column
    // of its outline.  1 with slope written; 0 with slope untouched for an index outside the
    // records, a seed on the border or white, a lone pixel, a component thicker than a tenth of
    // its width, a degenerate fit, a fit whose intercept is negative (the residual is judged
    // relative to it), or a relative residual above tolerance.
    int GetObliquity(int index, double& slope, double tolerance);

    tagRECT m_rcAnalyse;
    CSimpleArrayLocal<CBlockConnect> m_ConnectBlocks;

private:
    bool HasPixels() const;
    bool SeedUsable(const tagPOINT& seed) const;
    bool OutlineSeedUsable(const tagPOINT& seed) const;
};
