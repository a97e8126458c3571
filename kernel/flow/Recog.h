// CRecog: the flow's reader.  It hands a character image or a whole-line image to the recognition
// kernel (include/cardivex/recog_kernel.h) with the engine, parameters and image kind that the
// template's kernel settings name, and turns the kernel's answer into the item's _OCR_RESULT
// records.  It also post-checks a read item: the hyphen against the ideograph for one (U+4E00)
// by width, and characters corrected towards the item's pattern (CRegExp).
//
// COcrEngine is a thin facade over the kernel functions.
#pragma once

#include <string>

#include "kernel/engines/OcrRegion.h"
#include "kernel/postprocess/RegExp.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RegionRecogInfo.h"

namespace libRURuzuKernal {

class COcrEngine {
public:
    static int Init() { return 1; }
    static int FreeKernalAll();
    static int LoadOneKenal(int mainType, int subType, char* directory);
    static int FreeOneKenal(int mainType, int subType);
    static int FilterPlus(const wchar_t* text);
    static int SetParameter(int mainType, int subType, int filter, int filling);
    static int DLSetParameter(int mainType, int subType, int id, int index, int tyType, int param1, int param2,
                              int filter, int gpu);
    static int GetRegionResult(_OCR_RESULT* results, int& count);
    static int RecogOneChar(const OCR_REGION& region, _OCR_RESULT& out);
    static int RecogOneRegion(const OCR_REGION& region);
};

class CRecog {
public:
    CRecog();

    // The engine directory shared by every kernel, kept as UTF-8 (at most 1023 bytes); 0.
    static int SetEngineDirectory(const wchar_t* directory);
    // Forgets the engine directory and the first-construction flag (tests).
    static void ResetRecogState();

    int RecogInit(CKernalInfo& kernel);
    int DLRecogInit(CRegionKernalInfo& kernel);
    int SetRecogParameter(CKernalInfo& kernel);
    int SetRecogParameter(CRegionKernalInfo& kernel);

    // Whole-line reading of item with the deep-learning attribute: 0 read (item.vecResult and
    // vecKernalIndex filled, rectangles in image coordinates), 1 no region kernels, 2 no kernel
    // succeeded.
    int RecogRegionWithDL(CRegionRecogInfo& item, int attribute);
    // Reads every located character of item (locateInfo.vecRect, relative to rcItem): 0 read,
    // 1 the item has no kernels.
    int RecogAllChar(CRecogInfo& item, bool chooseKernels);
    // The post-check of a read item (hyphen decision, pattern correction).
    int ProcessRecogResult(CRecogInfo& item);
    int RecogRegion(CRegionRecogInfo& item, CRegionKernalInfo kernel);
    int RecogRegion(CRecogInfo& item, CKernalInfo kernel);
    int RecogChar(CRecogInfo& item, int& index, int& kernel, _OCR_RESULT& out);
    int RecogCharEx(CRawImage* image, _OCR_RESULT& out, tagRECT rect);
    void ConFirmSpecialChar(CRecogInfo& item);

    // The region of the whole image (rectangle 0, 0, width - 1, height - 1).
    static OCR_REGION RegionOf(const CRawImage& image);

    static char lpInstallDir[1024];
    static bool m_bInitDLL;

private:
    // Reads the whole image and keeps the results whose first code the filter text holds.
    static std::vector<_OCR_RESULT> ReadWholeImage(const CRawImage& image, const CStdStr<wchar_t>& filter);

    CRegExp m_regExp;
};

}  // namespace libRURuzuKernal
