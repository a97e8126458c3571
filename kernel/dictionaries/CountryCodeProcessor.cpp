// CCountryCodeProcessor: the country-name file reader and the lookup by code.
#include "kernel/dictionaries/CountryCodeProcessor.h"

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Utf16Text.h"

namespace libRURuzuKernal {

namespace {

constexpr size_t kCodeColumnLimit = 4;  // the first '|' must stand among the first four characters

}  // namespace

// The lists are emptied before the file is opened, so a failed open leaves them empty with the
// flag still clear, and the next call tries again.
int CCountryCodeProcessor::ReadDicFile(const CStdStr<wchar_t>& dataDirectory) {
    if (m_bLoadCountryFile) return 1;
    m_vecCountryCode.clear();
    m_vecCountryNameEng.clear();
    m_vecCountryName.clear();
    const std::wstring path = std::wstring(dataDirectory.c_str()) + kFileName;
    std::unique_ptr<FILE, int (*)(FILE*)> file(CCommanfuncRURuzu::Lfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) return 0;
    for (const std::wstring& line : utf16text::SplitClosedLines(utf16text::ReadUtf16LeFile(file.get()))) {
        const size_t first = line.find(L'|');
        const size_t second = first == std::wstring::npos ? std::wstring::npos : line.find(L'|', first + 1);
        // For "USA|United States|X" first is 3 and second is 17: the code is "USA" and the English
        // name the 13 characters from index 4. With the first '|' at index 4 or beyond no code is
        // stored but the other name still is, so later codes sit one index before their names.
        if (first != std::wstring::npos && first < kCodeColumnLimit) m_vecCountryCode.emplace_back(line.substr(0, first));
        if (second != std::wstring::npos) m_vecCountryNameEng.emplace_back(line.substr(first + 1, second - first - 1));
        const size_t rest = second != std::wstring::npos ? second + 1 : (first != std::wstring::npos ? first + 1 : 0);
        // Unconditional, so this list gets one entry per line, and a line without '|' goes in
        // whole.
        m_vecCountryName.emplace_back(line.substr(rest));
    }
    m_bLoadCountryFile = true;
    return 1;
}

// name is written only when the answer is 0; on 1 and 2 the caller's text stays as it was.
int CCountryCodeProcessor::GetCountryName(const CStdStr<wchar_t>& code, bool english, CStdStr<wchar_t>& name) const {
    if (!m_bLoadCountryFile) return 1;
    for (size_t i = 0; i < m_vecCountryCode.size(); ++i) {
        if (m_vecCountryCode[i] != code) continue;
        const std::vector<CStdStr<wchar_t>>& names = english ? m_vecCountryNameEng : m_vecCountryName;
        if (i >= names.size()) return 2;  // the lists fell out of step: no name for this code
        name = names[i];
        return 0;
    }
    return 2;
}

void CCountryCodeProcessor::Free() {
    m_vecCountryCode.clear();
    m_vecCountryNameEng.clear();
    m_vecCountryName.clear();
    m_bLoadCountryFile = false;
}

}  // namespace libRURuzuKernal
