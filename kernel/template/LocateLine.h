// CLocateLine: how the text lines of a region are found: the area in which each line's ends are
// searched (rcEndArea) and the area in which the line rows are searched (rcRowArea), both in
// percent of the region's work image; the locating limits and methods (locateInfo, whose
// elements are stacked, so its spaces scale with the height); and margins added to the located
// lines.
//
// One working region reads all regions of a list, so a region without "CLocateLine" keeps the
// previous region's settings, and one without a "RECT" or "positionPlus" child keeps those parts.
#pragma once

#include "foundation/image/Geometry.h"
#include "kernel/template/LocateInfo.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLocateLine {
public:
    static inline const wchar_t* const mark_CLocateLine = L"CLocateLine";
    static inline const wchar_t* const mark_positionPlus = L"positionPlus";
    static inline const wchar_t* const attrN_nLeftPlus = L"nLeftPlus";
    static inline const wchar_t* const attrN_nRightPlus = L"nRightPlus";
    static inline const wchar_t* const attrN_nTopPlus = L"nTopPlus";
    static inline const wchar_t* const attrN_nBottomPlus = L"nBottomPlus";

    tagRECT rcEndArea;       // where the left and right ends of the lines are searched (percent)
    tagRECT rcRowArea;       // where the line rows are searched (percent)
    CLocateInfo locateInfo;  // limits and methods of line locating
    int nLeftPlus = 0, nRightPlus = 0;   // margins added to the located lines (by the width)
    int nTopPlus = 0, nBottomPlus = 0;   // (by the height)

    // Reads the next "CLocateLine" sibling; without one nothing changes.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
