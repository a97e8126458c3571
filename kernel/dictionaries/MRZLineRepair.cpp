// Repairs of recognised machine-readable-zone lines; see MRZLineRepair.h.
//
// The one rule that decides every change to a character a check digit covers, as MRZLineRepair.h
// states it, is applied by FillersOfAFillersHeightWhereFree (a character read about as well as a
// filler that stands a filler's height), FillersOfAnUnknownPart and DigitsWhereTheLayoutWantsThem
// (what a date and a check character print), RepairFailingField (the correction's own steps,
// applied only to characters read uncertainly and kept only where the field then agrees) and
// SettleByOneChange.  Neither "numbers print digits" nor "an empty field holds only fillers"
// decides a change: both readings of such a character agree with the check digits alike, and a
// number may print letters among its digits, an optional field a character among fillers.
#include "kernel/dictionaries/MRZLineRepair.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <initializer_list>
#include <map>
#include <utility>

#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/dictionaries/ZoneBoxHeights.h"

namespace libRURuzuKernal {
namespace mrz {

namespace {

using Line = std::vector<_OCR_RESULT>;

inline wchar_t Code(const _OCR_RESULT& r) { return static_cast<wchar_t>(r.wCandidate[0]); }
inline void SetCode(_OCR_RESULT& r, wchar_t c) { r.wCandidate[0] = static_cast<uint16_t>(c); }
inline bool IsCapital(wchar_t c) { return c >= L'A' && c <= L'Z'; }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// r takes its k-th candidate for its reading, the one read before in its place.
inline void TakeCandidate(_OCR_RESULT& r, int k) {
    std::swap(r.wCandidate[0], r.wCandidate[k]);
    std::swap(r.wDistance[0], r.wDistance[k]);
}

std::wstring CodeAt(const Line& line, size_t pos) {
    std::wstring code;
    for (size_t k = pos; k < pos + 3 && k < line.size(); ++k) code += Code(line[k]);
    return code;
}

// The digit a zone letter is mistaken for ('O' 0, 'I' 1), and the other way round; 0 for any
// other character.
wchar_t DigitLike(wchar_t c) { return c == L'O' ? L'0' : c == L'I' ? L'1' : 0; }
wchar_t LetterLike(wchar_t c) { return c == L'0' ? L'O' : c == L'1' ? L'I' : 0; }

// A character's reading is uncertain between its code and `other` when the recogniser offered
// `other` among the first five candidates (those the character-kind rules consult) at a distance
// within kUncertainMargin per cent of the best one's.  An engine that gives no distances or no
// alternatives is never uncertain.
constexpr int kUncertainMargin = 20;

// A filler stands about two thirds of a glyph's height, every other zone character the full
// height; a box under this share (per cent) of the line's glyph height holds a filler's ink.
constexpr int64_t kFillerHeight = 85;

// A candidate read farther than this from its glyph is no reading of it: the zone's recogniser
// reads OCR-B under blur, glare or a slant within it (a phone frame's letters about 180 to 370),
// while a box that holds no one glyph (a filler with a shade's edge across it, 43 pixels tall
// among glyphs of 30) offers candidates beyond it, each as far as the next (G 575, A 578, 8 587):
// one of those agreeing with a check digit does so by chance.
constexpr int kNoGlyphDistance = 500;

// Whether `distance` lies within kUncertainMargin of `best`: a character read at `best` was read
// about as well as a candidate at `distance`.
bool WithinMargin(int best, int distance) { return distance > 0 && 100 * (distance - best) < kUncertainMargin * distance; }

bool UncertainBetween(const _OCR_RESULT& r, wchar_t other) {
    for (int k = 1; k < 5; ++k)
        if (static_cast<wchar_t>(r.wCandidate[k]) == other) return WithinMargin(r.wDistance[0], r.wDistance[k]);
    return false;
}

// Whether two characters weigh alike in every check digit (their values alike modulo 10: a
// filler, 0, A, K and U): a check that agrees with one agrees with the other, and says nothing
// of which was printed.
bool AlikeToChecks(wchar_t a, wchar_t b) {
    return IsZoneChar(a) && IsZoneChar(b) && CharValue(a, 0) % 10 == CharValue(b, 0) % 10;
}

// The lines of a zone as the repairs address them: line 0 the first; a line not given (a second
// line repaired alone) is null.
using ZoneLines = std::vector<Line*>;

// A place of a zone: a line and a position in it.
struct Place {
    int line, position;
};

// Positions first .. last of one line.
struct LineSpan {
    int line, first, last;
};

// A field with a check digit of its own: data first .. last of `line`, its check character at
// `check` of the same line.
struct CheckedField {
    int line, first, last, check;
    bool date;         // printed in digits (a filler for a part not known)
    bool fillerCheck;  // an empty field's check character may be a filler for 0 (a personal number)
};

// A layout's checks: its fields, and its composite check where it has one (over `data`, the
// check character at `check`; `only` the data no other check digit covers, a card's optional data).
struct ZoneChecks {
    std::vector<CheckedField> fields;
    std::vector<LineSpan> compositeData;
    Place composite{-1, -1};
    std::vector<LineSpan> compositeOnly;
    size_t length = 0;  // the lines' length
};

// The document number, the birth date and the expiry date of a second line of 36 or 44.
constexpr CheckedField kNumber{1, 0, 8, 9, false, false}, kBirth{1, 13, 18, 19, true, false},
                       kExpiry{1, 21, 26, 27, true, false};

const ZoneChecks& PassportChecks() {
    static const ZoneChecks checks{{kNumber, kBirth, kExpiry, {1, 28, 41, 42, false, true}},
                                   {{1, 0, 9}, {1, 13, 19}, {1, 21, 42}},
                                   {1, 43},
                                   {},
                                   44};
    return checks;
}
const ZoneChecks& Visa44Checks() {
    static const ZoneChecks checks{{kNumber, kBirth, kExpiry}, {}, {-1, -1}, {}, 44};
    return checks;
}
const ZoneChecks& Card36Checks() {
    static const ZoneChecks checks{
        {kNumber, kBirth, kExpiry}, {{1, 0, 9}, {1, 13, 19}, {1, 21, 34}}, {1, 35}, {{1, 28, 34}}, 36};
    return checks;
}
const ZoneChecks& Visa36Checks() {
    static const ZoneChecks checks{{kNumber, kBirth, kExpiry}, {}, {-1, -1}, {}, 36};
    return checks;
}
const ZoneChecks& Card30Checks() {
    static const ZoneChecks checks{
        {{0, 5, 13, 14, false, false}, {1, 0, 5, 6, true, false}, {1, 8, 13, 14, true, false}},
        {{0, 5, 29}, {1, 0, 6}, {1, 8, 14}, {1, 18, 28}},
        {1, 29},
        {{0, 15, 29}, {1, 18, 28}},
        30};
    return checks;
}

// Whether line l of a zone laid out as `checks` reads as a line shifted one place on (a mark
// before its first glyph read as a character): a code's first letter read a filler where the
// first line's state stands (the document code's second place moved on to it), or digits where
// the second line's nationality and sex stand (the number's and the birth date's check digits
// moved on to them).  A state's code never opens with a filler, and a sex is a letter; a line
// misread so in both places at once is not laid out as read.
bool ReadShifted(const Line& line, const ZoneChecks& checks, int l) {
    if (line.size() != checks.length) return false;
    if (l == 0) return Code(line[2]) == L'<' && IsCapital(Code(line[1]));
    const size_t nationality = checks.length == 30 ? 15 : 10, sex = checks.length == 30 ? 7 : 20;
    return IsDigit(Code(line[nationality])) && IsDigit(Code(line[sex]));
}

// Whether line l of a zone is there, of its layout's length and not read shifted (ReadShifted):
// a field of a line read longer or shorter, or shifted, is not where the layout puts it, and
// stays as read.
bool Present(const ZoneLines& lines, const ZoneChecks& checks, int l) {
    return l >= 0 && static_cast<size_t>(l) < lines.size() && lines[l] && lines[l]->size() == checks.length &&
           !ReadShifted(*lines[l], checks, l);
}
bool CompositePresent(const ZoneLines& lines, const ZoneChecks& checks) {
    if (checks.composite.line < 0 || !Present(lines, checks, checks.composite.line)) return false;
    for (const LineSpan& s : checks.compositeData)
        if (!Present(lines, checks, s.line)) return false;
    return true;
}

// The check digit over characters added in turn, weighed as FieldAgrees weighs a field's (7, 3,
// 1 from its first character; one without a value of its own takes the value before it).
class CheckSum {
public:
    void Add(const Line& line, int first, int last) {
        for (int p = first; p <= last; ++p) {
            previous_ = CharValue(Code(line[p]), previous_);
            sum_ += previous_ * (count_ % 3 == 0 ? 7 : count_ % 3 == 1 ? 3 : 1);
            ++count_;
        }
    }
    // Whether the character c is the digit (a filler standing for 0 where `fillerIsZero`).
    bool Agrees(wchar_t c, bool fillerIsZero) const {
        if (fillerIsZero && c == L'<') c = L'0';
        return IsDigitChar(c, sum_ % 10);
    }

private:
    int sum_ = 0, count_ = 0, previous_ = 0;
};

bool FieldAgrees(const Line& line, const CheckedField& f) {
    CheckSum sum;
    sum.Add(line, f.first, f.last);
    return sum.Agrees(Code(line[f.check]), f.fillerCheck);
}
bool FieldAgreesAsRead(const ZoneLines& lines, const CheckedField& f) { return FieldAgrees(*lines[f.line], f); }

bool CompositeAgrees(const ZoneLines& lines, const ZoneChecks& checks) {
    CheckSum sum;
    for (const LineSpan& s : checks.compositeData) sum.Add(*lines[s.line], s.first, s.last);
    return sum.Agrees(Code((*lines[checks.composite.line])[checks.composite.position]), false);
}

// Whether r was read surely against the candidates `allows(c)` admits: near enough to be a
// reading of its glyph at all, none of them offered within kUncertainMargin.
template <typename Allows>
bool ReadSurelyAgainst(const _OCR_RESULT& r, Allows allows) {
    if (r.wDistance[0] > kNoGlyphDistance) return false;
    for (int k = 1; k < 5; ++k) {
        const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
        if (c != 0 && allows(c) && WithinMargin(r.wDistance[0], r.wDistance[k])) return false;
    }
    return true;
}
bool ReadSurely(const _OCR_RESULT& r) {
    return ReadSurelyAgainst(r, [](wchar_t) { return true; });
}

// Whether the characters at `places` other than `settlingAt` were all read surely for a field's
// one settling change, against the candidates the place allows (`allows(place, c)`).
template <typename Allows>
bool OthersReadSurely(const ZoneLines& lines, const std::vector<Place>& places, const Place* settlingAt, Allows allows) {
    for (const Place& place : places) {
        const auto allowed = [&](wchar_t c) { return allows(place, c); };
        if (&place != settlingAt && !ReadSurelyAgainst((*lines[place.line])[place.position], allowed)) return false;
    }
    return true;
}

// A settling change takes a character to another of the place's kind, a letter to a digit, but
// never a digit to a letter: a number printed with a failing check digit (a void specimen's)
// whose 0 beside a letter would agree as O comes back as printed, failing.  A letter printed
// among a number's digits and read as the digit it looks like stays a digit, failing: the
// reading does not say which of the two was printed, and only one of them is read.  Where
// `zeroToO`, a 0 may take the O: a card's optional data, which prints letters and digits alike
// and which only the composite covers, whose 0 the recogniser read about as much an O.
bool SettlingTakes(const ZoneLines& lines, const Place& place, wchar_t to, bool zeroToO) {
    const wchar_t read = Code((*lines[place.line])[place.position]);
    if (zeroToO && read == L'0' && to == L'O') return true;
    return !(IsDigit(read) && IsCapital(to));
}

// The one change that settles a failing field: each character at `places` may change to a candidate
// read within kUncertainMargin of it that the place allows (`allows(place, c)`); the change is made
// only where exactly one of those changes makes the field agree (`agrees()`, asked of the lines as
// they then stand), that candidate is the nearest its character offers among those the place allows
// (the recogniser's next choice there), and SettlingTakes accepts its kind (a 0 taking an O where
// `zeroToO`).  A change agreeing with a candidate beyond kNoGlyphDistance settles nothing, and
// neither does one in a field whose other characters are not all read surely (OthersReadSurely: a
// date's 0 offered about as much an O is read surely, a number's K read W about as much a Q is
// not): one of them may be misread as well, and the one change then agrees by chance with
// characters not printed.  True then; otherwise false and the lines as they were.  A field that
// fails through a character read surely, or one printed failing, finds a change agreeing by chance
// one time in ten for each candidate tried, and then mostly more than one, or one the recogniser
// put behind another it offered nearer (a 3 read T, 7 offered before X: the X that agrees is no
// settling).
template <typename Allows, typename Agrees>
bool SettleByOneChange(const ZoneLines& lines, const std::vector<Place>& places, Allows allows, Agrees agrees,
                       bool zeroToO = false) {
    const Place* settlingAt = nullptr;
    wchar_t settlingTo = 0;
    int settling = 0;
    bool nearest = false;
    for (const Place& place : places) {
        _OCR_RESULT& r = (*lines[place.line])[place.position];
        const wchar_t read = Code(r);
        int nearestK = -1;
        for (int k = 1; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if (c == 0 || c == read || !allows(place, c)) continue;
            if (nearestK < 0 || r.wDistance[k] < r.wDistance[nearestK]) nearestK = k;
        }
        for (int k = 1; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if (c == 0 || c == read || !allows(place, c) || !WithinMargin(r.wDistance[0], r.wDistance[k])) continue;
            SetCode(r, c);
            const bool settles = agrees();
            SetCode(r, read);
            if (!settles || (settlingAt == &place && settlingTo == c)) continue;
            if (++settling > 1 || r.wDistance[k] > kNoGlyphDistance) return false;
            settlingAt = &place;
            settlingTo = c;
            nearest = k == nearestK || r.wDistance[k] == r.wDistance[nearestK];
        }
    }
    if (settling != 1 || !nearest || !SettlingTakes(lines, *settlingAt, settlingTo, zeroToO)) return false;
    if (!OthersReadSurely(lines, places, settlingAt, allows)) return false;
    SetCode((*lines[settlingAt->line])[settlingAt->position], settlingTo);
    return true;
}

// The places of a field, its check character last.
std::vector<Place> PlacesOf(const CheckedField& f) {
    std::vector<Place> places;
    for (int p = f.first; p <= f.last; ++p) places.push_back({f.line, p});
    places.push_back({f.line, f.check});
    return places;
}

// What a field prints at a place: a digit in a date, a digit at a check character (or a filler
// for an empty personal number's), any zone character in a number or optional data.
bool FieldAllows(const CheckedField& f, const Place& place, wchar_t c) {
    if (place.position == f.check) return IsDigit(c) || (f.fillerCheck && c == L'<');
    return f.date ? IsDigit(c) : IsZoneChar(c);
}

// Whether a character-kind rule lies within the line, and whether c is of the kind it asks for
// (0 a digit, 1 a capital, 2 a filler).
bool RuleWithin(const Line& line, const CCharInfo& rule) {
    return rule.nFirst >= 0 && rule.nFirst <= rule.nLast && rule.nLast < static_cast<int>(line.size());
}
bool OfRulesKind(const CCharInfo& rule, wchar_t c) {
    return rule.nKind == 0 ? IsDigit(c) : rule.nKind == 1 ? IsCapital(c) : rule.nKind == 2 && c == L'<';
}

// A country's character-kind rule (CheckMRZCHAR) applied only where the character was read
// uncertainly against the candidate the rule takes.  A filler stays where the rule asks for a
// digit: a date's unknown part, an empty field.
void ApplyRuleWhereUncertain(Line& line, const CCharInfo& rule) {
    if (!RuleWithin(line, rule)) return;
    for (int p = rule.nFirst; p <= rule.nLast; ++p) {
        _OCR_RESULT& r = line[p];
        if (rule.nKind == 0 && Code(r) == L'<') continue;
        for (int k = 0; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if (!OfRulesKind(rule, c)) continue;
            if (k > 0 && UncertainBetween(r, c)) SetCode(r, c);
            break;
        }
    }
}

// A personal number of more than ten fillers whose check fails: its few other characters are
// specks among the fillers where each was read uncertainly against the filler (and its check
// digit, unless a filler, against '0'); they become fillers and the check digit '0', so the
// field's check agrees.  A field printed with a few characters, read surely, stays.
void ClearSpecksOfAnEmptyPersonalNumber(Line& line2) {
    int fillers = 0;
    for (int p = 28; p <= 41; ++p) fillers += Code(line2[p]) == L'<';
    // The personal number's check alone (28-41 against 42, a filler counting 0).
    if (fillers <= 10 || ScanLine(LineText(line2), {PassportLine2Checks()[3]}).result == 0) return;
    for (int p = 28; p <= 41; ++p)
        if (Code(line2[p]) != L'<' && !UncertainBetween(line2[p], L'<')) return;
    const wchar_t check = Code(line2[42]);
    if (check != L'<' && check != L'0' && !UncertainBetween(line2[42], L'0')) return;
    for (int p = 28; p <= 41; ++p) SetCode(line2[p], L'<');
    if (check != L'<') SetCode(line2[42], L'0');
}

// Whether field f, its O's and I's read about as well as 0 and 1 taken for the digits (`asRead`
// before), also agrees with one of its 0's or 1's read about as well as O or I taken for the
// letter instead: the same tie resolved the other way round settles it as well, and the checks
// cannot tell which of the number's characters are letters (a number printed with two O's read O
// and 0, each about as well as the other: both 0 agree as both O's do, 24 in a weight of 7 and one
// of 3 cancelling).
bool TheOtherTieAgrees(const ZoneLines& lines, const CheckedField& f, const Line& asRead) {
    Line& line = *lines[f.line];
    const Line taken = line;
    line = asRead;
    bool another = false;
    for (int p = f.first; p <= f.last && !another; ++p) {
        _OCR_RESULT& r = line[p];
        const wchar_t read = Code(r), letter = LetterLike(read);
        if (letter == 0 || !UncertainBetween(r, letter)) continue;
        SetCode(r, letter);
        another = FieldAgreesAsRead(lines, f);
        SetCode(r, read);
    }
    line = taken;
    return another;
}

// Whether field f, its O's and I's read about as well as 0 and 1 taken for the digits (`asRead`
// before), agrees as well with a part of those changes alone: two O's at weights 7 and 3 cancel
// (24 times 10), so a number printed with two O's and a 0, all read O, agrees with the 0 alone
// taken as with all three, and the checks cannot tell the O's from 0's.
bool APartOfTheChangesAgrees(const ZoneLines& lines, const CheckedField& f, const Line& asRead) {
    Line& line = *lines[f.line];
    const Line taken = line;
    std::vector<int> changed;
    for (int p = f.first; p <= f.last; ++p)
        if (Code(line[p]) != Code(asRead[p])) changed.push_back(p);
    bool part = false;
    for (uint32_t some = 1; changed.size() < 16 && some + 1 < (1u << changed.size()) && !part; ++some) {
        for (size_t i = 0; i < changed.size(); ++i)
            line[changed[i]] = (some >> i & 1u) ? taken[changed[i]] : asRead[changed[i]];
        part = FieldAgreesAsRead(lines, f);
    }
    line = taken;
    return part;
}

// A failing field (its data and check character) repaired by the rule: an empty personal
// number's specks cleared (ClearSpecksOfAnEmptyPersonalNumber); in a number, its O and I read
// about as well as 0 and 1 taken for the digits where the field then agrees, no part of those
// changes alone agrees as well (APartOfTheChangesAgrees: else the field stays as read) and the tie
// taken the other way round at one of its 0's or 1's does not (TheOtherTieAgrees: the O's of a
// number printed with letters, one read O and one 0), then the issuing state's kinds of the
// number's characters (`country`, a passport's) where the field then agrees; else the field's one
// settling change (SettleByOneChange).  A field that agrees stays as read.
void RepairFailingField(const ZoneLines& lines, const CheckedField& f, const std::wstring& country) {
    Line& line = *lines[f.line];
    const auto agrees = [&] { return FieldAgreesAsRead(lines, f); };
    if (agrees()) return;
    if (f.fillerCheck) {
        ClearSpecksOfAnEmptyPersonalNumber(line);
        if (agrees()) return;
    }
    if (!f.date) {
        const Line before = line;
        for (const Place& place : PlacesOf(f)) {
            _OCR_RESULT& r = line[place.position];
            const wchar_t digit = DigitLike(Code(r));
            if (digit != 0 && UncertainBetween(r, digit)) SetCode(r, digit);
        }
        const bool taken = agrees();
        if (taken && APartOfTheChangesAgrees(lines, f, before)) {
            line = before;  // the checks cannot tell the number's letters: it stays as read
            return;
        }
        if (taken && !TheOtherTieAgrees(lines, f, before)) return;
        line = before;
        if (!country.empty()) {
            std::vector<CCharInfo> rules;
            GetMRZ2NumCharInfo(rules, country, f.fillerCheck ? 2 : 1);
            for (const CCharInfo& rule : rules) ApplyRuleWhereUncertain(line, rule);
            if (agrees()) return;
            line = before;
        }
    }
    SettleByOneChange(lines, PlacesOf(f), [&f](const Place& place, wchar_t c) { return FieldAllows(f, place, c); }, agrees);
}

// The digit a letter read where the layout puts one takes: the first digit among its candidates,
// or, in a date whose only letter it is (`aloneIn`), the one among them that makes the date agree
// with its check digit where one does (the date's misread is that letter, and one digit value
// there agrees); 0 for a letter offering no digit, and for a letter of a date that agrees as read
// where no digit among its candidates keeps it agreeing (a change would make it fail).
wchar_t DigitForLetter(Line& line, int p, const CheckedField* aloneIn) {
    _OCR_RESULT& r = line[p];
    const bool agreesAsRead = aloneIn && FieldAgrees(line, *aloneIn);
    wchar_t first = 0;
    const wchar_t letter = Code(r);
    for (int k = 1; k < 10 && r.wCandidate[k] != 0; ++k) {
        const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
        if (!IsDigit(c)) continue;
        if (first == 0) first = c;
        if (!aloneIn) break;
        SetCode(r, c);
        const bool agrees = FieldAgrees(line, *aloneIn);
        SetCode(r, letter);
        if (agrees) return c;
    }
    return agreesAsRead ? 0 : first;
}

// How many letters the field's data holds as read.
int LettersIn(const Line& line, const CheckedField& f) {
    int letters = 0;
    for (int p = f.first; p <= f.last; ++p) letters += IsCapital(Code(line[p]));
    return letters;
}

// A date's month or day (a pair from its third character) read as a 0 and a filler, either way
// round, is no date part (two digits, or two fillers not known).  Its checks weigh the filler as
// the 0: 00, 0<, <0 and << agree alike, and only << is a month or a day (a year 0< may be 00).
// Where the date agrees as read and the 0 was read about as well as a filler, it is the filler.
void FillersOfAnUnknownPart(Line& line, const CheckedField& date) {
    for (int p = date.first + 2; p < date.last && FieldAgrees(line, date); p += 2) {
        const wchar_t a = Code(line[p]), b = Code(line[p + 1]);
        _OCR_RESULT& zero = line[a == L'0' ? p : p + 1];
        if (((a == L'0' && b == L'<') || (a == L'<' && b == L'0')) && UncertainBetween(zero, L'<')) SetCode(zero, L'<');
    }
}

// A letter read where the layout prints only a digit takes a digit among its candidates
// (DigitForLetter): in a date however far it was read where it is the date's one letter (a date
// is printed in digits), where the date holds more letters and at a check character only where
// read within kUncertainMargin of the letter (a card laid out otherwise, its fields shifted, may
// print a letter where the layout puts a check digit; and a zone read turned half round reads
// letters in its dates' places: made digits however far, its checks would agree by chance as
// often as a zone read the right way round, and it would not be read turned).  A filler stays (a
// part of a date not known, an empty field's check digit), and so does a letter with no digit
// among its candidates.  Returns, for each field (its index among the layout's, the composite
// after them), whether a letter of it took a digit: such a field takes no other change (the
// letter may have been read for another digit than the one its candidates offered first; a
// second change agreeing by chance would hand over a number not printed).
std::vector<bool> DigitsWhereTheLayoutWantsThem(const ZoneLines& lines, const ZoneChecks& checks) {
    std::vector<bool> held(checks.fields.size() + 1, false);
    const auto take = [&](const Place& place, const CheckedField* date, size_t field) {
        Line& line = *lines[place.line];
        _OCR_RESULT& r = line[place.position];
        if (!IsCapital(Code(r))) return;
        const CheckedField* aloneIn = date && LettersIn(line, *date) == 1 ? date : nullptr;
        const wchar_t digit = DigitForLetter(line, place.position, aloneIn);
        for (int k = 1; k < 10 && r.wCandidate[k] != 0 && digit != 0; ++k) {
            if (static_cast<wchar_t>(r.wCandidate[k]) != digit) continue;
            if (aloneIn || UncertainBetween(r, digit)) {
                TakeCandidate(r, k);
                held[field] = true;
            }
            break;
        }
    };
    for (size_t i = 0; i < checks.fields.size(); ++i) {
        const CheckedField& f = checks.fields[i];
        if (!Present(lines, checks, f.line)) continue;
        if (f.date) FillersOfAnUnknownPart(*lines[f.line], f);
        if (f.date)
            for (int p = f.first; p <= f.last; ++p) take({f.line, p}, &f, i);
        take({f.line, f.check}, nullptr, i);
    }
    if (CompositePresent(lines, checks)) take(checks.composite, nullptr, checks.fields.size());
    return held;
}

// The fields of a zone, each in turn, repaired by the rule (RepairFailingField), those of `held`
// left as read; then, where every field agrees and the composite does not, the composite's one
// settling change among the data only it covers and its own character (a card's optional data,
// where a 0 read about as much an O may take the O: the data prints letters and digits alike).
void RepairZone(const ZoneLines& lines, const ZoneChecks& checks, const std::vector<bool>& held, const std::wstring& country) {
    bool fieldsAgree = true;
    for (size_t i = 0; i < checks.fields.size(); ++i) {
        const CheckedField& f = checks.fields[i];
        if (!Present(lines, checks, f.line)) {
            fieldsAgree = false;
            continue;
        }
        if (!held[i]) RepairFailingField(lines, f, country);
        fieldsAgree = fieldsAgree && FieldAgreesAsRead(lines, f);
    }
    if (!CompositePresent(lines, checks) || held.back() || !fieldsAgree) return;
    const auto agrees = [&] { return CompositeAgrees(lines, checks); };
    if (agrees()) return;
    std::vector<Place> places;
    for (const LineSpan& s : checks.compositeOnly)
        for (int p = s.first; p <= s.last; ++p) places.push_back({s.line, p});
    places.push_back(checks.composite);
    const Place at = checks.composite;
    const auto allows = [at](const Place& place, wchar_t c) {
        return place.line == at.line && place.position == at.position ? IsDigit(c) : IsZoneChar(c);
    };
    SettleByOneChange(lines, places, allows, agrees, true);
}

// Whether a check digit of `checks` weighs position p of line l: a field's data or check
// character, the composite's data or its character.
bool ChecksWeigh(const ZoneChecks& checks, int l, int p) {
    for (const CheckedField& f : checks.fields)
        if (f.line == l && ((p >= f.first && p <= f.last) || p == f.check)) return true;
    for (const LineSpan& s : checks.compositeData)
        if (s.line == l && p >= s.first && p <= s.last) return true;
    return checks.composite.line == l && checks.composite.position == p;
}

// The characters of a line read about as well as a filler (offered within the margin) that stand
// a filler's height become fillers.  Where the checks see the change (a character they weigh
// otherwise than a filler, in a field that fails as read), a box under kFillerHeight of the
// line's glyph height is a filler's, as before: the checks judge the field after.  Everywhere
// else the change is one no check digit can judge (a field that agrees as read, whose 0, A, K or
// U the checks weigh as a filler; the names, the codes, a visa's optional data), and the
// character becomes a filler only where the zone's own sure glyphs say so (ZoneBoxHeights): a
// character read as printed stays, however short a blur leaves its box, wherever the zone cannot
// tell it from a filler.  `held` names the positions a check digit agreeing as read covers,
// `weighed` those a check digit weighs at all.
template <typename Held, typename Weighed>
void FillersOfAFillersHeightWhereFree(Line& line, const ZoneBoxHeights& zone, Held held, Weighed weighed) {
    if (line.size() < 8) return;
    std::vector<int64_t> heights;
    heights.reserve(line.size());
    for (const _OCR_RESULT& r : line) heights.push_back(r.rcChar.bottom - r.rcChar.top);
    // The glyphs' height: what one character in eight reaches (a line of names or of empty
    // fields holds more fillers than glyphs).
    const size_t kth = heights.size() - 1 - heights.size() / 8;
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(kth), heights.end());
    const int64_t glyph = heights[kth];
    if (glyph <= 0) return;
    for (size_t p = 0; p < line.size(); ++p) {
        _OCR_RESULT& r = line[p];
        const int64_t height = r.rcChar.bottom - r.rcChar.top;
        const wchar_t c = Code(r);
        if (c == L'<' || height <= 0 || !UncertainBetween(r, L'<')) continue;
        const int at = static_cast<int>(p);
        if (weighed(at) && !AlikeToChecks(c, L'<')) {
            if (!held(at) && 100 * height < kFillerHeight * glyph) SetCode(r, L'<');
        } else if (zone.StandsAsAFiller(line, p)) {
            SetCode(r, L'<');
        }
    }
}

// The positions of line l that a check digit agreeing as read covers: a field's data and its
// check character where the field agrees, the composite's where it agrees.  A check over a line
// not read to the layout's length cannot be weighed, and holds what it covers as agreeing.
std::vector<bool> HeldByAgreeingChecks(const ZoneLines& lines, const ZoneChecks& checks, int l) {
    std::vector<bool> held(checks.length, false);
    for (const CheckedField& f : checks.fields) {
        if (f.line != l || (Present(lines, checks, f.line) && !FieldAgreesAsRead(lines, f))) continue;
        for (int p = f.first; p <= f.last; ++p) held[p] = true;
        held[f.check] = true;
    }
    if (checks.composite.line < 0 || (CompositePresent(lines, checks) && !CompositeAgrees(lines, checks))) return held;
    for (const LineSpan& s : checks.compositeData)
        if (s.line == l)
            for (int p = s.first; p <= s.last; ++p) held[p] = true;
    if (checks.composite.line == l) held[checks.composite.position] = true;
    return held;
}

// Fillers of a filler's height on line l of a zone laid out as `checks`, the positions of `held`
// (HeldByAgreeingChecks) left as read where the checks weigh them.
void FillersOfAFillersHeightOnLine(Line& line, const ZoneBoxHeights& zone, const std::vector<bool>& held,
                                   const ZoneChecks& checks, int l) {
    FillersOfAFillersHeightWhereFree(
        line, zone, [&held](int p) { return held[p]; }, [&checks, l](int p) { return ChecksWeigh(checks, l, p); });
}

// No position of a line: for one no check digit weighs (a passport's or a visa's first).
bool Nowhere(int) { return false; }

// Whether every character of the code at `at` that differs from the one at `by` was read
// uncertainly between the two: only then may the code be overwritten (a code printed as it is,
// known or not, comes back as printed).
bool MayTake(const Line& line, size_t at, const Line& source, size_t by) {
    for (size_t k = 0; k < 3; ++k) {
        const wchar_t to = Code(source[by + k]);
        if (Code(line[at + k]) != to && !UncertainBetween(line[at + k], to)) return false;
    }
    return true;
}

// CheckPPMRZ2's answer; the lone composite character read uncertainly against the computed digit
// is rewritten only where `composite` allows (a composite character that took a digit for a
// letter takes no other change).
int CheckLine2(Line& line2, bool composite) {
    const std::wstring text = LineText(line2);
    const LineScan scan = ScanLine(text, PassportLine2Checks());
    // Only a composite character read uncertainly against the computed digit (a digit or a letter
    // offered it as a close second) is taken for misread.  One read surely, digit or not, is kept
    // and the line fails: the misread may as well lie in the fields the composite covers (two
    // characters of the document number read swapped still agree with the number's own check).
    if (composite && scan.result == 5) {
        const std::wstring nationality = text.substr(10, 3);
        const wchar_t digit = static_cast<wchar_t>(L'0' + scan.lastDigit);
        const bool misread = UncertainBetween(line2[43], digit);
        if (nationality != L"IRN" && nationality != L"ISR" && misread) SetCode(line2[43], digit);
    }
    return scan.result;
}

// A passport's second line repaired by the rule, the fields of `held` left as read, and its
// composite character by CheckPPMRZ2's own rewrite.  1 when every check digit then agrees, 5
// when only the composite fails, 0 otherwise (a line of another length, left as it is).
int RepairLine2(Line& line2, const std::wstring& countryCode, const std::vector<bool>& held) {
    if (line2.size() != 44) return 0;
    // A line whose check digits all agree is read as printed.
    if (ScanLine(LineText(line2), PassportLine2Checks()).result == 0) return 1;
    const wchar_t sex = Code(line2[20]);
    if (sex != L'<' && sex != L'F' && sex != L'M' && sex != L'X') SetCode(line2[20], L'<');
    const ZoneLines lines{nullptr, &line2};
    std::vector<bool> fieldsHeld = held;
    fieldsHeld.back() = true;  // the composite settles by CheckPPMRZ2's rewrite alone
    RepairZone(lines, PassportChecks(), fieldsHeld, countryCode);
    const int r = CheckLine2(line2, !held.back());
    return r == 0 ? 1 : r == 5 ? 5 : 0;
}

}  // namespace

void FillersOfAFillersHeight(std::vector<_OCR_RESULT>& line) {
    FillersOfAFillersHeightWhereFree(line, ZoneBoxHeights({&line}, ReadSurely), Nowhere, Nowhere);
}

std::wstring LineText(const std::vector<_OCR_RESULT>& line) {
    std::wstring text;
    text.reserve(line.size());
    for (const _OCR_RESULT& r : line) text += Code(r);
    return text;
}

void CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, CountryLookup known) {
    if (line1.size() < 36 || line2.size() < 36 || CodeAt(line1, 2) == CodeAt(line2, 10)) return;
    for (size_t k = 0; k < 3; ++k) {
        if (Code(line1[2 + k]) == L'6') SetCode(line1[2 + k], L'G');
        if (Code(line2[10 + k]) == L'6') SetCode(line2[10 + k], L'G');
    }
    const bool issuingKnown = known(CodeAt(line1, 2));
    const bool nationalityKnown = known(CodeAt(line2, 10));
    // The issuing state and the nationality may differ as printed (a document of an organisation,
    // a visa for a foreigner): the unknown code takes the known one only where it was misread.
    const bool toLine2 = !nationalityKnown && issuingKnown && MayTake(line2, 10, line1, 2);
    const bool toLine1 = nationalityKnown && !issuingKnown && MayTake(line1, 2, line2, 10);
    for (size_t k = 0; k < 3; ++k) {
        if (toLine2) SetCode(line2[10 + k], Code(line1[2 + k]));
        else if (toLine1) SetCode(line1[2 + k], Code(line2[10 + k]));
    }
}

int ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa, CountryLookup known) {
    // A second line read shifted is not laid out as read: it stays as read, its code included.
    const bool shifted = line2.size() == 44 && ReadShifted(line2, PassportChecks(), 1);
    if (!shifted) CheckCountryCode(line1, line2, known);

    // Entries well below the others are stray marks: drop one entry at the nearer end for each.
    if (line2.size() >= 45) {
        const int64_t count = static_cast<int64_t>(line2.size());
        int64_t sum = 0;
        for (const _OCR_RESULT& r : line2) sum += (r.rcChar.top + r.rcChar.bottom) / 2;
        const int64_t mean = sum / count;
        int64_t front = 0, back = 0;
        for (int64_t i = 0; i < count; ++i) {
            const tagRECT& rc = line2[i].rcChar;
            if ((rc.top + rc.bottom) / 2 - mean > 20) ++(i > count / 2 ? back : front);
        }
        line2.erase(line2.end() - back, line2.end());
        line2.erase(line2.begin(), line2.begin() + front);
    }

    // A visa's line 2 (line 1 opens with the visa's document code V) prints optional data where a
    // passport's prints the personal number's and the composite check digits.
    const bool visaZone = visa || (!line1.empty() && Code(line1.front()) == L'V');
    const ZoneChecks& checks = visaZone ? Visa44Checks() : PassportChecks();
    const ZoneBoxHeights heights({&line1, &line2}, ReadSurely);
    FillersOfAFillersHeightWhereFree(line1, heights, Nowhere, Nowhere);
    if (line2.size() == 44 && !shifted)
        FillersOfAFillersHeightOnLine(line2, heights, HeldByAgreeingChecks({&line1, &line2}, checks, 1), checks, 1);

    // A gap wider than two characters means the line was not read as one line.
    if (line2.size() == 44) {
        int64_t widths = 0;
        for (const _OCR_RESULT& r : line2) widths += r.rcChar.right - r.rcChar.left;
        const int64_t mean = widths / 44;
        for (size_t i = 0; i + 1 < line2.size(); ++i)
            if (line2[i + 1].rcChar.left - line2[i].rcChar.right > 2 * mean) line2.clear();
    }

    const std::wstring country = line1.size() >= 40 ? CodeAt(line1, 2) : line2.size() == 44 ? CodeAt(line2, 10) : L"";

    ModifyPPMRZ1(line1, visa);
    if (line2.size() != 44 || shifted) return 1;
    const ZoneLines lines{&line1, &line2};
    const std::vector<bool> held = DigitsWhereTheLayoutWantsThem(lines, checks);
    if (visaZone) RepairZone(lines, checks, held, std::wstring());
    else if (!country.empty()) RepairLine2(line2, country, held);
    return 1;
}

int ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa) {
    if (line1.size() < 41) return 0;
    if (line1.size() > 44) line1.resize(44);
    const int n = static_cast<int>(line1.size());
    auto at = [&line1](int p) { return Code(line1[p]); };

    if (CodeAt(line1, 2) == L"LBN") {
        for (int k = 13; k < n; ++k)
            if (at(k - 2) == L'<' && at(k) == L'<' && at(k - 1) != L'<') SetCode(line1[k - 1], L'<');
        if (n == 44 && at(41) == L'<' && at(42) == L'<' && at(43) != L'<') SetCode(line1[43], L'<');
        return 1;
    }

    int i = 12;
    while (i < n - 1 && !(at(i - 1) == L'<' && at(i) == L'<' && at(i + 1) == L'<')) ++i;
    if (i >= n - 1) return 1;

    // The names end at the run of three fillers, unless a run of capitals follows it directly:
    // that run and the one character after it stay.
    int f = i + 1;
    if (i + 3 < n && IsCapital(at(i + 2)) && IsCapital(at(i + 3))) {
        int j = i + 2;
        while (j < n && IsCapital(at(j))) ++j;
        if (j >= n) return 1;
        f = j;
    }

    if (line1.size() <= 43) {
        const _OCR_RESULT copy = line1[f];
        line1.insert(line1.begin() + f, 44 - line1.size(), copy);
    }
    const int end = std::min(static_cast<int>(line1.size()), visa ? 41 : 45);
    for (int p = f + 1; p < end; ++p) SetCode(line1[p], L'<');
    return 1;
}

