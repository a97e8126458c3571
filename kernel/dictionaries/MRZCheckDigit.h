// Check-digit arithmetic of machine-readable zones (ICAO Doc 9303) shared by the zone checks and
// corrections of the post-processing (CMRZ), the zone checks of the dictionaries (CMRZCheck)
// and the front end's zone verification.
//
//   Character values: '<' 0, '0'..'9' 0..9, 'A'..'Z' 10..35.  Any other character takes the
//   value of the character just before it in the scanned text (0 at its first character), so a
//   text's values are computed as one running sequence (RunningValues).
//   Weights 7, 3, 1 repeat from the first character of a field; a composite continues them
//   across its pieces.  The check digit is the weighted sum modulo 10.
//
//   CountryCodes   the 272 three-letter codes the zone corrections know, in one table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace libRURuzuKernal {
namespace mrz {

// True for '<', '0'..'9' and 'A'..'Z', the characters with a value of their own.
bool IsZoneChar(wchar_t c);
// The character's own value, or previous for a character without one.
int CharValue(wchar_t c, int previous);
// The running values of text[begin ..]; entry k belongs to position begin + k.
std::vector<int> RunningValues(const std::wstring& text, size_t begin = 0);

// Positions first .. last inclusive.
struct Span {
    int first;
    int last;
};

// Weighted sum modulo 10 over the spans, in order, with the weights running on across them.
// values[k] is the value of position offset + k; positions outside the values are skipped.
int CheckDigit(const std::vector<int>& values, const std::vector<Span>& spans, size_t offset = 0);
// The check digit of a whole value sequence.
int CheckDigit(const std::vector<int>& values);

// True when c is the digit character of digit.
inline bool IsDigitChar(wchar_t c, int digit) { return c == static_cast<wchar_t>(L'0' + digit); }

// A field whose last character is its check digit: the digit over every character before it must
// be that character (with lastFillerIsZero a last '<' stands for '0'); a field of one character
// agrees when it is '0'; an empty field has no digit and does not agree.
bool FieldAgrees(const std::wstring& field, bool lastFillerIsZero);

// How many of a whole zone's check digits agree with what they check, by the zone's layout:
// three lines of 30 (document number, birth date, expiry date, composite), two of 44 or of 36
// (document number, birth date, expiry date; for a zone that is not a visa's, the personal
// number of a 44-character line and the composite as well); -1 for lines of no zone layout.
// checks, when given, receives how many check digits the layout has.
int AgreeingChecks(const std::vector<std::wstring>& lines, int* checks = nullptr);
// Which of a whole zone's check digits agree, in the order AgreeingChecks counts them; empty for
// lines of no layout.
std::vector<bool> ChecksAgreeing(const std::vector<std::wstring>& lines);
// Whether every check digit agreeing in `before` still agrees in `after`, the same zone with some
// characters changed; false where the two are not of one layout (lines of no layout have none).
bool AgreeingStillAgree(const std::vector<std::wstring>& before, const std::vector<std::wstring>& after);
// How many of a whole zone's check digits, of those AgreeingChecks counts as agreeing, check a
// field of fillers alone with a filler for its check character (an empty personal number, a date
// not known): they agree whatever was printed, and are no evidence that the lines are a zone
// read as printed.  numberOrDates, when given, receives whether the document number's check
// agrees over a field that is not fillers alone, or a date's over a date (digits from its first
// character by whole pairs, fillers after them).  0 (and false) for lines of no layout.
int EmptyAgreeingChecks(const std::vector<std::wstring>& lines, bool* numberOrDates = nullptr);
// Whether a check digit of the zone's layout covers the character at `position` of line `line`
// (its data or the check character itself); false for lines of no layout.
bool CheckDigitsCover(const std::vector<std::wstring>& lines, size_t line, size_t position);
// Whether a check digit of the zone's layout that covers the character at `position` of line
// `line` (its data or the check character itself) agrees as read (a filler standing for 0 at the
// check as AgreeingChecks takes it); false for lines of no layout.
bool AgreeingCheckCovers(const std::vector<std::wstring>& lines, size_t line, size_t position);
// How many check digits of the zone's layout cover the character at `position` of line `line`
// (as data or as the check character itself): a passport's number two (its own and the
// composite), a visa's one; 0 for lines of no layout.
int ChecksCovering(const std::vector<std::wstring>& lines, size_t line, size_t position);
// The places (line, position) of the field that the first check digit of the zone's layout
// covering the character at `position` of line `line` checks, in reading order: its data and its
// check character (a document number's, a date's, a personal number's; the composite's where no
// field's own covers the place).  Empty for a place no check digit covers and for lines of no
// layout.
std::vector<std::pair<size_t, size_t>> CheckedFieldOf(const std::vector<std::wstring>& lines, size_t line,
                                                      size_t position);
// Whether the zone's layout prints letters and digits alike at `position` of line `line`: a
// document number (its nine characters before its check digit) and the optional data (a card's two
// fields, a passport's personal number, a visa's optional data); false for lines of no layout.
bool PrintsLettersAndDigits(const std::vector<std::wstring>& lines, size_t line, size_t position);

// One check of a zone line: the data spans, the position of the check character, how the check
// character is compared (false: it must be the digit character; true: its value must equal the
// digit, so '<' stands for 0) and the code that names its failure.
struct LineCheck {
    std::vector<Span> data;
    int checkPos;
    bool byValue;
    int code;
};

// The result of scanning a line's checks in order.
struct LineScan {
    int result = 0;     // 0 all settled checks agree; the code of the first failure; 7 the line
                        // ended before a check position (after every earlier check agreed)
    int lastDigit = 0;  // the digit computed by the last check made
};

// Scans the checks of line in order, with running values from position begin.  strict makes a
// character without a value of its own in a check's data, or at a check compared by value, fail
// that check (instead of taking the value before it).
LineScan ScanLine(const std::wstring& line, const std::vector<LineCheck>& checks, size_t begin = 0,
                  bool strict = false);

// The checks of the second line of a passport (44 characters): document number (1), birth date
// (2), expiry date (3), personal number (4, compared by value) and composite (5).
const std::vector<LineCheck>& PassportLine2Checks();
// The first three of them (document number, birth date, expiry date).
std::vector<LineCheck> DocumentDateChecks();

// The 272 three-letter country codes the zone corrections know, in a fixed order: the 249 codes of
// ISO 3166-1 alpha-3 interleaved with 23 further codes used in travel documents.
const std::vector<std::wstring>& CountryCodes();
// The 23 further codes (not in ISO 3166-1), in their own order.
const std::vector<std::wstring>& ExtraCountryCodes();

}  // namespace mrz
}  // namespace libRURuzuKernal
