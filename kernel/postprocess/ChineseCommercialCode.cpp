/*
 * Turns strings of four-digit codes into text through a table read from a UTF-16 file. loadData
 * fills the table once and later calls return at once until Free empties it; mapCode only looks
 * codes up.
 */
#include "kernel/postprocess/ChineseCommercialCode.h"

#include <memory>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Utf16Text.h"

int CChineseCommercialCode::loadData(const wchar_t* path) {
    if (m_bCodeTableLoaded) return 1;
    if (!path) return 0;
    std::unique_ptr<FILE, int (*)(FILE*)> file(CCommanfuncRURuzu::Lfopen(path, L"rb"), &std::fclose);
    if (!file) return 0;
    std::map<std::wstring, std::wstring> table;
    for (const std::wstring& line : utf16text::SplitCrLfLines(utf16text::ReadUtf16LeFile(file.get()))) {
        const size_t lastComma = line.rfind(L',');
        // A line is a four-character key, a comma, at most one character, a comma and the second
        // form. With the commas at 4 and 5 the first form stays a space.
        if (line.size() <= 5 || line.find(L',') != 4 || (lastComma != 5 && lastComma != 6)) continue;
        std::wstring forms(2, L' ');
        if (lastComma == 6) forms[0] = line[5];
        if (lastComma + 1 < line.size()) forms[1] = line[lastComma + 1];
        table.emplace(line.substr(0, 4), forms);  // the first line of a key wins
    }
    m_mapCodeTable.swap(table);
    m_bCodeTableLoaded = true;
    return 1;
}

bool CChineseCommercialCode::mapCode(CStdStr<wchar_t>& code, int formIndex, CStdStr<wchar_t>& out) const {
    out.clear();
    if (formIndex != 0 && formIndex != 1) return false;
    std::wstring digits;
    for (const wchar_t c : code) {
        if (c >= L'0' && c <= L'9') digits += c;
    }
    if (digits.size() < 8) {
        code.clear();
        return false;
    }
    // Surplus digits go from the front: ten digits lose their first two and leave two groups. A
    // group missing from the table adds nothing to out.
    digits.erase(0, digits.size() % 4);
    code = digits;
    for (size_t i = 0; i < digits.size(); i += 4) {
        const auto entry = m_mapCodeTable.find(digits.substr(i, 4));
        if (entry != m_mapCodeTable.end()) out += entry->second[static_cast<size_t>(formIndex)];
    }
    return true;
}

void CChineseCommercialCode::Free() {
    m_mapCodeTable.clear();
    m_bCodeTableLoaded = false;
}