int CheckPPMRZ2(std::vector<_OCR_RESULT>& line2) { return CheckLine2(line2, true); }

int ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode) {
    return RepairLine2(line2, countryCode, std::vector<bool>(PassportChecks().fields.size() + 1, false));
}

void CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode, int mode) {
    if (line2.size() < 44) return;
    std::vector<CCharInfo> rules;
    GetMRZ2NumCharInfo(rules, countryCode, mode);
    for (const CCharInfo& rule : rules) CheckMRZCHAR(line2, rule);
}

int GetMRZ2NumCharInfo(std::vector<CCharInfo>& rules, const std::wstring& code, int mode) {
    // The issuing states whose document numbers print characters of one kind at given places.
    static const std::map<std::wstring, std::vector<CCharInfo>> kNumbers{
        {L"CHN", {{1, 8, 0}}}, {L"FRA", {{0, 1, 0}, {2, 3, 1}, {4, 8, 0}}}, {L"CAN", {{2, 7, 0}, {0, 1, 1}}},
        {L"JPN", {{2, 7, 0}, {0, 1, 1}}}, {L"RUS", {{0, 8, 0}}}, {L"ESP", {{2, 6, 0}}},
        {L"THA", {{0, 0, 1}}}, {L"ISL", {{0, 0, 1}}}};
    rules.clear();
    const auto number = kNumbers.find(code);
    if ((mode == 1 || mode == 3) && number != kNumbers.end()) rules = number->second;
    if ((mode == 2 || mode == 3) && code == L"ESP") rules.push_back({28, 28, 1});
    return 0;
}

