// CRectInfo: reads a rectangle from a "RECT" element (attributes "Left", "Top", "Right",
// "Bottom").  Regions, lines and pre-processing steps read their rectangles with it.
#pragma once

#include "foundation/image/Geometry.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CRectInfo {
public:
    static inline const wchar_t* const mark_RECT = L"RECT";
    static inline const wchar_t* const attrN_Left = L"Left";
    static inline const wchar_t* const attrN_Top = L"Top";
    static inline const wchar_t* const attrN_Right = L"Right";
    static inline const wchar_t* const attrN_Bottom = L"Bottom";

    // Finds the next "RECT" sibling and sets all four sides from it (missing sides read 0).
    // Without one the rectangle is left alone.  The element is not entered, so a second call
    // finds the next "RECT".
    static bool Read(CMarkup& xml, tagRECT& rect);
    static bool Save(CMarkup&, tagRECT&) { return true; }
};

}  // namespace libRURuzuKernal
