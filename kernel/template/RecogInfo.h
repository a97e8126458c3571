// CRecogInfo: the classic recognition item of a template line or recognition unit: which
// characters may appear (the pattern charOrder), how they are located (locateInfo), with which
// kernels they are read (vecKernal) and from which input images (the light types).
//
// Lines and units hold their items in a "vecRecogInfo" element: an optional "vecRegionRecogInfo"
// with deep-learning items and one "CRecogInfo", in either order (ReadRecogItems).
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/LocateInfo.h"
#include "kernel/template/RecogBase.h"
#include "kernel/template/RegionRecogInfo.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CRecogInfo : public CRecogBase {
public:
    static inline const wchar_t* const mark_vecRecogInfo = L"vecRecogInfo";
    static inline const wchar_t* const mark_CRecogInfo = L"CRecogInfo";
    static inline const wchar_t* const attrN_bMatchRegExp = L"bMatchRegExp";
    static inline const wchar_t* const attrN_charOrder = L"charOrder";
    static inline const wchar_t* const attrN_bConfirmParams = L"bConfirmParams";
    static inline const wchar_t* const attrN_bIgnorePoint = L"bIgnorePoint";
    static inline const wchar_t* const attrN_bDetectLine = L"bDetectLine";
    static inline const wchar_t* const attrN_nMaxPointWidth = L"nMaxPointWidth";
    static inline const wchar_t* const attrN_nMaxPointHeight = L"nMaxPointHeight";
    static inline const wchar_t* const attrN_nKernelType = L"nKernelType";
    static inline const wchar_t* const attrN_nProcessOrder = L"nProcessOrder";
    static inline const wchar_t* const attrN_nWordFreqType = L"nWordFreqType";

    tagRECT rcItem;           // run time: the rectangle the item covers in the image
    CRawImage imgWork1;       // run time: further image a kernel may read (input 2)
    CRawImage imgWork2;       // run time: latest grey image of the item (input 0)
    CRawImage imgWork3;       // run time: latest one-bit image of the item (input 1)
    bool bMatchRegExp = false;   // match the characters against charOrder and correct them
    CStdStr<wchar_t> charOrder;  // pattern the item's text must follow
    bool bConfirmParams = false;  // re-estimate the locating parameters from the characters
    bool bIgnorePoint = false;    // drop boxes no larger than nMaxPointWidth × nMaxPointHeight
    int nMaxPointWidth = 0;       // largest dropped point (by the width)
    int nMaxPointHeight = 0;      // largest dropped point (by the height)
    bool bDetectLine = false;     // detect the text line inside the item image first
    int nWordFreqType = -1;       // word-frequency kind; set only by positive values
    CLocateInfo locateInfo;       // character-locating settings
    tagPOINT ptOffset;            // run time: where the line image of locateInfo lies in the card image
    std::vector<LIGHTTYPE> vecImageLightType;  // input images the item is read from
    std::vector<CKernalInfo> vecKernal;        // the item's recognition kernels

    // Reads the next "CRecogInfo" sibling into this item (in place: the light types and kernels
    // keep their contents when their children are missing, as does nWordFreqType unless positive).
    bool Read(CMarkup& xml);
    // Empties list; when a "vecRecogInfo" follows, appends one item per "CRecogInfo" child and
    // answers true.
    static bool ReadALLRecogInfo(CMarkup& xml, std::vector<CRecogInfo>& list);
    bool Save(CMarkup&) { return true; }
};

// Reads the "vecRecogInfo" child of a line or a unit, if one follows: the deep-learning items of
// its "vecRegionRecogInfo" into items (each given that element's "nProcessOrder", which order
// receives; -1 without the element, and items are then left alone) and its "CRecogInfo" into
// info.  The two may stand in either order.  Answers whether "vecRecogInfo" was found; without
// it nothing changes.
bool ReadRecogItems(CMarkup& xml, CRecogInfo& info, std::vector<CRegionRecogInfo>& items, int& order);

}  // namespace libRURuzuKernal
