// Repairs of recognised machine-readable-zone lines, shared by the post-processing's zone
// correction (CMRZ) and the dictionaries' zone checks (CMRZCheck), which differ only in how they
// decide that a three-letter country code is known (CountryLookup).
//
// A line is a list of _OCR_RESULT in reading order, one per character; the character of an entry
// is its first candidate code and a repair overwrites only that code (or drops and copies whole
// entries).  Positions count from 0.
//
//   CheckCountryCode     reconciles issuing state (line 1, 2-4) and nationality (line 2, 10-12):
//                        an unknown code takes the known one only where each character that
//                        changes was read uncertainly between the two
//   ModifyPPMRZ          passport or visa zone of two lines of 44: drops stray entries, cleans
//                        the filler run of line 1, repairs line 2 until its digits agree; a
//                        letter of line 2 read where the layout puts a digit takes a digit among
//                        its candidates: in a date any (the one that makes the date agree where
//                        it is the date's only letter and one does, else the first), at a check
//                        digit one read within a fifth of the letter's distance; a field whose
//                        letter took a digit takes no other change, and a date still holding a
//                        letter none at all; then, in a document number (and a passport's
//                        personal number) whose check digit agrees, letters between digits each
//                        read about as well as a digit become the digits where the field still
//                        agrees (their changes cancel: 4S7S18836 for 457518836), and a character
//                        among the padding's fillers read about as well as a filler becomes one
//                        where the check still agrees (a filler read K)
//   ModifyPPMRZ1         the filler run of line 1
//   CheckPPMRZ2          the check digits of line 2, rewriting a lone wrong composite character
//                        that was misread (read about as well as the right digit)
//   ModifyPPMRZ2         repairs of line 2 steered by CheckPPMRZ2's answer; a line whose check
//                        digits all agree is left as read, and a repair changes only characters
//                        read uncertainly (the other character offered within a fifth of the
//                        distance) and stays only where the check it was made for then agrees
//                        (letters read about as well as digits take the digits, a number's
//                        characters the country's kinds); a field still failing settles by one
//                        change only: where exactly one of the candidates its characters offer
//                        within a fifth makes it agree, that candidate is its character's
//                        nearest, and it is of the field's kind (a 0 or 1 of a number taken for
//                        O or I, except where that letter would stand alone among digits; a
//                        letter for a number's letter: a C read I; a digit for a date's digit:
//                        a 1 read 0), else the field stays failing
//   GetMRZ2NumCharInfo   the per-country character-class rules of the number fields
//   CheckMRZ2CHARNumInfo / CheckMRZCHAR   apply those rules through the candidates
//   ModifyVSMRZ          visa zone of two lines of 36: trims lines of 37 to 39 entries, settles
//                        letters and digits read uncertainly in line 2's checked fields and
//                        nationality; an agreeing document number settles as ModifyPPMRZ's, and
//                        an agreeing date's letters read about as well as digits take the digits
//                        where it still agrees
#pragma once

#include <string>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

// A range rule for line 2: positions nFirst .. nLast inclusive hold one kind of character
// (0 digit, 1 capital letter, 2 filler '<').
struct CCharInfo {
    int nFirst = 0;
    int nLast = 0;
    int nKind = 0;
};

namespace mrz {

// Answers whether a three-letter code is a known country code.
using CountryLookup = bool (*)(const std::wstring& code);

// The text of the first candidate codes of line.
std::wstring LineText(const std::vector<_OCR_RESULT>& line);

// Characters of a zone line whose box stands under 0.85 of the line's glyph height (the height
// one box in eight reaches) and that were read uncertainly against the filler (it offered within
// a fifth of the distance) become fillers: every zone character but the filler stands the full
// height, and a filler darkened by a shade or specks reads as a 0, a 2, an 8 or a C by a hair.
// ModifyPPMRZ, ModifyTD1MRZ and ModifyVSMRZ take this first; lines of fewer than 8 stay.
void FillersOfAFillersHeight(std::vector<_OCR_RESULT>& line);

void CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, CountryLookup known);
int ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa, CountryLookup known);
int ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa);
int CheckPPMRZ2(std::vector<_OCR_RESULT>& line2);
int ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode);
void CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, const std::wstring& countryCode, int mode);
int GetMRZ2NumCharInfo(std::vector<CCharInfo>& rules, const std::wstring& countryCode, int mode);
void CheckMRZCHAR(std::vector<_OCR_RESULT>& line, const CCharInfo& rule);
int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);
// The first two lines of a zone of three lines of 30: where the document number (line 1, 5-13),
// the birth date or the expiry date (line 2, 0-5 and 8-13) fails its check digit, an 'O' or 'I'
// read about as well as '0' or '1' becomes the digit when the check digit then agrees (in the
// document number a '0' or '1' may so become the letter, where that is the number's one settling
// change and the letter would not stand alone among digits: a number of zeros printed with a
// failing check digit comes back as printed); a number whose check digit agrees settles as
// ModifyPPMRZ's does, and a date whose check digit agrees has its letters read about as well as
// digits take the digits where it still agrees.  Where the composite check digit then fails, an 'O' or 'I' read about as
// well as the digit in a run of digits (between fillers) of the document number (unless its check
// digit agrees) or the optional data becomes the digit.  Where the composite agrees, a character
// among the optional data's fillers read about as well as a filler becomes one where it still
// agrees.  Lines of another length stay.
int ModifyTD1MRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);

// Whether a three-character code may stand for an issuing state or a nationality: the country
// codes (CountryCodes) and the further codes of states and organisations that issue travel
// documents ("D<<" for Germany, EUE, the organisations' X.. codes).
bool IsIssuingCode(const std::wstring& code);
// The issuing state (line 1, positions 2-4) and the nationality (line 2, positions 10-12 of a
// line of 36 or 44, 15-17 of a line of 30) of a zone whose lines are of one of those lengths,
// which no check digit covers: a code that is no issuing code becomes one where a single character
// of it was read uncertainly (the other character offered within a fifth of the distance, as the
// other repairs take it) against the character that makes it one.  Of several such codes the one
// whose character was read the most nearly as well is taken, on a tie the other code of the zone
// (most documents print the issuer's own citizens); a tie that does not settle so leaves the code.
// A code read surely, or an issuing code, stays as read.  Returns the number of codes changed.
int SettleCountryCodes(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);

}  // namespace mrz
}  // namespace libRURuzuKernal
