// The exported C functions of libVarisort (include/varisort/varisort.h).  Each forwards to the
// process-wide CMLProcess; no C++ exception leaves them (an exhausted allocation answers -1).
#include "classifier/VarisortApi.h"

#include <mutex>

#include "classifier/MLTrainer.h"
#include "varisort/varisort.h"

namespace {

std::shared_ptr<CMLProcess> pMainProcess;
bool bInitVarisort = false;
// Every InitVarisort holds the started classifier until its FreeVarisort: the front ends of
// several copies of the recognition library in one process share this one classifier, and one
// of them letting go must not take it from the others.  The count changes under the lock.
int nHolders = 0;
std::mutex holdersLock;

// Set once the library's state is destroyed at process exit.  A caller may still call in after
// that: the recognition library, loaded first, frees its classifiers from the destructor of its
// own process-wide object, which runs after this library's.  A plain bool stays readable then,
// and every call finds nothing to work on instead of the destroyed object.
bool bStateEnded = false;
struct StateEnd {
    ~StateEnd() {
        bStateEnded = true;
        bInitVarisort = false;
    }
};
StateEnd stateEnd;  // defined after the state, so destroyed before it

// The object while the library's state lives, or null.
CMLProcess* Living() { return bStateEnded ? nullptr : pMainProcess.get(); }
// The started object, or null.
CMLProcess* Started() { return bInitVarisort ? Living() : nullptr; }

template <typename Call>
int Guarded(Call&& call) {
    try {
        return call();
    } catch (...) {
        return VARISORT_FAILED;
    }
}

// A trainer set up for a feature type: HOG takes the size type as its window (refused when
// negative), gradient features keep it; any other type sets nothing, so the run answers 1.
void SetUp(CMLTrainer& trainer, int sizeType, int featureType) {
    if (featureType == IMAGEFEATURE_GRAD)
        trainer.SetParams(IMAGEFEATURE_GRAD, sizeType);
    else if (featureType == IMAGEFEATURE_HOG)
        trainer.SetParams(IMAGEFEATURE_HOG, static_cast<IMAGESIZEYPE>(sizeType));
}

}  // namespace

namespace varisort {

std::shared_ptr<CMLProcess> MainProcess() { return pMainProcess; }

void ResetVarisort() {
    std::lock_guard<std::mutex> lock(holdersLock);
    pMainProcess.reset();
    bInitVarisort = false;
    nHolders = 0;
}

}  // namespace varisort

VARISORT_API int InitVarisort(const wchar_t* dataDir, int featureMode) {
    return Guarded([&] {
        std::lock_guard<std::mutex> lock(holdersLock);
        if (bStateEnded) return 0;
        if (!bInitVarisort) {
            pMainProcess = std::make_shared<CMLProcess>();
            pMainProcess->InitVarisort(dataDir, featureMode);
            bInitVarisort = true;
            nHolders = 0;
        }
        ++nHolders;
        return 0;
    });
}

VARISORT_API int FreeVarisort(void) {
    std::lock_guard<std::mutex> lock(holdersLock);
    // Another holder keeps the classifier; the last one (or a call without any) releases it.
    if (nHolders > 1) {
        --nHolders;
        return 0;
    }
    nHolders = 0;
    bInitVarisort = false;
    if (CMLProcess* process = Living()) process->FreeVarisort();
    return 0;
}

VARISORT_API int GetVarsortInfo(const wchar_t* xmlPath, int svmID, int* pairs, int* capacity, int* imageType,
                                int* sizeType) {
    return Guarded([&] {
        CMLProcess* process = Started();
        if (!process || !capacity) return VARISORT_FAILED;
        int image = 0, size = 0;
        const int result = process->GetVarsortInfo(xmlPath, svmID, pairs, *capacity, image, size);
        if (result == 0 && imageType) *imageType = image;
        if (result == 0 && sizeType) *sizeType = size;
        return result;
    });
}

VARISORT_API int PredictImageFile(const wchar_t* path, int svmID) {
    return Guarded([&] {
        CMLProcess* process = Started();
        return process ? process->PredictImageFile(path, svmID) : VARISORT_FAILED;
    });
}

VARISORT_API int PredictImageMemory(unsigned char* rows, int width, int height, int bitCount, int svmID) {
    return Guarded([&] {
        CMLProcess* process = Started();
        return process ? process->PredictImageMemory(rows, width, height, bitCount, svmID) : VARISORT_FAILED;
    });
}

VARISORT_API int GetOutputID(int* mainID, int* subID) {
    CMLProcess* process = Started();
    CRURuzuType ids;
    if (!process || !mainID || !subID || process->GetOutputID(ids) != 0) return VARISORT_FAILED;
    *mainID = ids.nMainID;
    *subID = ids.nSubID;
    return VARISORT_OK;
}

VARISORT_API int GetConf(void) {
    CMLProcess* process = Living();
    return process ? process->GetConf() : -1;
}

VARISORT_API int TrainImage(const wchar_t* listPath, const wchar_t* outputDir, int sizeType, int featureType) {
    return Guarded([&] {
        CMLTrainer trainer;
        SetUp(trainer, sizeType, featureType);
        return trainer.TrainImage(listPath, outputDir);
    });
}

VARISORT_API int TestImage(const wchar_t* listPath, const wchar_t* modelDir, bool pca, int sizeType,
                           int featureType) {
    return Guarded([&] {
        CMLTrainer trainer;
        SetUp(trainer, sizeType, featureType);
        return trainer.TestImage(listPath, modelDir, pca, sizeType);
    });
}
