// CAddress: the Chinese address checker and its process-wide dictionary.
//
// Dictionary (loaded once per process, kept until unload; ResetDictionaries empties it for tests):
//   m_vecAddressRead        the province tree of "IDCDF/ProvName.dat" in file order
//   m_vecDriveAddressRead   the plate-province entries of the same file
//   m_vecSpecialSrc/Des     the wrong/right pairs of "IDCDF/Special.dat", aligned by line
//   m_vecDriveMatchAddress  the text of the last corrected address (read by the plate check)
//
// ProvName.dat lines (UTF-16LE, CR LF; spaces are dropped):
//   $key        begins a plate entry (the entry before it is stored now: the plate section
//               ends with one further '$' line)
//   #name       a name of the current plate entry
//   name:       a province
//   name        a city of the current province (or, right after a county or fourth-level
//               line, a new city)
//   \name       a county of the current city
//   +name       a fourth-level place of the current county
// Lines of no kind are ignored and counted.  Special.dat lines: source-destination.
//
// SplitAddrChn (AddressSplit.cpp) reads the loaded tree but never loads it.  A wide character
// that is two letters or digits is cut and read again with the flow's character locator
// (CLocateChar::SplitCcW and GetCharKernal), as the brand-model re-cut and the driving-licence
// name merge read theirs.
//
// Loaders answer 0 when the dictionary is ready (also when the file was read empty) and 1 when
// the file cannot be opened (the flag stays clear, so a later call tries again).
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/SequenceMatch.h"
#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/CharFrequency.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

using CWideChars = std::vector<wchar_t>;

class CThirdAddress {
public:
    CWideChars m_vecName;
    std::vector<CWideChars> m_vecFourth;
};

class CSecondAddress {
public:
    CWideChars m_vecName;
    std::vector<CThirdAddress> m_vecThird;
};

class CGroupAddress {
public:
    CWideChars m_vecName;
    std::vector<CSecondAddress> m_vecSecond;
};

class CDriveAddress {
public:
    CWideChars m_vecKey;
    std::vector<CWideChars> m_vecDriveName;
};

// What the last load of a dictionary file could not use.
struct AddressLoadReport {
    int nIgnoredLines = 0;    // ProvName.dat lines of no kind; Special.dat lines without exactly one '-'
};

class CAddress {
public:
    static std::vector<CGroupAddress> m_vecAddressRead;
    static std::vector<CWideChars> m_vecSpecialSrc;
    static std::vector<CWideChars> m_vecSpecialDes;
    static std::vector<CDriveAddress> m_vecDriveAddressRead;
    static CWideChars m_vecDriveMatchAddress;
    static bool bLoadProvinceFile;
    static bool bLoadSpecialFile;
    static AddressLoadReport m_provinceReport;
    static AddressLoadReport m_specialReport;

    virtual ~CAddress() = default;

    // Empties every dictionary container and clears the loaded flags (tests).
    static void ResetDictionaries();

    int LoadProvinceFile(std::vector<CGroupAddress>& tree, const CStdStr<wchar_t>& path);
    int LoadSpecialAddressFile(std::vector<CWideChars>& src, std::vector<CWideChars>& des,
                               const CStdStr<wchar_t>& path);
    // Reads the province tree (no plate entries; '#', '$' and spaces are text, lines are trimmed)
    // into at most capacity elements of provinces; provinces beyond it are dropped.
    int LoadProvinceFileEx(CGroupAddress* provinces, size_t capacity, const CStdStr<wchar_t>& path);

    // Marks the administrative levels of text with '|' after the province, the city and the
    // county part: by the province tree when it is loaded, else by the marks 省 市 县/区.  0 and
    // the marked text with its terminator written when it fits capacity (length + 1 at least);
    // 1 and nothing written otherwise (also for a null text or buffer).
    int SplitAddrChn(const wchar_t* text, wchar_t* out, int capacity) const;

    // ---- correction (AddressCheck.cpp) -------------------------------------------------------
    // Corrects an address field in place: 1 when a dictionary cannot be opened or the field holds
    // no characters, else 0 with every corrected character in the field's first unit.
    int CheckAddress(COutPutResult& field, const CStdStr<wchar_t>& provincePath, const CStdStr<wchar_t>& specialPath);
    // -1 when no address was corrected since the last ClearDriveMatchAddress; else 0 with key
    // set to the plate-province key the address names (unchanged when none matches).
    int CheckDriveAddress(wchar_t& key) const;
    // Forgets the corrected address; called when a new document's recognition begins.
    static void ClearDriveMatchAddress() { m_vecDriveMatchAddress.clear(); }