void CheckMRZCHAR(std::vector<_OCR_RESULT>& line, const CCharInfo& rule) {
    if (!RuleWithin(line, rule)) return;
    for (int p = rule.nFirst; p <= rule.nLast; ++p) {
        _OCR_RESULT& r = line[p];
        for (int k = 0; k < 5 && rule.nKind != 2; ++k)
            if (OfRulesKind(rule, static_cast<wchar_t>(r.wCandidate[k]))) {
                SetCode(r, static_cast<wchar_t>(r.wCandidate[k]));
                break;
            }
        if (rule.nKind == 2) SetCode(r, L'<');
    }
}

int ModifyTD1MRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    const ZoneChecks& checks = Card30Checks();
    const ZoneLines lines{line1.size() == 30 ? &line1 : nullptr, line2.size() == 30 ? &line2 : nullptr};
    std::vector<std::vector<bool>> held;
    for (int l = 0; l < 2; ++l) held.push_back(HeldByAgreeingChecks(lines, checks, l));
    const ZoneBoxHeights heights({lines[0], lines[1]}, ReadSurely);
    for (int l = 0; l < 2; ++l)
        if (lines[l]) FillersOfAFillersHeightOnLine(*lines[l], heights, held[l], checks, l);
    RepairZone(lines, checks, DigitsWhereTheLayoutWantsThem(lines, checks), std::wstring());
    return 1;
}

