/*
 * Checks the division part of an address against the division given by the first six characters of
 * an identity number, and rewrites it with dictionary names when the two agree well enough.
 * IDCheckAddressProcess finds the codes in the code tree and uses the same three indices in the
 * name tree, so both trees must have the same shape. ReadAddress then cuts the address at its
 * province, city and county marks, and one of three branch functions decides the result. The
 * checker's name members must be set before ReadAddress copies them. The address stays as it was
 * until a branch calls Rewrite.
 */
#include "kernel/dictionaries/IDCheckAddress.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Utf16Text.h"

namespace libRURuzuKernal {

IDCheckAddress m_IDCheckAddress;

namespace {

using Text = std::wstring;
using Name = std::vector<wchar_t>;

Text ToText(const Name& n) { return Text(n.begin(), n.end()); }
Name ToName(const Text& t) { return Name(t.begin(), t.end()); }

// count characters of text from start; a negative start counts as 0, a non-positive count or a
// start beyond the end gives nothing.
Text Sub(const Text& text, int start, int count) {
    // Clamping comes before the casts: a negative start turned into size_t would be huge and give
    // an empty text instead of the beginning.
    if (start < 0) start = 0;
    if (count <= 0 || static_cast<size_t>(start) >= text.size()) return Text();
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}
Text From(const Text& text, int start) {
    if (start < 0) start = 0;
    return static_cast<size_t>(start) >= text.size() ? Text() : text.substr(static_cast<size_t>(start));
}

// A missing part gives -1, which the callers build on: -1 + 1 makes the next part of the address
// start at index 0.
int Find(const Text& text, const wchar_t* part) {
    const size_t at = text.find(part);
    return at == Text::npos ? -1 : static_cast<int>(at);
}

// False when either text is empty, so a missing part never counts as agreement.
bool Shares(const Text& chars, const Text& text) {
    return std::any_of(chars.begin(), chars.end(), [&](wchar_t ch) { return text.find(ch) != Text::npos; });
}

// Drops the closing mark, so that a dictionary name such as 保定市 can be compared with an address
// part cut before its mark, 保定.
Text WithoutLast(const Name& n) { return n.empty() ? Text() : Text(n.begin(), n.end() - 1); }

// Codes are compared as character values, '1' as 49. TakeIDCodes gives id two entries, so a
// dictionary code of another length does not match.
bool SameCode(const Name& code, const std::vector<int>& id) {
    if (code.size() != id.size()) return false;
    for (size_t i = 0; i < code.size(); ++i) {
        if (static_cast<int>(code[i]) != id[i]) return false;
    }
    return true;
}

// One address against the division its identity number names.  The three branches read the same
// parts; only a rewrite touches the address.
struct AddressCheck {
    const IDCheckAddress& checker;
    CStdStr<wchar_t>* address;
    int p, c, k;
    Text Np, Nc, Nk;
    Text text;
    // Index in text of the last character of the province, city and county marks, -1 when not
    // found.
    int e1, e2, e3;
    // What follows the county mark; the whole text when there is no county mark.
    Text R;
    wchar_t mark;
    bool markMatches;

