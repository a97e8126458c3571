// CDeSpeckle: removes small isolated specks from a 1-bit image.
//
// The black components are labelled and sorted by their top edge; overlapping components are
// merged, then components stacked closely above one another in one column range (the parts of a
// broken character).  Every component within 7 units each way is then a candidate speck: it stays
// when it lies on a text line between, or close beside, text-sized neighbours whose tops or
// bottoms line up with it, and it is removed when it stands apart or is tiny.  A unit is one
// hundredth of an inch (the x resolution / 100), at least 2 pixels.  A removed component's
// rectangle is whitened, its right column and bottom row included, in the source and, when a
// destination is given, the result is also copied there.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"
#include "imagelib/components/ConnectAnalyzer.h"

// Orders component records by top edge (as a 32-bit integer), ascending: 1, -1 or 0.  Takes two
// pointers to CBlockConnect, so it also serves as a qsort comparison.
int SortByBlockTopAscend(const void* first, const void* second);

class CDeSpeckle : public CImageProcessor {
public:
    explicit CDeSpeckle(CRawImage* source);
    ~CDeSpeckle() override;

    // Kept for callers: the despeckling does not depend on it.
    void SetOption(int option) { m_nOption = option; }

    // Removes the specks.  0 when the source is not a 1-bit image with pixels; else 1 (dst is not
    // touched when nothing was removed).
    int DeleteNoise(CRawImage* dst);

    // Merge the analyser's records (overlapping ones, then close stacked ones) until a pass
    // merges nothing.  1.
    int GetOverlapConn();
    int GetNearConn();

    int ProcessTo(CRawImage* /*dst*/) override { return 1; }
    int Process() override { return 1; }

private:
    void SortRecords();
    bool IsKept(int index) const;

    std::vector<tagRECT> m_removals;
    int m_nOption = 0;
    CConnectAnalyzer m_analyzer;
    int m_nUnit = 2;
};
