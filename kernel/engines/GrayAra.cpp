// The Arabic line-recogniser adapter (see GrayAra.h).
#include "kernel/engines/GrayAra.h"

#include <algorithm>
#include <utility>

namespace libRURuzuKernal {

// These three are shared by all adapter objects, since the library's callbacks have no object to
// report to. Two reads must therefore not overlap, even on different adapters.
bool CGrayAra::bIsDllLoaded = false;
int CGrayAra::m_nRecog = 0;
std::vector<_OCR_RESULT> CGrayAra::m_vecOCRResult;

namespace {
constexpr uint16_t kLineBreak = 0x0A0D;
}

CGrayAra::~CGrayAra() { GrayAraFree(); }

bool CGrayAra::LoadDll(const char* dataDirectory) {
    if (Bound()) return true;
    if (!dataDirectory) return false;
    // The directory and the file name together, however long.
    if (!m_library.Open(std::string(dataDirectory) + kLibraryName, true)) {
        bIsDllLoaded = false;
        return false;
    }
    // Binding stops at the first missing entry point. Unbind then closes the library and clears
    // the pointers already set, so the adapter is never left half bound.
    if (m_library.Bind("RecogStart", RecogStart) && m_library.Bind("RecogEnd", RecogEnd) &&
        m_library.Bind("RecogOneRegion", RecogOneRegion) && m_library.Bind("RecogOneRegionEx", RecogOneRegionEx)) {
        bIsDllLoaded = true;
        return true;
    }
    Unbind();
    return false;
}

int CGrayAra::GrayAraInit(const char* dataDirectory, int subType) {
    if (!LoadDll(dataDirectory)) return 1;
    // A sub type that is already running is not started again. When a start is refused, m_nSubType
    // keeps its previous value.
    if (subType == m_nSubType) return 0;
    ARA_START_INFO start;
    start.nSubType = subType;
    if (RecogStart(&start) != 0) return 2;
    m_nSubType = subType;
    return 0;
}

ARA_REGION_INFO CGrayAra::RegionRecord(unsigned char** rows, const tagRECT& area, int width, int height) const {
    // The record borrows the caller's rows, which must outlive the read. Fields not set here keep
    // their defaults, such as nOption 1 and a null pUserData.
    ARA_REGION_INFO record;
    record.nImageWidth = width;
    record.nImageHeight = height;
    record.ppImageRows = rows;
    record.rcArea = area;
    record.pfnWaitBar = &CGrayAra::WaitBarForRecog;
    record.pfnOutputLine = &CGrayAra::OutputLineForRecog;
    record.pfnOutputSpace = &CGrayAra::OutputSpaceForRecog;
    record.pfnOutputChar = &CGrayAra::OutputCharForRecog;
    record.pfnOutputRejectInfo = &CGrayAra::OutputRejectInfoForRecog;
    return record;
}

int CGrayAra::AraRecogOneRegion(const OCR_REGION& region, int subType, int order, std::vector<_OCR_RESULT>& results) {
    // Nothing is read unless the library is bound (a sub type of -1 matches "none started").
    if (!Bound() || subType != m_nSubType) return 1;
    if (region.nBitCount != 1 || !region.ppRows) return 2;

    // The callbacks only append, so records from an earlier read have to go first.
    m_vecOCRResult.clear();
    m_nRecog = 0;
    ARA_REGION_INFO record = RegionRecord(region.ppRows, region.rcRegion, region.nWidth, region.nHeight);
    if (RecogOneRegion(&record) != 0) return 1;

    if (order == 1) {
        // Reading order reversed: the rectangles swap ends, codes and distances stay.
        for (size_t i = 0, j = m_vecOCRResult.size(); i + 1 < j; ++i, --j)
            std::swap(m_vecOCRResult[i].rcChar, m_vecOCRResult[j - 1].rcChar);
    }
    // The swap hands over the records without copying; what the caller had in results goes into
    // the static vector until the next read clears it.
    results.swap(m_vecOCRResult);
    return 0;
}

int CGrayAra::AraRecogOneRegionEx(unsigned char** rows, tagRECT area, int width, int height, int extended) {
    // Any started sub type will do here, unlike in AraRecogOneRegion, which demands a particular
    // one.
    if (!Bound() || m_nSubType == -1) return 1;
    m_vecOCRResult.clear();
    m_nRecog = 0;
    ARA_REGION_INFO record = RegionRecord(rows, area, width, height);
    const int answer = extended != 0 ? RecogOneRegionEx(&record, 1, 1) : RecogOneRegion(&record);
    return answer != 0 ? 1 : 0;
}

void CGrayAra::Unbind() {
    // The entry points lie inside the library, so they are cleared together with closing it; a
    // pointer left set would lead into unloaded code.
    m_library.Close();
    RecogStart = nullptr;
    RecogEnd = nullptr;
    RecogOneRegion = nullptr;
    RecogOneRegionEx = nullptr;
    bIsDllLoaded = false;
}

int CGrayAra::GrayAraFree() {
    // RecogEnd has to run while the library is still open. Calling this again is harmless, because
    // Bound() is then false.
    if (Bound() && RecogEnd) RecogEnd();
    m_nSubType = -1;
    // Another adapter's binding is not this one's to clear.
    if (m_library.IsOpen()) Unbind();
    return 0;
}

bool CGrayAra::srot_reslutchar(RESULT_CHAR a, RESULT_CHAR b) { return (a >> 16) < (b >> 16); }

bool CGrayAra::srot_OcrResult(_OCR_RESULT a, _OCR_RESULT b) { return a.rcChar.left < b.rcChar.left; }

int CGrayAra::WaitBarForRecog(unsigned int, long, void*) { return 1; }

int CGrayAra::OutputSpaceForRecog(int, void*) { return 1; }

int CGrayAra::OutputRejectInfoForRecog(REJECTINFO*, int, void*) { return 1; }

int CGrayAra::OutputLineForRecog(int, int, int, int, void*) {
    // A line end before any record is dropped, so results never begin with a line break; repeated
    // ones later are all kept.
    if (m_nRecog == 0) return 1;
    _OCR_RESULT lineBreak{};
    lineBreak.wCandidate[0] = kLineBreak;
    m_vecOCRResult.push_back(lineBreak);
    ++m_nRecog;
    return 1;
}

int CGrayAra::OutputCharForRecog(unsigned short code, tagRECT box, SIMILARWORD* similar, unsigned char*,
                                 unsigned char confidence, unsigned char, void*, unsigned long) {
    _OCR_RESULT c{};
    c.rcChar = box;
    c.wCandidate[0] = code;
    c.wDistance[0] = confidence;
    if (similar) {
        RESULT_CHAR codes[5];
        for (int i = 0; i < 5; ++i) codes[i] = similar->wCode[i];
        // The codes are 16 bits wide, so their high halves are 0 and all compare equal; the stable
        // sort thus keeps the list's order. The list then replaces the code and confidence stored
        // above.
        std::stable_sort(codes, codes + 5, &CGrayAra::srot_reslutchar);
        for (int i = 0; i < 5; ++i) {
            c.wCandidate[i] = uint16_t(codes[i] & 0xFFFF);
            c.wDistance[i] = uint16_t(codes[i] >> 16);
        }
    }
    m_vecOCRResult.push_back(c);
    ++m_nRecog;
    return 1;
}

int CGrayAra::Init(const KernalGlobals&, int subType, const char* dataDirectory, const char*) {
    return GrayAraInit(dataDirectory, subType);
}

int CGrayAra::RecogRegion(const KernalGlobals& globals, const OCR_REGION& region, std::vector<_OCR_RESULT>& results) {
    // m_nID serves as the reading order: 1 reverses the rectangles, other values leave them.
    return AraRecogOneRegion(region, globals.m_nKernalSubType, globals.m_nID, results);
}

}  // namespace libRURuzuKernal
