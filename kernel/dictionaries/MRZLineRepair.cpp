// Repairs of recognised machine-readable-zone lines; see MRZLineRepair.h.
#include "kernel/dictionaries/MRZLineRepair.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {
namespace mrz {

namespace {

inline wchar_t Code(const _OCR_RESULT& r) { return static_cast<wchar_t>(r.wCandidate[0]); }
inline void SetCode(_OCR_RESULT& r, wchar_t c) { r.wCandidate[0] = static_cast<uint16_t>(c); }
inline bool IsCapital(wchar_t c) { return c >= L'A' && c <= L'Z'; }
inline bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool SameCodes(const std::vector<_OCR_RESULT>& a, size_t ia, const std::vector<_OCR_RESULT>& b, size_t ib) {
    for (size_t k = 0; k < 3; ++k) {
        if (Code(a[ia + k]) != Code(b[ib + k])) return false;
    }
    return true;
}

std::wstring CodeAt(const std::vector<_OCR_RESULT>& line, size_t pos) {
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

// The digit a letter was read uncertainly against: the first digit among its further candidates
// where that was read within kUncertainMargin of the letter; 0 for none, and for a character not
// read as a letter.
wchar_t UncertainDigit(const _OCR_RESULT& r) {
    if (!IsCapital(Code(r))) return 0;
    for (int k = 1; k < 5; ++k) {
        const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
        if (IsDigit(c)) return UncertainBetween(r, c) ? c : 0;
    }
    return 0;
}

// Letters over positions first .. last read uncertainly against a digit become the digit ('O'
// and '0', 'I' and '1', 'S' and '5', 'B' and '8' under a blur or a phone's sharpening).
void UncertainLettersToDigits(std::vector<_OCR_RESULT>& line, int first, int last) {
    for (int p = first; p <= last && p < static_cast<int>(line.size()); ++p) {
        const wchar_t digit = UncertainDigit(line[p]);
        if (digit != 0) SetCode(line[p], digit);
    }
}

// The one change that settles a failing field: each character of first .. last may change to a
// candidate read within kUncertainMargin of it that the position allows (`allows(p, c)`); the
// change is made only where exactly one of those changes makes the field agree (`agrees()`, asked
// of the line as it then stands), that candidate is the nearest its character offers among those
// the position allows (the recogniser's next choice there), and `takes(p, candidate)` accepts
// its kind.  A change agreeing with a candidate beyond kNoGlyphDistance settles nothing.  True
// then; otherwise false and the line as it was.  A field that fails through a
// character read surely, or one printed failing, finds a change agreeing by chance one time in
// ten for each candidate tried, and then mostly more than one, or one the recogniser put behind
// another it offered nearer (a 3 read T, 7 offered before X: the X that agrees is no settling).
template <typename Allows, typename Agrees, typename Takes>
bool SettleByOneChange(std::vector<_OCR_RESULT>& line, int first, int last, Allows allows, Agrees agrees, Takes takes) {
    int settlingAt = -1, settling = 0;
    wchar_t settlingTo = 0;
    bool nearest = false;
    for (int p = std::max(first, 0); p <= last && p < static_cast<int>(line.size()); ++p) {
        _OCR_RESULT& r = line[p];
        const wchar_t read = Code(r);
        int nearestK = -1;
        for (int k = 1; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if (c == 0 || c == read || !allows(p, c)) continue;
            if (nearestK < 0 || r.wDistance[k] < r.wDistance[nearestK]) nearestK = k;
        }
        for (int k = 1; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if (c == 0 || c == read || !allows(p, c) || !WithinMargin(r.wDistance[0], r.wDistance[k])) continue;
            SetCode(r, c);
            const bool settles = agrees();
            SetCode(r, read);
            if (!settles || (settlingAt == p && settlingTo == c)) continue;
            if (++settling > 1 || r.wDistance[k] > kNoGlyphDistance) return false;
            settlingAt = p;
            settlingTo = c;
            nearest = k == nearestK || r.wDistance[k] == r.wDistance[nearestK];
        }
    }
    if (settling != 1 || !nearest || !takes(settlingAt, settlingTo)) return false;
    SetCode(line[settlingAt], settlingTo);
    return true;
}

// What the layout prints at position p of a passport's second line: a digit in a date and at a
// check digit (the personal number's may be a filler), any zone character in the numbers.
bool Line2Allows(int p, wchar_t c) {
    if (p == 42) return IsDigit(c) || c == L'<';
    if (p == 9 || (p >= 13 && p <= 27) || p == 43) return IsDigit(c);
    return IsZoneChar(c);
}

// A country's character-kind rule (CheckMRZCHAR) applied only where the character was read
// uncertainly against the candidate the rule takes.
void ApplyRuleWhereUncertain(std::vector<_OCR_RESULT>& line, const CCharInfo& rule) {
    if (rule.nFirst < 0 || rule.nFirst > rule.nLast || rule.nLast >= static_cast<int>(line.size())) return;
    for (int p = rule.nFirst; p <= rule.nLast; ++p) {
        _OCR_RESULT& r = line[p];
        for (int k = 0; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            const bool fits = rule.nKind == 0 ? IsDigit(c) : rule.nKind == 1 ? IsCapital(c) : c == L'<';
            if (!fits) continue;
            if (k > 0 && UncertainBetween(r, c)) SetCode(r, c);
            break;
        }
    }
}

// Positions first .. last of a line (a field no check digit covers, or whose check digit is
// consulted afterwards): an 'O' or 'I' read uncertainly against '0' or '1' whose nearest
// characters either side within the field, past other letters so read, are digits becomes the
// digit.  A letter standing between digits is the recogniser's confusion of a number's digit; one
// beside a letter, a filler or the field's end may belong to a word and stays.
void UncertainLettersBetweenDigits(std::vector<_OCR_RESULT>& line, int first, int last) {
    last = std::min(last, static_cast<int>(line.size()) - 1);
    const auto confusable = [&line](int p) {
        const wchar_t digit = DigitLike(Code(line[p]));
        return digit != 0 && UncertainBetween(line[p], digit);
    };
    for (int p = std::max(first, 0); p <= last; ++p) {
        if (!confusable(p)) continue;
        int before = p - 1, after = p + 1;
        while (after <= last && confusable(after)) ++after;
        if (before >= first && after <= last && IsDigit(Code(line[before])) && IsDigit(Code(line[after])))
            for (int q = p; q < after; ++q) SetCode(line[q], DigitLike(Code(line[q])));
        p = after;
    }
}

// A field whose check digit agrees, its data at first .. last (`agrees()` asked of the line as it
// stands): the letters standing between digits (the nearest characters either side within the
// data, past other such letters, digits) each read uncertainly against a digit (UncertainDigit)
// become those digits, all together, where the field then still agrees; else the line stays.  A
// field agrees both with such letters and with their digits only where their changes cancel (two
// 5s read S, two 0s read O: 4S7S18836 for 457518836), and a number printed in digits has its
// digits read as letters far more often than one printing letters among its digits has each of
// them read about as well as a digit.  A single such letter stays: it agrees both ways only where
// its value differs from its digit's by ten or twenty (a G printed with 6 offered near, a 3 read
// D), and one letter is as often printed among digits as one digit is read so.
template <typename Agrees>
void DigitsForLettersBetweenDigits(std::vector<_OCR_RESULT>& line, int first, int last, Agrees agrees) {
    last = std::min(last, static_cast<int>(line.size()) - 1);
    if (first < 0 || first > last || !agrees()) return;
    const auto confusable = [&line](int p) { return UncertainDigit(line[p]) != 0; };
    const std::vector<_OCR_RESULT> before(line.begin() + first, line.begin() + last + 1);
    int changed = 0;
    for (int p = first; p <= last; ++p) {
        if (!confusable(p)) continue;
        int after = p + 1;
        while (after <= last && confusable(after)) ++after;
        if (p - 1 >= first && after <= last && IsDigit(Code(line[p - 1])) && IsDigit(Code(line[after]))) {
            for (int q = p; q < after; ++q) SetCode(line[q], UncertainDigit(line[q]));
            changed += after - p;
        }
        p = after;
    }
    if (changed > 0 && (changed < 2 || !agrees())) std::copy(before.begin(), before.end(), line.begin() + first);
}

// A field's data at first .. last: a character standing among fillers (a filler before it, a
// filler or the data's end after it) read uncertainly against the filler becomes the filler
// where the checks `agrees()` asks of then agree as before: fillers pad a number or optional data
// at its end, and a filler read A, K or U (values 10, 20 and 30 against the filler's 0) leaves
// every check digit agreeing.
template <typename Agrees>
void FillersAmongFillers(std::vector<_OCR_RESULT>& line, int first, int last, Agrees agrees) {
    last = std::min(last, static_cast<int>(line.size()) - 1);
    if (first < 0 || first > last || !agrees()) return;
    for (int p = first + 1; p <= last; ++p) {
        _OCR_RESULT& r = line[p];
        const wchar_t read = Code(r);
        if (read == L'<' || Code(line[p - 1]) != L'<' || (p < last && Code(line[p + 1]) != L'<') ||
            !UncertainBetween(r, L'<'))
            continue;
        SetCode(r, L'<');
        if (!agrees()) SetCode(r, read);
    }
}

// A field's data at first .. last that opens with a filler holds no data (a field's data stands
// at its start, fillers after it): where each of its other characters stands alone among fillers
// (a filler before it, a filler or the data's end after it), they are specks and all become
// fillers together where the checks `agrees()` asks of then agree as before (a filler read K
// leaves them agreeing, two read Y and S may cancel), however surely they were read.
template <typename Agrees>
void SpecksOfAnEmptyField(std::vector<_OCR_RESULT>& line, int first, int last, Agrees agrees) {
    last = std::min(last, static_cast<int>(line.size()) - 1);
    if (first < 0 || first >= last || Code(line[first]) != L'<' || !agrees()) return;
    std::vector<int> specks;
    for (int p = first + 1; p <= last; ++p) {
        if (Code(line[p]) == L'<') continue;
        if (Code(line[p - 1]) != L'<' || (p < last && Code(line[p + 1]) != L'<')) return;
        specks.push_back(p);
    }
    if (specks.empty()) return;
    const std::vector<_OCR_RESULT> before(line.begin() + first, line.begin() + last + 1);
    for (int p : specks) SetCode(line[p], L'<');
    if (!agrees()) std::copy(before.begin(), before.end(), line.begin() + first);
}

// Whether the '0' or '1' at p of a number (positions first .. last, its check digit not among
// them) may be taken for the letter `to` ('O' or 'I') it was read about as well as: not where that
// letter would stand alone among digits (its nearest characters either side within the number,
// past 'O's and 'I's read uncertainly against the digits, digits).  Numbers are printed as runs
// of digits, and a letter among them is the recogniser's confusion (UncertainLettersBetweenDigits
// takes it for the digit); a number of zeros printed with a failing check digit, read with a zero
// about as much an O, agrees as 00000O039 one time in ten by chance.
bool MayTakeLetterForDigit(const std::vector<_OCR_RESULT>& line, int p, int first, int last, wchar_t to) {
    if (p < 0 || p >= static_cast<int>(line.size()) || LetterLike(Code(line[p])) != to) return false;
    const auto confusable = [&line](int q) {
        const wchar_t digit = DigitLike(Code(line[q]));
        return digit != 0 && UncertainBetween(line[q], digit);
    };
    int before = p - 1, after = p + 1;
    while (before >= first && confusable(before)) --before;
    while (after <= last && after < static_cast<int>(line.size()) && confusable(after)) ++after;
    const bool digitBefore = before >= first && IsDigit(Code(line[before]));
    const bool digitAfter = after <= last && after < static_cast<int>(line.size()) && IsDigit(Code(line[after]));
    return !(digitBefore && digitAfter);
}

// A span of positions of a zone line, first .. last; a date's also names its check digit.
struct DigitSpan {
    int first, last;
    int check = -1;
};

// The digit a letter read where the layout puts one takes: the first digit among its candidates,
// or, in a date whose only letter it is, the one among them that makes the date agree with its
// check digit where one does (the date's misread is that letter, and one digit value there
// agrees); 0 for a letter offering no digit.
wchar_t DigitForLetter(std::vector<_OCR_RESULT>& line, int p, const DigitSpan& span) {
    _OCR_RESULT& r = line[p];
    wchar_t first = 0;
    const wchar_t letter = Code(r);
    bool alone = span.check >= 0 && span.check < static_cast<int>(line.size());
    for (int q = span.first; q <= span.last && alone; ++q) alone = q == p || !IsCapital(Code(line[q]));
    for (int k = 1; k < 10 && r.wCandidate[k] != 0; ++k) {
        const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
        if (!IsDigit(c)) continue;
        if (first == 0) first = c;
        if (!alone) break;
        SetCode(r, c);
        const bool agrees = FieldAgrees(LineText(line).substr(span.first, span.check - span.first + 1), false);
        SetCode(r, letter);
        if (agrees) return c;
    }
    return first;
}

// The positions of spans that the layout makes digits: a letter read there takes a digit among
// its candidates (DigitForLetter), in a date however far it was read (a date is printed in
// digits), at a check digit only where read within kUncertainMargin of the letter (a card laid
// out otherwise, its fields shifted, may print a letter where the layout puts a check digit).  A
// filler stays (an unknown part of a date, an empty field's check digit), and so does a letter
// with no digit among its candidates.  A span of one position is a check digit, a longer one a
// date.  Returns the positions that took a digit.
std::vector<int> DigitsWhereTheLayoutWantsThem(std::vector<_OCR_RESULT>& line, std::initializer_list<DigitSpan> spans) {
    std::vector<int> took;
    for (const DigitSpan& span : spans)
        for (int p = span.first; p <= span.last && p < static_cast<int>(line.size()); ++p) {
            _OCR_RESULT& r = line[p];
            if (!IsCapital(Code(r))) continue;
            const wchar_t digit = DigitForLetter(line, p, span);
            const bool date = span.last > span.first;
            for (int k = 1; k < 10 && r.wCandidate[k] != 0 && digit != 0; ++k) {
                if (static_cast<wchar_t>(r.wCandidate[k]) != digit) continue;
                if (date || UncertainBetween(r, digit)) {
                    std::swap(r.wCandidate[0], r.wCandidate[k]);
                    std::swap(r.wDistance[0], r.wDistance[k]);
                    took.push_back(p);
                }
                break;
            }
        }
    return took;
}

// The check of a passport's second line whose field holds position p, as CheckPPMRZ2 names its
// failure (1 document number, 2 birth date, 3 expiry date, 4 personal number, 5 the composite
// digit itself); 0 for the nationality and the sex.
int Line2CheckOf(int p) {
    if (p >= 0 && p <= 9) return 1;
    if (p >= 13 && p <= 19) return 2;
    if (p >= 21 && p <= 27) return 3;
    if (p >= 28 && p <= 42) return 4;
    return p == 43 ? 5 : 0;
}

// The personal-number check alone (positions 28-41 against 42, a filler counting 0).
bool PersonalNumberAgrees(const std::vector<_OCR_RESULT>& line2) {
    return ScanLine(LineText(line2), {PassportLine2Checks()[3]}).result == 0;
}

// A personal number of more than ten fillers whose check fails: its few other characters are
// specks among the fillers where each was read uncertainly against the filler (and its check
// digit, unless a filler, against '0'); they become fillers and the check digit '0', so the
// field's check agrees.  A field printed with a few characters, read surely, stays.
void ClearSpecksOfAnEmptyPersonalNumber(std::vector<_OCR_RESULT>& line2) {
    int fillers = 0;
    for (int p = 28; p <= 41; ++p) fillers += Code(line2[p]) == L'<';
    if (fillers <= 10 || PersonalNumberAgrees(line2)) return;
    for (int p = 28; p <= 41; ++p)
        if (Code(line2[p]) != L'<' && !UncertainBetween(line2[p], L'<')) return;
    const wchar_t check = Code(line2[42]);
    if (check != L'<' && check != L'0' && !UncertainBetween(line2[42], L'0')) return;
    for (int p = 28; p <= 41; ++p) SetCode(line2[p], L'<');
    if (check != L'<') SetCode(line2[42], L'0');
}

// Whether every character of the code at `at` that differs from the one at `by` was read
// uncertainly between the two: only then may the code be overwritten (a code printed as it is,
// known or not, comes back as printed).
bool MayTake(const std::vector<_OCR_RESULT>& line, size_t at, const std::vector<_OCR_RESULT>& source, size_t by) {
    for (size_t k = 0; k < 3; ++k) {
        const wchar_t to = Code(source[by + k]);
        if (Code(line[at + k]) != to && !UncertainBetween(line[at + k], to)) return false;
    }
    return true;
}

// CheckPPMRZ2's answer; the lone composite character read uncertainly against the computed digit
// is rewritten only where `composite` allows (a composite character that took a digit for a
// letter takes no other change).
int CheckLine2(std::vector<_OCR_RESULT>& line2, bool composite) {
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

// The checked fields of a passport's second line, by CheckPPMRZ2's answer 1 .. 4 (its check digit
// last).
constexpr DigitSpan kLine2Fields[] = {{0, 9}, {13, 19}, {21, 27}, {28, 42}};

// Whether the field of CheckPPMRZ2's answer r agrees as line2 stands: the first failing check has
// moved past it (the fields before it agree already, and only its own characters change).
auto Line2FieldAgrees(const std::vector<_OCR_RESULT>& line2, int r) {
    return [&line2, r] { return ScanLine(LineText(line2), PassportLine2Checks()).result != r; };
}

// The document number (r 1) or the personal number (r 4) of a failing second line: its letters
// read uncertainly against digits become the digits, then the country's character kinds apply,
// kept only where that settles the field (a field printed with a failing check digit keeps its
// letters); else its one settling change (SettleByOneChange) of a 0 or 1 to O or I or of a letter
// to a letter.  The answer after; r where nothing settled it.
int RepairLine2Number(std::vector<_OCR_RESULT>& line2, int r, const std::wstring& countryCode, bool composite) {
    const DigitSpan field = kLine2Fields[r - 1];
    const std::vector<_OCR_RESULT> before = line2;
    UncertainLettersToDigits(line2, field.first, field.last);
    int now = CheckLine2(line2, composite);
    if (now != r) return now;
    std::vector<CCharInfo> rules;
    GetMRZ2NumCharInfo(rules, countryCode, r == 1 ? 1 : 2);
    for (const CCharInfo& rule : rules) ApplyRuleWhereUncertain(line2, rule);
    now = CheckLine2(line2, composite);
    if (now != r) return now;
    line2 = before;
    const auto takes = [&line2, field](int p, wchar_t to) {
        const wchar_t read = Code(line2[p]);
        return (IsCapital(read) && IsCapital(to)) || MayTakeLetterForDigit(line2, p, field.first, field.last - 1, to);
    };
    if (!SettleByOneChange(line2, field.first, field.last, Line2Allows, Line2FieldAgrees(line2, r), takes)) return r;
    return CheckLine2(line2, composite);
}

// The birth date (r 2) or the expiry date (r 3) of a failing second line: its one settling change
// of a digit to a digit (a 1 read 7, a 1 read 0).  A date that holds a letter (one that offered
// no digit) takes none: the layout says that letter is its misread, and a change elsewhere would
// agree by chance.  Where the personal number then fails, the date's letters read uncertainly
// against digits become the digits where the date still agrees.  The answer after; r where
// nothing settled it.
int RepairLine2Date(std::vector<_OCR_RESULT>& line2, int r, bool composite) {
    const DigitSpan field = kLine2Fields[r - 1];
    for (int p = field.first; p <= field.last; ++p)
        if (IsCapital(Code(line2[p]))) return r;
    const auto takes = [&line2](int p, wchar_t to) { return IsDigit(Code(line2[p])) && IsDigit(to); };
    if (!SettleByOneChange(line2, field.first, field.last, Line2Allows, Line2FieldAgrees(line2, r), takes)) return r;
    int now = CheckLine2(line2, composite);
    if (now == 4) {
        const std::vector<_OCR_RESULT> before = line2;
        UncertainLettersToDigits(line2, field.first, field.last);
        const int after = CheckLine2(line2, composite);
        if (after == r) line2 = before;
        else now = after;
    }
    return now;
}

// ModifyPPMRZ2 with the checks of `held` (bit r for CheckPPMRZ2's answer r) left as read: a field
// in which a letter took a digit where the layout puts one (DigitsWhereTheLayoutWantsThem) takes
// no other change, and stays failing where that digit does not make it agree (the letter may have
// been read for another digit than the one its candidates offered first; a second change
// agreeing by chance would hand over a number not printed).
int RepairLine2(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode, unsigned held) {
    if (line2.size() != 44) return 0;
    // A line whose check digits all agree is read as printed: no repair here changes it (only the
    // settling of agreeing fields, SettleAgreeingLine2, which keeps them agreeing).  Every repair
    // below changes only characters read uncertainly, and keeps a change only where the check it
    // was made for then agrees.
    if (ScanLine(LineText(line2), PassportLine2Checks()).result == 0) return 1;
    const wchar_t sex = Code(line2[20]);
    if (sex != L'<' && sex != L'F' && sex != L'M' && sex != L'X') SetCode(line2[20], L'<');
    if ((held & (1u << 4)) == 0) ClearSpecksOfAnEmptyPersonalNumber(line2);
    const bool composite = (held & (1u << 5)) == 0;
    int r = CheckLine2(line2, composite);
    // Each round settles the first failing field, so that the next failing check lies further on.
    for (int round = 0; round < 5; ++round) {
        if (r == 0) return 1;
        if (r == 5) return 5;
        if (r > 5 || (held & (1u << r)) != 0) return 0;
        const int now = r == 1 || r == 4 ? RepairLine2Number(line2, r, countryCode, composite)
                                         : RepairLine2Date(line2, r, composite);
        if (now == r) return 0;
        r = now;
    }
    return r == 0 ? 1 : 0;
}

// The document number (0-8, its check digit 9) and a passport's personal number (28-41, its
// check digit 42) of a second line of 44 whose check digits agree: letters between digits read
// about as well as digits, and characters among fillers read about as well as fillers, settle
// where the field's check still agrees (DigitsForLettersBetweenDigits, FillersAmongFillers).  A
// field of `held` (bit 1 the number, bit 4 the personal number) stays.  The composite digit
// weighs each of those fields' characters as its own check digit does, so it agrees as before.
void SettleAgreeingLine2(std::vector<_OCR_RESULT>& line2, bool visa, unsigned held) {
    if (line2.size() != 44) return;
    const auto numberAgrees = [&line2] { return FieldAgrees(LineText(line2).substr(0, 10), false); };
    if ((held & (1u << 1)) == 0) {
        DigitsForLettersBetweenDigits(line2, 0, 8, numberAgrees);
        FillersAmongFillers(line2, 0, 8, numberAgrees);
    }
    if (visa || (held & (1u << 4)) != 0) return;
    const auto personalAgrees = [&line2] { return PersonalNumberAgrees(line2); };
    DigitsForLettersBetweenDigits(line2, 28, 41, personalAgrees);
    FillersAmongFillers(line2, 28, 41, personalAgrees);
    SpecksOfAnEmptyField(line2, 28, 41, personalAgrees);
}

}  // namespace

void FillersOfAFillersHeight(std::vector<_OCR_RESULT>& line) {
    if (line.size() < 8) return;
    std::vector<int64_t> heights;
    for (const _OCR_RESULT& r : line) heights.push_back(r.rcChar.bottom - r.rcChar.top);
    std::sort(heights.begin(), heights.end());
    // The glyphs' height: what one character in eight reaches (a line of names or of empty
    // fields holds more fillers than glyphs).
    const int64_t glyph = heights[heights.size() - 1 - heights.size() / 8];
    if (glyph <= 0) return;
    for (_OCR_RESULT& r : line) {
        const int64_t height = r.rcChar.bottom - r.rcChar.top;
        if (Code(r) != L'<' && height > 0 && 100 * height < kFillerHeight * glyph && UncertainBetween(r, L'<'))
            SetCode(r, L'<');
    }
}

std::wstring LineText(const std::vector<_OCR_RESULT>& line) {
    std::wstring text;
    text.reserve(line.size());
    for (const _OCR_RESULT& r : line) text += Code(r);
    return text;
}

void CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, CountryLookup known) {
    if (line1.size() < 36 || line2.size() < 36 || SameCodes(line1, 2, line2, 10)) return;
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
    CheckCountryCode(line1, line2, known);

    // Entries well below the others are stray marks: drop one entry at the nearer end for each.
    if (line2.size() >= 45) {
        const int64_t count = static_cast<int64_t>(line2.size());
        int64_t sum = 0;
        for (const _OCR_RESULT& r : line2) sum += (r.rcChar.top + r.rcChar.bottom) / 2;
        const int64_t mean = sum / count;
        std::vector<int64_t> low;
        for (int64_t i = 0; i < count; ++i) {
            const tagRECT& rc = line2[i].rcChar;
            if ((rc.top + rc.bottom) / 2 - mean > 20) low.push_back(i);
        }
        for (int64_t index : low) {
            if (line2.empty()) break;
            if (index > count / 2) line2.pop_back();
            else line2.erase(line2.begin());
        }
    }

    FillersOfAFillersHeight(line1);
    FillersOfAFillersHeight(line2);

    // A gap wider than two characters means the line was not read as one line.
    if (line2.size() == 44) {
        int64_t widths = 0;
        for (const _OCR_RESULT& r : line2) widths += r.rcChar.right - r.rcChar.left;
        const int64_t mean = widths / 44;
        for (size_t i = 0; i + 1 < line2.size(); ++i) {
            if (line2[i + 1].rcChar.left - line2[i].rcChar.right > 2 * mean) {
                line2.clear();
                break;
            }
        }
    }

    std::wstring country;
    if (line1.size() >= 40) country = CodeAt(line1, 2);
    else if (line2.size() == 44) country = CodeAt(line2, 10);

    ModifyPPMRZ1(line1, visa);
    // A visa's line 2 (line 1 opens with the visa's document code V) prints optional data where a
    // passport's prints the personal number's and the composite check digits: the repairs those
    // digits steer would write characters the page does not print there.
    const bool visaZone = visa || (!line1.empty() && Code(line1.front()) == L'V');
    // A field whose letter took a digit takes no other change (RepairLine2).
    unsigned held = 0;
    if (line2.size() == 44) {
        const std::vector<int> took =
            visaZone ? DigitsWhereTheLayoutWantsThem(line2, {{9, 9}, {13, 18, 19}, {19, 19}, {21, 26, 27}, {27, 27}})
                     : DigitsWhereTheLayoutWantsThem(
                           line2, {{9, 9}, {13, 18, 19}, {19, 19}, {21, 26, 27}, {27, 27}, {42, 42}, {43, 43}});
        for (int p : took) held |= 1u << Line2CheckOf(p);
    }
    if (!country.empty() && !visaZone) RepairLine2(line2, country, held);
    SettleAgreeingLine2(line2, visaZone, held);
    // A visa's optional data (28-43) is covered by no check digit.
    if (visaZone && line2.size() == 44) UncertainLettersBetweenDigits(line2, 28, 43);
    return 1;
}

int ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa) {
    if (line1.size() < 41) return 0;
    if (line1.size() > 44) line1.resize(44);
    const int n = static_cast<int>(line1.size());
    auto at = [&line1](int p) { return Code(line1[p]); };

    if (CodeAt(line1, 2) == L"LBN") {
        for (int k = 13; k < n; ++k) {
            if (at(k - 2) == L'<' && at(k) == L'<' && at(k - 1) != L'<') SetCode(line1[k - 1], L'<');
        }
        if (n == 44 && at(41) == L'<' && at(42) == L'<' && at(43) != L'<') SetCode(line1[43], L'<');
        return 1;
    }

    int i = -1;
    for (int k = 12; k < n - 1; ++k) {
        if (at(k - 1) == L'<' && at(k) == L'<' && at(k + 1) == L'<') {
            i = k;
            break;
        }
    }
    if (i < 0) return 1;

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
    return RepairLine2(line2, countryCode, 0);
}

void CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode, int mode) {
    if (line2.size() < 44) return;
    std::vector<CCharInfo> rules;
    GetMRZ2NumCharInfo(rules, countryCode, mode);
    for (const CCharInfo& rule : rules) CheckMRZCHAR(line2, rule);
}