    int Rewrite(const Text& value) const {
        *address = CStdStr<wchar_t>(value.c_str());
        return 0;
    }
    // Whether a character of the county's name occurs in K.
    bool NkInK(const Text& K) const { return Shares(Nk, K); }
};

AddressCheck ReadAddress(const IDCheckAddress& checker, CStdStr<wchar_t>* address, int p, int c, int k) {
    AddressCheck a{checker, address, p, c, k, ToText(checker.m_vecProvinceName), ToText(checker.m_vecCityName),
                   ToText(checker.m_vecCountyName), Text(address->c_str()), -1, -1, -1, Text(), 0, false};
    const Text& text = a.text;
    int e1 = Find(text, L"省");
    // Region names count only when there is no 省. e1 is then the last character of the short name:
    // in 广西南宁市 it is 1, and the next part starts at 南.
    if (e1 < 0) {
        for (const wchar_t* region : {L"西藏", L"新疆", L"广西", L"宁夏"}) {
            const int at = Find(text, region);
            if (at >= 0) {
                e1 = at + 1;
                break;
            }
        }
    }
    if (e1 < 0 && Find(text, L"内蒙古") >= 0) e1 = Find(text, L"内蒙古") + 2;
    // 自治州 goes before 市 because a 市 in such an address can belong to the county level: in
    // 延边朝鲜族自治州延吉市 the city part must end at 州, not at 延吉市.
    int e2 = Find(text, L"自治州");
    if (e2 >= 0) {
        e2 += 2;
    } else if ((e2 = Find(text, L"市")) < 0) {
        e2 = Find(text, L"盟");
    }
    int e3 = Find(text, L"县");
    // Without 县 and 区 the first 市 is taken, as in the city search. In 浙江省义乌市 e2 and e3 are then
    // both 5, which sends the address to CheckWithoutCity. A 区 at index 16 or later leaves e3 at
    // -1, and 市 is not tried.
    if (e3 < 0) {
        const int district = Find(text, L"区");
        e3 = district >= 0 ? (district < 16 ? district : -1) : Find(text, L"市");
    }
    a.e1 = e1;
    a.e2 = e2;
    a.e3 = e3;
    a.R = From(text, e3 + 1);
    a.mark = e3 >= 0 && static_cast<size_t>(e3) < text.size() ? text[e3] : 0;
    a.markMatches = !a.Nk.empty() && a.mark == a.Nk.back();
    return a;
}

// In 浙江省义乌市 K is 义乌 and KM is 义乌市. An exact dictionary hit on KM settles the result: a rewrite for
// the identity number's own division, -1 for another one. Without a hit, the county texts and the
// province texts must each share a character. The rewritten text has no city, as the address had
// none.
int CheckWithoutCity(const AddressCheck& a) {
    if (a.e3 == -1 || a.Np.empty()) return 1;
    const Text P = Sub(a.text, 0, a.e1);
    const Text K = Sub(a.text, a.e1 + 1, a.e3 - a.e1 - 1);
    const Text KM = Sub(a.text, a.e1 + 1, a.e3 - a.e1);
    if (!a.markMatches) return 4;
    int fc = -1, fk = -1;
    if (a.checker.FindCountyInProvince(a.p, a.c, ToName(KM), fc, fk) == 0) {
        return fc == a.c && fk == a.k ? a.Rewrite(a.Np + a.Nk + a.R) : -1;
    }
    const bool seen = Shares(a.Np, P);
    if (!a.NkInK(K)) return 1;
    // A county name that holds its own mark character more than once is not rewritten on such
    // partial agreement.
    const long marks = std::count(a.Nk.begin(), a.Nk.end(), a.mark);
    return seen && marks <= 1 ? a.Rewrite(a.Np + a.Nk + a.R) : 1;
}

// In 河北省保定市清苑县 the marks are at 2, 5 and 8, so P is 河北, C is 保定, K is 清苑 and KM is 清苑县. Unlike
// CheckWithoutCity, a hit on another county gives 1 here.
int CheckProvinceCityCounty(const AddressCheck& a) {
    const Text K = Sub(a.text, a.e2 + 1, a.e3 - a.e2 - 1);
    const Text KM = Sub(a.text, a.e2 + 1, a.e3 - a.e2);
    if (a.Np.empty()) return 1;
    const Text P = Sub(a.text, 0, a.e1);
    const Text C = Sub(a.text, a.e1 + 1, a.e2 - a.e1 - 1);
    if (!a.markMatches) return 4;
    int fc = -1, fk = -1;
    if (a.checker.FindCountyInProvince(a.p, a.c, ToName(KM), fc, fk) == 0) {
        if (fc != a.c || fk != a.k) return 1;
        // The county fits, but a city part naming another city of the province contradicts it, so
        // nothing is changed.
        return a.checker.FindCityInProvince(a.p, a.c, ToName(C)) == 0 ? 1 : a.Rewrite(a.Np + a.Nc + a.Nk + a.R);
    }
    // With province and city both exact, the county is taken from the identity number even if K
    // shares no character with its name. The mark test above still had to pass.
    if (WithoutLast(a.checker.m_vecProvinceName) == P && WithoutLast(a.checker.m_vecCityName) == C) {
        return a.Rewrite(a.Np + a.Nc + a.Nk + a.R);
    }
    // Only as many leading characters of Np as P has are compared, so later characters of a long
    // province name cannot produce a match.
    const Text head = a.Np.substr(0, std::min(a.Np.size(), P.size()));
    const bool missed = P.empty() || !Shares(head, P);
    if (!a.NkInK(K)) return 1;
    return missed ? 1 : a.Rewrite(a.Np + a.Nc + a.Nk + a.R);
}

// In 北京市朝阳区 C is 北京, K is 朝阳 and KM is 朝阳区, while R2 is everything after 市.
int CheckFromCity(const AddressCheck& a) {
    if (!a.Np.empty()) return 1;
    const Text K = Sub(a.text, a.e2 + 1, a.e3 - a.e2 - 1);
    const Text KM = Sub(a.text, a.e2 + 1, a.e3 - a.e2);
    const Text C = Sub(a.text, 0, a.e2);
    const Text R2 = From(a.text, a.e2 + 1);
    if (!a.markMatches) return 4;
    int fc = -1, fk = -1;
    if (a.checker.FindCountyInProvince(a.p, a.c, ToName(KM), fc, fk) == 0) {
        // The same city is enough: R2 keeps the county as it was read, so only the city's name is
        // replaced and fk needs no test.
        return fc == a.c ? a.Rewrite(a.Nc + R2) : 1;
    }
    const bool seen = Shares(a.Nc, C);
    if (K.empty()) return 1;
    // At most K.size() leading characters of the county's name are tried. For K 朝阳 and the name
    // 朝阳区 these are 朝 and 阳, so 区 is not looked for.
    for (size_t j = 0; j < a.Nk.size(); ++j) {
        if (K.find(a.Nk[j]) != Text::npos) return seen ? a.Rewrite(a.Nc + a.Nk + a.R) : 1;
        if (j + 1 >= K.size()) break;
    }
    return 1;
}

}  // namespace

void IDCheckAddress::ResetDictionaries() {
    m_vecProvince.clear();
    m_vecProvinceCode.clear();
    // LoadTree reads nothing while the flag is set, so emptying the trees without clearing it
    // would leave them empty.
    m_bLoadAdminDiv = false;
}

// The file names are appended to dataPath as it stands, so it must end with a separator. The flag
// is set only when both files were read; after a failure the next call reads again from the start.
int IDCheckAddress::LoadAdminDivFiles(const CStdStr<wchar_t>& dataPath) {
    const Text dir(dataPath.c_str());
    const int names = LoadAdminDivFile(CStdStr<wchar_t>((dir + L"IDCDF/AdminDiv.dat").c_str()));
    const int codes = names == 0 ? LoadAdminDivCodeFile(CStdStr<wchar_t>((dir + L"IDCDF/AdminDivCode.dat").c_str())) : 1;
    m_bLoadAdminDiv = names == 0 && codes == 0;
    return m_bLoadAdminDiv ? 0 : 1;
}

int IDCheckAddress::LoadAdminDivFile(const CStdStr<wchar_t>& path) { return LoadTree(path, m_vecProvince); }
int IDCheckAddress::LoadAdminDivCodeFile(const CStdStr<wchar_t>& path) { return LoadTree(path, m_vecProvinceCode); }

// Builds the tree in one pass: province and pending hold the open units until a later line closes
// them, while counties collects the county lines. Both files follow the same rules, so files with
// matching lines give matching indices.
int IDCheckAddress::LoadTree(const CStdStr<wchar_t>& path, std::vector<CProvince>& tree) {
    if (m_bLoadAdminDiv) return 0;
    tree.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> file(CCommanfuncRURuzu::Lfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) return 1;
    const Text data = utf16text::ReadUtf16LeFile(file.get());
    const std::vector<Text> lines = utf16text::SplitCrLfLines(data);
    const bool lastClosed = data.size() >= 2 && data.compare(data.size() - 2, 2, L"\r\n") == 0;

    CProvince province;
    CCity pending;
    std::vector<CCounty> counties;
    int cityLines = 0, countyLines = 0;
    bool firstUnit = true;
    auto closeCity = [&]() {
        pending.m_vecCounty = counties;
        province.m_vecCity.push_back(pending);
        counties.clear();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        Name text;
        enum { kCounty, kProvince, kCity } kind = kCounty;
        for (wchar_t ch : lines[i]) {
            const bool first = firstUnit;
            firstUnit = false;
            if (ch == L' ') continue;
            if (ch == L':') {
                kind = kProvince;
                if (first) continue;
                // A province whose single city line had no county after it is stored without
                // cities.
                if (!(cityLines == 1 && countyLines == 0)) closeCity();
                // The push happens before this line's own name is assigned below, so the stored
                // province still carries the name of the earlier ':' line.
                tree.push_back(province);
                province.m_vecCity.clear();
                cityLines = 0;
            } else if (ch == L'#') {
                kind = kCity;
            } else {
                text.push_back(ch);
            }
        }
        // An empty first line uses up the first position too, so a ':' on the second line closes a
        // province.
        firstUnit = false;
        // An unclosed last line is not stored itself, but a ':' in it has already pushed the last
        // province in the loop above.
        if (i + 1 == lines.size() && !lastClosed) {
            province.m_vecName = text;  // the end of the data: never appended
            return 0;
        }
        if (kind == kProvince) {
            province.m_vecName = text;
        } else if (kind == kCity) {
            if (cityLines > 0 && countyLines > 0) closeCity();
            pending.m_vecName = text;
            countyLines = 0;
            ++cityLines;
        } else {
            CCounty county;
            county.m_vecName = text;
            counties.push_back(county);
            ++countyLines;
        }
    }
    return 0;
}

int IDCheckAddress::FindCountyInProvince(int p, int c, const Name& text, int& foundCity, int& foundCounty) const {
    if (p < 0 || static_cast<size_t>(p) >= m_vecProvince.size()) return 1;
    const std::vector<CCity>& cities = m_vecProvince[p].m_vecCity;
    auto search = [&](int city) {
        const std::vector<CCounty>& list = cities[city].m_vecCounty;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].m_vecName == text) {
                foundCity = city;
                foundCounty = static_cast<int>(k);
                return true;
            }
        }
        return false;
    };
    // The identity number's own city goes first, because a county name can occur in several
    // cities. With the name in cities 0 and 3 and c = 3, foundCity is 3. Without a hit the two
    // results are left untouched.
    if (c >= 0 && static_cast<size_t>(c) < cities.size() && search(c)) return 0;
    for (size_t city = 0; city < cities.size(); ++city) {
        if (search(static_cast<int>(city))) return 0;
    }
    return 1;
}

