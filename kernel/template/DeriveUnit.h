// CDeriveUnit: a rule that cuts an output field's text out of another field's text
// ("CDeriveUnit" in "vecDeriveUnit"), and CFlagFind, one search that finds the start or the end
// of the cut ("CFlagFind" in "vecFlagFind").
//
// GetContent cuts the characters from nStartCharIndex to nEndCharIndex (inclusive) of the source
// text.  A negative position is found by the flag searches: the start by the flags with nPosType
// 0 from the first one on, the end by the flags with nPosType 1 from the last one back.  Flags of
// nFindType 3 (the end before the '<' filler of a zone line) divide the list: the start walk stops
// at the first of them, the end walk at the last of them, and they serve as fallback end
// searches once a start beyond the first character is known.  Positions found are written back,
// so a later call on the same object cuts at the same places.
//
// A search that finds nothing answers -1 whatever its nIndexPlus, so a failed search is never
// taken for a position.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CFlagFind {
public:
    static inline const wchar_t* const mark_vecFlagFind = L"vecFlagFind";
    static inline const wchar_t* const mark_CFlagFind = L"CFlagFind";
    static inline const wchar_t* const attrN_nFindType = L"nFindType";
    static inline const wchar_t* const attrN_strFlag = L"strFlag";
    static inline const wchar_t* const attrN_bStart = L"bStart";
    static inline const wchar_t* const attrN_nStartIndex = L"nStartIndex";
    static inline const wchar_t* const attrN_nNum = L"nNum";
    static inline const wchar_t* const attrN_nPosType = L"nPosType";
    static inline const wchar_t* const attrN_nIndexPlus = L"nIndexPlus";

    // Values of nFindType; other values find nothing.
    enum : int { kText = 0, kCharClass = 1, kZoneFiller = 3 };
    // Values of nPosType.
    enum : int { kStartPos = 0, kEndPos = 1 };

    int nPosType = 0;          // 0 the search gives the start, 1 the end
    int nFindType = 0;         // 0 text flag, 1 character class (\C capitals, \D digits), 3 zone filler
    CStdStr<wchar_t> strFlag;  // the flag text or the class escape; never empty in a working rule
    bool bStart = false;       // true: from the start forwards; false: from the end backwards
    int nStartIndex = 0;       // text flags: forwards the first position, backwards the characters skipped at the end
    int nNum = 0;              // which occurrence, 1 the first in the search direction
    int nIndexPlus = 0;        // added to the position found

    // Reads the next "CFlagFind" sibling.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CFlagFind" of the next "vecFlagFind"; answers whether the
    // container was found.
    static bool ReadAllInfo(CMarkup& xml, std::vector<CFlagFind>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CFlagFind>&) { return true; }
};

class CDeriveUnit {
public:
    static inline const wchar_t* const mark_vecDeriveUnit = L"vecDeriveUnit";
    static inline const wchar_t* const mark_CDeriveUnit = L"CDeriveUnit";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_nType = L"nType";
    static inline const wchar_t* const attrN_nSrcRecogUnitIndex = L"nSrcRecogUnitIndex";
    static inline const wchar_t* const attrN_nStartCharIndex = L"nStartCharIndex";
    static inline const wchar_t* const attrN_nEndCharIndex = L"nEndCharIndex";

    // Values of nType; other values cut plainly.
    enum : int { kChineseName = 1, kShortIdNumber = 2 };

    tagRECT rcDerive;              // run time: the source field's rectangle
    int nStartCharIndex = 0;       // first character of the cut; negative: found by the flags
    int nEndCharIndex = 0;         // last character (inclusive); negative: found by the flags
    int nIndex = 0;                // nIndex of the target output field
    CStdStr<wchar_t> strContent;   // run time: the derived text
    int nSrcRecogUnitIndex = 0;    // nIndex of the source output field
    std::vector<CFlagFind> vecFlagFind;  // flag searches, in template order
    int nConfidence = 0;           // run time: the source field's confidence
    int nType = 0;                 // 1 Chinese name, 2 a 15-character source gets "19" in front

    // Reads the next "CDeriveUnit" sibling with its flag list.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CDeriveUnit" of the next "vecDeriveUnit"; answers whether the
    // container was found.
    static bool ReadAllInfo(CMarkup& xml, std::vector<CDeriveUnit>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CDeriveUnit>&) { return true; }

    // Cuts strContent out of source: 0 when cut (or when source is empty, which changes
    // nothing), 1 when no valid range was found (strContent is then empty).
    int GetContent(const CStdStr<wchar_t>& source);
    // The position one flag search gives in text, nIndexPlus included; -1 when it finds nothing.
    int FindIndex(const CStdStr<wchar_t>& text, CFlagFind flag);
    // Does nothing; 0.
    int FormatResult(CStdStr<wchar_t>&) { return 0; }
};

}  // namespace libRURuzuKernal
