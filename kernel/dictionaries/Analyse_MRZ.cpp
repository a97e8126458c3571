// CAnalyse_MRZ: field layouts of the three zone lengths; see Analyse_MRZ.h.
#include "kernel/dictionaries/Analyse_MRZ.h"

#include <algorithm>
#include <cwchar>

namespace libRURuzuKernal {

namespace {

const wchar_t* const kTypeCh = L"证件类型";
const wchar_t* const kTypeEn = L"Identification type";
const wchar_t* const kNumberCh = L"证件号码";
const wchar_t* const kNumberEn = L"ID Number";
const wchar_t* const kNameCh = L"英文姓名";
const wchar_t* const kNameEn = L"English name";
const wchar_t* const kBirthCh = L"出生日期";
const wchar_t* const kBirthEn = L"Date of birth";
const wchar_t* const kExpiryCh = L"有效期至";
const wchar_t* const kExpiryEn = L"Date of expiry";
const wchar_t* const kSexCh = L"性别";
const wchar_t* const kSexEn = L"Sex";
const wchar_t* const kIssuingCh = L"签发国籍代码";
const wchar_t* const kIssuingEn = L"Issuing country code";
const wchar_t* const kNationalityCh = L"持证人国籍代码";
const wchar_t* const kNationalityEn = L"Nationality code";
const wchar_t* const kChineseNameCh = L"中文姓名";
const wchar_t* const kChineseNameEn = L"Chinese name";
const wchar_t* const kIdCardCh = L"身份证件号码";
const wchar_t* const kIdCardEn = L"ID card number";
const wchar_t* const kExpandedCh = L"身份号码(扩展)";
const wchar_t* const kExpandedEn = L"ID Number(Expanded)";
const wchar_t* const kRenewalCh = L"换证次数";
const wchar_t* const kRenewalEn = L"Renewal times";

void RemoveAll(std::wstring& text, wchar_t c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

}  // namespace

// The language acts at two moments: SexProcess uses it during the analysis, GetAnalyseMRZFieldName
// at each read. Set it before Analyse_MRZ, since a later change switches the names but not a sex
// value already stored.
int CAnalyse_MRZ::setLanguage(int language) {
    m_nLanguage = language;
    return 0;
}

// The lists are emptied before the length is judged, so after a refused text the getters answer 3
// instead of serving the previous document. Null counts as length 0. The three layout methods
// neither clear the lists nor check for null, so calling one directly appends to the earlier
// fields.
int CAnalyse_MRZ::Analyse_MRZ(const wchar_t* text, int mainId, int subId) {
    m_result.vecValue.clear();
    m_result.vecNameCh.clear();
    m_result.vecNameEn.clear();
    const size_t length = text ? std::wcslen(text) : 0;
    switch (length) {
        case 90: return Analyse_specify_MRZ_90(text, mainId, subId);
        case 88: return Analyse_specify_MRZ_88(text, mainId, subId);
        case 72: return Analyse_specify_MRZ_72(text, mainId, subId);
        default: return 1;
    }
}

// Only the first character decides; a filler or another letter stays as it is.
int CAnalyse_MRZ::SexProcess(CStdStr<wchar_t>& sex) {
    if (m_nLanguage == 1 || sex.empty()) return 0;
    if (sex[0] == L'M') sex = L"男";
    else if (sex[0] == L'F') sex = L"女";
    return 0;
}

// Each path pushes one entry to all three lists, an empty value included, so an index means the
// same field in each of them.
void CAnalyse_MRZ::AddField(const std::wstring& text, const Field& field) {
    m_result.vecNameCh.push_back(field.nameCh);
    m_result.vecNameEn.push_back(field.nameEn);
    CStdStr<wchar_t> value;
    // The bound matters because substr throws for a start past the end; a count running past the
    // end is merely cut short.
    if (field.start >= 0 && static_cast<size_t>(field.start) < text.size()) value = text.substr(field.start, field.count);
    if (field.start < 0) {
        m_result.vecValue.push_back(value);
        return;
    }
    switch (field.kind) {
        case Kind::Code:
            RemoveAll(value, L'<');
            RemoveAll(value, L' ');
            break;
        case Kind::TypeCode:
            RemoveAll(value, L'<');
            break;
        // LI<<WEI<MING<<< becomes LI, two blanks, then WEI MING: blanks inside the name stay and
        // only those after the last capital go. The loop stops at index 1, so a value with no
        // capital after its first character keeps its trailing blanks.
        case Kind::Name: {
            std::replace(value.begin(), value.end(), L'<', L' ');
            for (size_t i = value.size(); i-- > 1;) {
                if (value[i] >= L'A' && value[i] <= L'Z') {
                    value.erase(i + 1);
                    break;
                }
            }
            break;
        }
        case Kind::Birth:
        case Kind::Expiry: {
            CStdStr<wchar_t> out;
            fieldformat::FormatDate(L"YYMMDD", value, L"YYYY-MM-DD", out, field.kind == Kind::Birth ? 3 : 5);
            value = out;
            break;
        }
        case Kind::Sex:
            SexProcess(value);
            break;
        case Kind::ChineseCCCC:
        case Kind::ChineseDDDD: {
            CStdStr<wchar_t> out;
            fieldformat::FormatChineseName(field.kind == Kind::ChineseCCCC ? L"CCCC" : L"DDDD", value, L"S", out, 0);
            value = out;
            break;
        }
        case Kind::Raw:
            break;
    }
    m_result.vecValue.push_back(value);
}

int CAnalyse_MRZ::Analyse_specify_MRZ_72(const wchar_t* text, int, int) {
    const std::wstring zone(text);
    const Field fields[] = {
        {kTypeCh, kTypeEn, 0, 2, Kind::Code},
        {kNumberCh, kNumberEn, 36, 8, Kind::Code},
        {kNameCh, kNameEn, 5, 28, Kind::Name},
        {kBirthCh, kBirthEn, 49, 6, Kind::Birth},
        {kExpiryCh, kExpiryEn, 57, 6, Kind::Expiry},
        {kSexCh, kSexEn, 56, 1, Kind::Sex},
        {kIssuingCh, kIssuingEn, 2, 3, Kind::Code},
        {kNationalityCh, kNationalityEn, 46, 3, Kind::Code},
    };
    for (const Field& f : fields) AddField(zone, f);
    return 0;
}

int CAnalyse_MRZ::Analyse_specify_MRZ_88(const wchar_t* text, int mainId, int subId) {
    const std::wstring zone(text);
    const bool chineseName = mainId == 13 && (subId == 10103 || subId == 10201 || subId == 10401);
    const Field fields[] = {
        {kTypeCh, kTypeEn, 0, 2, Kind::TypeCode},
        {kNumberCh, kNumberEn, 44, 9, Kind::Code},
        {kNameCh, kNameEn, 5, 38, Kind::Name},
        {kBirthCh, kBirthEn, 57, 6, Kind::Birth},
        {kExpiryCh, kExpiryEn, 65, 6, Kind::Expiry},
        {kSexCh, kSexEn, 64, 1, Kind::Sex},
        {kIssuingCh, kIssuingEn, 2, 3, Kind::Code},
        {kNationalityCh, kNationalityEn, 54, 3, Kind::Code},
        {kChineseNameCh, kChineseNameEn, chineseName ? 72 : -1, 12, Kind::ChineseCCCC},
    };
    for (const Field& f : fields) AddField(zone, f);
    return 0;
}

int CAnalyse_MRZ::Analyse_specify_MRZ_90(const wchar_t* text, int M, int S) {
    const std::wstring zone(text);
    const bool permit = M == 14 || M == 15;
    const bool a = M == 2009 || (permit && S == 1);
    const bool b = (permit && S == 2) || M == 25 || M == 26;
    const bool m25 = M == 25 || M == 26;
    const bool m22 = M == 22 || M == 29;

    const bool typed = permit || m25 || m22 || M == 2009;
    Field number{kNumberCh, kNumberEn, 2, 8, Kind::Code};
    // The comma puts both assignments under one condition. The initial 2 and 8 remain only for M
    // 25 and 26; M 2009 reaches the last branch and gets 5 and 9.
    if (permit && S == 1) number.start = 45, number.count = 11;
    else if ((permit && S == 2) || m22) number.start = 2, number.count = 9;
    else if (!m25) number.start = 5, number.count = 9;

    Field name{kNameCh, kNameEn, 60, 26, Kind::Name};
    if (permit || M == 2009) name.count = 30;
    else if (m22) name.start = 42, name.count = 18;

    Field chinese{kChineseNameCh, kChineseNameEn, -1, 0, Kind::ChineseCCCC};
    if (permit && S == 1) chinese = {kChineseNameCh, kChineseNameEn, 5, 20, Kind::ChineseDDDD};
    else if (b) chinese.start = 30, chinese.count = 16;
    else if (m22) chinese.start = 30, chinese.count = 12;

    Field idCard{kIdCardCh, kIdCardEn, -1, 0, Kind::Raw};
    if (permit && S == 2) idCard.start = 49, idCard.count = 8;
    else if (m25) idCard.start = 49, idCard.count = 10;

    Field expanded{kExpandedCh, kExpandedEn, -1, 0, Kind::Raw};
    if (M == 2009 && S == 1) expanded.start = 16, expanded.count = 10;
    else if (M == 2009 && S == 2) expanded.start = 15, expanded.count = 15;
    else if (M == 2009 && S == 3) expanded.start = 21, expanded.count = 9;

    // The table has twelve rows for every document, absent fields having start -1, so a getter
    // index such as 3 for birth holds whatever M and S are.
    const Field fields[] = {
        {kTypeCh, kTypeEn, typed ? 0 : -1, 2, Kind::Code},
        number,
        name,
        {kBirthCh, kBirthEn, a ? 30 : b ? 23 : 21, 6, Kind::Birth},
        {kExpiryCh, kExpiryEn, a ? 38 : b ? 15 : 13, 6, Kind::Expiry},
        {kSexCh, kSexEn, a ? 37 : b ? 22 : 60, 1, Kind::Sex},
        {kIssuingCh, kIssuingEn, a ? 2 : -1, 3, Kind::Code},
        {kNationalityCh, kNationalityEn, M == 2009 ? 45 : -1, 3, Kind::Code},
        chinese,
        idCard,
        expanded,
        {kRenewalCh, kRenewalEn, b ? 12 : -1, 2, Kind::Raw},
    };
    for (const Field& f : fields) AddField(zone, f);
    return 0;
}

// length is both input and output, so the capacity is saved before it is overwritten. A null
// buffer can be passed to learn the length: a date of 10 characters answers 1 with length 10, and
// the copy then needs a capacity of at least 11. An index out of range leaves length unchanged.
int CAnalyse_MRZ::CopyOut(const std::vector<CStdStr<wchar_t>>& list, int index, wchar_t* buffer, int& length) const {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 3;
    const CStdStr<wchar_t>& text = list[index];
    const int capacity = length;
    length = static_cast<int>(text.size());
    // The copy needs room for the terminator as well.
    if (!buffer || capacity <= length) return 1;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

int CAnalyse_MRZ::GetAnalyseMRZFieldName(int index, wchar_t* buffer, int& length) {
    return CopyOut(m_nLanguage == 1 ? m_result.vecNameEn : m_result.vecNameCh, index, buffer, length);
}

int CAnalyse_MRZ::GetAnalyseMRZResult(int index, wchar_t* buffer, int& length) {
    return CopyOut(m_result.vecValue, index, buffer, length);
}

}  // namespace libRURuzuKernal
