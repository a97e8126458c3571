// Stand-ins for the pre-processing records that card templates hold: a template, its regions and
// their locating settings keep lists of pre-processing steps (CProcessImage) and of automatic-
// processing groups (CAutoProcess::AutoProcessMode).  Until the pre-processing subsystem provides
// those classes, the list readers below step over their container element (so the forward-only
// position moves exactly as with the real readers) and leave the list empty.
#pragma once

#include <vector>

#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// One pre-processing step of a template.
class CProcessImage {
public:
    static inline const wchar_t* const mark_vecProcessImage = L"vecProcessImage";

    // Empties the list and steps over the next "vecProcessImage" sibling; answers whether it was
    // there.  No step is read yet.
    static bool ReadAllProcessInfo(CMarkup& xml, std::vector<CProcessImage>& list) {
        list.clear();
        return xmlread::Find(xml, mark_vecProcessImage);
    }
    static bool SaveAllProcessInfo(CMarkup&, std::vector<CProcessImage>&) { return true; }
    // Converts the step's template units to pixels; a step that reads nothing has none.
    int Convert(int, int) { return 1; }
};

// Holder of the automatic-processing steps (corner search, cropping, perspective correction).
class CAutoProcess {
public:
    static inline const wchar_t* const mark_vecAutoProcess = L"vecAutoProcess";

    // One group of the automatic-processing list.
    struct AutoProcessMode {
        int nMode = 0;
    };

    // Empties the list and steps over the next "vecAutoProcess" sibling; answers whether it was
    // there.  No group is read yet.
    static bool ReadVecAutoProcess(CMarkup& xml, std::vector<AutoProcessMode>& list) {
        list.clear();
        return xmlread::Find(xml, mark_vecAutoProcess);
    }
};

}  // namespace libRURuzuKernal