    int MatchChars(const CWideChars& first, int skip, const CWideChars& second, std::vector<CMatch>& match) const {
        return CTextMatch::MatchChars(first, skip, second, match);
    }
    int MatchAddress(std::vector<_OCR_RESULT>& chars);
    void MatchSpecialChars(std::vector<_OCR_RESULT>& chars) const;
    void SpecialCharProcess(std::vector<_OCR_RESULT>& chars) const;
    void CheckAlphanumericChar(COutPutResult& field) const;
    // Whether character index of the item is two characters: boxes receives the pieces and, when
    // given, pieces the item with one result and kernel choice per piece.
    bool NeedSplit(CRecogInfo info, int index, std::vector<tagRECT>& boxes, CRecogInfo* pieces = nullptr) const;
    int FindMaxMatchAddress(std::vector<_OCR_RESULT>& chars, const std::vector<CGroupAddress>& tree,
                            std::vector<CGroupAddress>& out) const;
    virtual void FindMainAddress(std::vector<_OCR_RESULT>& chars, CWideChars& main, bool& found) const;
    int FindMaxMatchMainAddress(const CWideChars& main, const std::vector<CGroupAddress>& tree,
                                std::vector<CGroupAddress>& out) const;
    int FindMatchProvince(const CWideChars& main, const std::vector<CGroupAddress>& tree,
                          std::vector<CGroupAddress>& out) const;
    int FindMaxMatchSecond(const CWideChars& main, const CGroupAddress& province, CGroupAddress& out) const;
    void FindSpecialAddress(const std::vector<_OCR_RESULT>& chars, size_t skip, CWideChars& rest) const;
    int FindMaxMatchSpecialAddress(const CWideChars& rest, const std::vector<CGroupAddress>& provinces,
                                   std::vector<CGroupAddress>& out) const;
    int FindMaxMatchThird(const CWideChars& rest, const CSecondAddress& city, CSecondAddress& out) const;
    int FindMaxMatchFourth(const CWideChars& rest, const CThirdAddress& county, CThirdAddress& out) const;
    void FindDriveMainAddress(const CWideChars& text, CWideChars& part1, CWideChars& part2) const;
    int MatchDriveAddress(const CWideChars& text, int type, CWideChars& key) const;
    // Mean margin of the characters that have one; 0 when none has.
    int cacuRecogConf(const std::vector<_OCR_RESULT>& chars) const;
    // Code 0 becomes the first of codes 0 to 8 whose GB code is below 0xD800 (else code 9 when
    // its GB code is, else '*'); codes up to 254 are left alone.
    void CheckChineseChar(_OCR_RESULT& ch) const;
    // Whether the code's GB code lies above 0xD7FF (the second level of GB 2312).
    bool CheckCharIsSecondChinese(uint16_t code) const;
    // The first and last paired rows of a match list and their columns (all -1 first): 0, or 1
    // when no row is paired.  The brand model list and the Japanese addresses use it too.
    static int FindMatchIndex(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn,
                              std::vector<CMatch> match);

protected:
    // The tree MatchAddress aligns with: the province tree.
    virtual const std::vector<CGroupAddress>& AlignmentTree() const { return m_vecAddressRead; }
    // Whether a character ends the province part of a main address (FindMatchProvince): 省.
    virtual bool EndsProvince(wchar_t c) const;
    // The first character from position from (at least 2) on whose codes 0 to 4 include first
    // or second: that code becomes its code 0; the position, -1 when there is none.
    static int PromoteMark(std::vector<_OCR_RESULT>& chars, int from, wchar_t first, wchar_t second);
    // Reads a file of ProvName.dat syntax into tree (emptied first) and drives; false when the
    // file cannot be opened.
    static bool ReadProvinceTree(const CStdStr<wchar_t>& path, std::vector<CGroupAddress>& tree,
                                 std::vector<CDriveAddress>& drives, AddressLoadReport& report);

private:
    CCharFrequency m_frequency;
};

}  // namespace libRURuzuKernal
