// CAddressOfJapan: the loader, the check and the Japanese main-address finder.
#include "kernel/dictionaries/AddressOfJapan.h"

#include <algorithm>


namespace libRURuzuKernal {

std::vector<CGroupAddress> CAddressOfJapan::m_vecAddressOfJap;
std::vector<CDriveAddress> CAddressOfJapan::m_vecDriveAddressRead;
bool CAddressOfJapan::bLoadAddOfJap = false;

namespace {

constexpr wchar_t kDo = 0x9053;    // 道
constexpr wchar_t kTo = 0x90FD;    // 都
constexpr wchar_t kFu = 0x5E9C;    // 府
constexpr wchar_t kKen = 0x770C;   // 県
constexpr wchar_t kShi = 0x5E02;   // 市
constexpr wchar_t kKu = 0x533A;    // 区
constexpr wchar_t kGun = 0x90E1;   // 郡
constexpr wchar_t kMachi = 0x753A; // 町
constexpr wchar_t kMura = 0x6751;  // 村
constexpr int kLookAhead = 5;      // marks are looked for at most this far after a mark

bool IsPrefectureMark(wchar_t c) { return c == kDo || c == kTo || c == kFu || c == kKen; }

}  // namespace

// Clearing the flag together with the lists makes the next CheckAddressOfJap read its file again;
// with the flag left set it would align against an empty tree.
void CAddressOfJapan::ResetDictionary() {
    m_vecAddressOfJap.clear();
    m_vecDriveAddressRead.clear();
    bLoadAddOfJap = false;
}

int CAddressOfJapan::LoadAddOfJap(std::vector<CGroupAddress>& tree, const CStdStr<wchar_t>& path) {
    AddressLoadReport report;
    return ReadProvinceTree(path, tree, m_vecDriveAddressRead, report) ? 0 : 1;
}

// Joins the characters of all units into one list, so that a place name split over two units is
// aligned as a whole. The empty check comes before the load, and it also guarantees that
// units.front() exists below.
int CAddressOfJapan::CheckAddressOfJap(COutPutResult& field, const CStdStr<wchar_t>& path) {
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    std::vector<_OCR_RESULT> list;
    for (const CRecogUnit& unit : units)
        list.insert(list.end(), unit.recogInfo.vecResult.begin(), unit.recogInfo.vecResult.end());
    if (list.empty()) return 1;
    if (!bLoadAddOfJap) {
        // A failed load leaves the flag false and the field untouched, so the next field tries the
        // file again.
        if (LoadAddOfJap(m_vecAddressOfJap, path) != 0) return 1;
        bLoadAddOfJap = true;
    }
    MatchAddress(list);
    SpecialCharProcess(list);
    units.front().recogInfo.vecResult = std::move(list);
    units.erase(units.begin() + 1, units.end());
    return 0;
}

bool CAddressOfJapan::EndsProvince(wchar_t c) const { return c == kFu || c == kKen || c == kDo || c == kTo; }

void CAddressOfJapan::FindMainAddressOfJap(std::vector<_OCR_RESULT>& chars, CWideChars& main, bool& found) const {
    main.clear();
    found = false;
    const int n = static_cast<int>(chars.size());
    if (n < 3) return;
    auto code = [&chars](int i) { return static_cast<wchar_t>(chars[i].wCandidate[0]); };
    // The first position in d .. d + 5 whose character is one of marks; stop (when given) ends
    // the search early with nothing found.
    auto ahead = [&](int d, std::initializer_list<wchar_t> marks, wchar_t stop = 0) {
        for (int j = d; j < n && j <= d + kLookAhead; ++j) {
            if (stop && code(j) == stop) return -1;
            if (std::find(marks.begin(), marks.end(), code(j)) != marks.end()) return j;
        }
        return -1;
    };
    int a = -1, b = -1;
    // a is the prefecture mark and b the municipality mark, -1 while unfound. The scan starts at
    // 2, so a mark among the first two characters is not taken: in 京都府京都市 the 都 at 1 is skipped, 府
    // gives a = 2, the 都 at 4 is passed over because a is set, and 市 gives b = 5.
    for (int d = 2; d < n;) {
        const wchar_t c = code(d);
        int reached = d;
        if (IsPrefectureMark(c) && a == -1) {
            a = d;
        } else if (c == kShi && b == -1) {
            // A ward extends the city before it: 横浜市中区 has 市 at 2 and 区 at 4, so b becomes 4. A 郡
            // met first ends the search and b stays at 市.
            const int ku = ahead(d, {kKu}, kGun);
            b = ku >= 0 ? ku : d;
            reached = b;
            if (a != -1 && b <= a) b = -1;
        } else if (c == kGun && b == -1) {
            const int town = ahead(d, {kMura, kMachi});
            b = town >= 0 ? town : d;
            reached = b;
            if (a != -1 && b <= a) b = -1;
        } else if ((c == kMura || c == kKu) && b == -1) {
            const int city = ahead(d, {kShi, kMachi});
            const int i = city >= 0 ? city : d;
            if (a == -1 || i > a) b = i;
            reached = std::max(d, b);
        }
        // With only b known the scan goes on for up to six more characters, so a prefecture mark
        // standing after the municipality can still extend the main address.
        if (b != -1 && (a != -1 || reached > b + kLookAhead)) break;
        d = std::max(reached, d) + 1;
    }
    if (b == -1) b = PromoteMark(chars, a == -1 ? 2 : a + 2, kTo, kKu);
    // A prefecture mark alone still fills main but leaves found false.
    found = b != -1;
    const int end = std::max(a, b);
    if (end < 0) return;
    for (int i = 0; i <= end; ++i) main.push_back(code(i));
}

}  // namespace libRURuzuKernal
