// Deep-learning model settings of a template.
//
//  * CDLKernalInfo: one deep-learning model (type, identifier and index, engine parameters, model
//    file, input image kind).  Text-line detectors, deep-learning region kernels and the corner-
//    search steps of the automatic processing read their "vecDLKernalInfo" lists with it.
//  * CDetectTextLine: one whole-image text-line detector of a template; the first model of its
//    list names the detector model.  Its element and attribute names are fixed texts.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CDLKernalInfo {
public:
    static inline const wchar_t* const mark_vecDLKernalInfo = L"vecDLKernalInfo";
    static inline const wchar_t* const mark_CDLKernalInfo = L"CDLKernalInfo";
    static inline const wchar_t* const attrN_nType = L"nType";
    static inline const wchar_t* const attrN_nID = L"nID";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_nTYType = L"nTYType";
    static inline const wchar_t* const attrN_nParam1 = L"nParam1";
    static inline const wchar_t* const attrN_nParam2 = L"nParam2";
    static inline const wchar_t* const attrN_nRecogImgeType = L"nRecogImgeType";
    static inline const wchar_t* const attrN_strModel = L"strModel";

    int nType = -1;           // model type code
    int nID = -1;             // model identifier; with nIndex the key of a loaded model
    int nIndex = -1;          // model index
    int nTYType = -1;         // engine parameters, handed on to the deep-learning engine
    int nParam1 = -1;
    int nParam2 = -1;
    CStdStr<wchar_t> strModel;  // model name (file) given to the engine
    int nRecogImgeType = -1;  // input image: 0 grey, 1 one-bit, 2 colour

    bool Read(CMarkup& xml);
    // When a "vecDLKernalInfo" follows: empties list and reads its models through this record,
    // true.  Otherwise false and the list keeps its contents.
    bool ReadAllKernalInfo(CMarkup& xml, std::vector<CDLKernalInfo>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveAllKernalInfo(CMarkup&, std::vector<CDLKernalInfo>&) { return true; }
};

class CDetectTextLine {
public:
    int nDetectType = 0;  // 1: detection with the outside text-line detector; others are skipped
    std::vector<CDLKernalInfo> vecDLKernalInfo;  // detector model(s); the first is used

    // Reads the next "CDetectTextLine" sibling.  Without a "vecDLKernalInfo" child the model list
    // keeps its contents (carry-over through the list's working entry).
    bool Read(CMarkup& xml);
    // Empties list and reads every "CDetectTextLine" of the next "vecDetectTextLine" through this
    // entry.
    bool ReadAllInfo(CMarkup& xml, std::vector<CDetectTextLine>& list);
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
