// CGrayAra: the Arabic line-recogniser engine of the recognition kernel (main type 9).  It reads
// text lines of 1-bit images through the outside library "libarabicline.so", which lies in the
// data directory (interface in GrayAraRecords.h).  The library reports through static callbacks
// that collect records into the static m_vecOCRResult:
//   a character     rcChar the box as reported, wCandidate 0 the code, wDistance 0 the
//                   confidence; with a similar list, candidates 0..4 the list's codes (in the
//                   order of their distances) and all distances 0
//   a line's end    a record whose only non-zero field is wCandidate 0 = 0x0A0D, added only
//                   when a record exists already
//   a space         nothing
// With reading order 1 the records' rectangles are reversed (the first takes the last one's),
// codes and distances staying in place.
//
// Answers: GrayAraInit 0 ready, 1 library or entry point unavailable, 2 the library refused the
// sub type; AraRecogOneRegion 0 read, 1 not the started sub type or the library failed, 2 the
// region is not 1-bit (or has no row table).  One sub type is started at a time; the library
// stays open until GrayAraFree or the destructor (the kernel never frees this engine).
#pragma once

#include <string>
#include <vector>

#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/GrayAraRecords.h"
#include "kernel/engines/KernalEngine.h"

namespace libRURuzuKernal {

class CGrayAra : public CKernalEngine {
public:
    static constexpr const char* kLibraryName = "libarabicline.so";

    CGrayAra() = default;
    ~CGrayAra() override;

    // Opens <data directory>libarabicline.so and binds its four entry points; true when bound
    // (now or before).
    bool LoadDll(const char* dataDirectory);
    int GrayAraInit(const char* dataDirectory, int subType);
    int AraRecogOneRegion(const OCR_REGION& region, int subType, int order, std::vector<_OCR_RESULT>& results);
    // A read with caller-given image size, area and rows; extended != 0 calls RecogOneRegionEx
    // (record, 1, 1).  The records stay in m_vecOCRResult.  1 with no sub type started or when the
    // library fails, else 0.
    int AraRecogOneRegionEx(unsigned char** rows, tagRECT area, int width, int height, int extended);
    // Ends the library's work and closes it; returns 0.
    int GrayAraFree();

    // The order of similar codes: a's distance (high 16 bits) below b's.
    static bool srot_reslutchar(RESULT_CHAR a, RESULT_CHAR b);
    // a's left edge left of b's.
    static bool srot_OcrResult(_OCR_RESULT a, _OCR_RESULT b);

    // The library's callbacks; each answers 1.
    static int WaitBarForRecog(unsigned int, long, void*);
    static int OutputLineForRecog(int, int, int, int, void*);
    static int OutputSpaceForRecog(int, void*);
    static int OutputCharForRecog(unsigned short code, tagRECT box, SIMILARWORD* similar, unsigned char*,
                                  unsigned char confidence, unsigned char, void*, unsigned long);
    static int OutputRejectInfoForRecog(REJECTINFO*, int, void*);

    // The kernel's slot: initialisation for the sub type, a read with the current sub type and
    // m_nID as the reading order.
    int Init(const KernalGlobals& globals, int subType, const char* dataDirectory, const char* modelName) override;
    int RecogRegion(const KernalGlobals& globals, const OCR_REGION& region, std::vector<_OCR_RESULT>& results) override;

    static bool bIsDllLoaded;                       // some adapter has the library bound
    static int m_nRecog;                            // records produced in the current read
    static std::vector<_OCR_RESULT> m_vecOCRResult;  // the current read's records

private:
    // Bound when this adapter holds the library with every entry point.
    bool Bound() const { return bIsDllLoaded && m_library.IsOpen(); }
    ARA_REGION_INFO RegionRecord(unsigned char** rows, const tagRECT& area, int width, int height) const;
    void Unbind();

    int m_nSubType = -1;  // the started sub type, -1 none
    AraStartFn RecogStart = nullptr;
    AraEndFn RecogEnd = nullptr;
    AraRegionFn RecogOneRegion = nullptr;
    AraRegionExFn RecogOneRegionEx = nullptr;
    CSharedLibrary m_library;
};

}  // namespace libRURuzuKernal
