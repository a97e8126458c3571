// CRegion: a part of the card (a block of text lines, a photo area, a machine-readable zone)
// that is located as a whole before its text lines are looked for.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/template/Line.h"
#include "kernel/template/LocateLine.h"
#include "kernel/template/LocateRegion.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CRegion {
public:
    static inline const wchar_t* const mark_vecRegion = L"vecRegion";
    static inline const wchar_t* const mark_CRegion = L"CRegion";
    static inline const wchar_t* const attrN_nIndex = L"nIndex";
    static inline const wchar_t* const attrN_nRegionType = L"nRegionType";
    static inline const wchar_t* const attrN_nProcessOrder = L"nProcessOrder";

    int nIndex = -1;         // region number; sub-templates replace regions by it
    int nRegionType = -1;    // kind of region (0 head image, 3 own boundary search, ...)
    int nProcessOrder = -1;  // the template's regions are sorted by it, smallest first
    tagRECT rcRegion;        // run time: the located rectangle in the document image
    std::vector<LIGHTTYPE> vecImageLightType;    // light types of the images the region is read from
    CLocateRegion locateRegion;                  // how the region is found
    CLocateLine locateLine;                      // how its text lines are found
    std::vector<CLine> vecLine;                  // the region's template text lines, in order
    std::vector<CProcessImage> vecProcessImage;  // pre-processing steps of the region
    bool m_bProcessed = false;  // run time: the region's recognition units have been read

    // Reads the next "CRegion" sibling.  Light types and the locating settings keep their values
    // when their children are missing (carry-over through the list's working region).
    bool Read(CMarkup& xml);
    // Empties list and reads every "CRegion" of the next "vecRegion" through one working region.
    static bool ReadAllRegionInfo(CMarkup& xml, std::vector<CRegion>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllRegionInfo(CMarkup&, std::vector<CRegion>&) { return true; }
};

}  // namespace libRURuzuKernal
