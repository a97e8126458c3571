// CCountryCodeProcessor: country names by three-letter code, from "IDCDF/country_names.dat".
//
// The file is UTF-16LE (first unit skipped unchecked, reading stops at a NUL unit), one country
// per CR LF line (a lone CR is a character, spaces stay, text after the last CR LF is not read),
// three columns separated by '|': code|English name|other name.  Per line:
//   - the code is the text before the first '|' when that '|' is among the first four characters;
//     otherwise the line stores no code;
//   - the English name (between the first and second '|') is stored only when there is a second '|';
//   - the other name is what follows the second '|' (the first when there is one, else the line).
// Malformed lines therefore put the three lists out of step; a code whose index the chosen name
// list does not reach is answered as not found.
//
//   ReadDicFile(dataDir)   1 loaded (at once when loaded before), 0 the file cannot be opened
//   GetCountryName         0 found, 1 not loaded, 2 not listed; the first equal code wins
//   Free                   empties the lists and clears the loaded flag
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

class CCountryCodeProcessor {
public:
    static constexpr const wchar_t* kFileName = L"IDCDF/country_names.dat";

    int ReadDicFile(const CStdStr<wchar_t>& dataDirectory);
    int GetCountryName(const CStdStr<wchar_t>& code, bool english, CStdStr<wchar_t>& name) const;
    void Free();

    std::vector<CStdStr<wchar_t>> m_vecCountryCode;
    std::vector<CStdStr<wchar_t>> m_vecCountryNameEng;
    std::vector<CStdStr<wchar_t>> m_vecCountryName;
    bool m_bLoadCountryFile = false;
};

}  // namespace libRURuzuKernal
