// CMergeUnit: one merge rule applied to the output fields at the end of a recognition.  Its
// element and attribute names are fixed texts of the reader.
//
// Work in progress: only the destination index is read so far; the operation, the source and
// the rule's texts and parameters follow with the merge-rule records.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CMergeUnit {
public:
    int nDestUnitIndex = 0;  // nIndex of the destination unit or field

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, L"CMergeUnit")) return false;
        nDestUnitIndex = xmlread::Int(xml, L"nDestUnitIndex");
        return true;
    }
    // Empties list and reads every "CMergeUnit" of the next "vecMergeUnit".
    static bool ReadAllInfo(CMarkup& xml, std::vector<CMergeUnit>& list) {
        CMergeUnit working;
        return xmlread::List(xml, L"vecMergeUnit", list, working);
    }
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CMergeUnit>&) { return true; }
};

}  // namespace libRURuzuKernal
