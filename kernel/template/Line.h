// CLine: one template text line of a region, with the recognition units it is cut into.
//
// Work in progress: only the line's index and its recognition units are read so far; the line's
// rectangle, reference text, recognition items, keywords and anchor rules follow with the line
// records.
#pragma once

#include <vector>

#include "kernel/template/RecogUnit.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLine {
public:
    static inline const wchar_t* const mark_vecLine = L"vecLine";
    static inline const wchar_t* const mark_CLine = L"CLine";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";

    int nIndex = -1;                       // line number within the region
    std::vector<CRecogUnit> vecRecogUnit;  // the line's recognition units

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, mark_CLine)) return false;
        nIndex = xmlread::Int(xml, attrN_nIndex);
        xmlread::Inside(xml, [&] { CRecogUnit::ReadALLRecogUnit(xml, vecRecogUnit); });
        return true;
    }
    // Empties list and reads every "CLine" of the next "vecLine" through this line.
    bool ReadAllLineInfo(CMarkup& xml, std::vector<CLine>& list) {
        return xmlread::List(xml, mark_vecLine, list, *this);
    }
    bool Save(CMarkup&) { return true; }
    bool SaveAllLineInfo(CMarkup&, std::vector<CLine>&) { return true; }
};

}  // namespace libRURuzuKernal
