// Check-digit arithmetic of machine-readable zones; see MRZCheckDigit.h.
#include "kernel/dictionaries/MRZCheckDigit.h"

#include <algorithm>

namespace libRURuzuKernal {
namespace mrz {

namespace {
// Indexed by a character's running count within the check modulo 3, not by its position in the
// line, so a composite keeps its weight rhythm across gaps between spans.
constexpr int kWeights[3] = {7, 3, 1};
}

bool IsZoneChar(wchar_t c) {
    return c == L'<' || (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z');
}

// The fallback lets an unreadable character still contribute a value: in "A?" the second character
// counts 10, like the A before it. Callers that must refuse such characters test IsZoneChar
// separately.
int CharValue(wchar_t c, int previous) {
    if (c == L'<') return 0;
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
    return previous;
}

// The sequence starts at 0 at begin and ignores the text before it, so a character without a value
// at begin counts 0 here, though it would inherit a value in a scan from the start. A begin at or
// past the end gives an empty list.
std::vector<int> RunningValues(const std::wstring& text, size_t begin) {
    std::vector<int> values;
    if (begin >= text.size()) return values;
    values.reserve(text.size() - begin);
    int previous = 0;
    for (size_t i = begin; i < text.size(); ++i) {
        previous = CharValue(text[i], previous);
        values.push_back(previous);
    }
    return values;
}

// The counter k runs on from one span to the next. With spans 0-9 and 13-19, position 13 is the
// eleventh character, so k is 10 and its weight is 3.
int CheckDigit(const std::vector<int>& values, const std::vector<Span>& spans, size_t offset) {
    int sum = 0;
    int k = 0;
    for (const Span& span : spans) {
        for (int pos = span.first; pos <= span.last; ++pos, ++k) {
            // Signed arithmetic is needed here: a position before offset must come out negative,
            // where size_t would wrap to a huge index.
            const long index = static_cast<long>(pos) - static_cast<long>(offset);
            // Skipping a position still advances k in the loop header, so the characters after it
            // keep the weights they would have had.
            if (index < 0 || index >= static_cast<long>(values.size())) continue;
            sum += values[index] * kWeights[k % 3];
        }
    }
    return sum % 10;
}

// For 740812 the products are 49, 12, 0, 56, 3 and 2, which sum to 122 and give 2. An empty
// sequence gives 0.
int CheckDigit(const std::vector<int>& values) {
    int sum = 0;
    for (size_t k = 0; k < values.size(); ++k) sum += values[k] * kWeights[k % 3];
    return sum % 10;
}

bool FieldAgrees(const std::wstring& field, bool lastFillerIsZero) {
    if (field.empty()) return false;
    wchar_t last = field.back();
    if (lastFillerIsZero && last == L'<') last = L'0';
    std::vector<int> values = RunningValues(field);
    // The running values include the check character itself, which must not be weighed. The
    // earlier test for an empty field guarantees there is an entry to remove.
    values.pop_back();
    return IsDigitChar(last, CheckDigit(values));
}

// Scanning stops at the first failure, so the order of checks decides which code is reported, and
// lastDigit is then the digit the failing check expected; the passport line repair uses it to
// rewrite a composite character. Positions in checks count from the start of line, not from begin,
// and a check compared by value must have its checkPos at or after begin.
LineScan ScanLine(const std::wstring& line, const std::vector<LineCheck>& checks, size_t begin, bool strict) {
    LineScan scan;
    const std::vector<int> values = RunningValues(line, begin);
    for (const LineCheck& check : checks) {
        // Only the check position is tested against the line's length. That also covers the data
        // in the passport table, because each of its spans ends before its check character; a new
        // table must keep this order for the strict loop to stay within the line.
        if (check.checkPos < 0 || static_cast<size_t>(check.checkPos) >= line.size()) {
            scan.result = 7;
            return scan;
        }
        scan.lastDigit = CheckDigit(values, check.data, begin);
        bool ok;
        const wchar_t c = line[check.checkPos];
        if (check.byValue) {
            // A letter is worth 10 or more and can't equal a digit, but a character without a
            // value carries the one before it and could match by chance; strict rules that out.
            ok = (!strict || IsZoneChar(c)) && values[check.checkPos - begin] == scan.lastDigit;
        } else {
            ok = IsDigitChar(c, scan.lastDigit);
        }
        // The data is examined only after the digit agrees, since a failed comparison already
        // settles the result.
        if (ok && strict) {
            for (const Span& span : check.data) {
                for (int pos = span.first; pos <= span.last && ok; ++pos) ok = IsZoneChar(line[pos]);
            }
        }
        if (!ok) {
            scan.result = check.code;
            return scan;
        }
    }
    return scan;
}

const std::vector<LineCheck>& PassportLine2Checks() {
    // Order matters here: DocumentDateChecks takes the first three entries, and the personal
    // number's repair takes the entry at index 3. The composite's spans include the check digits
    // at 9, 19, 27 and 42 but leave out positions 10-12 and 20.
    static const std::vector<LineCheck> checks = {
        {{{0, 8}}, 9, false, 1},
        {{{13, 18}}, 19, false, 2},
        {{{21, 26}}, 27, false, 3},
        {{{28, 41}}, 42, true, 4},
        {{{0, 9}, {13, 19}, {21, 42}}, 43, false, 5},
    };
    return checks;
}

std::vector<LineCheck> DocumentDateChecks() {
    const auto& all = PassportLine2Checks();
    // Returns a copy, so a caller may change its list without touching the shared table.
    return std::vector<LineCheck>(all.begin(), all.begin() + 3);
}

const std::vector<std::wstring>& CountryCodes() {
    static const std::vector<std::wstring> codes = {
        L"AFG", L"ALA", L"ALB", L"DZA", L"ASM", L"AND", L"AGO", L"AIA", L"ATA", L"ATG", L"ARG", L"ARM", L"ABW",
        L"AUS", L"AUT", L"AZE", L"BHS", L"BHR", L"BGD", L"BRB", L"BLR", L"BEL", L"BLZ", L"BEN", L"BMU", L"BTN",
        L"BOL", L"BES", L"BIH", L"BWA", L"BVT", L"BRA", L"IOT", L"BRN", L"BGR", L"BFA", L"BDI", L"KHM", L"CMR",
        L"CAN", L"CPV", L"CYM", L"CAF", L"TCD", L"CHL", L"CHN", L"HKG", L"MAC", L"TWN", L"CXR", L"CCK", L"COL",
        L"COM", L"COG", L"COD", L"COK", L"CRI", L"CIV", L"HRV", L"CUB", L"CUW", L"CYP", L"CZE", L"DNK", L"DJI",
        L"DMA", L"DOM", L"TMP", L"EAC", L"ECU", L"EGY", L"SLV", L"GNQ", L"GDQ", L"ERI", L"EST", L"ETH", L"FLK",
        L"FRO", L"FJI", L"FIN", L"FRA", L"GUF", L"PYF", L"ATF", L"GAB", L"GMB", L"GEO", L"DEU", L"GHA", L"GIB",
        L"GRC", L"GRL", L"GRD", L"GLP", L"GUM", L"GTM", L"GGY", L"GIN", L"GNB", L"GUY", L"HTI", L"HMD", L"HND",
        L"HUN", L"ISL", L"IND", L"IDN", L"IRN", L"IRQ", L"IRL", L"IMN", L"ISR", L"ITA", L"JAM", L"JPN", L"JEY",
        L"JOR", L"KAZ", L"KEN", L"KIR", L"PRK", L"KOR", L"KWT", L"KGZ", L"LAO", L"LVA", L"LBN", L"LSO", L"LBR",
        L"LBY", L"LIE", L"LTU", L"LUX", L"MKD", L"MDG", L"MWI", L"MYS", L"MDV", L"MLI", L"MLT", L"MHL", L"MTQ",
        L"MRT", L"MUS", L"MYT", L"MEX", L"FSM", L"MDA", L"MCO", L"MNG", L"MSR", L"MAR", L"MOZ", L"MMR", L"NAM",
        L"NRU", L"NPL", L"NLD", L"ANT", L"NTZ", L"NCL", L"NZL", L"NIC", L"NER", L"NGA", L"NIU", L"NFK", L"MNP",
        L"NOR", L"OMN", L"PAK", L"PLW", L"PSE", L"PAN", L"PNG", L"PRY", L"PER", L"PHL", L"PCN", L"POL", L"PRT",
        L"PRI", L"QAT", L"REU", L"ROU", L"ROM", L"RUS", L"RWA", L"SHN", L"KNA", L"LCA", L"SPM", L"VCT", L"WSM",
        L"SMR", L"STP", L"SAU", L"SEN", L"SYC", L"SLE", L"SGP", L"SXM", L"SVK", L"SVN", L"SLB", L"SOM", L"ZAF",
        L"SGS", L"ESP", L"LKA", L"SDN", L"SUR", L"SJM", L"SWZ", L"SWE", L"CHE", L"SYR", L"TJK", L"TZA", L"THA",
        L"TLS", L"TGO", L"TKL", L"TON", L"TTO", L"TUN", L"TUR", L"TKM", L"TCA", L"TUV", L"UGA", L"UKR", L"ARE",
        L"GBR", L"GBD", L"GBN", L"GBO", L"GBP", L"GBS", L"USA", L"UMI", L"URY", L"UZB", L"VUT", L"VAT", L"VEN",
        L"VNM", L"VGB", L"VIR", L"WLF", L"ESH", L"YEM", L"YUG", L"ZMB", L"ZWE", L"UNO", L"UNA", L"UNK", L"XXA",
        L"XXB", L"XXC", L"XXX", L"USR", L"SRB", L"MNE", L"SSD", L"PPK", L"BLM", L"MAF", L"UYG", L"UTO",
    };
    return codes;
}

const std::vector<std::wstring>& ExtraCountryCodes() {
    // Each entry here also stands in CountryCodes, so a code added to or removed from this list
    // has to be changed there as well.
    static const std::vector<std::wstring> codes = {
        L"TMP", L"EAC", L"GDQ", L"ANT", L"NTZ", L"ROM", L"GBD", L"GBN", L"GBO", L"GBP", L"GBS", L"YUG",
        L"UNO", L"UNA", L"UNK", L"XXA", L"XXB", L"XXC", L"XXX", L"USR", L"PPK", L"UYG", L"UTO",
    };
    return codes;
}

namespace {

// The checks of a zone's layout over its lines joined (positions counted across them): each
// check's data spans and the position of its check character.  Empty for lines of no layout.
struct ZoneCheck {
    std::vector<Span> data;
    int at;
};
// Two orders must hold in each list returned: number, birth date and expiry date come first, as
// EmptyAgreeingChecks relies on their indexes, and a composite comes last, as CheckedFieldOf takes
// the first check that covers a place.
std::vector<ZoneCheck> ZoneChecksOf(const std::vector<std::wstring>& lines) {
    const size_t n = lines.size(), length = n ? lines[0].size() : 0;
    for (const std::wstring& line : lines)
        if (line.size() != length) return {};
    // Positions 30-59 are the second line, so the birth date at 30-35 is that line's 0-5. The
    // composite passes over 37 and 45-47, and nothing on the third line is checked.
    if (n == 3 && length == 30) return {{{{5, 13}}, 14}, {{{30, 35}}, 36}, {{{38, 43}}, 44}, {{{5, 29}, {30, 36}, {38, 44}, {48, 58}}, 59}};
    if (n != 2 || (length != 44 && length != 36)) return {};
    const int b = static_cast<int>(length);  // the second line's first position
    std::vector<ZoneCheck> checks{{{{b, b + 8}}, b + 9}, {{{b + 13, b + 18}}, b + 19}, {{{b + 21, b + 26}}, b + 27}};
    if (lines[0].empty() || lines[0][0] == L'V') return checks;  // a visa's: no personal number, no composite
    if (length == 44) {
        checks.push_back({{{b + 28, b + 41}}, b + 42});
        checks.push_back({{{b, b + 9}, {b + 13, b + 19}, {b + 21, b + 42}}, b + 43});
    } else {
        // Lines of 36 have no separate check digit for the optional data, so the composite alone
        // covers it, up to the position before its own character.
        checks.push_back({{{b, b + 9}, {b + 13, b + 19}, {b + 21, b + 34}}, b + 35});
    }
    return checks;
}

// Whether a check of the zone agrees over the lines joined (all) and their running values.
bool CheckAgrees(const ZoneCheck& check, const std::wstring& all, const std::vector<int>& values) {
    // A filler stands for 0 (an empty optional field may print its check digit so).
    const wchar_t c = all[static_cast<size_t>(check.at)];
    const int digit = CheckDigit(values, check.data);
    // This is more lenient than PassportLine2Checks, which accepts a filler for 0 only at the
    // personal number: a document number whose digit is 0 and whose check character is '<' agrees
    // here but fails in ScanLine.
    return IsDigitChar(c, digit) || (c == L'<' && digit == 0);
}

// Whether the check covers position `at` of the lines joined: its data or its check character.
bool Covers(const ZoneCheck& check, int at) {
    if (check.at == at) return true;
    for (const Span& span : check.data)
        if (at >= span.first && at <= span.last) return true;
    return false;
}

}  // namespace

std::vector<bool> ChecksAgreeing(const std::vector<std::wstring>& lines) {
    const std::vector<ZoneCheck> zone = ZoneChecksOf(lines);
    std::wstring all;
    for (const std::wstring& line : lines) all += line;
    // Values run across the line joins, so a character without a value at the start of the second
    // line takes the value of the first line's last character.
    const std::vector<int> values = RunningValues(all);
    std::vector<bool> agreeing;
    for (const ZoneCheck& check : zone) agreeing.push_back(CheckAgrees(check, all, values));
    return agreeing;
}

bool AgreeingStillAgree(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after) {
    const std::vector<bool> was = ChecksAgreeing(before), now = ChecksAgreeing(after);
    // The results are compared by index, so the counts must match. Changing a passport's first
    // character to V drops its checks from five to three and answers false, while two zones
    // without a layout both give empty lists and answer true.
    if (was.size() != now.size()) return false;
    for (size_t i = 0; i < was.size(); ++i)
        if (was[i] && !now[i]) return false;
    return true;
}

int AgreeingChecks(const std::vector<std::wstring>& lines, int* checks) {
    const std::vector<bool> agreeing = ChecksAgreeing(lines);
    // On this path *checks is left unwritten, so a caller must look at the result before reading
    // it.
    if (agreeing.empty()) return -1;
    if (checks) *checks = static_cast<int>(agreeing.size());
    return static_cast<int>(std::count(agreeing.begin(), agreeing.end(), true));
}

namespace {

// Whether the span holds a date as a zone prints one: digits from its first character, by whole
// pairs, the parts not known fillers to its end (740812, 7408<<).
bool IsDate(const std::wstring& all, const Span& span) {
    int at = span.first;
    while (at <= span.last && all[static_cast<size_t>(at)] >= L'0' && all[static_cast<size_t>(at)] <= L'9') ++at;
    const int digits = at - span.first;
    // Six fillers give 0 digits and 74081< gives 5, so both are refused; 7408<< gives 4 and goes
    // on to the filler test.
    if (digits == 0 || digits % 2 != 0) return false;
    for (; at <= span.last; ++at)
        if (all[static_cast<size_t>(at)] != L'<') return false;
    return true;
}

}  // namespace

int EmptyAgreeingChecks(const std::vector<std::wstring>& lines, bool* numberOrDates) {
    // Cleared before the layout is tested, so the caller gets a defined answer even on the early
    // return.
    if (numberOrDates) *numberOrDates = false;
    const std::vector<ZoneCheck> zone = ZoneChecksOf(lines);
    if (zone.empty()) return 0;
    std::wstring all;
    for (const std::wstring& line : lines) all += line;
    const std::vector<int> values = RunningValues(all);
    int count = 0;
    for (size_t i = 0; i < zone.size(); ++i) {
        const ZoneCheck& check = zone[i];
        if (!CheckAgrees(check, all, values)) continue;
        // The check character has to be a filler too: a field of fillers closed by a printed 0 is
        // not counted as empty.
        bool fillers = all[static_cast<size_t>(check.at)] == L'<';
        for (const Span& span : check.data)
            for (int at = span.first; fillers && at <= span.last; ++at) fillers = all[static_cast<size_t>(at)] == L'<';
        if (fillers) {
            ++count;
        } else if (numberOrDates && i < 3 && (i == 0 || IsDate(all, check.data.front()))) {
            // Every layout's first three checks: the document number, the birth and expiry dates.
            *numberOrDates = true;
        }
    }
    return count;
}

bool CheckDigitsCover(const std::vector<std::wstring>& lines, size_t line, size_t position) {
    return ChecksCovering(lines, line, position) > 0;
}

int ChecksCovering(const std::vector<std::wstring>& lines, size_t line, size_t position) {
    const std::vector<ZoneCheck> zone = ZoneChecksOf(lines);
    // A non-empty zone means the lines exist and are equally long, which the index computed below
    // depends on.
    if (zone.empty() || line >= lines.size() || position >= lines[line].size()) return 0;
    const int at = static_cast<int>(line * lines[0].size() + position);
    return static_cast<int>(std::count_if(zone.begin(), zone.end(), [at](const ZoneCheck& check) { return Covers(check, at); }));
}

bool AgreeingCheckCovers(const std::vector<std::wstring>& lines, size_t line, size_t position) {
    const std::vector<ZoneCheck> zone = ZoneChecksOf(lines);
    if (zone.empty() || line >= lines.size() || position >= lines[line].size()) return false;
    const int at = static_cast<int>(line * lines[0].size() + position);
    std::wstring all;
    for (const std::wstring& text : lines) all += text;
    const std::vector<int> values = RunningValues(all);
    // One agreeing check is enough: a document number whose own digit fails still counts as
    // covered when the composite agrees.
    return std::any_of(zone.begin(), zone.end(),
                       [&](const ZoneCheck& check) { return Covers(check, at) && CheckAgrees(check, all, values); });
}

std::vector<std::pair<size_t, size_t>> CheckedFieldOf(const std::vector<std::wstring>& lines, size_t line,
                                                      size_t position) {
    const std::vector<ZoneCheck> zone = ZoneChecksOf(lines);
    std::vector<std::pair<size_t, size_t>> places;
    if (zone.empty() || line >= lines.size() || position >= lines[line].size()) return places;
    const int length = static_cast<int>(lines[0].size());
    const int at = static_cast<int>(line) * length + static_cast<int>(position);
    // A birth date's place lies in the composite too, but the date's own check comes earlier in
    // the list and is the one found.
    const auto check = std::find_if(zone.begin(), zone.end(), [at](const ZoneCheck& c) { return Covers(c, at); });
    // Reached for places such as a passport's position 20 on the second line, which no span
    // includes.
    if (check == zone.end()) return places;
    const auto place = [length](int p) {
        return std::make_pair(static_cast<size_t>(p / length), static_cast<size_t>(p % length));
    };
    for (const Span& span : check->data)
        for (int p = span.first; p <= span.last; ++p) places.push_back(place(p));
    // Each check character stands after all of its data in every layout, so adding it last keeps
    // the places in reading order.
    places.push_back(place(check->at));
    return places;
}

bool PrintsLettersAndDigits(const std::vector<std::wstring>& lines, size_t line, size_t position) {
    const size_t n = lines.size(), length = n ? lines[0].size() : 0;
    for (const std::wstring& text : lines)
        if (text.size() != length) return false;
    if (line >= n || position >= length) return false;
    const int p = static_cast<int>(position);
    // Position 14 of the first line is left out because it holds the number's check digit. The
    // third line falls through to false.
    if (n == 3 && length == 30) return line == 0 ? (p >= 5 && p <= 13) || p >= 15 : line == 1 && p >= 18 && p <= 28;
    if (n != 2 || (length != 44 && length != 36) || line != 1) return false;
    // The number, then the optional data up to its check digit (a visa's, which has none, up to
    // the line's end).
    const bool visa = !lines[0].empty() && lines[0][0] == L'V';
    // The last position is 43 or 35 for a visa, 41 for a passport, whose 42 and 43 are check
    // characters, and 34 for a 36-character card, whose 35 is the composite.
    const int last = visa ? static_cast<int>(length) - 1 : length == 44 ? 41 : 34;
    return p <= 8 || (p >= 28 && p <= last);
}

}  // namespace mrz
}  // namespace libRURuzuKernal
