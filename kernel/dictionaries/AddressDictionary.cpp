// The loaders of the Chinese address dictionary (CAddress statics).
#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/Utf16Text.h"
#include "kernel/dictionaries/Address.h"

namespace libRURuzuKernal {

// Reads a province tree and a list of dash-separated text pairs from UTF-16LE files with CR LF
// lines into containers the caller passes in. ReadLines fetches the lines, the loaders scan them
// character by character, and ProvinceTreeBuilder turns the marks they find into nested records. A
// static flag for each kind of file is set only after a successful load; from then on the loaders
// return 0 and leave their output as it was, until ResetDictionaries clears the flags.
// LoadProvinceFile and LoadProvinceFileEx share one flag, so whichever succeeds first stops the
// other.
std::vector<CGroupAddress> CAddress::m_vecAddressRead;
std::vector<CWideChars> CAddress::m_vecSpecialSrc;
std::vector<CWideChars> CAddress::m_vecSpecialDes;
std::vector<CDriveAddress> CAddress::m_vecDriveAddressRead;
CWideChars CAddress::m_vecDriveMatchAddress;
bool CAddress::bLoadProvinceFile = false;
bool CAddress::bLoadSpecialFile = false;
AddressLoadReport CAddress::m_provinceReport;
AddressLoadReport CAddress::m_specialReport;

// Clears the flags along with the data, so the next loader call reads its file again.
// LoadSpecialAddressFile appends to its vectors, so a caller that keeps its own must empty them
// before reloading.
void CAddress::ResetDictionaries() {
    m_vecAddressRead.clear();
    m_vecSpecialSrc.clear();
    m_vecSpecialDes.clear();
    m_vecDriveAddressRead.clear();
    m_vecDriveMatchAddress.clear();
    bLoadProvinceFile = false;
    bLoadSpecialFile = false;
    m_provinceReport = {};
    m_specialReport = {};
}

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// The lines of a dictionary file and whether its last line was ended by CR LF; false when the
// file cannot be opened.
bool ReadLines(const CStdStr<wchar_t>& path, std::vector<std::wstring>& lines, bool& lastClosed) {
    // Binary mode keeps the UTF-16 bytes and the CR LF pairs unchanged; the smart pointer closes
    // the file on every return.
    FilePtr file(CCommanfuncRURuzu::Lfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) return false;
    const std::wstring text = utf16text::ReadUtf16LeFile(file.get());
    lines = utf16text::SplitCrLfLines(text);
    // The size test comes first because size() - 2 would wrap around on a shorter text and make
    // compare throw.
    lastClosed = text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0;
    return true;
}

// Builds the province tree line by line: a province, city or county record is appended to its
// parent when the next record of its level (or a higher one) begins, and then starts afresh.
class ProvinceTreeBuilder {
public:
    // Begins a new province; add receives the finished one (when it has a name).
    template <class Add>
    void Province(const CWideChars& name, Add&& add) {
        // Closing runs from the bottom up: the county must be in its city, and the city in its
        // province, before the province is handed over.
        CloseCity();
        if (!m_province.m_vecName.empty()) add(std::move(m_province));
        // Starting from a fresh object matters even when add did not take the province, or its
        // cities would carry over into the next one.
        m_province = CGroupAddress();
        m_province.m_vecName = name;
    }
    void City(const CWideChars& name) {
        CloseCity();
        m_city.m_vecName = name;
    }
    void County(const CWideChars& name) {
        CloseCounty();
        m_county.m_vecName = name;
    }
    void Fourth(const CWideChars& name) { m_county.m_vecFourth.push_back(name); }

    // The end of a line by its marks: a province (':'), a city (after a stored name), a county
    // ('\\') or a fourth-level place ('+'); false when the line is none of them.
    template <class Add>
    bool TreeLine(const CWideChars& text, bool colon, bool& stored, bool& county, bool& fourth, Add&& add) {
        // The tests run in order of precedence. After "A:", stored stays true, so unmarked lines
        // "B" and "C" become two cities of A; in "\D" the mark has cleared stored, so D becomes a
        // county of C, and "+E" then goes under D.
        if (colon) {
            Province(text, add);
        } else if (stored) {
            City(text);
        } else if (county) {
            County(text);
            county = false;
        } else if (fourth) {
            Fourth(text);
            fourth = county = false;
        } else {
            return false;
        }
        stored = true;
        return true;
    }

private:
    void CloseCounty() {
        // A record without a name is dropped together with whatever was collected under it.
        if (!m_county.m_vecName.empty()) m_city.m_vecThird.push_back(std::move(m_county));
        m_county = CThirdAddress();
    }
    void CloseCity() {
        CloseCounty();
        if (!m_city.m_vecName.empty()) m_province.m_vecSecond.push_back(std::move(m_city));
        m_city = CSecondAddress();
    }

    CGroupAddress m_province;
    CSecondAddress m_city;
    CThirdAddress m_county;
};

}  // namespace

// Returns 0 when the tree was read now or on an earlier call, 1 when the file cannot be opened;
// after a failure the flag stays false and the next call tries again.
int CAddress::LoadProvinceFile(std::vector<CGroupAddress>& tree, const CStdStr<wchar_t>& path) {
    if (bLoadProvinceFile) return 0;
    if (!ReadProvinceTree(path, tree, m_vecDriveAddressRead, m_provinceReport)) return 1;
    bLoadProvinceFile = true;
    return 0;
}

