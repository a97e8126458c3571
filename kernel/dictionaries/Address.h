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
// SplitAddrChn (AddressSplit.cpp) reads the loaded tree but never loads it.
//
// Loaders answer 0 when the dictionary is ready (also when the file was read empty) and 1 when
// the file cannot be opened (the flag stays clear, so a later call tries again).
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/CharFrequency.h"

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

private:
    CCharFrequency m_frequency;
};

}  // namespace libRURuzuKernal
