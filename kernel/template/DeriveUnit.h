// CDeriveUnit: a rule that cuts an output field's text out of another field's text.
//
// Work in progress: only the target field's index is read so far; the source, the positions and
// the flag searches follow with the derive-unit records.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CDeriveUnit {
public:
    static inline const wchar_t* const mark_vecDeriveUnit = L"vecDeriveUnit";
    static inline const wchar_t* const mark_CDeriveUnit = L"CDeriveUnit";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";

    int nIndex = 0;  // nIndex of the target output field

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, mark_CDeriveUnit)) return false;
        nIndex = xmlread::Int(xml, attrN_nIndex);
        return true;
    }
    // Empties list and reads every "CDeriveUnit" of the next "vecDeriveUnit".
    static bool ReadAllInfo(CMarkup& xml, std::vector<CDeriveUnit>& list) {
        CDeriveUnit working;
        return xmlread::List(xml, mark_vecDeriveUnit, list, working);
    }
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CDeriveUnit>&) { return true; }
};

}  // namespace libRURuzuKernal