// Skips city c, so 0 means that a different city of the province bears this name. text must come
// without its closing mark.
int IDCheckAddress::FindCityInProvince(int p, int c, const Name& text) const {
    if (p < 0 || static_cast<size_t>(p) >= m_vecProvince.size()) return 1;
    const std::vector<CCity>& cities = m_vecProvince[p].m_vecCity;
    for (size_t i = 0; i < cities.size(); ++i) {
        if (static_cast<int>(i) != c && ToName(WithoutLast(cities[i].m_vecName)) == text) return 0;
    }
    return 1;
}

// An identity number starting 130622 gives 13, 06 and 22, stored as character values such as {49,
// 51}. Positions beyond a short number become 0.
void IDCheckAddress::TakeIDCodes(const std::wstring& id) {
    auto code = [&id](size_t at) {
        return std::vector<int>{at < id.size() ? int(uint16_t(id[at])) : 0,
                                at + 1 < id.size() ? int(uint16_t(id[at + 1])) : 0};
    };
    m_vecIDProvinceCode = code(0);
    m_vecIDCityCode = code(2);
    m_vecIDCountyCode = code(4);
    for (int i = 0; i < 2; ++i) {
        m_wProvinceCode[i] = static_cast<wchar_t>(m_vecIDProvinceCode[i]);
        m_wCityCode[i] = static_cast<wchar_t>(m_vecIDCityCode[i]);
        m_wCountyCode[i] = static_cast<wchar_t>(m_vecIDCountyCode[i]);
    }
}

