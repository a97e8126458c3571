// Anchors positioned during the flow, and keywords found in a line's recognised text.
//
//   CLocateAnchorProcess  positions the anchors a located rectangle names (LocateAnchors never
//                         moves a positioned anchor; RelocateAnchors moves one that a keyword
//                         positioned before), and converts an anchor rule to pixels.
//   CKeyWordProcess       finds a line's keywords (a gap, a text, a character size, a text with a
//                         size) among its character results and positions the anchors that hang
//                         on them; on lines of type-2 regions (ActiveAnchor) it also recognises
//                         that the text belongs to another template line of the region.
//
// Side codes: 1 left, 2 right, 3 top, 4 bottom, 5 vertical centre, 6 horizontal centre.  An anchor
// rule whose nAnchorIndex is not a position of the anchor list is skipped.  A position p lies in
// an anchor's range unless nMinPos >= 0 and p < nMinPos, or nMaxPos >= 0 and p > nMaxPos.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/Line.h"
#include "kernel/template/LocateAnchor.h"
#include "kernel/template/RecogResult.h"
#include "kernel/template/Region.h"

namespace libRURuzuKernal {

// The anchor named by a rule, or null when the index is not a position of the list.
CAnchor* AnchorAt(std::vector<CAnchor>& anchors, int index);
// Whether p lies inside the anchor's range.
bool InAnchorRange(const CAnchor& anchor, int64_t p);
// The rectangle's side by side code; false for a code outside 1 to 6.
bool RectSide(const tagRECT& rect, int side, int64_t& value);

class CLocateAnchorProcess {
public:
    // 0 at least one named anchor was positioned or had a position; 2 at the first rule with a
    // side code outside 1 to 6 (later rules are not looked at); 3 otherwise.
    int LocateAnchors(const std::vector<CLocateAnchor>& rules, const tagRECT& rect, std::vector<CAnchor>& anchors);
    // As LocateAnchors, but an anchor positioned by an earlier keyword (m_nRelocateStart >= 0) is
    // moved to the new position when that is in its range; every anchor positioned or moved here
    // records start.
    int RelocateAnchors(const std::vector<CLocateAnchor>& rules, int start, int previousStart, const tagRECT& rect,
                        std::vector<CAnchor>& anchors);
    // nDisToAnchor by height for side codes 3, 4, 5 and by width for 1, 2, 6; 1.
    static int Convert(CLocateAnchor& rule, int width, int height);
};

class CKeyWordProcess {
public:
    // Bounds by width and height, and every anchor rule of the keyword; 1.
    static int Convert(CKeyWord& keyword, int width, int height);
    // 0 found (start and end character indices of the line), 1 not found or no such keyword
    // (start = end = -1).
    int FindKeyWord(CLine& line, int index, int& start, int& end);
    // The keyword's text as an unbroken run of results from index from on: 0 found, 1 not.
    int FindKeyWordContent(const std::vector<_OCR_RESULT>& results, const CKeyWord& keyword, int from, int& start,
                           int& end);
    // 0 when the rectangle of results start .. end fits the keyword's size bounds, else 1.
    int FindKeyWordPos(const std::vector<_OCR_RESULT>& results, const CKeyWord& keyword, int start, int end);
    // The first gap between neighbouring results whose width fits: 0 found, 1 not.
    int FindSpacePos(const std::vector<_OCR_RESULT>& results, const CKeyWord& keyword, int& start, int& end);
    // The number of the line's keywords found, with their starts, keyword indices and rectangles.
    int GetMatchNum(CLine& line, std::vector<int>& starts, std::vector<int>& keywords, std::vector<tagRECT>& rects);
    // Positions the vertical anchors of line k from the mean top and bottom of rects (positioned
    // anchors are overwritten): 1 when k is not a line of the region or rects is empty, else 0.
    int ActiveLineAnchor(CRegion& region, int k, const std::vector<tagRECT>& rects, std::vector<CAnchor>& anchors);
    // Moves anchors by the keywords found in line k's text (possibly those of another line of the
    // region); false when no keyword was found or k is not a line of the region.
    bool ActiveAnchor(CRegion& region, int k, std::vector<CAnchor>& anchors);
    // Positions the anchors of every keyword of the line that is found; 0.
    int ConfirmKeyWordInfo(CLine& line, std::vector<CAnchor>& anchors);
};

}  // namespace libRURuzuKernal
