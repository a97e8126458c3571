// Anchors: named coordinates of a card (CAnchor, the template's "vecAnchor" list) and the anchor
// rules by which a region or a recognition unit takes one of its sides from an anchor
// (CAnchorLocateInfo, "vecAnchorLocateInfo").
//
// Side codes: 1 left, 2 right, 3 top, 4 bottom, 5 vertical centre, 6 horizontal centre.  An anchor
// scales its bounds by the width for codes 1, 2, 6 and by the height for 3, 4, 5; an anchor rule
// scales its distance by the width for 1, 2, 5 and by the height for 3, 4, 6.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CAnchor {
public:
    static inline const wchar_t* const mark_vecAnchor = L"vecAnchor";
    static inline const wchar_t* const mark_CAnchor = L"CAnchor";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_anchorType = L"anchorType";
    static inline const wchar_t* const attrN_nMinPos = L"nMinPos";
    static inline const wchar_t* const attrN_nMaxPos = L"nMaxPos";
    static inline const wchar_t* const attrN_anchorPos = L"anchorPos";
    static inline const wchar_t* const attrN_bEnable = L"bEnable";
    static inline const wchar_t* const attrN_bInherited = L"bInherited";

    int nIndex = -1;       // anchor number; rules act only when it matches
    int anchorType = 0;    // side code of the anchor's coordinate
    int nMinPos = -1;      // smallest accepted position (template units; negative: no bound)
    int nMaxPos = -1;      // largest accepted position (template units; negative: no bound)
    int anchorPos = 0;     // position in the work image, pixels once positioned
    bool bEnable = false;  // the anchor has a position
    bool bInherited = false;  // the position may be taken over from the last credible recognition
    int m_nRelocateStart = -1;  // run time: start of the keyword match that last moved the anchor

    // Reads the next "CAnchor" sibling; every member it names is assigned.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CAnchor" of the next "vecAnchor" through this anchor.
    bool ReadAllAnchors(CMarkup& xml, std::vector<CAnchor>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveAllAnchors(CMarkup&, std::vector<CAnchor>&) { return true; }

    // Converts the bounds of anchor (not of this object) to pixels: side codes 1, 2, 6 scale by
    // width, 3, 4, 5 by height; other codes and negative bounds are left alone.  Returns 1.
    static int Convert(CAnchor& anchor, int width, int height);
};

class CAnchorLocateInfo {
public:
    static inline const wchar_t* const mark_vecAnchorLocateInfo = L"vecAnchorLocateInfo";
    static inline const wchar_t* const mark_CAnchorLocateInfo = L"CAnchorLocateInfo";
    static inline const wchar_t* const attrN_nAnchorIndex = L"nAnchorIndex";
    static inline const wchar_t* const attrN_nDisToAnchor = L"nDisToAnchor";
    static inline const wchar_t* const attrN_anchorType = L"anchorType";

    int nAnchorIndex = -1;  // position of the anchor in the template's anchor list
    int nDisToAnchor = 0;   // distance added to the anchor's position (template units)
    int anchorType = 0;     // which side of the region or unit the rule gives

    bool Read(CMarkup& xml);
    // When a "vecAnchorLocateInfo" follows: empties list, reads its rules, true.  Otherwise false
    // and the list keeps its contents.
    static bool ReadAllAnchorLocateInfo(CMarkup& xml, std::vector<CAnchorLocateInfo>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllAnchorLocateInfo(CMarkup&, std::vector<CAnchorLocateInfo>&) { return true; }

    // Converts the distance: side codes 1, 2, 5 scale by width, 3, 4, 6 by height (negative
    // distances included); other codes are left alone.  Returns 1.
    int Convert(int width, int height);
};

}  // namespace libRURuzuKernal