// k also serves as the found flag: it must come in as -1, or the loops do not run. All three
// indices are set together, so a matching province or city alone leaves them unchanged.
void IDCheckAddress::FindDivisionCode(int& p, int& c, int& k) const {
    for (size_t pi = 0; pi < m_vecProvinceCode.size() && k < 0; ++pi) {
        const CProvince& prov = m_vecProvinceCode[pi];
        if (!SameCode(prov.m_vecName, m_vecIDProvinceCode)) continue;
        for (size_t ci = 0; ci < prov.m_vecCity.size() && k < 0; ++ci) {
            if (!SameCode(prov.m_vecCity[ci].m_vecName, m_vecIDCityCode)) continue;
            const std::vector<CCounty>& list = prov.m_vecCity[ci].m_vecCounty;
            for (size_t ki = 0; ki < list.size(); ++ki) {
                if (SameCode(list[ki].m_vecName, m_vecIDCountyCode)) {
                    p = static_cast<int>(pi);
                    c = static_cast<int>(ci);
                    k = static_cast<int>(ki);
                    break;
                }
            }
        }
    }
}

int IDCheckAddress::IDCheckAddressProcess(const CStdStr<wchar_t>* idNumber, CStdStr<wchar_t>* address,
                                          CStdStr<wchar_t> dataPath) {
    if (!idNumber || !address) return 1;
    const Text id(idNumber->c_str());
    // 1. Born 1900-1964: left alone.
    if (id.size() >= 8 && id.compare(6, 2, L"19") == 0 &&
        CCommanfuncRURuzu::Wtoi(Sub(id, 8, 2).c_str()) <= 64) {
        // Characters 6 to 9 are the birth year: 1964 stops here, 1965 goes on. No dictionary is
        // needed for this answer.
        return 5;
    }
    // 2. Dictionaries.
    if (!m_bLoadAdminDiv) LoadAdminDivFiles(dataPath);
    if (!m_bLoadAdminDiv) return 1;
    // 3. The identity number's codes.
    TakeIDCodes(id);
    // 4. The division in the code tree, then its names at the same indices.
    int p = -1, c = -1, k = -1;
    FindDivisionCode(p, c, k);
    // An entry the name tree does not have (the files out of step) counts as not listed.
    if (k < 0 || static_cast<size_t>(p) >= m_vecProvince.size() ||
        static_cast<size_t>(c) >= m_vecProvince[p].m_vecCity.size() ||
        static_cast<size_t>(k) >= m_vecProvince[p].m_vecCity[c].m_vecCounty.size()) {
        return 3;
    }
    // ReadAddress copies these members, and CheckProvinceCityCounty reads two of them again
    // through the checker.
    m_vecProvinceName = m_vecProvince[p].m_vecName;
    m_vecCityName = m_vecProvince[p].m_vecCity[c].m_vecName;
    m_vecCountyName = m_vecProvince[p].m_vecCity[c].m_vecCounty[k].m_vecName;

    // 5. Marks.
    const AddressCheck a = ReadAddress(*this, address, p, c, k);
    // 6. Branch A: no city part before the county mark.
    if (a.e2 < 0 || a.e3 <= a.e2) return CheckWithoutCity(a);
    // 7. Branch B1: province, city and county parts.
    if (a.e1 >= 0) return CheckProvinceCityCounty(a);
    // 8. Branch B2: the address starts with the city (provinces without a name).
    return CheckFromCity(a);
}

}  // namespace libRURuzuKernal
