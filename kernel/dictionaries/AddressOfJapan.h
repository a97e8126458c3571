// CAddressOfJapan: a Japanese address field aligned with the place-name tree of
// "IDCDF/AddressOfJapan.dat".
//
// The Chinese address checker reduced to its dictionary alignment: the same file syntax as
// ProvName.dat, the same alignment (MatchAddress and the Find* steps) and punctuation repair
// (SpecialCharProcess) over this class's own tree, with Japanese level marks: the main address
// ends at a prefecture (道 都 府 県) or municipality (市 区 郡 町 村) mark (FindMainAddressOfJap),
// and its province part at the first of 府 県 道 都.  There is no unit filtering, no splitting of
// wide characters, no special-word substitution and no parenthesis repair.
//
// Dictionary (process-wide, read on the first Japanese address field and kept until unload;
// ResetDictionary empties it for tests): m_vecAddressOfJap the tree, m_vecDriveAddressRead the
// plate entries of the same file (nothing reads them), bLoadAddOfJap the loaded flag.
#pragma once

#include <vector>

#include "kernel/dictionaries/Address.h"

namespace libRURuzuKernal {

class CAddressOfJapan : private CAddress {
public:
    static std::vector<CGroupAddress> m_vecAddressOfJap;
    static std::vector<CDriveAddress> m_vecDriveAddressRead;
    static bool bLoadAddOfJap;

    // Empties the tree and the plate entries and clears the loaded flag (tests).
    static void ResetDictionary();

    // 1 when the field holds no characters or the file cannot be opened; else 0 with every
    // corrected character in the field's first unit.
    int CheckAddressOfJap(COutPutResult& field, const CStdStr<wchar_t>& path);
    // Reads the file into tree and the plate entries (no loaded flag): 1 when it cannot be opened.
    int LoadAddOfJap(std::vector<CGroupAddress>& tree, const CStdStr<wchar_t>& path);
    // The main address: the text up to the prefecture or municipality mark; found is set when a
    // municipality mark was found (or promoted from the further candidates).
    void FindMainAddressOfJap(std::vector<_OCR_RESULT>& chars, CWideChars& main, bool& found) const;

    using CAddress::FindMatchIndex;
    using CAddress::FindMatchProvince;
    using CAddress::FindMaxMatchAddress;
    using CAddress::FindMaxMatchFourth;
    using CAddress::FindMaxMatchMainAddress;
    using CAddress::FindMaxMatchSecond;
    using CAddress::FindMaxMatchSpecialAddress;
    using CAddress::FindMaxMatchThird;
    using CAddress::FindSpecialAddress;
    using CAddress::MatchAddress;
    using CAddress::MatchChars;
    using CAddress::SpecialCharProcess;

private:
    void FindMainAddress(std::vector<_OCR_RESULT>& chars, CWideChars& main, bool& found) const override {
        FindMainAddressOfJap(chars, main, found);
    }
    const std::vector<CGroupAddress>& AlignmentTree() const override { return m_vecAddressOfJap; }
    bool EndsProvince(wchar_t c) const override;
};

}  // namespace libRURuzuKernal
