// The deep-learning line-recogniser adapter (see DLRecogKernel.h).
#include "kernel/engines/DLRecogKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/image/RawImage.h"
#include "foundation/log/StaticTime.h"

namespace libRURuzuKernal {

// Shared by all adapters, so on its own it does not show that this one is bound; Bound() also
// requires this adapter's own library to be open.
bool CDLRecogKernel::bIsDllLoaded = false;

namespace {

// The distance of a character from its score: the integer part of 100 - 100 x score with one
// single-precision rounding, kept in 16 bits.  A score that is no number counts as 0.
uint16_t Distance(float score) {
    // A score of 0.875 gives 12.5 and so 12; a score of 1 gives 0. The NaN test must come before
    // the clamp, since min and max would let a NaN through, and the clamp before the conversion,
    // since casting an out-of-range float to int is undefined.
    float d = std::fma(-100.0f, score, 100.0f);
    if (std::isnan(d)) d = 100.0f;
    d = std::min(std::max(d, -65536.0f), 65536.0f);
    return uint16_t(int(d));
}

}  // namespace

// Only stores the path; the library is opened by the first LoadDll.
CDLRecogKernel::CDLRecogKernel(std::string libraryPath) : CKernalEngine(2), m_strLibrary(std::move(libraryPath)) {}

CDLRecogKernel::~CDLRecogKernel() { Free(); }

bool CDLRecogKernel::LoadDll(const char*) {
    if (Bound()) return true;
    if (!m_library.Open(m_strLibrary, true)) {
        CStaticTime line("libdeepkernel.so: dlopen () ERROR, Message(" + m_library.Error() + ").");
        return false;
    }
    // Binding stops at the first missing name, so on failure Unbind also clears the pointers
    // already set. The error text is read before that close.
    if (m_library.Bind("deep_init_model", deep_init_model) && m_library.Bind("deep_set", deep_set) &&
        m_library.Bind("deep_recognize_line_ex", deep_recognize_line_ex) &&
        m_library.Bind("deep_uninit_model", deep_uninit_model) && m_library.Bind("deep_getscore", deep_getscore)) {
        bIsDllLoaded = true;
        return true;
    }
    { CStaticTime line("fun null ERROR, Message(" + m_library.Error() + ")."); }
    Unbind();
    return false;
}

// The key is the pair alone; type and parameters are not compared.
bool CDLRecogKernel::Listed(int nID, int nIndex) const {
    return std::any_of(m_vecEngine.begin(), m_vecEngine.end(),
                       [&](const EngineRecord& e) { return e.nID == nID && e.nIndex == nIndex; });
}

int CDLRecogKernel::InitOneEngine(int nID, int nIndex, int nTYType, int nParam1, int nParam2,
                                  const char* dataDirectory, const char* modelName, bool, int) {
    if (!LoadDll()) return 1;
    if (Listed(nID, nIndex)) return 0;
    // Folder and description paths are built whole, however long.
    const std::string folder = std::string(dataDirectory ? dataDirectory : "") + "DLKernel/";
    // With data directory "/data/" and model "m" this is "/data/DLKernel/D_M/m.txt"; the directory
    // must bring its own final slash. The model name serves only this check, as the library is
    // given the folder and the key.
    const std::string description = folder + "D_M/" + (modelName ? modelName : "") + ".txt";
    FILE* file = std::fopen(description.c_str(), "r");
    if (!file) return 1;
    std::fclose(file);
    const int answer = deep_init_model(nID, nIndex, folder.c_str());
    if (answer != 0) return answer;
    // Recorded only after answer 0, so Free uninitialises just the engines the library reported
    // ready.
    m_vecEngine.push_back(EngineRecord{nID, nIndex, nTYType, nParam1, nParam2});
    return 0;
}

int CDLRecogKernel::RecogSingleLine(const OCR_REGION& region, int nID, int nIndex, int nTYType, int nParam1,
                                    int nParam2, std::vector<_OCR_RESULT>& results) {
    // The region is checked before the engine, so a bad region answers 1 even when nothing is
    // loaded. On 1 or 2 the caller's results stay unchanged.
    if (region.nBitCount != 8 && region.nBitCount != 24) return 1;
    // The pixel block must hold the rows it claims.
    const int64_t bytesPerPixel = region.nBitCount / 8;
    // A 24-bit region 100 pixels wide needs at least 300 bytes per row; padding beyond that is
    // allowed.
    if (!region.pBits || region.nWidth <= 0 || region.nHeight <= 0 ||
        region.nWidthBytes < bytesPerPixel * region.nWidth)
        return 1;

    unsigned char* pixels = region.pBits;
    int rowBytes = region.nWidthBytes;
    // Declared outside the branch because pixels may point into it until the recognition call is
    // done. A 24-bit region is passed on without a copy.
    CRawImage colour;
    if (region.nBitCount == 8) {
        // The region's rows into an image of its own stride, one row at a time, then to colour.
        if (!colour.Init(region.nWidth, region.nHeight, 8, 300)) return 1;
        for (int y = 0; y < region.nHeight; ++y)
            std::copy_n(region.pBits + int64_t(y) * region.nWidthBytes, region.nWidth, colour.m_ppRows[y]);
        colour.GrayToTrueColor(nullptr);
        pixels = colour.m_pBits;
        rowBytes = colour.m_nRowBytes;
    }
    if (!Bound() || !Listed(nID, nIndex)) return 2;

    std::vector<int> codes(kMaxCodes, 0);
    std::vector<float> scores(kMaxCodes, 0.0f);
    int capacity = kMaxCodes;
    // Set for each line because the values come from this call, not from the stored record. The
    // score call takes no key, so it follows its recognition directly.
    deep_set(nID, nIndex, nTYType, nParam1, nParam2);
    deep_recognize_line_ex(nID, nIndex, pixels, region.nWidth, region.nHeight, rowBytes, codes.data(), &capacity);
    deep_getscore(scores.data());

    results.clear();
    // The zeroed buffer makes an untouched one read as an empty line, and the index limit covers a
    // line that fills all 256 codes without a closing 0.
    for (int i = 0; i < kMaxCodes && codes[i] != 0; ++i) {
        _OCR_RESULT c{};
        c.rcChar = tagRECT{0, 0, 1, 1};
        c.wCandidate[0] = uint16_t(codes[i] & 0xFFFF);
        c.wDistance[0] = Distance(scores[i]);
        c.wDistance[1] = 100;
        results.push_back(c);
    }
    return 0;
}

void CDLRecogKernel::Unbind() {
    m_library.Close();
    deep_init_model = nullptr;
    deep_set = nullptr;
    deep_recognize_line_ex = nullptr;
    deep_uninit_model = nullptr;
    deep_getscore = nullptr;
    bIsDllLoaded = false;
}

// Engines are uninitialised while the library is still open, because Unbind drops the entry point
// needed for it.
int CDLRecogKernel::Free() {
    if (deep_uninit_model)
        for (const EngineRecord& e : m_vecEngine) deep_uninit_model(e.nID, e.nIndex);
    m_vecEngine.clear();
    // Another adapter's binding is not this one's to clear.
    if (m_library.IsOpen()) Unbind();
    return 0;
}

// For a = 12, b = 3 the factor is 100 and the key 1203; for a = 5, b = 7 it is 10 and the key 57.
int CDLRecogKernel::CreatKey(int a, int b) {
    float f = 0.1f;
    if (a >= 1000) f = 10000.0f;
    else if (a >= 100) f = 1000.0f;
    else if (a >= 10) f = 100.0f;
    else if (a >= 1) f = 10.0f;
    const float key = float(a) * f + float(b);
    // Beyond the range of int the key is cut to it.
    if (!(key > -2147483648.0f)) return INT32_MIN;
    // The limit is 2 to the power 31 because a float cannot hold INT32_MAX exactly. For a = 300000
    // the product is 3000000000, so INT32_MAX is returned.
    if (!(key < 2147483648.0f)) return INT32_MAX;
    return int(key);
}

int CDLRecogKernel::Init(const KernalGlobals& key, int, const char* dataDirectory, const char* modelName) {
    return InitOneEngine(key.m_nID, key.m_nIndex, key.m_nTYType, key.m_nParam1, key.m_nParam2, dataDirectory,
                         modelName, false, key.m_nGpuID);
}

// The subtype does not select an engine: all engines of this adapter are released.
int CDLRecogKernel::Free(int) { return Free(); }

// The identifiers in the globals must match an engine loaded through Init, otherwise the answer is
// 2.
int CDLRecogKernel::RecogRegion(const KernalGlobals& globals, const OCR_REGION& region,
                                std::vector<_OCR_RESULT>& results) {
    return RecogSingleLine(region, globals.m_nID, globals.m_nIndex, globals.m_nTYType, globals.m_nParam1,
                           globals.m_nParam2, results);
}

}  // namespace libRURuzuKernal
