/*
 * Keeps the settings for one process-wide recognition kernel and passes single-character readings
 * on to it. The directory has to be set before any preparing call, because Prepare and RecogInit
 * hand KernalInit whatever lpInstallDir holds at that moment. RecogChar prepares nothing and reads
 * with the settings the kernel was last given, whereas RecogChar2017 prepares again before each
 * reading. The state is static and unlocked, so objects of this class share one configuration and
 * a change through one shows in the others.
 */
#include "ipapi/IPRecog.h"

#include <cstring>

#include "ipapi/IPCommanfunc.h"
#include "kernel/engines/OcrRegionImage.h"

char CIPRecog::lpInstallDir[CIPRecog::kDirectorySize] = {};
int CIPRecog::m_nKernalSubType = -1;
unsigned int CIPRecog::m_currPlatform = PLATFORM_CARD;
bool CIPRecog::m_bInit = false;

void CIPRecog::ResetState() {
    std::memset(lpInstallDir, 0, sizeof lpInstallDir);
    m_nKernalSubType = -1;
    m_currPlatform = PLATFORM_CARD;
    m_bInit = false;
}

long CIPRecog::SetEngineDirectory(const wchar_t* directory) {
    // The conversion keeps one byte for the terminator, so the text is at most 1023 bytes.
    CIPCommanfunc::WCharToUTF8Char(lpInstallDir, directory ? directory : L"", kDirectorySize);
    return 0;
}

int CIPRecog::SetPlatform(enPlatform platform) {
    if (platform != PLATFORM_CARD && platform != PLATFORM_BUSINESSCARD) return 0;
    m_currPlatform = platform;
    return 1;
}

void CIPRecog::SetType(int subType) { m_nKernalSubType = subType; }

void CIPRecog::ReInit() { m_bInit = false; }

// Initialisation must succeed before parameters are set. m_bInit turns true between the two steps,
// so it stays true even when KernalSetParameter then refuses the values.
bool CIPRecog::Prepare(int mainType, int subType, int filterType, int fillingMethod) {
    if (KernalInit(mainType, subType, lpInstallDir) != 0) return false;
    m_bInit = true;
    return KernalSetParameter(mainType, subType, filterType, fillingMethod) == 0;
}

int CIPRecog::SetPlatformRecogInfo() {
    // On the business-card platform the sub type given to SetType is ignored.
    const int subType = m_currPlatform == PLATFORM_BUSINESSCARD ? kBusinessCardSubType : m_nKernalSubType;
    return Prepare(KERNAL_GRAY, subType, kFilterType, kFillingMethod) ? 1 : 0;
}

int CIPRecog::RecogChar(CRawImage* image, OCR_RESULT& result, tagRECT rect) {
    if (rect.bottom <= rect.top || rect.right <= rect.left) return 2;
    // Without an image the region carries no rows; the kernel answers it as a failed reading.
    static const CRawImage kNoImage;
    const OCR_REGION region = OcrRegionOf(image ? *image : kNoImage, rect);
    const int code = KernalRecogChar(&region, &result);
    // Written after the kernel call, so the caller's rectangle stands whatever the code, failed
    // readings included.
    result.rcChar = rect;
    return code;
}

int CIPRecog::RecogChar2017(CRawImage* image, OCR_RESULT& result, tagRECT rect, int subType) {
    if (!Prepare(KERNAL_GRAY, subType, kFilterType, kFillingMethod)) return 1;
    return RecogChar(image, result, rect);
}

int CIPRecog::RecogKernerInit(KERNALMAINTYPE mainType, int subType, int filterType, int fillingMethod) {
    return Prepare(mainType, subType, filterType, fillingMethod) ? 1 : 0;
}

int CIPRecog::RecogInit(KERNALMAINTYPE mainType, int subType) {
    if (KernalInit(mainType, subType, lpInstallDir) != 0) return 1;
    m_bInit = true;
    return 0;
}

int CIPRecog::SetRecogParameter(KERNALMAINTYPE mainType, int subType, int filterType, int fillingMethod) {
    return KernalSetParameter(mainType, subType, filterType, fillingMethod) != 0 ? 1 : 0;
}
