// IDCheckAddress: an address checked against the administrative division that an identity number
// names (its first six digits), rewriting the division part of the address with the dictionary's
// full names where the two agree well enough.
//
// Dictionaries (read once per process; ResetDictionaries empties them for tests), two parallel
// trees of the same shape: "IDCDF/AdminDiv.dat" holds the full names, "IDCDF/AdminDivCode.dat"
// the two-digit codes of each level.  Lines (UTF-16LE, CR LF, spaces dropped): a ':' anywhere
// marks a province line, a '#' a city line, any other line is a county.  A ':' closes the
// province before it (not when it is the file's first character), so a file ends with a ':' line.
// A city line directly followed by another city line is dropped; county lines before the first
// city line of a province join that city.
//
// IDCheckAddressProcess answers 0 rewritten; 1 no change; 3 the division code is not listed;
// 4 the address's county mark differs from the division's kind; 5 born 1900-1964 (left alone);
// -1 the address names another county of the same province.  Only result 0 changes the address.
#pragma once

#include <string>
#include <vector>

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

class CCounty {
public:
    std::vector<wchar_t> m_vecName;
    std::vector<std::vector<wchar_t>> m_vecOtherName;
};

class CCity {
public:
    std::vector<wchar_t> m_vecName;
    std::vector<CCounty> m_vecCounty;
};

class CProvince {
public:
    std::vector<wchar_t> m_vecName;
    std::vector<CCity> m_vecCity;
};

class IDCheckAddress {
public:
    int IDCheckAddressProcess(const CStdStr<wchar_t>* idNumber, CStdStr<wchar_t>* address, CStdStr<wchar_t> dataPath);
    int LoadAdminDivFiles(const CStdStr<wchar_t>& dataPath);
    int LoadAdminDivFile(const CStdStr<wchar_t>& path);
    int LoadAdminDivCodeFile(const CStdStr<wchar_t>& path);
    int FindCountyInProvince(int province, int city, const std::vector<wchar_t>& text, int& foundCity,
                             int& foundCounty) const;
    int FindCityInProvince(int province, int city, const std::vector<wchar_t>& text) const;

    // Empties both trees and clears the loaded flag (tests).
    void ResetDictionaries();

    std::vector<CProvince> m_vecProvince;
    std::vector<CProvince> m_vecProvinceCode;
    bool m_bLoadAdminDiv = false;
    wchar_t m_wProvinceCode[2]{};
    wchar_t m_wCityCode[2]{};
    wchar_t m_wCountyCode[2]{};
    std::vector<wchar_t> m_vecProvinceName;
    std::vector<wchar_t> m_vecCityName;
    std::vector<wchar_t> m_vecCountyName;
    std::vector<int> m_vecIDProvinceCode;
    std::vector<int> m_vecIDCityCode;
    std::vector<int> m_vecIDCountyCode;

private:
    int LoadTree(const CStdStr<wchar_t>& path, std::vector<CProvince>& tree);
    // The identity number's two-digit codes of each level, into both forms kept above.
    void TakeIDCodes(const std::wstring& id);
    // The indices in the code tree of the division those codes name; left as they were when none.
    void FindDivisionCode(int& p, int& c, int& k) const;
};

// The one process-wide checker, used by the merge rule of operation type 30.
extern IDCheckAddress m_IDCheckAddress;

}  // namespace libRURuzuKernal
