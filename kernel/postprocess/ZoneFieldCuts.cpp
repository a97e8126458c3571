#include "kernel/postprocess/ZoneFieldCuts.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {

namespace {

enum class Test { kCheckDigit, kCheckValue, kDate, kCode, kSex };

// A field of a layout: its line, its positions and what it must pass; check is the position of
// its check digit (kCheckDigit, kCheckValue and kDate).
struct Place {
    int line, first, last;
    Test test;
    int check;
};

// Three lines of 30 (cards).  The document number is line 1's 5-13 with its digit at 14, or, for
// a longer number, 5 to the end of its continuation (see NumberContinues).
const std::vector<Place>& CardPlaces() {
    static const std::vector<Place> places = {
        {0, 2, 4, Test::kCode, -1},   {0, 5, 13, Test::kCheckDigit, 14}, {1, 0, 5, Test::kDate, 6},
        {1, 7, 7, Test::kSex, -1},    {1, 8, 13, Test::kDate, 14},       {1, 15, 17, Test::kCode, -1},
    };
    return places;
}

// Two lines of 36 or 44 (passports, visas, cards); the personal number only on a passport's line
// of 44 (a visa's positions 28-43 are optional data).
std::vector<Place> TwoLinePlaces(bool personalNumber) {
    std::vector<Place> places = {
        {0, 2, 4, Test::kCode, -1},   {1, 0, 8, Test::kCheckDigit, 9}, {1, 10, 12, Test::kCode, -1},
        {1, 13, 18, Test::kDate, 19}, {1, 20, 20, Test::kSex, -1},     {1, 21, 26, Test::kDate, 27},
    };
    if (personalNumber) places.push_back({1, 28, 41, Test::kCheckValue, 42});
    return places;
}

bool IsZoneLine(const CStdStr<wchar_t>& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return mrz::IsZoneChar(c); });
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// YYMMDD of a day that exists (February has 29 days: the century is not known); a month or a day
// not known printed as two fillers (YYMM<<, YY<<DD, YY<<<<).
bool IsDate(const std::wstring& text) {
    if (text.size() != 6 || !IsDigit(text[0]) || !IsDigit(text[1])) return false;
    const auto number = [&text](size_t at) {
        return IsDigit(text[at]) && IsDigit(text[at + 1]) ? (text[at] - L'0') * 10 + (text[at + 1] - L'0') : -1;
    };
    const auto unknown = [&text](size_t at) { return text[at] == L'<' && text[at + 1] == L'<'; };
    const int month = number(2), day = number(4);
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!unknown(2) && (month < 1 || month > 12)) return false;
    return unknown(4) || (day >= 1 && day <= (unknown(2) ? 31 : kDays[month - 1]));
}

// One to three capitals, then fillers.
bool IsCode(const std::wstring& text) {
    size_t letters = 0;
    while (letters < text.size() && text[letters] >= L'A' && text[letters] <= L'Z') ++letters;
    const auto filler = [](wchar_t c) { return c == L'<'; };
    return text.size() == 3 && letters >= 1 && std::all_of(text.begin() + letters, text.end(), filler);
}

// Whether the check character at `at` agrees with the digit of the spans of the line: the digit
// itself, or with byValue its value (a filler standing for 0).
bool CheckAgrees(const std::wstring& line, const std::vector<mrz::Span>& spans, int at, bool byValue) {
    if (at < 0 || static_cast<size_t>(at) >= line.size()) return false;
    const std::vector<int> values = mrz::RunningValues(line);
    const int digit = mrz::CheckDigit(values, spans);
    const wchar_t c = line[static_cast<size_t>(at)];
    return mrz::IsDigitChar(c, digit) || (byValue && c == L'<' && digit == 0);
}

// A card's document number of more than nine characters: a filler at 14 and the cut reaching
// past it (the rest of the number stands in the optional data, its check digit right after it).
bool NumberContinues(const std::wstring& line, int first, int last) {
    return first == 5 && last >= 15 && line.size() > 14 && line[14] == L'<';
}

