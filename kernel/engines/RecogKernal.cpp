// The recognition kernel's C interface and dispatcher (see RecogKernal.h and KernalEngine.h).
#include "kernel/engines/RecogKernal.h"

#include <algorithm>
#include <memory>

#include "kernel/engines/DLRecogKernel.h"
#include "kernel/engines/GrayAra.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/SVMRecog.h"
#include "kernel/engines/Tesseract400.h"

namespace libRURuzuKernal {

namespace {

// The engine a slot holds at load: the adapters of the outside line recognisers, unloaded.
std::unique_ptr<CKernalEngine> EngineAtLoad(int mainType) {
    // KERNAL_SVM has no case here and would get a plain CKernalEngine, which is why the
    // constructor and SetKernalEngine build that engine with MakeSVMRecogEngine instead.
    switch (mainType) {
        case KERNAL_LINEREADER: return std::make_unique<CTesseract400>();
        case KERNAL_DEEPLEARNING: return std::make_unique<CDLRecogKernel>();
        case KERNAL_ARABIC: return std::make_unique<CGrayAra>();
        default: return std::make_unique<CKernalEngine>();
    }
}

// Set when the process-wide state has been destroyed at exit (a constant-initialised flag, so
// it can be read at any time).
bool g_stateDestroyed = false;

}  // namespace

// A destructor's body runs before the members are destroyed, so the flag is already up while the
// engines go down.
KernalState::~KernalState() { g_stateDestroyed = true; }

// Fills every engine slot at once, since the entry points call through the slots without testing
// for null. No data directory is involved yet; that arrives with KernalInit or DLKernalInit.
KernalState::KernalState()
    : svmRecog(MakeSVMRecogEngine()),
      tesseract(EngineAtLoad(KERNAL_LINEREADER)),
      grayara(EngineAtLoad(KERNAL_ARABIC)),
      DLRecogKernel(EngineAtLoad(KERNAL_DEEPLEARNING)) {}

KernalState& Kernal() {
    // Built on first use, so that no call can reach the state before it exists.
    static KernalState state;
    // The language makes the first construction thread-safe, but nothing here locks the state
    // afterwards. Selecting an engine, reading and fetching the result share it, so callers must
    // not interleave such sequences.
    return state;
}

namespace {

// Hands out the address of the owning pointer, so that SetKernalEngine can replace the engine in
// place. The grey recognisers are a direct member of the state and have no slot, so KERNAL_GRAY
// gives nullptr.
std::unique_ptr<CKernalEngine>* Slot(int mainType) {
    KernalState& k = Kernal();
    switch (mainType) {
        case KERNAL_LINEREADER: return &k.tesseract;
        case KERNAL_DEEPLEARNING: return &k.DLRecogKernel;
        case KERNAL_ARABIC: return &k.grayara;
        case KERNAL_SVM: return &k.svmRecog;
        default: return nullptr;
    }
}

// Runs a C entry so that no exception leaves it; `failure` answers one that did.
template <class F>
int Guard(int failure, F&& body) {
    // Callers fetch Kernal() inside the body, so an exception from building the state on first use
    // is caught as well.
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Right and bottom are exclusive, so equal edges already mean empty; inverted edges count as empty
// too.
bool EmptyRect(const tagRECT& r) { return r.bottom <= r.top || r.right <= r.left; }

}  // namespace

bool SetKernalEngine(int mainType, std::unique_ptr<CKernalEngine> engine) {
    auto* slot = Slot(mainType);
    if (!slot) return false;
    // The assignment destroys the engine that was in the slot, so no pointer to it may be kept. A
    // null engine restores the default rather than emptying the slot.
    if (engine) *slot = std::move(engine);
    else if (mainType == KERNAL_SVM) *slot = MakeSVMRecogEngine();  // the built-in SVM recogniser
    else *slot = EngineAtLoad(mainType);
    return true;
}

void ResetKernal() {
    // Brings the state back to its defaults: the slots get fresh engines and the parameters are
    // wiped, so an engine must be selected and initialised again before the next read.
    KernalState& k = Kernal();
    k.generalRecog.Clear();
    for (int mainType : {KERNAL_LINEREADER, KERNAL_DEEPLEARNING, KERNAL_ARABIC, KERNAL_SVM})
        SetKernalEngine(mainType, nullptr);
    k.globals = KernalGlobals();
    k.vecRecogResult.clear();
}

}  // namespace libRURuzuKernal

using namespace libRURuzuKernal;

int KernalInit(int mainType, int subType, char* dataDirectory) {
    return Guard(1, [&] {
        KernalState& k = Kernal();
        // The deep-learning and Arabic engines are not initialised through this entry and answer
        // 1; DLKernalInit serves them.
        switch (mainType) {
            case KERNAL_GRAY: return k.generalRecog.GeneralRecogInit(subType, dataDirectory);
            case KERNAL_LINEREADER: return k.tesseract->Init(k.globals, subType, dataDirectory, nullptr);
            case KERNAL_SVM:
                k.svmRecog->Init(k.globals, subType, dataDirectory, nullptr);
                return 0;
            default: return 1;
        }
    });
}

int DLKernalInit(int mainType, int subType, int nID, int nIndex, int nTYType, int nParam1, int nParam2,
                 char* dataDirectory, const char* modelName) {
    return Guard(1, [&] {
        KernalState& k = Kernal();
        switch (mainType) {
            case KERNAL_LINEREADER: return k.tesseract->Init(k.globals, subType, dataDirectory, nullptr);
            case KERNAL_DEEPLEARNING: {
                // The key is a copy, so the shared parameters stay as they are, and fields not
                // overwritten below, such as m_nGpuID, come from the last DLKernalSetParameter.
                // KernalRecogRegion passes the shared parameters, so these must carry the same
                // five values when the line is read.
                KernalGlobals key = k.globals;  // the engine key comes from the arguments
                key.m_nID = nID;
                key.m_nIndex = nIndex;
                key.m_nTYType = nTYType;
                key.m_nParam1 = nParam1;
                key.m_nParam2 = nParam2;
                return k.DLRecogKernel->Init(key, subType, dataDirectory, modelName);
            }
            case KERNAL_ARABIC: return k.grayara->Init(k.globals, subType, dataDirectory, nullptr);
            default: return 1;
        }
    });
}

int KernalFree(int mainType, int subType) {
    return Guard(1, [&] {
        KernalState& k = Kernal();
        // The Arabic and SVM engines are not released here and answer 1; ResetKernal replaces
        // them.
        switch (mainType) {
            case KERNAL_GRAY: return k.generalRecog.GeneralRecogFree(subType);
            case KERNAL_LINEREADER: return k.tesseract->Free(subType);
            case KERNAL_DEEPLEARNING: return k.DLRecogKernel->Free(subType);
            default: return 1;
        }
    });
}

int KernalFreeALL() {
    // The flag is tested before Kernal() is called, as that would return a reference to a
    // destroyed object.
    if (g_stateDestroyed) return 0;  // at exit, after the engines were destroyed: nothing left to free
    return Guard(0, [&] {
        KernalState& k = Kernal();
        // The upper bound is inclusive and is asked for again on each round.
        for (int subType = CGeneralRecog::kFirstSubType; subType <= k.generalRecog.MaxSubType(); ++subType)
            k.generalRecog.GeneralRecogFree(subType);
        k.tesseract->Free(-1);
        k.DLRecogKernel->Free(-1);
        return 0;
    });
}

int KernalSetParameter(int mainType, int subType, int filterType, int fillingMethod) {
    // Values are stored unchecked; an unknown main type shows only when a later read answers 1.
    // The identifiers set by DLKernalSetParameter keep their old values.
    KernalGlobals& g = Kernal().globals;
    g.m_kernalMainType = mainType;
    g.m_nKernalSubType = subType;
    g.m_nFilterType = filterType;
    g.m_nFillingMethod = fillingMethod;
    return 0;
}

int DLKernalSetParameter(int mainType, int subType, int nID, int nIndex, int nTYType, int nParam1, int nParam2,
                         int filterType, int gpuID) {
    // Unlike KernalSetParameter, this leaves m_nFillingMethod at its earlier value.
    KernalGlobals& g = Kernal().globals;
    g.m_kernalMainType = mainType;
    g.m_nKernalSubType = subType;
    g.m_nID = nID;
    g.m_nIndex = nIndex;
    g.m_nTYType = nTYType;
    g.m_nParam1 = nParam1;
    g.m_nParam2 = nParam2;
    g.m_nFilterType = filterType;
    g.m_nGpuID = gpuID;
    return 0;
}

// The argument is ignored and the call reports success.
int KernalSetFilterPlus(const wchar_t*) { return 0; }

int KernalRecogChar(const OCR_REGION* region, _OCR_RESULT* result) {
    if (!region || !result) return 1;
    if (EmptyRect(region->rcRegion)) return 1;
    return Guard(1, [&] {
        KernalState& k = Kernal();
        const KernalGlobals& g = k.globals;
        // Only the two character engines are served; with a line engine selected the answer is 1
        // and result is not written.
        switch (g.m_kernalMainType) {
            case KERNAL_GRAY:
                return k.generalRecog.GeneralRecogChar(g.m_nKernalSubType, g.m_nFilterType, g.m_nFillingMethod, *region,
                                                       *result);
            case KERNAL_SVM: return k.svmRecog->RecogChar(g, *region, *result);
            default: return 1;
        }
    });
}

int KernalRecogRegion(const OCR_REGION* region) {
    return Guard(1, [&] {
        KernalState& k = Kernal();
        // Cleared before the region is checked, so that even a call with a null region leaves no
        // earlier line for KernalGetRegionResult to return.
        k.vecRecogResult.clear();
        if (!region) return 1;
        const KernalGlobals& g = k.globals;
        int result = 1;
        switch (g.m_kernalMainType) {
            case KERNAL_GRAY:
                return k.generalRecog.GeneralRecogRegion(g.m_nKernalSubType, g.m_nFilterType, g.m_nFillingMethod, *region,
                                                         k.vecRecogResult);
            case KERNAL_LINEREADER: result = k.tesseract->RecogRegion(g, *region, k.vecRecogResult); break;
            case KERNAL_DEEPLEARNING: result = k.DLRecogKernel->RecogRegion(g, *region, k.vecRecogResult); break;
            case KERNAL_ARABIC: result = k.grayara->RecogRegion(g, *region, k.vecRecogResult); break;
            default: return 1;
        }
        // A failed read leaves no partial line behind.
        if (result != 0) k.vecRecogResult.clear();
        return result;
    });
}

int KernalGetRegionResult(_OCR_RESULT* buffer, int* count) {
    if (!count) return 0;
    const std::vector<_OCR_RESULT>& results = Kernal().vecRecogResult;
    // On entry *count is the buffer's capacity. With 12 results, a null buffer or a capacity of 8
    // copies nothing and sets *count to 12. A capacity of 20 copies 12 records but leaves *count
    // at 20, so the number has to be taken from the asking call. The status is 0 either way.
    if (buffer && *count >= 0 && size_t(*count) >= results.size()) {
        std::copy(results.begin(), results.end(), buffer);
    } else {
        *count = int(results.size());
    }
    return 0;
}

int SavePntFile(int subType, char* path, unsigned char* pixels, short code, int height, int width) {
    Guard(1, [&] {
        KernalState& k = Kernal();
        // Samples are saved only while the grey recognisers are the selected main type. The result
        // of Guard is dropped, so the caller gets 1 whether or not anything was saved.
        if (k.globals.m_kernalMainType == KERNAL_GRAY)
            k.generalRecog.SavePntFiles(subType, path, pixels, code, height, width);
        return 1;
    });
    return 1;
}