int GetMRZ2NumCharInfo(std::vector<CCharInfo>& rules, const std::wstring& code, int mode) {
    rules.clear();
    const bool number = mode == 1 || mode == 3;
    const bool personal = mode == 2 || mode == 3;
    if (number) {
        if (code == L"CHN") {
            rules.push_back({1, 8, 0});
        } else if (code == L"FRA") {
            rules.push_back({0, 1, 0});
            rules.push_back({2, 3, 1});
            rules.push_back({4, 8, 0});
        } else if (code == L"CAN" || code == L"JPN") {
            rules.push_back({2, 7, 0});
            rules.push_back({0, 1, 1});
        } else if (code == L"RUS") {
            rules.push_back({0, 8, 0});
        } else if (code == L"ESP") {
            rules.push_back({2, 6, 0});
        } else if (code == L"THA" || code == L"ISL") {
            rules.push_back({0, 0, 1});
        }
    }
    if (personal && code == L"ESP") rules.push_back({28, 28, 1});
    return 0;
}

void CheckMRZCHAR(std::vector<_OCR_RESULT>& line, const CCharInfo& rule) {
    if (rule.nFirst < 0 || rule.nFirst > rule.nLast || rule.nLast >= static_cast<int>(line.size())) return;
    for (int p = rule.nFirst; p <= rule.nLast; ++p) {
        _OCR_RESULT& r = line[p];
        if (rule.nKind == 2) {
            SetCode(r, L'<');
            continue;
        }
        for (int k = 0; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            if ((rule.nKind == 0 && IsDigit(c)) || (rule.nKind == 1 && IsCapital(c))) {
                SetCode(r, c);
                break;
            }
        }
    }
}

