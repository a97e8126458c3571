// COutPutResult: one output field of a template ("COutPutResult" in "vecOutPutResult"): the named
// value handed back to the caller, with its recognition type, thresholds and flags, an optional
// format description (CFormatInfo, read only when "bFormatResult" is set) and an optional O/0
// rule (COand0Classify, read only when "bRecogOand0" is 1).  During a recognition the field stage
// fills the run-time members: the units attached to the field, its text, rectangle and confidence.
//
// Attributes that are read only under a condition keep, in a list read through one working field,
// the previous field's value: a cleared bCheckMRZ, a threshold not given as a positive number, an
// empty bCountryCode, and the format description and O/0 rule when they are not read.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/FormatInfo.h"
#include "kernel/template/RecogUnit.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// The positions at which the O/0 classifier decides between the letter O and the digit 0.
class COand0Classify {
public:
    static inline const wchar_t* const mark_COand0Classify = L"COand0Classify";
    static inline const wchar_t* const attrN_strAllIndex = L"strAllIndex";

    // 0-based character positions in the field's text, comma-separated (for example "0,3,12").
    CStdStr<wchar_t> strAllIndex;

    // Reads "strAllIndex" from the next "COand0Classify" sibling when there is one; always true.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
};

class COutPutResult {
public:
    static inline const wchar_t* const mark_vecOutPutResult = L"vecOutPutResult";
    static inline const wchar_t* const mark_COutPutResult = L"COutPutResult";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_cellRecogType = L"cellRecogType";
    static inline const wchar_t* const attrN_cellName = L"cellName";
    static inline const wchar_t* const attrN_cellNameEng = L"cellNameEng";
    static inline const wchar_t* const attrN_nOutputThreshold = L"nOutputThreshold";
    static inline const wchar_t* const attrN_nOutputNumber = L"nOutputNumber";
    static inline const wchar_t* const attrN_bMainField = L"bMainField";
    static inline const wchar_t* const attrN_bFormatResult = L"bFormatResult";
    static inline const wchar_t* const attrN_bRecogOand0 = L"bRecogOand0";
    static inline const wchar_t* const attrN_bCheckMRZ = L"bCheckMRZ";
    static inline const wchar_t* const attrN_nRejectThresh = L"nRejectThresh";
    static inline const wchar_t* const attrN_bCountryCode = L"bCountryCode";
    static inline const wchar_t* const attrN_nContentType = L"nContentType";

    int nIndex = -1;                // key by which units, derive units, merge rules and callers find it
    RECOGTYPE cellRecogType = 20;   // selects the post-processor, the formatter and the checks
    tagRECT rcField;                // run time: union of the units' rectangles (or a derive unit's)
    CStdStr<wchar_t> cellName;      // field name in the template's language
    CStdStr<wchar_t> cellNameEng;   // field name in English
    CStdStr<wchar_t> strResult;     // run time: the field's text
    bool bHasPosition = true;       // position flag of the position accessors; nothing clears it
    int nOutputThreshold = 0;       // threshold handed to the field checks
    int nOutputNumber = 0;          // count threshold of the same checks
    bool bFormatResult = false;     // the text is reformatted with formatInfo
    bool bRecogOand0 = false;       // O and 0 at oand0Classify's positions go to the O/0 classifier
    bool bMainField = false;        // the field takes part in the credibility check
    bool bCheckMRZ = true;          // the passport zone correction may run over this field
    CFormatInfo formatInfo;         // format description
    int nContentType = 1;           // content type, at least 1; positions reported for 1 and 3
    int nConfidence = 0;            // run time: 0 to 100; 0 when the final text is empty
    int nRejectThresh = 30;         // a main field below this confidence counts as rejected
    bool bCountryCode = false;      // the field holds the issuing country's code
    std::vector<CRecogUnit> vecFieldUnit;  // run time: copies of the units attached to the field
    COand0Classify oand0Classify;   // O/0 classification rule

    // Reads the next "COutPutResult" sibling into this field; false when there is none.
    bool Read(CMarkup& xml);
    // Empties list and reads every "COutPutResult" of the next "vecOutPutResult" through this
    // field, appending a copy with an empty unit list after each; answers whether the container
    // was found.
    bool ReadALLOutPutResult(CMarkup& xml, std::vector<COutPutResult>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveALLOutPutResult(CMarkup&, std::vector<COutPutResult>&) { return true; }
};

}  // namespace libRURuzuKernal
