// CDLRecogKernel: the deep-learning line-recogniser engine of the recognition kernel (main type
// 5).  It reads text lines through the outside library "libdeepkernel.so", opened by its bare
// file name.  Several engines can be loaded at once, each keyed by (nID, nIndex); an engine's
// model lies under "<data directory>DLKernel/" and is described by
// "DLKernel/D_M/<model name>.txt", which must exist before the library is asked to load it.
//
// Outside library entry points:
//   deep_init_model        (nID, nIndex, model folder) -> int, 0 ready
//   deep_set               (nID, nIndex, nTYType, nParam1, nParam2), before every line
//   deep_recognize_line_ex (nID, nIndex, pixels (24-bit rows B, G, R), width, height, bytes per
//                           row, int codes[256] (zeroed), int* capacity (256))
//                          fills the codes, ended by 0
//   deep_uninit_model      (nID, nIndex)
//   deep_getscore          (float scores[256] (zeroed)): the confidence of every character, 1.0
//                          certain
//
// A line's records: rcChar (0, 0, 1, 1), wCandidate 0 the code's low 16 bits, wDistance 0 the
// integer part of 100 - 100 x score (single precision, one rounding) and wDistance 1 = 100.
//
// Answers: InitOneEngine 0 ready, 1 library unavailable or model description missing, else the
// library's code; RecogSingleLine 0 read, 1 pixel format not supported (bit counts other than 8
// and 24, or no usable pixel block), 2 engine not loaded.  Free releases every engine and closes
// the library.
#pragma once

#include <string>
#include <vector>

#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/KernalEngine.h"

namespace libRURuzuKernal {

class CDLRecogKernel : public CKernalEngine {
public:
    static constexpr const char* kLibraryName = "libdeepkernel.so";
    static constexpr int kMaxCodes = 256;

    // The library is looked up by its bare file name; tests name a stand-in by its path.
    explicit CDLRecogKernel(std::string libraryPath = kLibraryName);
    ~CDLRecogKernel() override;

    // True when the library and its five entry points are bound (now or before); the argument
    // is not used.
    bool LoadDll(const char* = nullptr);
    // The bool and the GPU id are accepted and not used.  An engine key loaded already answers 0
    // and keeps its first model and values.
    int InitOneEngine(int nID, int nIndex, int nTYType, int nParam1, int nParam2, const char* dataDirectory,
                      const char* modelName, bool, int gpuID);
    int RecogSingleLine(const OCR_REGION& region, int nID, int nIndex, int nTYType, int nParam1, int nParam2,
                        std::vector<_OCR_RESULT>& results);
    int Free();

    // a x f + b truncated, f = 10000 for a >= 1000, 1000 for a >= 100, 100 for a >= 10, 10 for
    // a from 1 to 9 and 0.1 for a <= 0 (single precision).
    static int CreatKey(int a, int b);

    // The kernel's slot: the engine key and values from the initialisation's arguments (carried
    // in the globals), the read with the current ones.
    int Init(const KernalGlobals& key, int subType, const char* dataDirectory, const char* modelName) override;
    int Free(int subType) override;
    int RecogRegion(const KernalGlobals& globals, const OCR_REGION& region, std::vector<_OCR_RESULT>& results) override;

    static bool bIsDllLoaded;  // some adapter has the library bound

private:
    struct EngineRecord {
        int nID, nIndex, nTYType, nParam1, nParam2;
    };
    using InitModel = int (*)(int, int, const char*);
    using SetEngine = void (*)(int, int, int, int, int);
    using RecognizeLine = void (*)(int, int, unsigned char*, int, int, int, int*, int*);
    using UninitModel = void (*)(int, int);
    using GetScore = void (*)(float*);

    bool Bound() const { return bIsDllLoaded && m_library.IsOpen(); }
    bool Listed(int nID, int nIndex) const;
    void Unbind();

    std::string m_strLibrary;
    CSharedLibrary m_library;
    InitModel deep_init_model = nullptr;
    SetEngine deep_set = nullptr;
    RecognizeLine deep_recognize_line_ex = nullptr;
    UninitModel deep_uninit_model = nullptr;
    GetScore deep_getscore = nullptr;
    std::vector<EngineRecord> m_vecEngine;  // in load order
};

}  // namespace libRURuzuKernal