namespace {

// A checked field first .. last of line (its check digit last) whose check digit fails: each 'O'
// or 'I' read uncertainly against '0' or '1' becomes the digit, and so does, where the field
// holds digits only (a date, and any field's check digit), any letter read uncertainly against a
// digit ('S' and '5' under a blur); the changes stay only when they make the check digit agree.
// With `letters` (a document number, which may print letters), a '0' or '1' so read may then
// become the letter where that is the field's one settling change (SettleByOneChange: a number
// of zeros printed with a failing check digit, two of whose zeros would each agree as O, comes
// back as printed).  A field printed with a failing digit, or with a character read surely,
// comes back as printed.  A date (without `letters`) whose check digit agrees has its letters
// read uncertainly against digits take the digits where it still agrees.
void RepairCheckedField(std::vector<_OCR_RESULT>& line, int first, int last, bool letters) {
    if (first < 0 || last >= static_cast<int>(line.size()) || first >= last) return;
    const auto text = [&] { return LineText(line).substr(first, last - first + 1); };
    const std::vector<_OCR_RESULT> before(line.begin() + first, line.begin() + last + 1);
    bool changed = false;
    if (FieldAgrees(text(), false)) {
        // A date agreeing with letters (two 0s read O whose changes cancel): the layout prints
        // digits there, so its letters read about as well as digits take them where it still agrees.
        for (int p = first; p <= last && !letters; ++p) {
            const wchar_t digit = UncertainDigit(line[p]);
            if (digit != 0) SetCode(line[p], digit);
            changed |= digit != 0;
        }
        if (changed && !FieldAgrees(text(), false)) std::copy(before.begin(), before.end(), line.begin() + first);
        return;
    }
    for (int p = first; p <= last; ++p) {
        wchar_t digit = DigitLike(Code(line[p]));
        if (digit != 0 && !UncertainBetween(line[p], digit)) digit = 0;
        if (!letters || p == last) digit = UncertainDigit(line[p]);
        if (digit == 0) continue;
        SetCode(line[p], digit);
        changed = true;
    }
    if (changed && !FieldAgrees(text(), false)) std::copy(before.begin(), before.end(), line.begin() + first);
    if (!letters || FieldAgrees(text(), false)) return;
    const auto allows = [last](int p, wchar_t c) { return p == last ? IsDigit(c) : IsZoneChar(c); };
    const auto takes = [&line, first, last](int p, wchar_t to) { return MayTakeLetterForDigit(line, p, first, last - 1, to); };
    SettleByOneChange(line, first, last, allows, [&] { return FieldAgrees(text(), false); }, takes);
}

// The checked fields of a second line of 36 (document number, birth date, expiry date, each with
// its check digit) repaired as RepairCheckedField does, letters allowed in the document number.
// The nationality (10-12) is letters or fillers: a '0' or '1' read uncertainly against 'O' or 'I'
// there becomes the letter.  The French identity card ("IDFRA" on line 1) lays its line 2 out
// otherwise and is left alone.  In the optional data a letter read uncertainly between digits
// becomes the digit (UncertainLettersBetweenDigits).
void RepairVisaLine2Fields(const std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    if (line2.size() != 36 || LineText(line1).rfind(L"IDFRA", 0) == 0) return;
    const bool visa = !line1.empty() && Code(line1.front()) == L'V';
    for (int p = 10; p <= 12; ++p) {
        const wchar_t letter = LetterLike(Code(line2[p]));
        if (letter != 0 && UncertainBetween(line2[p], letter)) SetCode(line2[p], letter);
    }
    RepairCheckedField(line2, 0, 9, true);
    const auto numberAgrees = [&line2] { return FieldAgrees(LineText(line2).substr(0, 10), false); };
    DigitsForLettersBetweenDigits(line2, 0, 8, numberAgrees);
    FillersAmongFillers(line2, 0, 8, numberAgrees);
    RepairCheckedField(line2, 13, 19, false);
    RepairCheckedField(line2, 21, 27, false);
    // The optional data (28-35): a visa's is covered by no check digit; a card's (28-34) by the
    // composite digit (35, over 0-9, 13-19 and 21-34), which keeps a change only where it then
    // agrees (a card may print a failing composite).
    if (visa) {
        UncertainLettersBetweenDigits(line2, 28, 35);
        return;
    }
    const auto compositeAgrees = [&line2] {
        const std::wstring text = LineText(line2);
        return FieldAgrees(text.substr(0, 10) + text.substr(13, 7) + text.substr(21, 15), false);
    };
    if (compositeAgrees()) {
        FillersAmongFillers(line2, 28, 34, compositeAgrees);
        SpecksOfAnEmptyField(line2, 28, 34, compositeAgrees);
        return;
    }
    const std::vector<_OCR_RESULT> before = line2;
    UncertainLettersBetweenDigits(line2, 28, 34);
    if (!compositeAgrees()) line2 = before;
}

// The composite check digit of a card's zone (line 2's last character) over the document number
// and optional data of line 1 (5-29), the dates (line 2, 0-6 and 8-14) and line 2's optional
// data (18-28).
bool CardCompositeAgrees(const std::vector<_OCR_RESULT>& line1, const std::vector<_OCR_RESULT>& line2) {
    const std::wstring first = LineText(line1), second = LineText(line2);
    return FieldAgrees(first.substr(5, 25) + second.substr(0, 7) + second.substr(8, 7) + second.substr(18, 12), false);
}

// Positions first .. last of a line hold letters, digits and fillers: in each run of characters
// between fillers whose other characters are all digits, an 'O' or 'I' read uncertainly against
// '0' or '1' becomes the digit.  Numbers are printed as runs of digits; a letter alone among them
// is the recogniser's confusion (a blurred photograph leaves OCR-B's 0 and O about as alike).
void UncertainLettersAmongDigits(std::vector<_OCR_RESULT>& line, int first, int last) {
    for (int start = first; start <= last;) {
        if (Code(line[start]) == L'<') {
            ++start;
            continue;
        }
        int end = start;
        while (end + 1 <= last && Code(line[end + 1]) != L'<') ++end;
        int digits = 0, letters = 0;
        for (int p = start; p <= end; ++p) {
            const wchar_t c = Code(line[p]);
            if (IsDigit(c)) ++digits;
            else if (DigitLike(c) != 0 && UncertainBetween(line[p], DigitLike(c))) ++letters;
        }
        if (digits > 0 && digits + letters == end - start + 1)
            for (int p = start; p <= end; ++p)
                if (!IsDigit(Code(line[p]))) SetCode(line[p], DigitLike(Code(line[p])));
        start = end + 1;
    }
}

}  // namespace

