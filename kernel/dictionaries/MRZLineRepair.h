// Repairs of recognised machine-readable-zone lines, shared by the post-processing's zone
// correction (CMRZ) and the dictionaries' zone checks (CMRZCheck), which differ only in how they
// decide that a three-letter country code is known (CountryLookup).
//
// A line is a list of _OCR_RESULT in reading order, one per character; the character of an entry
// is its first candidate code and a repair overwrites only that code (or drops and copies whole
// entries).  Positions count from 0.
//
// One rule decides every change to a character a check digit covers.  A field whose check digit
// agrees as read keeps every character as read, but for one read about as well as a filler and
// weighed by the checks as a filler is (0, A, K, U), which becomes the filler where the zone's own
// glyphs show it a filler's height, or where it is the 0 of a date's month or day read 0< or <0:
// of the readings the checks weigh alike there (00, 0<, <0, <<) only << is a month or a day (a
// year 0< may be 00 and stays).  The agreement holds either way.  A field that fails changes
// only where a letter stands where the layout prints only a digit (a date, a check character: it
// takes a digit the recogniser offered, however far where it is its date's one letter, else only
// within a fifth, and the field then takes no other change); where a character read about as well
// as a filler stands a filler's height (FillersOfAFillersHeight); where the correction's own steps,
// applied only to characters read uncertainly (the other character offered within a fifth of the
// distance), make it agree (a number's O and I taken for 0 and 1, unless a part of those changes
// agrees as well, two O's at weights 7 and 3 cancelling as two 0's do, where the field stays as
// read, or one of its 0's or 1's taken for O or I agrees as well; the issuing state's kinds of its
// number's characters; an empty
// personal number's specks); or where exactly one change among its
// characters read uncertainly makes it agree (a digit is never so taken for a letter: a number
// printed failing, a void specimen's, comes back failing).  A card's composite, once its fields
// agree, settles so over the optional data it alone covers and its own character, where a 0 may
// take an O (the optional data prints letters and digits alike).  Characters no
// check digit covers change only by the correction's steps and the layout's rules.
//
//   CheckCountryCode     reconciles issuing state (line 1, 2-4) and nationality (line 2, 10-12):
//                        an unknown code takes the known one only where each character that
//                        changes was read uncertainly between the two
//   ModifyPPMRZ          passport or visa zone of two lines of 44: drops stray entries, cleans
//                        the filler run of line 1, then line 2 by the rule (a passport's by
//                        ModifyPPMRZ2's steps)
//   ModifyPPMRZ1         the filler run of line 1
//   CheckPPMRZ2          the check digits of line 2, rewriting a lone wrong composite character
//                        that was misread (read about as well as the right digit)
//   ModifyPPMRZ2         a passport's line 2 by the rule; a line whose check digits all agree is
//                        left as read
//   GetMRZ2NumCharInfo   the per-country character-class rules of the number fields
//   CheckMRZ2CHARNumInfo / CheckMRZCHAR   apply those rules through the candidates
//   ModifyVSMRZ          zone of two lines of 36: trims lines of 37 to 39 entries, settles a
//                        nationality's 0 or 1 read about as well as O or I, then line 2 by the rule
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

// Characters of a zone line read uncertainly against the filler (it offered within a fifth of the
// distance) that stand a filler's height by the line's own glyphs read surely become fillers: its
// sure fillers stand clearly under its sure glyphs of the character read (or, for a glyph that
// reaches the face's height with a bar or an arc, C, S, 8 and the like, under those), and the
// box nearer the fillers.  A sharp filler stands two thirds of a glyph's height, and one darkened
// by a shade or specks reads as a 0, a 2, an 8 or a C by a hair; a blur shortens a K's box to a
// filler's, and a line that cannot tell the two apart keeps its K's.  ModifyPPMRZ, ModifyTD1MRZ
// and ModifyVSMRZ take this over the whole zone's glyphs for the characters no check digit
// weighs, and for those read as a character the checks weigh as a filler (0, A, K, U: the
// agreement holds either way); in a field that fails as read, a character the checks weigh
// otherwise becomes a filler where its box stands under 0.85 of the line's glyph height (the
// height one box in eight reaches).  Lines of fewer than 8 stay.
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
// The first two lines of a zone of three lines of 30 by the rule (the document number on line 1,
// the dates on line 2, the composite over both); lines of another length stay.
int ModifyTD1MRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);

// Whether a three-character code may stand for an issuing state or a nationality: the country
// codes (CountryCodes) and the further codes of states and organisations that issue travel
// documents ("D<<" for Germany, EUE, the organisations' X.. codes).
bool IsIssuingCode(const std::wstring& code);
// Whether a zone's first line and the line that holds its nationality (lines of 30, 36 or 44
// characters alike) read an issuing state and a nationality that differ where neither is an
// issuing code: of the real zones transcribed none prints so, while a garbage reading of a page
// can agree in its check digits and read two codes that are none.  Lines of other lengths, and
// two codes alike (a state outside the list issuing to its own), read false.
bool CodesAreNone(const std::wstring& line1, const std::wstring& line2);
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
