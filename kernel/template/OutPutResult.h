// COutPutResult: one output field of a template (the named value handed back to the caller).
//
// Work in progress: only the field's index and name are read so far; its recognition type,
// thresholds, flags, format description and O/0 rule follow with the output-field records.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class COutPutResult {
public:
    static inline const wchar_t* const mark_vecOutPutResult = L"vecOutPutResult";
    static inline const wchar_t* const mark_COutPutResult = L"COutPutResult";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_cellName = L"cellName";

    int nIndex = -1;             // field index: units, derive units and merge rules find it by it
    CStdStr<wchar_t> cellName;   // field name in the template's language

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, mark_COutPutResult)) return false;
        nIndex = xmlread::Int(xml, attrN_nIndex);
        cellName = xmlread::Text(xml, attrN_cellName);
        return true;
    }
    // Empties list and reads every "COutPutResult" of the next "vecOutPutResult" through this field.
    bool ReadALLOutPutResult(CMarkup& xml, std::vector<COutPutResult>& list) {
        return xmlread::List(xml, mark_vecOutPutResult, list, *this);
    }
    bool Save(CMarkup&) { return true; }
    bool SaveALLOutPutResult(CMarkup&, std::vector<COutPutResult>&) { return true; }
};

}  // namespace libRURuzuKernal