// Whether the cut first..last of line (its text `cut`) passes its place's test; true for a cut
// that is no field of the layout.
bool CutPasses(const std::vector<Place>& places, const std::vector<std::wstring>& lines, int line, int first, int last,
               const std::wstring& cut) {
    const std::wstring& text = lines[static_cast<size_t>(line)];
    // A card's document number ends at 13 (its digit at 14) or, after a filler at 14, where its
    // continuation ends: a cut from 5 that ends anywhere else is no number.
    if (lines.size() == 3 && line == 0 && first == 5 && last != 13)
        return NumberContinues(text, first, last) && CheckAgrees(text, {{5, 13}, {15, last}}, last + 1, false);
    for (const Place& place : places) {
        if (place.line != line || place.first != first || place.last != last) continue;
        switch (place.test) {
            case Test::kCheckDigit: return CheckAgrees(text, {{first, last}}, place.check, false);
            case Test::kCheckValue: return CheckAgrees(text, {{first, last}}, place.check, true);
            case Test::kDate: return IsDate(cut) && CheckAgrees(text, {{first, last}}, place.check, false);
            case Test::kCode: return IsCode(cut);
            case Test::kSex: return cut == L"M" || cut == L"F" || cut == L"X" || cut == L"<";
        }
    }
    return true;
}

bool PlainCut(const CDeriveUnit& unit) {
    return unit.nType != CDeriveUnit::kChineseName && unit.nType != CDeriveUnit::kShortIdNumber;
}

// The lengths of a text taken for a zone line read a few characters short or long: a line of 30
// with five characters lost to one of 44 with five too many.
constexpr size_t kShortestZoneLine = 25, kLongestZoneLine = 49;

bool IsLayoutLength(size_t n) { return n == 30 || n == 36 || n == 44; }

// A document number of a two-line zone of 36 (a card's or visa's) longer than nine characters:
// its first nine at 0-8, a filler at 9 where the check digit would stand, the rest at the start of
// the optional data (28 on) with the check digit of the whole number right after it, then fillers.
// The whole number where its check digit agrees, else empty.
std::wstring ContinuedNumber(const std::wstring& line) {
    if (line.size() != 36 || line[9] != L'<') return std::wstring();
    const size_t filler = line.find(L'<', 28);
    // At least one character of continuation, and its check digit before the composite digit.
    if (filler == std::wstring::npos || filler < 30 || filler > 35) return std::wstring();
    const int last = static_cast<int>(filler) - 2;
    if (!CheckAgrees(line, {{0, 8}, {28, last}}, last + 1, false)) return std::wstring();
    return line.substr(0, 9) + line.substr(28, static_cast<size_t>(last) - 27);
}

// How many lines a zone of lines of that length has (0: no layout's length).
size_t LayoutLines(size_t length) { return length == 30 ? 3 : IsLayoutLength(length) ? 2 : 0; }

// The zone's lines, by output index: the fields holding lines of zone characters of a layout's
// length, and those that a cut takes from holding a line of zone characters read a few characters
// short or long.  A line read far shorter (a worn glyph cuts the line in two and one piece is
// read), or far longer, is a zone line where it completes the layout of the others and is read in
// their region: lines of one layout's length, with it as many as that layout has.
std::map<int, std::wstring> ZoneLinesOf(const CRURuzuTemplate& tpl, const std::map<int, bool>& cutFrom) {
    std::map<int, std::wstring> zone, far;
    size_t length = 0;  // the layout's length of the lines of one, 0 when none or several
    bool oneLength = true;
    for (const COutPutResult& field : tpl.vecOutPutResult) {
        const size_t n = field.strResult.size();
        if (n == 0 || zone.count(field.nIndex) || far.count(field.nIndex) || !IsZoneLine(field.strResult)) continue;
        const bool source = cutFrom.count(field.nIndex) != 0;
        if (IsLayoutLength(n)) {
            oneLength = oneLength && (length == 0 || length == n);
            length = n;
        }
        if (IsLayoutLength(n) || (source && n >= kShortestZoneLine && n <= kLongestZoneLine))
            zone[field.nIndex] = field.strResult.c_str();
        else if (source)
            far[field.nIndex] = field.strResult.c_str();
    }
    if (!oneLength || length == 0 || far.empty() || zone.size() + far.size() != LayoutLines(length)) return zone;
    // The region every line is read in, -1 where the lines stand in several or one is not found.
    int shared = -2;
    const auto regionOf = [&tpl](int index) {
        int region = -1, line = -1, unit = -1;
        return tpl.GetLayerIndex(index, region, line, unit) ? region : -1;
    };
    for (const auto* lines : {&zone, &far})
        for (const auto& entry : *lines) {
            const int region = regionOf(entry.first);
            shared = shared == -2 || shared == region ? region : -1;
        }
    if (shared >= 0) zone.insert(far.begin(), far.end());
    return zone;
}

}  // namespace

