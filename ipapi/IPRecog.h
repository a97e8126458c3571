// CIPRecog: the image-processing side's reader of single characters.  A thin layer over the
// recognition kernel's C functions (KernalInit, KernalSetParameter, KernalRecogChar): it keeps
// the engine directory in UTF-8, the recognition sub type and platform the image-processing side
// chose, and turns an image plus a rectangle into the kernel's OCR_REGION.
//
// All state is static and process-wide (no instance data; callers make one on the stack):
//   lpInstallDir      engine directory handed to every KernalInit (empty until set)
//   m_nKernalSubType  sub type for SetPlatformRecogInfo (-1 until written; the kernel refuses it)
//   m_currPlatform    0 the card platform, 1 the business-card platform (which reads sub type 12)
//   m_bInit           set after each successful KernalInit made here; nothing reads it
//
// Mind the senses: RecogKernerInit and SetPlatformRecogInfo answer 1 when ready; RecogInit,
// SetRecogParameter and RecogChar2017 answer 0 when ready.  Every reading uses filter type 257
// and filling method 1 unless the caller picks its own through RecogKernerInit.
//
// The kernel's functions are called directly.
#pragma once

#include "foundation/image/RawImage.h"
#include "kernel/engines/RecogKernal.h"

// Callers may pass any number: the type holds every int, and SetPlatform refuses the others.
enum enPlatform : int {
    PLATFORM_CARD = 0,
    PLATFORM_BUSINESSCARD = 1,
};

class CIPRecog {
public:
    static constexpr int kDirectorySize = 1024;
    static constexpr int kFilterType = 257;
    static constexpr int kFillingMethod = 1;
    static constexpr int kBusinessCardSubType = 12;

    CIPRecog() = default;
    ~CIPRecog() = default;

    // The directory in UTF-8, at most 1023 bytes cut at a character boundary, terminated.
    static long SetEngineDirectory(const wchar_t* directory);
    // 1 stored for platform 0 or 1; 0 (nothing changed) for any other value.
    static int SetPlatform(enPlatform platform);

    void SetType(int subType);
    void ReInit();
    // Initialises main type 1 with the platform's sub type and selects it: 1 ready, 0 not.
    int SetPlatformRecogInfo();
    // Reads one character with the kernel's current settings into result (its rectangle becomes
    // rect): 2 for an empty rectangle (result untouched), else the kernel's code (0 success).
    int RecogChar(CRawImage* image, OCR_RESULT& result, tagRECT rect);
    // Initialises and selects main type 1 with the sub type, then reads: 1 when the kernel cannot
    // be prepared, else as RecogChar.
    int RecogChar2017(CRawImage* image, OCR_RESULT& result, tagRECT rect, int subType);
    // 1 ready, 0 not.
    int RecogKernerInit(KERNALMAINTYPE mainType, int subType, int filterType, int fillingMethod);
    // 0 ready, 1 not.
    int RecogInit(KERNALMAINTYPE mainType, int subType);
    // 0 set, 1 refused.
    int SetRecogParameter(KERNALMAINTYPE mainType, int subType, int filterType, int fillingMethod);

    // For tests: the statics as at load.
    static void ResetState();

    static char lpInstallDir[kDirectorySize];
    static int m_nKernalSubType;
    static unsigned int m_currPlatform;
    static bool m_bInit;

private:
    // KernalInit then KernalSetParameter with the four values: true when both answer 0.
    static bool Prepare(int mainType, int subType, int filterType, int fillingMethod);
};
