// CLocateAnchor: a rule by which a located rectangle (a region, a line or a keyword match)
// positions an anchor of the template: the anchor at nAnchorIndex of the template's anchor list
// takes the rectangle's side anchorType (side codes as for CAnchor) plus nDisToAnchor.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLocateAnchor {
public:
    static inline const wchar_t* const mark_vecCLocateAnchor = L"vecCLocateAnchor";
    static inline const wchar_t* const mark_CLocateAnchor = L"CLocateAnchor";
    static inline const wchar_t* const attrN_nDisToAnchor = L"nDisToAnchor";
    static inline const wchar_t* const attrN_nAnchorIndex = L"nAnchorIndex";
    static inline const wchar_t* const attrN_anchorType = L"anchorType";

    int nDisToAnchor = 0;   // distance of the anchor from the chosen side (template units)
    int nAnchorIndex = -1;  // position of the anchor in the template's anchor list
    int anchorType = 0;     // side code of the rectangle side used

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, mark_CLocateAnchor)) return false;
        nDisToAnchor = xmlread::Int(xml, attrN_nDisToAnchor);
        nAnchorIndex = xmlread::Int(xml, attrN_nAnchorIndex);
        anchorType = xmlread::Int(xml, attrN_anchorType);
        return true;
    }
    // Empties list and reads every "CLocateAnchor" of the next "vecCLocateAnchor" through this rule.
    bool ReadAllLocateAnchors(CMarkup& xml, std::vector<CLocateAnchor>& list) {
        return xmlread::List(xml, mark_vecCLocateAnchor, list, *this);
    }
    bool Save(CMarkup&) { return true; }
    bool SaveAllLocateAnchors(CMarkup&, std::vector<CLocateAnchor>&) { return true; }
};

}  // namespace libRURuzuKernal