void CheckZoneFieldCuts(CRURuzuTemplate& tpl) {
    // The last plain cut into each field is the one it holds.
    std::map<int, const CDeriveUnit*> holding;
    std::map<int, bool> cutFrom;  // output indexes that plain cuts take their text from
    for (const CDeriveUnit& unit : tpl.vecDeriveUnit)
        if (PlainCut(unit)) {
            holding[unit.nIndex] = &unit;
            cutFrom[unit.nSrcRecogUnitIndex] = true;
        }
    const std::map<int, std::wstring> zone = ZoneLinesOf(tpl, cutFrom);
    if (zone.empty()) return;
    std::vector<std::wstring> lines;
    std::map<int, int> lineOf;  // output index -> line number
    for (const auto& [index, text] : zone) {
        lineOf[index] = static_cast<int>(lines.size());
        lines.push_back(text);
    }
    const size_t length = lines[0].size();
    const bool oneLength =
        std::all_of(lines.begin(), lines.end(), [length](const std::wstring& l) { return l.size() == length; });
    // Lines that fit no layout (a character lost or one too many shifts every field after it):
    // every plain cut out of them comes back empty.
    std::vector<Place> places;
    bool layout = oneLength;
    if (layout && lines.size() == 3 && length == 30) {
        places = CardPlaces();
    } else if (layout && lines.size() == 2 && (length == 36 || length == 44)) {
        places = TwoLinePlaces(length == 44 && lines[0][0] != L'V');
    } else {
        layout = false;
    }
    // Lines all of a layout's length in no layout's number (a single line of 44 among other
    // fields) are left alone: only a line read short or long says that a zone was misread.
    if (!layout && std::all_of(lines.begin(), lines.end(), [](const std::wstring& l) { return IsLayoutLength(l.size()); }))
        return;
    // A line read short or long stays as read, with no confidence: a reading whose credibility is
    // judged by its zone lines is refused as one with a line missing is.
    if (!layout)
        for (COutPutResult& field : tpl.vecOutPutResult)
            if (zone.count(field.nIndex) && !IsLayoutLength(field.strResult.size())) field.nConfidence = 0;

    // The French identity card's own layout of two lines of 36 ("IDFRA") prints its number, given
    // names, birth date and sex on line 2 where ICAO prints other fields: every cut out of that
    // line comes back empty (a filler where ICAO prints the sex is no sex).
    const bool french = layout && lines.size() == 2 && length == 36 && lines[0].rfind(L"IDFRA", 0) == 0;
    for (const auto& [index, unit] : holding) {
        const auto line = lineOf.find(unit->nSrcRecogUnitIndex);
        if (unit->strContent.empty() || line == lineOf.end()) continue;
        const std::wstring cut = unit->strContent.c_str();
        std::wstring kept;
        if (layout && !(french && line->second == 1)) {
            if (CutPasses(places, lines, line->second, unit->nStartCharIndex, unit->nEndCharIndex, cut)) continue;
            // A long number of a two-line zone of 36 comes whole, its continuation joined.
            if (lines.size() == 2 && length == 36 && line->second == 1 && unit->nStartCharIndex == 0 &&
                unit->nEndCharIndex == 8)
                kept = ContinuedNumber(lines[1]);
        }
        for (COutPutResult& field : tpl.vecOutPutResult) {
            if (field.nIndex != index) continue;
            field.strResult = kept.c_str();
            if (kept.empty()) field.nConfidence = 0;
        }
    }
}

}  // namespace libRURuzuKernal
