// Machine-readable-zone fixtures: the ICAO Doc 9303 specimen zones, recognised lines built from
// zone text (one _OCR_RESULT per character, boxes side by side), and an independent reference of
// the ICAO check digit for generated zones.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace testsupport {

// Specimens of ICAO Doc 9303 (the fictitious state UTO).
extern const wchar_t* const kPassportLine1;  // "P<UTOERIKSSON<<ANNA<MARIA<<<..." (44)
extern const wchar_t* const kPassportLine2;  // "L898902C36UTO7408122F1204159ZE184226B<<<<<10" (44)
extern const wchar_t* const kTD1Line1;       // three lines of 30
extern const wchar_t* const kTD1Line2;
extern const wchar_t* const kTD1Line3;
extern const wchar_t* const kTD2Line1;       // two lines of 36
extern const wchar_t* const kTD2Line2;

// One result per character of text: candidate 0 the character, boxes of width w with gap between
// them from x = left, rows top .. top + height; distances 10, 20, ...
std::vector<_OCR_RESULT> OcrLine(const std::wstring& text, int left = 0, int top = 0, int w = 10, int gap = 2,
                                 int height = 20);
std::wstring OcrText(const std::vector<_OCR_RESULT>& line);

// The ICAO check digit of a field, computed independently of the library (letters by their
// place in the alphabet, '<' zero).
int ReferenceDigit(const std::string& field);

// Whether `read` is the printed zone, or the printed zone but for letters O read as 0 with the
// zone's check digits then failing: a 0 read about as much an O is not taken for the letter (a
// number printed with a 0 there, its check digit failing, reads alike), so such a reading fails
// its checks rather than agree on a zone not printed.
bool AsPrintedOrFailingWithZerosForOs(const std::vector<std::string>& read, const std::vector<std::string>& printed);

// Random zone parts: count characters drawn from the digits, the capital letters and '<'.
std::string RandomZoneChars(std::mt19937& random, int count, bool digitsOnly = false);

// A generated zone with right check digits: kind 3 a passport (two lines of 44), 1 a card (three
// lines of 30), 2 two lines of 36; with changeOne one character of a line that carries check
// digits is replaced by a random zone character (possibly the same).
struct GeneratedZone {
    int kind = 3;
    std::vector<std::string> lines;
};
GeneratedZone GenerateZone(std::mt19937& random, int kind, bool changeOne);

// The zone's birth date (kind 3, 2 or 1, as GenerateZone lays it out) printed as `birth` (six
// characters: unknown parts as fillers, as 83<<<< or 74<<12), its check digit and the composite
// computed over it, fillers counted as zero.  Lines of another shape are left as they are.
void SetBirthDate(std::vector<std::string>& lines, int kind, const std::string& birth);

// Country-code repair cases over the specimen passport lines: the issuing state (line 1,
// positions 2-4) and the nationality (line 2, positions 10-12) before and after the repair.
// misread: each code's characters were read uncertainly, the other code's character a close
// second candidate; otherwise both were read with no doubt.
struct CountryCase {
    std::wstring issuing, nationality, wantIssuing, wantNationality;
    bool misread = true;
};
using LineRepair = std::function<void(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2)>;
void ExpectCountryRepairs(const std::vector<CountryCase>& cases, const LineRepair& repair);

}  // namespace testsupport
