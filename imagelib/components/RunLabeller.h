// The raster labeller shared by CConnectAnalyzer and ConnectRC.
//
// One pass over the rows of a rectangle: each row is cut into horizontal black runs, read 64
// pixels at a time; a run joins the components of the previous row's runs that overlap it or
// touch it diagonally (8-connectivity).  A run that meets no component starts a new record, so
// records are created in raster order of their first pixel, which becomes the seed.  When a run
// meets two components, the earlier record survives: it takes the union of both rectangles and
// the sum of both counts, and the later one is marked merged (attribute 7).  Merged records are
// found through a union-find forest, so a merge costs no rewriting of labels.
//
// Memory is the run lists of two rows and the records: never a label image.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/components/Block.h"

namespace components {

class CRunLabeller {
public:
    struct Record {
        int64_t left, top, right, bottom;
        int64_t pixels;
        int seedX, seedY;
        int parent;  // the record itself while it is a live component
        unsigned char attrib;
    };

    // Bottom of the rows touched: y + 1, or clamped to the rectangle's last row (the analyser's
    // convention: a component reaching the last row reports bottom = rectangle bottom - 1).
    enum class Bottom { OnePastRow, ClampToLastRow };

    // Labels columns rect.left .. rect.right - 1 of rows rect.top .. rect.bottom - 1; the caller
    // guarantees the rectangle lies inside the rows.  Returns false as soon as a component has
    // more than maxPixels pixels (negative: no limit).
    bool Label(unsigned char* const* rows, const tagRECT& rect, Bottom bottom, int64_t maxPixels = -1);

    const std::vector<Record>& Records() const { return m_records; }

    // Appends the records to an array: with compact, only the live components (attribute 6);
    // otherwise every record made, live ones with attribute 0 and merged ones with 7.
    // False when the array cannot grow (it is then unchanged).
    template <typename T>
    bool AppendTo(CSimpleArrayLocal<T>& array, bool compact) const {
        int count = 0;
        for (const Record& r : m_records) count += (!compact || r.attrib != kBlockMerged) ? 1 : 0;
        if (!array.Reserve(count)) return false;
        for (const Record& r : m_records) {
            if (compact && r.attrib == kBlockMerged) continue;
            T& block = array.m_aT[array.m_nSize++];
            block = T();
            block.m_rect.left = r.left;
            block.m_rect.top = r.top;
            block.m_rect.right = r.right;
            block.m_rect.bottom = r.bottom;
            block.m_nPixelCount = static_cast<int>(std::min<int64_t>(r.pixels, INT_MAX));
            block.m_nAttrib = compact ? kBlockFound : r.attrib;
            block.m_nSeedX = r.seedX;
            block.m_nSeedY = r.seedY;
        }
        return true;
    }

private:
    struct Run {
        int start;
        int end;
        int label;
    };

    int Find(int label);
    static void ExtractRuns(const unsigned char* row, int left, int right, std::vector<Run>& runs);

    std::vector<Record> m_records;
    std::vector<Run> m_previous;
    std::vector<Run> m_current;
};

}  // namespace components
