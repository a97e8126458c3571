// CRecogUnit: one recognition unit of a template line; its text feeds the output field with the
// same nIndex.
//
// Work in progress: only the unit's index is read so far; placement, recognition items and
// character-insertion rules follow with the recognition records.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CRecogUnit {
public:
    static inline const wchar_t* const mark_vecRecogUnit = L"vecRecogUnit";
    static inline const wchar_t* const mark_CRecogUnit = L"CRecogUnit";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";

    int nIndex = -1;  // the output field (and merge rules) find the unit by it

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, mark_CRecogUnit)) return false;
        nIndex = xmlread::Int(xml, attrN_nIndex);
        return true;
    }
    // Empties list and reads every "CRecogUnit" of the next "vecRecogUnit", each into a fresh unit.
    static bool ReadALLRecogUnit(CMarkup& xml, std::vector<CRecogUnit>& list) {
        return xmlread::ListFresh(xml, mark_vecRecogUnit, list);
    }
    bool Save(CMarkup&) { return true; }
    static bool SaveALLRecogUnit(CMarkup&, std::vector<CRecogUnit>&) { return true; }
};

}  // namespace libRURuzuKernal
