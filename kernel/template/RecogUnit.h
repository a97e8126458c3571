// Recognition units of a template line.
//
//  * CRecogUnit: the piece of a line whose text feeds the output field with the same nIndex.  It
//    covers the whole line or a part placed by anchors and character positions
//    (locateRecogUnit, when bLocate), and is either read on its own through its recognition items
//    (when bRecog) or takes over the characters its line already read.
//  * CLocateRecogUnit: the rules that place a unit inside its line.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/InsertChar.h"
#include "kernel/template/RecogBase.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RegionRecogInfo.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLocateRecogUnit {
public:
    static inline const wchar_t* const mark_CLocateRecogUnit = L"CLocateRecogUnit";
    static inline const wchar_t* const attrN_bStart = L"bStart";
    static inline const wchar_t* const attrN_nStartIndexInChar = L"nStartIndexInChar";
    static inline const wchar_t* const attrN_bEnd = L"bEnd";
    static inline const wchar_t* const attrN_nEndIndexInChar = L"nEndIndexInChar";

    bool bStart = false;         // nStartIndexInChar counts from the first character (else the last)
    int nStartIndexInChar = -1;  // character whose left edge starts the unit; -1 none
    bool bEnd = false;           // nEndIndexInChar counts from the last character (else the first)
    int nEndIndexInChar = -1;    // character that ends the unit; -1 none
    std::vector<CAnchorLocateInfo> vecAnchorLocateInfo;  // anchors giving the unit's sides

    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
};

class CRecogUnit : public CRecogBase {
public:
    static inline const wchar_t* const mark_vecRecogUnit = L"vecRecogUnit";
    static inline const wchar_t* const mark_CRecogUnit = L"CRecogUnit";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_bLocate = L"bLocate";
    static inline const wchar_t* const attrN_bRecog = L"bRecog";

    int nIndex = -1;      // the output field (and merge rules) find the unit by it
    int bLocate = 0;      // 1: the unit's rectangle comes from locateRecogUnit; 0: the whole line
    bool bRecog = false;  // the unit is read on its own (else it takes over its line's reading)
    tagRECT rcUnit;       // run time: the unit's rectangle in the image
    CLocateRecogUnit locateRecogUnit;
    CRecogInfo recogInfo;  // classic recognition item of the unit
    std::vector<CRegionRecogInfo> vecRegionRecogInfo;  // deep-learning items of the unit
    std::vector<tagPOINT> vecLinePoints;  // run time: corner points of the unit's line
    std::vector<CInsertChar> vecCInsertChar;  // character-insertion rules
    CStdStr<wchar_t> strResult;     // run time: the unit's text
    CStdStr<wchar_t> strRawResult;  // run time: the text before character insertion

    // Reads the next "CRecogUnit" sibling.  "CLocateRecogUnit" (read only when bLocate) and
    // "vecRecogInfo" (read only when bRecog) may stand in either order; "vecCInsertChar" must
    // follow "vecRecogInfo" when that one is read.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CRecogUnit" of the next "vecRecogUnit", each into a fresh unit.
    static bool ReadALLRecogUnit(CMarkup& xml, std::vector<CRecogUnit>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveALLRecogUnit(CMarkup&, std::vector<CRecogUnit>&) { return true; }

    // Rebuilds strRawResult and strResult from the first candidate codes of the character results
    // of recogInfo; always true.
    bool GetRecogString();
    // The first candidate code of every character, each widened to one wide character: the text
    // GetRecogString gives either list.
    static CStdStr<wchar_t> FirstCandidates(const std::vector<_OCR_RESULT>& results);
};

}  // namespace libRURuzuKernal