int ModifyTD1MRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    FillersOfAFillersHeight(line1);
    FillersOfAFillersHeight(line2);
    if (line1.size() == 30) {
        RepairCheckedField(line1, 5, 14, true);
        const auto numberAgrees = [&line1] { return FieldAgrees(LineText(line1).substr(5, 10), false); };
        DigitsForLettersBetweenDigits(line1, 5, 13, numberAgrees);
        FillersAmongFillers(line1, 5, 13, numberAgrees);
    }
    if (line2.size() == 30) {
        RepairCheckedField(line2, 0, 6, false);
        RepairCheckedField(line2, 8, 14, false);
    }
    // A zone whose composite check digit fails after those repairs: the document number (unless
    // its own check digit agrees) and the optional data settle a letter read uncertainly among
    // digits.  A composite that agrees keeps the letters it agrees with.
    if (line1.size() == 30 && line2.size() == 30 && !CardCompositeAgrees(line1, line2)) {
        const std::wstring text = LineText(line1);
        if (!FieldAgrees(text.substr(5, 10), false)) UncertainLettersAmongDigits(line1, 5, 13);
        UncertainLettersAmongDigits(line1, 15, 29);
        UncertainLettersAmongDigits(line2, 18, 28);
    }
    // The optional data, which only the composite digit covers: characters among fillers.
    if (line1.size() == 30 && line2.size() == 30) {
        const auto compositeAgrees = [&] { return CardCompositeAgrees(line1, line2); };
        FillersAmongFillers(line1, 15, 29, compositeAgrees);
        FillersAmongFillers(line2, 18, 28, compositeAgrees);
        SpecksOfAnEmptyField(line1, 15, 29, compositeAgrees);
        SpecksOfAnEmptyField(line2, 18, 28, compositeAgrees);
    }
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

