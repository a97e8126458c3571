// Result accessors: the front end's result queries on the working template's output list.
//
// A field with output index k is looked for at positions min(n - 1, k) down to max(k - 1, 0) of
// the sorted list (at most k and k - 1).  Text getters take the buffer's capacity in characters
// in the length argument and give back the text's length (without terminator); they copy only
// when the capacity leaves room for the terminator (capacity >= length + 1) and answer 1
// otherwise.  A null buffer counts as no room.  The output flag of a field is bHasPosition.
#include <algorithm>
#include <cwchar>

#include "kernel/postprocess/PostProcess.h"

#include "kernel/dictionaries/Address.h"

namespace libRURuzuKernal {

// Searching two neighbouring positions serves lists numbered from 0 as well as from 1: with five
// fields numbered 1 to 5, k = 5 is found at position 4. An empty list or a negative k makes high
// fall below low, so the loop does not run. The pointer refers into fields and lasts only while
// that vector is unchanged.
const COutPutResult* FindOutputField(const std::vector<COutPutResult>& fields, int k) {
    const long long n = static_cast<long long>(fields.size());
    const long long high = std::min(n - 1, static_cast<long long>(k));
    const long long low = std::max(static_cast<long long>(k) - 1, 0LL);
    for (long long p = high; p >= low; --p)
        if (fields[static_cast<size_t>(p)].nIndex == k) return &fields[static_cast<size_t>(p)];
    return nullptr;
}

int CopyResultText(const CStdStr<wchar_t>& text, wchar_t* buffer, int& length) {
    // The capacity has to be read before length is overwritten with the text's size. The wider
    // type keeps size + 1 from overflowing.
    const long long capacity = length;
    const long long size = static_cast<long long>(text.size());
    length = static_cast<int>(size);
    if (!buffer || capacity < size + 1) return 1;
    // The extra character is the terminator, so an empty text still needs a capacity of 1.
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

namespace {

// The bounded length also handles an array filled to its last character without a terminator.
CStdStr<wchar_t> FixedText(const wchar_t* text, size_t capacity) { return CStdStr<wchar_t>(text, ::wcsnlen(text, capacity)); }

}  // namespace

// The output is emptied before the search, so answer 3 comes with no characters. Units are joined
// in their stored order, and the output flag is not consulted here.
int CPostProcess::GetOcrResult(const std::vector<COutPutResult>& fields, int k, std::vector<_OCR_RESULT>& chars) {
    chars.clear();
    const COutPutResult* field = FindOutputField(fields, k);
    if (!field) return 3;
    for (const CRecogUnit& unit : field->vecFieldUnit)
        chars.insert(chars.end(), unit.recogInfo.vecResult.begin(), unit.recogInfo.vecResult.end());
    return 0;
}

// Answers 3 for no such field and 2 for a field not flagged for output; both leave length holding
// the caller's capacity.
int CPostProcess::GetRecogResult(const std::vector<COutPutResult>& fields, int k, wchar_t* buffer, int& length) {
    const COutPutResult* field = FindOutputField(fields, k);
    if (!field) return 3;
    if (!field->bHasPosition) return 2;
    return CopyResultText(field->strResult, buffer, length);
}

int CPostProcess::GetFieldName(const std::vector<COutPutResult>& fields, int k, int language, wchar_t* buffer,
                               int& length) {
    // Init types 4 and 6 force the English name whatever the language. Only language 1 selects it
    // otherwise, while GetRURuzuName takes any nonzero value as English.
    const bool english = m_nInitType == 4 || m_nInitType == 6 || language == 1;
    const COutPutResult* field = FindOutputField(fields, k);
    if (!field) return 3;
    return CopyResultText(english ? field->cellNameEng : field->cellName, buffer, length);
}

// A missing field gives 0 here, not the 3 of the text getters.
int CPostProcess::GetFieldAttribute(const std::vector<COutPutResult>& fields, int k) {
    const COutPutResult* field = FindOutputField(fields, k);
    return field ? field->nContentType : 0;
}

// Looks at the single position min(n - 1, k): 3 means it lies outside the searched range, 4 that
// the field there has another index.
int CPostProcess::GetRecogFieldPos(const std::vector<COutPutResult>& fields, int k, int& left, int& top, int& right,
                                   int& bottom) {
    const long long p = std::min(static_cast<long long>(fields.size()) - 1, static_cast<long long>(k));
    if (p < std::max(static_cast<long long>(k) - 1, 0LL)) return 3;
    const COutPutResult& field = fields[static_cast<size_t>(p)];
    if (field.nIndex != k) return 4;
    if (!field.bHasPosition || (field.nContentType != 1 && field.nContentType != 3)) return 1;
    left = static_cast<int>(field.rcField.left);
    top = static_cast<int>(field.rcField.top);
    right = static_cast<int>(field.rcField.right);
    bottom = static_cast<int>(field.rcField.bottom);
    // The coordinates are already written when an empty rectangle answers 2; answers 1, 3 and 4
    // leave them untouched.
    return left == right || top == bottom ? 2 : 0;
}

int CPostProcess::GetFieldConf(const std::vector<COutPutResult>& fields, int k) {
    // A k equal to the list's size stops here, before the search.
    if (k < 0 || static_cast<size_t>(k) >= fields.size()) return 0;
    const COutPutResult* field = FindOutputField(fields, k);
    return field ? field->nConfidence : 0;
}

int CPostProcess::GetRURuzuName(CRURuzuTemplate& tpl, int language, wchar_t* buffer, int& length) {
    if (tpl.nMainDocumentID == -1) return -1;
    const CStdStr<wchar_t> name = language != 0 ? FixedText(tpl.engDocumentName, kDocumentNameSize)
                                                : FixedText(tpl.chDocumentName, kDocumentNameSize);
    if (!tpl.bVariableName) return CopyResultText(name, buffer, length);
    // Only the first flagged field counts; if its text is empty, later ones are not tried.
    const COutPutResult* countryField = nullptr;
    for (const COutPutResult& field : tpl.vecOutPutResult)
        if (field.bCountryCode) {
            countryField = &field;
            break;
        }
    // Each failure from here on, be it a missing code, an unread dictionary or an unknown country,
    // falls back to the plain document name.
    if (!countryField || countryField->strResult.empty()) return CopyResultText(name, buffer, length);
    CStdStr<wchar_t> country;
    if (m_countryCodes.ReadDicFile(m_strDataPath) == 1)
        m_countryCodes.GetCountryName(countryField->strResult, language != 0, country);
    if (country.empty()) return CopyResultText(name, buffer, length);
    CStdStr<wchar_t> composed = country;
    // With a nonzero language a country of 6 characters and a name of 8 give a length of 15, so
    // the buffer needs 16; with language 0 they join without a space.
    if (language != 0) composed += L' ';
    composed += name;
    return CopyResultText(composed, buffer, length);
}

int CPostProcess::SplitChnAddress(const wchar_t* address, wchar_t* output, int size) {
    return CAddress().SplitAddrChn(address, output, size);
}

// GetRURuzuName calls ReadDicFile before each country lookup, so it does not count on the codes
// still being loaded after this.
void CPostProcess::FreeDicData() {
    CIssueAuthority::Free();
    CIssueAuthority::Free4ITS();
    CBrandModel::Free();
    m_countryCodes.Free();
    m_mergeRules.Free();
    CBirthIssuePlace::Free();
}

}  // namespace libRURuzuKernal