bool IsIssuingCode(const std::wstring& code) {
    static const wchar_t* const kFurther[] = {L"D<<", L"EUE", L"XBA", L"XCC", L"XCE", L"XCO", L"XDC",
                                              L"XEC", L"XES", L"XIM", L"XMP", L"XOM", L"XPO"};
    if (code.size() != 3) return false;
    for (const wchar_t* further : kFurther)
        if (code == further) return true;
    const std::vector<std::wstring>& codes = CountryCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool CodesAreNone(const std::wstring& line1, const std::wstring& line2) {
    const size_t length = line1.size();
    if (line2.size() != length || (length != 30 && length != 36 && length != 44)) return false;
    const std::wstring issuing = line1.substr(2, 3);
    const std::wstring nationality = line2.substr(length == 30 ? 15 : 10, 3);
    return issuing != nationality && !IsIssuingCode(issuing) && !IsIssuingCode(nationality);
}

namespace {

// The code at `at` of line made an issuing code by one character read uncertainly (see
// SettleCountryCodes); `other` the zone's other code.  True when it changed.
bool SettleCountryCode(std::vector<_OCR_RESULT>& line, size_t at, const std::wstring& other) {
    if (at + 3 > line.size() || IsIssuingCode(CodeAt(line, at))) return false;
    // Each change that makes an issuing code: its position, candidate and how much further than
    // the character read it was read (per thousand of its distance).
    struct Change {
        size_t position;
        int candidate, gap;
        std::wstring code;
    };
    std::vector<Change> changes;
    for (size_t k = 0; k < 3; ++k) {
        const _OCR_RESULT& r = line[at + k];
        for (int j = 1; j < 5; ++j) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[j]);
            if (c == 0 || c == Code(r) || !UncertainBetween(r, c)) continue;
            std::wstring code = CodeAt(line, at);
            code[k] = c;
            if (!IsIssuingCode(code)) continue;
            const int gap = 1000 * (r.wDistance[j] - r.wDistance[0]) / std::max(1, static_cast<int>(r.wDistance[j]));
            changes.push_back({k, j, gap, code});
        }
    }
    if (changes.empty()) return false;
    const auto byGap = [](const Change& a, const Change& b) { return a.gap < b.gap; };
    const int nearest = std::min_element(changes.begin(), changes.end(), byGap)->gap;
    const Change* taken = nullptr;
    bool alike = true;  // every nearest change makes one code
    for (const Change& change : changes) {
        if (change.gap != nearest) continue;
        if (taken && change.code != taken->code) alike = false;
        if (!taken || change.code == other) taken = &change;
    }
    if (!alike && taken->code != other) return false;
    TakeCandidate(line[at + taken->position], taken->candidate);
    return true;
}

}  // namespace

