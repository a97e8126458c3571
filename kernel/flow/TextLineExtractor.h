// CTextLineExtractor: text lines and their character boxes in a binary image, from its connected
// components alone.  Components of text height vote for their rows in a row profile (weight 1 at
// their centre row falling to 0 at their edges); the runs of the smoothed profile are the lines,
// which then collect the components that overlap them, drop boxes far from a straight line
// through their centres and grow to hold their boxes.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CTextLineExtractor {
public:
    // lines and, per line, its character boxes (sorted left to right); true.
    bool getTextLines(CRawImage& binary, std::vector<tagRECT>& lines, std::vector<std::vector<tagRECT>>& boxes,
                      int minH, int maxH);
    // The boxes of the 8-connected black components grown by one pixel (kept inside the image);
    // none when there are more than 20480 components.  1.
    int getComponent(CRawImage& image, std::vector<tagRECT>& out);
    // Runs of rows with profile above 0.5 as {0, first, width - 1, first row below 0.5}; a run
    // reaching the last row ends the search.  0.
    int calTextLinePos(const double* profile, int rows, int width, std::vector<tagRECT>& lines);
    // Least-squares line through the box centres (byBottom: through the bottoms): kind 1 with
    // y = a × x + b, kind 0 with x = a × y − b when the centres share one column; false for fewer
    // than three boxes or all boxes at one point.
    bool makeLine(const std::vector<tagRECT>& boxes, int byBottom, float& kind, float& b, float& a);
    static int mid3(int a, int b, int c);
    static bool sort_x(const tagRECT& a, const tagRECT& b);

private:
    // Sorts a line's boxes left to right, drops those far from the straight line through the
    // centres of the boxes near the mean centre row, and grows line to hold the rest.
    void KeepBoxesOnLine(std::vector<tagRECT>& list, tagRECT& line, int minH);
};

}  // namespace libRURuzuKernal
