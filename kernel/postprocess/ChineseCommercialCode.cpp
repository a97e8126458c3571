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

namespace libRURuzuKernal {

CStdStr<wchar_t>* FindMergeText(CRURuzuTemplate& current, int index, int type) {
    if (type == CMergeUnit::kOutputField) {
        for (COutPutResult& field : current.vecOutPutResult) {
            if (field.nIndex == index) return &field.strResult;
        }
    } else if (type == CMergeUnit::kRecogUnit) {
        for (CRecogUnit& unit : current.m_vecAllRecogUnit) {
            if (unit.nIndex == index) return &unit.strResult;
        }
    }
    return nullptr;
}

namespace mergerule {
namespace {

// The source and destination texts of a rule with the table loaded; false when either text is
// missing or the table cannot be read.
bool Prepare(CRURuzuTemplate& current, CChineseCommercialCode& table, const CMergeUnit& rule,
             const CStdStr<wchar_t>& dataPath, CStdStr<wchar_t>*& source, CStdStr<wchar_t>*& dest) {
    source = FindMergeText(current, rule.nSrcUnitIndex, rule.nSrcUnitType);
    dest = FindMergeText(current, rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const CStdStr<wchar_t> path = dataPath + L"IDCDF/chinese_commercial_code.dat";
    return table.loadData(path.c_str()) == 1;
}

}  // namespace

bool transChineseCommercialCode(CRURuzuTemplate& current, CChineseCommercialCode& table, const CMergeUnit& rule,
                                CStdStr<wchar_t>& dataPath) {
    CStdStr<wchar_t>*source = nullptr, *dest = nullptr;
    if (!Prepare(current, table, rule, dataPath, source, dest)) return false;
    CStdStr<wchar_t> codes = *source, mapped;
    table.mapCode(codes, 1, mapped);
    *source = codes;
    if (!mapped.empty()) *dest = mapped;
    return true;
}

bool correctChineseByCommercialCode(CRURuzuTemplate& current, CChineseCommercialCode& table,
                                    const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    CStdStr<wchar_t>*source = nullptr, *dest = nullptr;
    if (!Prepare(current, table, rule, dataPath, source, dest)) return false;
    CStdStr<wchar_t> codes = *source, first, second;
    table.mapCode(codes, 0, first);
    codes = *source;
    table.mapCode(codes, 1, second);
    CStdStr<wchar_t>& d = *dest;
    if (first.size() == d.size() && second.size() == d.size()) {
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] != second[i] && d[i] != first[i] && second[i] != L' ') d[i] = second[i];
        }
    } else if (second.size() >= d.size() && !second.empty() && second.find(L' ') != std::wstring::npos) {
        d = second;
    }
    return true;
}

}  // namespace mergerule
}  // namespace libRURuzuKernal