int SettleCountryCodes(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    const size_t length = line1.size();
    if (line2.size() != length || (length != 30 && length != 36 && length != 44)) return 0;
    const size_t nationality = length == 30 ? 15 : 10;
    int changed = SettleCountryCode(line1, 2, CodeAt(line2, nationality));
    changed += SettleCountryCode(line2, nationality, CodeAt(line1, 2));
    return changed;
}

namespace {

// The French identity card's department and office (line 1, 30-35) as digits.  A zone's template
// reads line 1 as names, taking for a digit the letter it stands for (0 O, 1 I, 2 Z, 3 and 5 S,
// 6 G, 8 B, 9 Q) at the digit's own distance: each of the six takes the digit offered at its
// letter's distance that stands for that letter (of an S at 513 with 8, 3 and 0 offered at 513,
// 513 and 512, the 3), else one offered at that distance, else the first digit offered among the
// first five candidates; one with no digit offered stays, and so do digits and fillers (a card
// printed without a department).
wchar_t LetterForDigit(wchar_t digit) {
    static const wchar_t kLetters[] = L"OIZSASGTBQ";  // 0 to 9, with 4 A and 7 T
    return IsDigit(digit) ? kLetters[digit - L'0'] : 0;
}

void DepartmentDigits(Line& line1) {
    for (int p = 30; p <= 35; ++p) {
        _OCR_RESULT& r = line1[p];
        const wchar_t letter = Code(r);
        if (!IsCapital(letter)) continue;
        wchar_t digit = 0;
        for (int pass = 0; pass < 3 && !digit; ++pass)
            for (int k = 1; k < 5 && !digit; ++k) {
                const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
                const bool atItsDistance = r.wDistance[k] == r.wDistance[0];
                const bool standsForIt = pass == 1 || LetterForDigit(c) == letter;
                if (IsDigit(c) && (pass == 2 || (atItsDistance && standsForIt))) digit = c;
            }
        if (digit) SetCode(r, digit);
    }
}

}  // namespace

