// CDetectTextLine: one whole-image text-line detector of a template.  Its element and attribute
// names are fixed texts of the reader.
//
// Work in progress: only the detector kind is read so far; its model list follows with the
// deep-learning kernel records.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CDetectTextLine {
public:
    int nDetectType = 0;  // 1: detection with the outside text-line detector

    bool Read(CMarkup& xml) {
        if (!xmlread::Find(xml, L"CDetectTextLine")) return false;
        nDetectType = xmlread::Int(xml, L"nDetectType");
        return true;
    }
    // Empties list and reads every "CDetectTextLine" of the next "vecDetectTextLine" through this entry.
    bool ReadAllInfo(CMarkup& xml, std::vector<CDetectTextLine>& list) {
        return xmlread::List(xml, L"vecDetectTextLine", list, *this);
    }
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
