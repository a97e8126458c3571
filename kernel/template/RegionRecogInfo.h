// Deep-learning recognition items of a template line or recognition unit: a CRegionRecogInfo
// reads the whole line at once, trying its region kernels (CRegionKernalInfo) in order.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/template/DetectTextLine.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/RecogBase.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CRegionKernalInfo {
public:
    static inline const wchar_t* const mark_vecRegionKernal = L"vecRegionKernal";
    static inline const wchar_t* const mark_CRegionKernalInfo = L"CRegionKernalInfo";
    static inline const wchar_t* const attrN_kernalMainType = L"kernalMainType";
    static inline const wchar_t* const attrN_nKernalSubType = L"nKernalSubType";
    static inline const wchar_t* const attrN_nMainID = L"nMainID";
    static inline const wchar_t* const attrN_strFilterPlus = L"strFilterPlus";
    static inline const wchar_t* const attrN_nRecogType = L"nRecogType";

    int kernalMainType = 4;          // kernel main type; the deep-learning reading takes 4 to 9
    int nKernalSubType = -1;         // kernel sub type
    int nMainID = -1;                // key into the front end's deep-learning attribute map
    CStdStr<wchar_t> strFilterPlus;  // character filter handed to the kernel when not empty
    int nRecogType = -1;             // reading mode of the kernel
    std::vector<CDLKernalInfo> vecDLKernalInfo;  // the model(s); the first is used
    int m_nGpuID = 0;                // run time: processor identifier copied in before reading

    // Reads the next "CRegionKernalInfo" sibling.  Without a "vecDLKernalInfo" child the model list
    // keeps its contents (carry-over through the list's working kernel).
    bool Read(CMarkup& xml);
    // When a "vecRegionKernal" follows: empties list and reads its kernels through this record,
    // true.  Otherwise false and the list keeps its contents.
    bool ReadAllKernalInfo(CMarkup& xml, std::vector<CRegionKernalInfo>& list);
    bool Save(CMarkup&) { return true; }
    bool SaveAllKernalInfo(CMarkup&, std::vector<CRegionKernalInfo>&) { return true; }
};

class CRegionRecogInfo : public CRecogBase {
public:
    static inline const wchar_t* const mark_vecRegionRecogInfo = L"vecRegionRecogInfo";
    static inline const wchar_t* const mark_CRegionRecogInfo = L"CRegionRecogInfo";
    static inline const wchar_t* const attrN_nProcessOrder = L"nProcessOrder";
    static inline const wchar_t* const attrN_nKernelType = L"nKernelType";
    static inline const wchar_t* const attrN_nMinElementNum = L"nMinElementNum";
    static inline const wchar_t* const attrN_nMaxElementNum = L"nMaxElementNum";

    tagRECT rcItem;                         // run time: the rectangle read
    std::vector<tagPOINT> vecLinePoints;    // run time: the line's quadrilateral, when known
    CRawImage imgWork;                      // run time: the cut-out line image
    CRawImage imgColour;                    // run time: the cut in colour (input 2)
    CRawImage imgGrey;                      // run time: grey after the steps (input 0)
    CRawImage imgBinary;                    // run time: one-bit after the steps (input 1)
    int nMinElementNum = 0;                 // fewest characters the reading must give
    int nMaxElementNum = 0;                 // most characters; -1 no maximum
    int m_nGpuID = 0;                       // run time: processor identifier
    std::vector<CProcessImage> vecProcessImage;      // steps preparing the grey or one-bit image
    std::vector<CRegionKernalInfo> vecRegionKernal;  // the kernels to try
    std::vector<LIGHTTYPE> vecImageLightType;        // source images to try

    // Reads the next "CRegionRecogInfo" sibling.  Without "vecImageLightType" or "vecRegionKernal"
    // children those lists keep their contents (carry-over through the working item).
    bool Read(CMarkup& xml);
    // For a caller that has entered "vecRegionRecogInfo": empties list and reads every following
    // "CRegionRecogInfo" through one working item; always true.
    static bool ReadALLRegionRecogInfo(CMarkup& xml, std::vector<CRegionRecogInfo>& list);
    bool Save(CMarkup&) { return true; }
};

}  // namespace libRURuzuKernal