int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    if (line1.size() >= 37 && line1.size() <= 39) line1.resize(36);
    const size_t n = line2.size();
    if (n >= 37 && n <= 39) {
        std::vector<int64_t> gaps;
        int64_t sum = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            gaps.push_back(line2[i + 1].rcChar.left - line2[i].rcChar.right);
            sum += gaps.back();
        }
        const int64_t twice = 2 * (sum / static_cast<int64_t>(gaps.size()));
        for (size_t k = gaps.size(); k-- > 0;) {
            if (gaps[k] <= twice) continue;
            if (k > n / 2) line2.resize(36);
            else line2.erase(line2.begin(), line2.begin() + (n - 36));
            break;
        }
    }
    const ZoneBoxHeights heights({&line1, &line2}, ReadSurely);
    FillersOfAFillersHeightWhereFree(line1, heights, Nowhere, Nowhere);
    // The French identity card ("IDFRA" on line 1) lays its lines out otherwise: line 1 ends in
    // the department's and the office's six digits, which a zone's template reads as the names'
    // letters (DepartmentDigits), and line 2's check digits stand elsewhere, so that it stays as
    // read.
    if (line1.size() == 36 && LineText(line1).rfind(L"IDFRA", 0) == 0) DepartmentDigits(line1);
    if (line2.size() != 36 || LineText(line1).rfind(L"IDFRA", 0) == 0) return 1;
    const ZoneChecks& checks = !line1.empty() && Code(line1.front()) == L'V' ? Visa36Checks() : Card36Checks();
    if (ReadShifted(line2, checks, 1)) return 1;  // not laid out as read: it stays as read
    FillersOfAFillersHeightOnLine(line2, heights, HeldByAgreeingChecks({&line1, &line2}, checks, 1), checks, 1);
    // The nationality (10-12) prints letters or fillers: a '0' or '1' read uncertainly against
    // 'O' or 'I' there is the letter.
    for (int p = 10; p <= 12; ++p) {
        const wchar_t letter = LetterLike(Code(line2[p]));
        if (letter != 0 && UncertainBetween(line2[p], letter)) SetCode(line2[p], letter);
    }
    const ZoneLines lines{&line1, &line2};
    RepairZone(lines, checks, DigitsWhereTheLayoutWantsThem(lines, checks), std::wstring());
    return 1;
}

}  // namespace mrz
}  // namespace libRURuzuKernal