bool CAddress::ReadProvinceTree(const CStdStr<wchar_t>& path, std::vector<CGroupAddress>& tree,
                                std::vector<CDriveAddress>& drives, AddressLoadReport& report) {
    // The tree is emptied before the file is opened, so a failed read leaves it empty while drives
    // and report keep their old contents.
    tree.clear();
    tree.reserve(80);
    std::vector<std::wstring> lines;
    bool lastClosed = false;
    if (!ReadLines(path, lines, lastClosed)) return false;

    drives.clear();
    report = {};
    ProvinceTreeBuilder builder;
    auto add = [&tree](CGroupAddress&& province) { tree.push_back(std::move(province)); };
    enum class Plate { kNone, kKey, kName } plate = Plate::kNone;  // persists from line to line
    bool stored = false, county = false, fourth = false;
    CDriveAddress entry;
    CWideChars pendingName;
    bool hasPending = false;
    for (const std::wstring& line : lines) {
        bool colon = false;
        CWideChars text;
        for (wchar_t ch : line) {
            switch (ch) {
                case L' ': break;
                case L'#':
                case L'$':
                    plate = ch == L'#' ? Plate::kName : Plate::kKey;
                    // Clearing stored keeps TreeLine from taking this line as a city, so it
                    // reaches the plate branch below.
                    fourth = county = colon = stored = false;
                    break;
                case L'+': fourth = true; county = colon = stored = false; break;
                case L'\\': county = true; colon = stored = false; break;
                case L':': colon = true; break;
                default: text.push_back(ch);
            }
        }
        if (builder.TreeLine(text, colon, stored, county, fourth, add)) {
            // a province, city, county or fourth-level line
        } else if (plate != Plate::kNone) {
            // A name waits until the next plate line. For "$K", "#x", "#y", "$L", x is added at
            // "#y" and y at "$L", just before the entry for K is pushed with both names.
            if (hasPending) entry.m_vecDriveName.push_back(pendingName);
            hasPending = false;
            if (plate == Plate::kKey) {
                if (!entry.m_vecKey.empty()) drives.push_back(entry);
                entry.m_vecDriveName.clear();
                entry.m_vecKey = text;
            } else {
                pendingName = text;
                hasPending = true;
            }
            fourth = county = false;
        } else {
            // Reached only before the first '#' or '$', because plate never goes back to kNone.
            ++report.nIgnoredLines;
            fourth = county = stored = false;
        }
    }
    builder.Province(CWideChars(), add);  // the end of the data closes the last province
    return true;
}

int CAddress::LoadSpecialAddressFile(std::vector<CWideChars>& src, std::vector<CWideChars>& des,
                                     const CStdStr<wchar_t>& path) {
    if (bLoadSpecialFile) return 0;
    std::vector<std::wstring> lines;
    bool lastClosed = false;
    if (!ReadLines(path, lines, lastClosed)) return 1;
    m_specialReport = {};
    for (size_t i = 0; i < lines.size(); ++i) {
        CWideChars text;
        int dashes = 0;
        for (wchar_t ch : lines[i]) {
            if (ch == L' ') continue;
            if (ch == L'-') {
                // Text before a dash goes to src and the rest of the line to des, so "A-B" adds A
                // and B at matching positions.
                src.push_back(text);
                text.clear();
                ++dashes;
            } else {
                text.push_back(ch);
            }
        }
        // An unfinished last line still counts if it has text after its last dash; an empty
        // remainder is not stored.
        const bool closed = i + 1 < lines.size() || lastClosed;
        if (closed || !text.empty()) des.push_back(text);
        if (dashes != 1) ++m_specialReport.nIgnoredLines;
    }
    bLoadSpecialFile = true;
    return 0;
}

int CAddress::LoadProvinceFileEx(CGroupAddress* provinces, size_t capacity, const CStdStr<wchar_t>& path) {
    if (bLoadProvinceFile) return 0;
    std::vector<std::wstring> lines;
    bool lastClosed = false;
    if (!ReadLines(path, lines, lastClosed)) return 1;
    size_t written = 0;
    auto add = [&](CGroupAddress&& province) {
        // Provinces beyond capacity, or all of them when the array is null, are discarded and the
        // result is still 0.
        if (provinces && written < capacity) provinces[written++] = std::move(province);
    };
    ProvinceTreeBuilder builder;
    bool stored = false, county = false, fourth = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        bool colon = false;
        std::wstring raw;
        for (wchar_t ch : lines[i]) {
            if (ch == L'+') {
                fourth = true;
                county = colon = stored = false;
            } else if (ch == L'\\') {
                county = true;
                colon = stored = false;
            } else if (ch == L':') {
                colon = true;
            } else {
                raw.push_back(ch);
            }
        }
        if (i + 1 == lines.size() && !lastClosed) break;  // a line is taken only at its CR LF
        // Only the ends are trimmed, so spaces inside a name survive here, whereas
        // ReadProvinceTree removes every space.
        const size_t first = raw.find_first_not_of(L" \t\r\n");
        const size_t last = raw.find_last_not_of(L" \t\r\n");
        const CWideChars text = first == std::wstring::npos ? CWideChars()
                                                            : CWideChars(raw.begin() + first, raw.begin() + last + 1);
        builder.TreeLine(text, colon, stored, county, fourth, add);
    }
    builder.Province(CWideChars(), add);
    bLoadProvinceFile = true;
    return 0;
}

}  // namespace libRURuzuKernal
