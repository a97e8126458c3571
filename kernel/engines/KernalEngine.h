// The engine globals of the recognition kernel and the slots of the engines that the kernel
// dispatches to besides the built-in grey recognisers (line reader 4, deep learning 5, Arabic 9,
// SVM 10).  Each slot holds a CKernalEngine: at load the built-in SVM character recogniser
// (SVMRecog.h) and the adapters of the outside line recognisers (Tesseract400.h, DLRecogKernel.h,
// GrayAra.h), unloaded.  A slot with no engine connected answers as an engine that was never
// initialised: initialisation 1, free 0, reads 1
// (2 for deep learning, whose unknown engine key answers 2).
#pragma once

#include <memory>
#include <vector>

#include "kernel/engines/GeneralRecog.h"
#include "kernel/engines/OcrRegion.h"

namespace libRURuzuKernal {

// The process-wide settings that say which engine the next call uses (values at load shown).
struct KernalGlobals {
    int m_kernalMainType = 1;
    int m_nKernalSubType = -1;
    int m_nFilterType = -1;
    int m_nFillingMethod = -1;
    int m_nID = -1;
    int m_nIndex = -1;
    int m_nTYType = -1;
    int m_nParam1 = -1;
    int m_nParam2 = -1;
    int m_nGpuID = 0;
};

class CKernalEngine {
public:
    explicit CKernalEngine(int notReady = 1) : m_nNotReady(notReady) {}
    virtual ~CKernalEngine() = default;
    // Initialisation with the globals at the time of the call, the data directory and (deep
    // learning only) the model name.
    virtual int Init(const KernalGlobals&, int /*subType*/, const char* /*dataDirectory*/, const char* /*modelName*/) {
        return 1;
    }
    virtual int Free(int /*subType*/) { return 0; }
    virtual int RecogChar(const KernalGlobals&, const OCR_REGION&, _OCR_RESULT&) { return m_nNotReady; }
    virtual int RecogRegion(const KernalGlobals&, const OCR_REGION&, std::vector<_OCR_RESULT>&) { return m_nNotReady; }

private:
    int m_nNotReady;
};

// The kernel's engines and globals.  Built on first use; the engines are destroyed at exit.
struct KernalState {
    KernalGlobals globals;
    CGeneralRecog generalRecog;
    std::unique_ptr<CKernalEngine> svmRecog;
    std::unique_ptr<CKernalEngine> tesseract;
    std::unique_ptr<CKernalEngine> grayara;
    std::unique_ptr<CKernalEngine> DLRecogKernel;
    std::vector<_OCR_RESULT> vecRecogResult;

    KernalState();
    // Marks the state gone: a KernalFreeALL from a destructor that runs later at exit does nothing.
    ~KernalState();
};

KernalState& Kernal();

// Connects the engine of main type 4, 5, 9 or 10 (null puts back a fresh engine as at load).
// False for another main type.
bool SetKernalEngine(int mainType, std::unique_ptr<CKernalEngine> engine);

// For tests: every engine unloaded and as at load, every global at its value at load.
void ResetKernal();

}  // namespace libRURuzuKernal