namespace {

// The code at `at` of line made an issuing code by one character read uncertainly (see
// SettleCountryCodes); `other` the zone's other code.  True when it changed.
bool SettleCountryCode(std::vector<_OCR_RESULT>& line, size_t at, const std::wstring& other) {
    if (at + 3 > line.size() || IsIssuingCode(CodeAt(line, at))) return false;
    // Each change that makes an issuing code: its position, candidate and how much further than
    // the character read it was read (per thousand of its distance).
    struct Change {
        size_t position;
        int candidate;
        int gap;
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
    int nearest = changes.front().gap;
    for (const Change& change : changes) nearest = std::min(nearest, change.gap);
    const Change* taken = nullptr;
    bool alike = true;  // every nearest change makes one code
    for (const Change& change : changes) {
        if (change.gap != nearest) continue;
        if (taken && change.code != taken->code) alike = false;
        if (!taken || change.code == other) taken = &change;
    }
    if (!alike && taken->code != other) return false;
    _OCR_RESULT& r = line[at + taken->position];
    std::swap(r.wCandidate[0], r.wCandidate[taken->candidate]);
    std::swap(r.wDistance[0], r.wDistance[taken->candidate]);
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

int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    if (line1.size() >= 37 && line1.size() <= 39) line1.resize(36);
    FillersOfAFillersHeight(line1);
    FillersOfAFillersHeight(line2);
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
    RepairVisaLine2Fields(line1, line2);
    return 1;
}

}  // namespace mrz
}  // namespace libRURuzuKernal
