// Locating and recognition-kernel settings of a template.
//
//  * CLocateInfo: the limits and switches of one locating task (the text lines of a region, or the
//    characters of a recognition item), the input images to use, the locating methods to try in
//    order, and the run-time state of the task (locate area, work image, located rectangles).
//  * CLocateMethod: one locating method with the steps that prepare its work image and an
//    optional recognition kernel.
//  * CKernalInfo: a recognition kernel (main and sub type, filter, filling method) with the
//    typical character proportions it reads (CCharRatio).
//
// Sizes are kept in 1/10000 of the work image's width or height until Convert.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// The typical width × 100 / height of one class of characters: 0 any character, 1 a CJK
// ideograph U+4E00..U+9FA5, 2 a digit, 3 a capital letter, 4 a small letter, 10 one of strChars.
class CCharRatio {
public:
    static inline const wchar_t* const mark_vecCharRatio = L"vecCharRatio";
    static inline const wchar_t* const mark_CCharRatio = L"CCharRatio";
    static inline const wchar_t* const attrN_charType = L"charType";
    static inline const wchar_t* const attrN_nWHRatio = L"nWHRatio";
    static inline const wchar_t* const attrN_strChars = L"strChars";

    int charType = 1;
    int nWHRatio = 0;
    CStdStr<wchar_t> strChars;

    bool Read(CMarkup& xml);
    // When a "vecCharRatio" follows: empties list and reads its entries, true.  Otherwise false and
    // the list keeps its contents.
    static bool ReadAll(CMarkup& xml, std::vector<CCharRatio>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAll(CMarkup&, std::vector<CCharRatio>&) { return true; }
};

class CKernalInfo {
public:
    static inline const wchar_t* const mark_vecKernal = L"vecKernal";
    static inline const wchar_t* const mark_CKernalInfo = L"CKernalInfo";
    static inline const wchar_t* const attrN_kernalMainType = L"kernalMainType";
    static inline const wchar_t* const attrN_nKernalSubType = L"nKernalSubType";
    static inline const wchar_t* const attrN_nFilterType = L"nFilterType";
    static inline const wchar_t* const attrN_nFillingMethod = L"nFillingMethod";
    static inline const wchar_t* const attrN_strFilterPlus = L"strFilterPlus";
    static inline const wchar_t* const attrN_nRecogType = L"nRecogType";
    static inline const wchar_t* const attrN_nRecogImgeType = L"nRecogImgeType";

    int kernalMainType = 1;      // engine family of the kernel dispatcher
    int nKernalSubType = 0;      // engine within the family
    int nFilterType = 0;         // character filter
    int nFillingMethod = 0;      // filling method
    bool bInit = false;          // run time: the kernel has been initialised
    CStdStr<wchar_t> strFilterPlus;  // extra filter text, kept verbatim
    int nRecogType = -1;         // 0 region reading, 1 character reading
    int nRecogImgeType = -1;     // work image read: 0 grey, 1 one-bit, 2 colour
    std::vector<CCharRatio> vecCharRatio;

    // Reads the next "CKernalInfo" sibling; without one nothing changes.
    bool Read(CMarkup& xml);
    // When a "vecKernal" follows: empties list and reads its kernels through one working kernel,
    // true.  Otherwise false and the list keeps its contents.
    static bool ReadAllKernalInfo(CMarkup& xml, std::vector<CKernalInfo>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllKernalInfo(CMarkup&, std::vector<CKernalInfo>&) { return true; }
};

class CLocateMethod {
public:
    static inline const wchar_t* const mark_vecCLocateMethod = L"vecCLocateMethod";
    static inline const wchar_t* const mark_CLocateMethod = L"CLocateMethod";
    static inline const wchar_t* const attrN_nLocateMethod = L"nLocateMethod";

    int nLocateMethod = -1;   // method number (line or character locating)
    bool bHasKernal = false;  // a "CKernalInfo" child was read for this method
    std::vector<CProcessImage> vecProcessImage;  // steps run on the work image before the method
    CKernalInfo kernalInfo;   // the kernel of a method that recognises

