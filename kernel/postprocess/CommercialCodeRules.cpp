/*
 * Carries out the two merge rules built on the commercial code table. Each rule goes through
 * Prepare, which turns the rule's index and type pairs into pointers to the source and destination
 * texts and has the table loaded, then lets mapCode convert a copy of the source. The pointers
 * lead into the vectors of the current template, so results land there directly and those vectors
 * must not be resized while a rule runs.
 */
#include "kernel/postprocess/ChineseCommercialCode.h"

namespace libRURuzuKernal {

CMergeRef FindMergeRef(CRURuzuTemplate& current, int index, int type) {
    if (type == CMergeUnit::kOutputField || type == CMergeUnit::kOutputFieldRaw) {
        for (COutPutResult& field : current.vecOutPutResult) {
            // The first field with the index settles the lookup: if a raw reference finds it
            // without units, a later field with the same index is not tried.
            if (field.nIndex != index) continue;
            if (type == CMergeUnit::kOutputField) return {&field.strResult, &field.rcField, &field};
            if (field.vecFieldUnit.empty()) return {};
            return {&field.vecFieldUnit.front().strRawResult, &field.rcField, &field};
        }
    } else if (type == CMergeUnit::kRecogUnit) {
        for (CRecogUnit& unit : current.m_vecAllRecogUnit) {
            if (unit.nIndex == index) return {&unit.strResult, &unit.rcUnit, nullptr};
        }
    }
    return {};
}

CStdStr<wchar_t>* FindMergeText(CRURuzuTemplate& current, int index, int type) {
    // FindMergeRef would resolve this type, and a rule could then overwrite the text from before
    // character insertion.
    if (type == CMergeUnit::kOutputFieldRaw) return nullptr;
    return FindMergeRef(current, index, type).text;
}

namespace mergerule {
namespace {

// The source and destination texts of a rule with the table loaded; false when either text is
// missing or the table cannot be read.
bool Prepare(CRURuzuTemplate& current, CChineseCommercialCode& table, const CMergeUnit& rule,
             const CStdStr<wchar_t>& dataPath, CStdStr<wchar_t>*& source, CStdStr<wchar_t>*& dest) {
    source = FindMergeText(current, rule.nSrcUnitIndex, rule.nSrcUnitType);
    dest = FindMergeText(current, rule.nDestUnitIndex, rule.nDestUnitType);
    // Tested before loading, so a rule with a missing text causes no file read.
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
    // The result is deliberately not needed: with fewer than 8 digits codes comes back empty and
    // so clears the source, while the empty mapped text leaves the destination as it was.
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
    // The first call reduced codes to its digits, or emptied it, so the second form starts again
    // from the source text.
    codes = *source;
    table.mapCode(codes, 1, second);
    CStdStr<wchar_t>& d = *dest;
    // mapCode skips groups the table lacks, so only equal lengths let index i stand for the same
    // character in all three texts. A character that matches either form stays, and a blank second
    // form replaces nothing.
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
