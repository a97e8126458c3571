// CGeneralRecog: the registry of the built-in grey recognisers (main type 1 of the recognition
// kernel).  One recogniser per sub type, built on the sub type's first initialisation and bound
// to its dictionary file in the data directory:
//
//    6 "KAVEL_pspt.lib"          13 "quarnexxingkai.lib"           19 "kavel_bank_all.lib"
//    7 "pntQXPENPDA.lib"         14 "kavel_vl_province.lib"        21 "kavel_JPN_BIG.lib"
//    8 none (never loads)        15 "kavel_vl_digit_capitals.lib"  22 "kavel_abt.lib"
//    9 "kavel_Driver_License.lib" 16 "BCCompany.lib"               23 "KAVEL_ocrb.lib"
//   10 "KAVEL_LP.lib"            17 "kavel_vl_all.lib"             24 "TW.lib"
//   11 "KAVEL_Num_Char.lib"      18 "kavel_sid.lib"                25 "kavel_KRN.lib"
//   12 "pntQXPENPDABC.lib"
//
// Sub type 20 and every value outside 6..25 have no recogniser.  Status per sub type: -1 not
// loaded, 0 loaded, else the failure code of the last load.  A failed load keeps its object,
// and the next initialisation retries the same path whatever directory it names.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "kernel/engines/GrayChar.h"
#include "kernel/engines/OcrRegion.h"

namespace libRURuzuKernal {

// Sub type 8: a recogniser that never loads.
class CGrayID {
public:
    virtual ~CGrayID() = default;
    int GrayIDInit(const char* directory);
    int GrayIDRecogChar(const OCR_REGION& region, _OCR_RESULT& result, int filterType);
    int GrayIDFree();

private:
    [[maybe_unused]] int m_nState = -1;  // set at construction, read by nothing
};

class CGeneralRecog {
public:
    static constexpr int kFirstSubType = 6;
    static constexpr int kLastSubType = 25;
    // The recogniser of the machine-readable zones' OCR-B, a face printed at a fixed pitch.
    static constexpr int kOcrbSubType = 23;

    CGeneralRecog();
    virtual ~CGeneralRecog();
    CGeneralRecog(const CGeneralRecog&) = delete;
    CGeneralRecog& operator=(const CGeneralRecog&) = delete;

    // 0 loaded now or before; 1 for a sub type without recogniser or a failed load.
    int GeneralRecogInit(int subType, const char* dataDirectory);
    // True for a sub type whose recogniser reads a dictionary file of the data directory.
    static bool ReadsDictionary(int subType);
    // Frees a loaded sub type; 0 always.
    int GeneralRecogFree(int subType);
    // Zeroes the result, then reads one character from 8-bit rows: 0 success, 1 failure.  The
    // rectangle is clamped to the image first.  The filling method is not used.
    int GeneralRecogChar(int subType, int filterType, int fillingMethod, const OCR_REGION& region, _OCR_RESULT& result);
    // The built-in recognisers read no lines: 1.
    int GeneralRecogRegion(int, int, int, const OCR_REGION&, std::vector<_OCR_RESULT>&);
    // Empties the vector; 1.
    int GeneralRecogGetResult(std::vector<_OCR_RESULT>& results);
    // Appends a grey sample for sub types 6, 7, 8, 9, 10, 18, 24, 25 when loaded; returns 1.
    int SavePntFiles(int subType, const char* path, const unsigned char* pixels, short code, int height, int width);

    // The highest sub type; freeing everything goes up to it.
    int MaxSubType() const { return m_nMaxSubType; }
    int Status(int subType) const;
    // Every recogniser deleted (failed ones too) and every status back to -1, as at construction.
    void Clear();

private:
    static bool HasRecogniser(int subType);

    std::array<std::unique_ptr<CGrayChar>, kLastSubType + 1> m_recognisers;
    std::array<int, kLastSubType + 1> m_status;
    CGrayID m_grayID;
    int m_nMaxSubType = kLastSubType;
};

}  // namespace libRURuzuKernal
