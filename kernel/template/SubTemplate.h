// CSubTemplate: a variant of a card template: regions and output fields that replace the
// template's own ones with the same nIndex, and regions, derive units, anchors and merge rules
// that are added to it.  Sub-templates are expanded when a template file is read; no template
// handed out by the readers holds any.
#pragma once

#include <vector>

#include "kernel/template/Anchor.h"
#include "kernel/template/DeriveUnit.h"
#include "kernel/template/MergeUnit.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/Region.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// Document names are fixed arrays of 254 characters and a terminator.
constexpr int kDocumentNameSize = 255;

class CSubTemplate {
public:
    static inline const wchar_t* const mark_vecSubTemplate = L"vecSubTemplate";
    static inline const wchar_t* const mark_CSubTemplate = L"CSubTemplate";
    static inline const wchar_t* const attrN_nSubID = L"nSubID";
    static inline const wchar_t* const attrN_chDocumentName = L"chDocumentName";
    static inline const wchar_t* const attrN_engDocumentName = L"engDocumentName";
    static inline const wchar_t* const attrN_bVariableName = L"bVariableName";

    int nSubID = 0;
    wchar_t chDocumentName[kDocumentNameSize] = {};
    wchar_t engDocumentName[kDocumentNameSize] = {};
    std::vector<CRegion> vecRegion;
    std::vector<CDeriveUnit> vecDeriveUnit;
    std::vector<CAnchor> vecAnchor;
    std::vector<CMergeUnit> vecMergeUnit;
    std::vector<COutPutResult> vecOutPutResult;
    bool bVariableName = false;

    // Reads the next "CSubTemplate" sibling: its attributes, then "vecRegion", "vecDeriveUnit",
    // "vecAnchor", "vecMergeUnit", "vecOutPutResult" in this order.
    bool ReadSubTemplate(CMarkup& xml);
    // Empties list and reads every "CSubTemplate" of the next "vecSubTemplate" through one working
    // sub-template.
    static bool ReadAllSubTemplate(CMarkup& xml, std::vector<CSubTemplate>& list);
    bool SaveSubTemplate(CMarkup&) { return true; }
    static bool SaveAllSubTemplate(CMarkup&, std::vector<CSubTemplate>&) { return true; }
};

}  // namespace libRURuzuKernal
