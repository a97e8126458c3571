// CLocateLineProcess: finds the text lines of one located region with the settings of the
// region's CLocateLine: the two areas (rcEndArea for each line's ends, rcRowArea for the line
// rows, percent of the region work image until the first method converts them), the methods to
// try in order, and the limits of its locate info.  Lines are located in the region work image
// (imgLocate) and moved into document-image coordinates before they are handed to the template
// lines.
//
// The assignment of located lines to template lines (PostProcessLinePos) is virtual so a caller
// can replace it.
#pragma once

#include <vector>

#include "kernel/flow/Base.h"
#include "foundation/text/SequenceMatch.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/LocateLine.h"
#include "kernel/template/Region.h"

namespace libRURuzuKernal {

// a.left < b.left, or equal lefts and a.right < b.right.
bool CompareCcInfo(tagRECT a, tagRECT b);

class CLocateLineProcess : public CBase {
public:
    // The locate info, then the margins by width (left, right) and height (top, bottom); 1.
    static int Convert(CLocateLine& line, int width, int height);

    // Locates the region's lines with the flow's images, the ratio flag and the detected text
    // lines: 0 a method located the lines (and they were handed to the template lines), 1 none did.
    int LocateLine(CRegion& region, std::vector<CAnchor>& anchors);

    // Method 0 as a whole step: 1 the row search failed, 3 the work image is not 8-bit, else 0.
    int LocateLinebyGrayChange(CLocateLine& line);

    // Line rows by the grey profile of rcLocate: 0 at least nMinElementNum lines, else 1 (no lines).
    int LocateLineGrayVertical(CLocateInfo& info);
    // Each line's left and right end inside rcLocate's columns; too narrow lines go; 0.
    int LocateLineGrayHorizontal(CLocateInfo& info);
    // Grows the rows top .. bottom around a seed row by the row deviations and means; 0.
    int ConfirmLineEdge(int maxHeight, int minHeight, const float* dev, const float* mean, float avgDev,
                        float avgMean, int unused, int rows, int& top, int& bottom);
    // Cuts the lines at the first gap of nMaxSpace: 0 cut, 1 nothing done.
    int CheckLineSpace(CLocateInfo& info);
    // Mode 1: -1 when a line is taller than nStandardHeight × 1.32; mode 2 trims tall lines; else 0.
    int CheckHeight(CLocateInfo& info, int mode);
    // Drops located lines that do not look like text; 0.
    int RemoveInvalidLine(CRegion& region);

    // Widens the located lines by the margins, drops surplus lines, checks the keyword lines and
    // assigns the lines to the region's template lines: 0 accepted, 1 rejected.  vecRect keeps
    // the unwidened lines.
    virtual int PostProcessLinePos(CRegion& region, std::vector<CAnchor>& anchors, bool ratioMatched, int unused);
    // The longest chain of lines at a normal gap (nMinSpace .. nMaxSpace), counted from the first
    // or the last line, as ascending indices: 1 for fewer than three lines (keep empty), else 0.
    int GetRevomeLineInfo(const CLocateInfo& info, bool fromStart, std::vector<int>& keep);
    // 0 when a keyword line of the template reads its text with at least nThreshold percent on
    // one of the lines (or no line has a keyword), else the number of keyword lines tested.
    int CheckKeywords(CRegion& region, std::vector<CAnchor>& anchors, std::vector<tagRECT>& lines);
    // Gives the template lines located lines from the top (bStartOffset) and from the bottom
    // (bEndOffset), repeats template lines for surplus located lines and drops optional lines
    // not found: true when at least nMinElementNum template lines hold a located line.
    bool ConfirmLinePos(std::vector<CLine>& lines, const CLocateInfo& info, bool unused);
    // Another assignment of the located lines to the first |byTemplate| template lines, by the
    // largest total vertical overlap in order; a template line left over keeps its template
    // distance to the nearest matched line before it (after it, for the first).  The caller sets
    // every index of byTemplate and byLine to -1; byTemplate[k] receives the located line of
    // template line k and its overlap, byLine[c] the template line of located line c.  1.
    int MatchLines(std::vector<CLine>& lines, const CLocateInfo& info, std::vector<CMatch>& byTemplate,
                   std::vector<CMatch>& byLine);
    // Row search by the row projection of the 1-bit work image inside rcLocate (type 2 plain, 3
    // components first merged into solid boxes, 6 fragments merged only up to nMaxHeight):
    // 0 at least nMinElementNum lines, else 1 with no lines.
    int LocateLineProjectVertical(CLocateInfo& info, int type);
    // Each line's ends from the column projection inside rcLocate's columns (methods 1, 6) or
    // against the mean column (method 3); lines whose extent is not confirmed go; 0.
    int LocateLineProjectHorizontal(CLocateInfo& info);
    int LocateLineGrayHorizontalEx(CLocateInfo& info);
    // Component locator (method 4): the text lines of the binary work image whose character
    // count fits a template line go to the template lines, from the top or (when the first line
    // has bEndOffset) from the bottom; grey is cut into each line's imgWork2.  0 located, 1 the
    // extractor failed, 2 too few text lines, 3 too few template lines filled.
    int LocateLineByCc(CRegion& region, CRawImage& grey);
    // Detector locator (method 5): the detected quadrilaterals (m_vecTextLinePoints) lying in the
    // region, widened by the margins, go to the template lines in order: 0 located, 1 no
    // quadrilaterals at all, 2 none usable in the region.
    int LocateLineByDBnet(CRegion& region);

private:
    // The checks after a projection or grey-level method, ending with the assignment: 0 accepted.
    int CommonTail(CRegion& region, std::vector<CAnchor>& anchors);
    // Type 3 of the row search: the components of crop, each merged with the components stacked
    // close under it (a gap under half of minSpace, about the same centre), filled as solid boxes.
    void FillStackedComponents(CRawImage& crop, int minSpace);
    // The column search of a projection method: runs of columns against half the mean of the
    // inked columns (by average false) or 0.8 of the mean of all columns (true); 0.
    int ProjectHorizontal(CLocateInfo& info, bool byAverage);
    // Height check of the common tail: false when mode 1 rejects the lines.
    static bool ApplyHeightCheck(CLocateInfo& info, int mode);
};

}  // namespace libRURuzuKernal