    bool Read(CMarkup& xml);
    // Empties list and reads every "CLocateMethod" of the next "vecCLocateMethod" through one
    // working method, so a method without a kernel keeps the previous method's kernel values.
    static bool ReadAllInfo(CMarkup& xml, std::vector<CLocateMethod>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CLocateMethod>&) { return true; }
};

class CLocateInfo {
public:
    static inline const wchar_t* const mark_CLocateInfo = L"CLocateInfo";
    static inline const wchar_t* const attrN_nNumType = L"nNumType";
    static inline const wchar_t* const attrN_nMinElementNum = L"nMinElementNum";
    static inline const wchar_t* const attrN_nMaxElementNum = L"nMaxElementNum";
    static inline const wchar_t* const attrN_nMinWidth = L"nMinWidth";
    static inline const wchar_t* const attrN_nMaxWidth = L"nMaxWidth";
    static inline const wchar_t* const attrN_nMinHeight = L"nMinHeight";
    static inline const wchar_t* const attrN_nMaxHeight = L"nMaxHeight";
    static inline const wchar_t* const attrN_nMinSpace = L"nMinSpace";
    static inline const wchar_t* const attrN_nMaxSpace = L"nMaxSpace";
    static inline const wchar_t* const attrN_nMinWHRatio = L"nMinWHRatio";
    static inline const wchar_t* const attrN_nMaxWHRatio = L"nMaxWHRatio";
    static inline const wchar_t* const attrN_nSplitWHRatio = L"nSplitWHRatio";
    static inline const wchar_t* const attrN_bSplit = L"bSplit";
    static inline const wchar_t* const attrN_bWidth = L"bWidth";
    static inline const wchar_t* const attrN_bHeight = L"bHeight";
    static inline const wchar_t* const attrN_bSpace = L"bSpace";
    static inline const wchar_t* const attrN_bPostProcess = L"bPostProcess";
    static inline const wchar_t* const attrN_bRemoveLineNoise = L"bRemoveLineNoise";
    static inline const wchar_t* const attrN_bEraseStart = L"bEraseStart";
    static inline const wchar_t* const attrN_bCheckSpace = L"bCheckSpace";
    static inline const wchar_t* const attrN_bAngleCorrection = L"bAngleCorrection";
    static inline const wchar_t* const attrN_bInpaintLine = L"bInpaintLine";
    static inline const wchar_t* const attrN_bCheckHeight = L"bCheckHeight";
    static inline const wchar_t* const attrN_nStandardHeight = L"nStandardHeight";
    static inline const wchar_t* const attrN_bRemoveInValidLine = L"bRemoveInValidLine";
    static inline const wchar_t* const attrN_nSmooth = L"nSmooth";
    static inline const wchar_t* const attrN_nLineType = L"nLineType";

    tagRECT rcLocate;             // run time: where in the work image the elements are searched
    CRawImage imgLocate;          // run time: the image the current method works on
    bool bEraseStart = true;      // surplus characters are dropped from the start (else the end)
    int nNumType = 0;             // non-zero: the count must be exactly the minimum or the maximum
    int nMinElementNum = 0;       // fewest elements a method must find
    int nMaxElementNum = 0;       // most elements; -1 no limit
    int nMinWidth = 0, nMaxWidth = 0;    // element width limits (by the width)
    int nMinHeight = 0, nMaxHeight = 0;  // element height limits (by the height)
    int nMinSpace = 0, nMaxSpace = 0;    // gap limits (by the height when stacked, else the width)
    int nMinWHRatio = 0, nMaxWHRatio = 300;  // width × 100 / height limits (not converted)
    bool bWidth = false, bHeight = false, bSpace = false;  // enlarge boxes to typical sizes
    bool bPostProcess = true;       // trim surplus lines / regularise character boxes
    bool bRemoveLineNoise = false;  // remove line noise before merging characters
    bool bAngleCorrection = false;  // correct a small slant of the line
    bool bSplit = false;            // split boxes wider than nSplitWHRatio
    int nSplitWHRatio = 2000;
    bool bCheckSpace = false;       // cut the located lines at the first gap of nMaxSpace
    int nLocateType = 0;            // 0 elements side by side, 1 stacked (SetLocateType)
    int bInpaintLine = 0;           // strength of the ruled-line erasure; 0 none
    int nCheckHeight = 0;           // 1 reject, 2 trim lines taller than nStandardHeight
    int nStandardHeight = 0;        // expected line height (by the height)
    bool bRemoveInValidLine = false;  // drop located lines that do not look like text
    int nSmooth = 0;                // 1 median filter, 2 line fit of box tops and bottoms
    int nLineType = 0;              // 1 common right edge, otherwise common left edge
    std::vector<tagRECT> vecRect;   // run time: the located elements
    std::vector<LIGHTTYPE> vecImageLightType;  // input images to use, in order of preference
    std::vector<std::vector<tagPOINT>> vecQuad;  // run time: located text-line quadrilaterals
    std::vector<CLocateMethod> vecCLocateMethod;  // methods, tried in list order

    // Reads the next "CLocateInfo" sibling; without one nothing changes.  nSmooth and nLineType
    // change only for values of at least 1, the light types only when their child is there.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
    // Template units to pixels: widths by width, heights by height, spaces by height when the
    // elements are stacked (nLocateType 1) and by width otherwise; then every method's steps.
    int Convert(int width, int height);
    // nLocateType takes type when it is 0 or 1, otherwise 0.
    int SetLocateType(int type);
};

}  // namespace libRURuzuKernal
