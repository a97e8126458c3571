// Construction and release of the front-end object, and its version text.
#include "frontend/Process.h"

#include <algorithm>
#include <cwchar>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cardivex/image_process.h"
#include "foundation/image/PixelBlocks.h"
#include "frontend/ProcessSteps.h"
#include "kernel/flow/Recog.h"

namespace {
const wchar_t kVersionText[] = L"Cardivex 0.1";
}  // namespace

int CProcess::m_nStatus = 0;
int CProcess::m_nFramesCount = 0;
int CProcess::m_IP_nProdType = 0;
int CProcess::m_IP_nWidth = 0;
int CProcess::m_IP_nHeight = 0;

CProcess::CProcess() = default;

CProcess::~CProcess() { FreeRURuzuEx(); }

void CProcess::FreeRURuzu() {
    FreeRURuzuEx();
#ifdef __GLIBC__
    // The C library keeps the heap the pictures freed resident for its next allocations (a reading
    // raises its thresholds to a frame's size): the release hands it back to the system (some
    // 20 ms after a photograph of 49 megapixels; an initialisation, which releases first, and the
    // library's unloading do not).
    malloc_trim(0);
#endif
}

void CProcess::FreeRURuzuEx() {
    m_cardClassifier.Free();
    m_mrzClassifier.Free();
    m_vecTemplate.clear();
    m_vecImage.clear();
    m_bImageLoaded = false;  // no image-side operation may find the flag set over an empty set
    NewImageSerial();
    NewLoad();
    // Every picture kept of the loads goes with the set: the file decoded and its picture, and the
    // set's fitted copy.
    ForgetDecodedFile();
    m_imgLoaded.Unload();
    m_fittedSet.Forget();
    m_vecGlobalProcess.clear();
    m_vecTemplateProcess.clear();
    m_vecCardInfo.clear();
    m_vecCID.clear();
    // The cards' records go with their image sets (the last card's names the set emptied above).
    m_vecRegionPos.clear();
    m_vecRecogUnit.clear();
    m_vecCropPos.clear();
    libRURuzuKernal::COcrEngine::FreeKernalAll();
    m_pNV21.reset();
    m_bInit = false;
    m_nProcessMode = -1;
    m_nProcessMainID = 0;
    IPResetInit();
    if (m_postProcess) m_postProcess->FreeDicData();
    m_nClassifierMode = -1;
    // Last: the pixel blocks of every image freed above are kept for reuse until here.
    foundation::ReleaseKeptPixelBlocks();
}

int CProcess::GetVersionInfo(wchar_t* buffer, int length) {
    if (!buffer || length < 1) return 1;
    std::fill(buffer, buffer + length, L'\0');
    const size_t room = static_cast<size_t>(length) - 1;
    const size_t count = std::min(std::wcslen(kVersionText), room);
    std::copy(kVersionText, kVersionText + count, buffer);
    return 1;
}

CStdStr<wchar_t> string2CString(const std::string& text) {
    CStdStr<wchar_t> out;
    ssasn(out, text.c_str());
    return out;
}
