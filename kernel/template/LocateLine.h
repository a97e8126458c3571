// CLocateLine: how the text lines of a region are found.
//
// Work in progress: the element is found (so the reading position moves past it) but its
// search areas, locating settings and margins follow with the line records.
#pragma once

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CLocateLine {
public:
    static inline const wchar_t* const mark_CLocateLine = L"CLocateLine";

    // Finds the next "CLocateLine" sibling; without one nothing changes.
    bool Read(CMarkup& xml) { return xmlread::Find(xml, mark_CLocateLine); }
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
