// CLineProcess: reads the text lines of a region once line locating has given every template
// line a rectangle.  Each line's pending recognition items are read in descending nProcessOrder
// (whole-line deep-learning reading or located characters read one by one), the anchors that
// hang on the line are positioned from its located rectangle, and keywords confirm or relocate
// anchors.  A line that cannot be read is dropped when the region has more lines than its
// minimum: an optional line (bExist clear) is removed, a mandatory one takes the rectangle of its
// neighbour, on the assumption that locating found one line too many or assigned the rectangles
// one line off.  ProcessAllLine reads from the last line back to the first line anchored to the
// region's start (bStartOffset) and then forwards up to the first line anchored to its end
// (bEndOffset).
#pragma once

#include <map>
#include <vector>

#include "kernel/flow/Base.h"
#include "kernel/flow/KeyWordProcess.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/template/Region.h"

namespace libRURuzuKernal {

class CLineProcess : public CBase {
public:
    // Reads all lines of the region; 0.
    int ProcessAllLine(CRegion& region, std::vector<CAnchor>& anchors);
    // Reads line k: 0 done, 2 the line rectangle is empty, 3 character locating failed on the
    // last item.
    int Process(CRegion& region, int k, std::vector<CAnchor>& anchors);
    // Positions the anchors named by line k from its located rectangle (never moving a positioned
    // anchor): 1 when k has no line or no located rectangle, else 0.
    int ConfirmLineAnchor(CRegion& region, int k, std::vector<CAnchor>& anchors);
    // Character locating only: 0 done or not to be read, 1 locating failed.
    int ProcessCharOnly(CRegion& region, int k, std::vector<CAnchor>& anchors);
    static int Convert(CLine& line, int width, int height);
    int SetDLRecogAttribute(std::map<int, int> attributes, int value);
    static int GetDistance(const tagPOINT& a, const tagPOINT& b);

    CLocateChar m_locateChar;
    CRecog m_recog;
    CRecogUnitProcess m_recogUnitProcess;
    CKeyWordProcess m_keyWordProcess;
    CLocateAnchorProcess m_locateAnchorProcess;
    std::map<int, int> m_mapDLAttribute;
    int m_nCurDLAttribute = 1;
    int m_nGpuID = 0;

private:
    // Drops line k looking forwards (or backwards); true when a template line was removed.
    bool DropLine(CRegion& region, int k, bool forwards);
    bool KeywordAnchorsAllSet(const CLine& line, std::vector<CAnchor>& anchors) const;
};

}  // namespace libRURuzuKernal
