/*
 * Builds machine-readable zones as text, turns text into recognised characters and back, and
 * checks what a repair makes of them. GenerateZone draws random fields, closes the number and the
 * dates with ReferenceDigit, and then adds a composite digit that covers those digits too, so they
 * must be in place first. SetBirthDate repeats these two steps on an existing zone.
 * ExpectCountryRepairs takes specimen text through OcrLine to the caller's repair and reads the
 * result with OcrText. The random functions share the caller's generator, so the order of the
 * draws decides the zone.
 */
#include "MrzZones.h"

#include <gtest/gtest.h>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace testsupport {

// The extern declarations in the header give these const pointers external linkage; without that
// include they would be local to this file.
const wchar_t* const kPassportLine1 = L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
const wchar_t* const kPassportLine2 = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";
const wchar_t* const kTD1Line1 = L"I<UTOD231458907<<<<<<<<<<<<<<<";
const wchar_t* const kTD1Line2 = L"7408122F1204159UTO<<<<<<<<<<<6";
const wchar_t* const kTD1Line3 = L"ERIKSSON<<ANNA<MARIA<<<<<<<<<<";
const wchar_t* const kTD2Line1 = L"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<";
const wchar_t* const kTD2Line2 = L"D231458907UTO7408122F1204159<<<<<<<6";

std::vector<_OCR_RESULT> OcrLine(const std::wstring& text, int left, int top, int w, int gap, int height) {
    std::vector<_OCR_RESULT> line(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        _OCR_RESULT& r = line[i];
        // With the default width 10 and gap 2, character 2 of a line starting at 0 gets the box
        // from x = 24 to 34.
        const int x = left + static_cast<int>(i) * (w + gap);
        r.rcChar = {x, top, x + w, top + height};
        r.wCandidate[0] = static_cast<uint16_t>(text[i]);
        for (int k = 0; k < 10; ++k) r.wDistance[k] = static_cast<uint16_t>(10 * (k + 1));
    }
    return line;
}

// Reads first candidates only, so a repair shows here only once it has put its character in slot
// 0.
std::wstring OcrText(const std::vector<_OCR_RESULT>& line) {
    std::wstring text;
    for (const _OCR_RESULT& r : line) text += static_cast<wchar_t>(r.wCandidate[0]);
    return text;
}

int ReferenceDigit(const std::string& field) {
    static const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const int kWeights[] = {7, 3, 1};
    long sum = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        // A character outside the alphabet, such as the filler, is not found and adds nothing to
        // the sum. For "740812" the sum is 49 + 12 + 0 + 56 + 3 + 2 = 122, so the digit is 2, as
        // in the specimens.
        const size_t place = kAlphabet.find(field[i]);
        sum += static_cast<long>(place == std::string::npos ? 0 : place) * kWeights[i % 3];
    }
    return static_cast<int>(sum % 10);
}

bool AsPrintedOrFailingWithZerosForOs(const std::vector<std::string>& read, const std::vector<std::string>& printed) {
    if (read == printed) return true;
    if (read.size() != printed.size()) return false;
    std::vector<std::wstring> wide;
    for (size_t l = 0; l < read.size(); ++l) {
        if (read[l].size() != printed[l].size()) return false;
        for (size_t p = 0; p < read[l].size(); ++p)
            if (read[l][p] != printed[l][p] && !(printed[l][p] == 'O' && read[l][p] == '0')) return false;
        wide.emplace_back(read[l].begin(), read[l].end());
    }
    int checks = 0;
    // By now the readings differ only by zeros read for letters O, which is accepted only if at
    // least one check disagrees.
    const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(wide, &checks);
    return agreeing < checks;
}

std::string RandomZoneChars(std::mt19937& random, int count, bool digitsOnly) {
    static const std::string kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
    // The distribution includes both ends, hence the - 1. The digits stand first in kChars, so an
    // upper end of 9 yields digits alone.
    std::uniform_int_distribution<int> pick(0, digitsOnly ? 9 : static_cast<int>(kChars.size()) - 1);
    std::string out;
    for (int i = 0; i < count; ++i) out += kChars[pick(random)];
    return out;
}

namespace {
char DigitOf(const std::string& field) { return static_cast<char>('0' + ReferenceDigit(field)); }
std::string Narrow(const wchar_t* text) {
    const std::wstring wide(text);
    return std::string(wide.begin(), wide.end());
}
}  // namespace

GeneratedZone GenerateZone(std::mt19937& random, int kind, bool changeOne) {
    GeneratedZone zone;
    zone.kind = kind;
    const std::string doc = RandomZoneChars(random, 9), birth = RandomZoneChars(random, 6, true);
    const std::string expiry = RandomZoneChars(random, 6, true);
    size_t changeable = 1;  // the line whose characters may change
    if (kind == 3) {
        const std::string personal = RandomZoneChars(random, 14);
        std::string line2 = doc + DigitOf(doc) + "UTO" + birth + DigitOf(birth) + "F" + expiry + DigitOf(expiry) +
                            personal + DigitOf(personal);
        // The composite skips the country (10-12) and the sex (20). It is appended last, as
        // position 43, because it also covers the digits at 9, 19, 27 and 42.
        line2 += DigitOf(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
        zone.lines = {Narrow(kPassportLine1), line2};
    } else if (kind == 1) {
        const std::string l1 = "I<UTO" + doc + DigitOf(doc) + RandomZoneChars(random, 15);
        std::string l2 = birth + DigitOf(birth) + "M" + expiry + DigitOf(expiry) + "UTO" + RandomZoneChars(random, 11);
        // Here the composite runs over both lines: the first from position 5 on, then birth,
        // expiry and the 11 free characters of the second, without sex and country.
        l2 += DigitOf(l1.substr(5, 25) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11));
        zone.lines = {l1, l2, Narrow(kTD1Line3)};
        // Either of the first two lines may change; the third holds the names, which no check
        // digit covers.
        changeable = random() % 2;
    } else {
        std::string l2 = doc + DigitOf(doc) + "UTO" + birth + DigitOf(birth) + "F" + expiry + DigitOf(expiry) +
                         RandomZoneChars(random, 7);
        l2 += DigitOf(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 14));
        zone.lines = {Narrow(kTD2Line1), l2};
    }
    // The check digits are not recomputed after the change. They may still agree, as the position
    // can be one that no digit covers, or the drawn character can equal the old one.
    if (changeOne) {
        std::string& line = zone.lines[changeable];
        line[random() % line.size()] = RandomZoneChars(random, 1)[0];
    }
    return zone;
}

void SetBirthDate(std::vector<std::string>& lines, int kind, const std::string& birth) {
    // Another length would shift the characters behind the date and make the fixed positions below
    // wrong.
    if (birth.size() != 6) return;
    if (kind == 1 && lines.size() == 3 && lines[0].size() == 30 && lines[1].size() == 30) {
        std::string& l2 = lines[1];
        l2.replace(0, 6, birth);
        l2[6] = DigitOf(birth);
        // This must follow the write to l2[6], since substr(0, 7) takes in the new birth digit.
        l2[29] = DigitOf(lines[0].substr(5, 25) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11));
        return;
    }
    if ((kind != 3 && kind != 2) || lines.size() != 2) return;
    std::string& l2 = lines[1];
    const size_t length = kind == 3 ? 44 : 36;
    if (l2.size() != length) return;
    l2.replace(13, 6, birth);
    l2[19] = DigitOf(birth);
    // The last range runs from the expiry up to the composite: 44 - 22 = 22 characters for kind 3,
    // 36 - 22 = 14 for kind 2.
    l2[length - 1] = DigitOf(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, length - 22));
}

void ExpectCountryRepairs(const std::vector<CountryCase>& cases, const LineRepair& repair) {
    for (const CountryCase& c : cases) {
        std::wstring l1 = kPassportLine1, l2 = kPassportLine2;
        // The codes must have three characters, or what follows them in the line would move.
        l1.replace(2, 3, c.issuing);
        l2.replace(10, 3, c.nationality);
        auto line1 = OcrLine(l1), line2 = OcrLine(l2);
        for (size_t k = 0; k < 3 && c.misread; ++k) {
            _OCR_RESULT &a = line1[2 + k], &b = line2[10 + k];
            a.wCandidate[1] = static_cast<uint16_t>(c.nationality[k]);
            b.wCandidate[1] = static_cast<uint16_t>(c.issuing[k]);
            // Distances 100 and 110 replace the 10 and 20 set by OcrLine, so the first candidate
            // is poor and the second nearly as good.
            a.wDistance[0] = b.wDistance[0] = 100;
            a.wDistance[1] = b.wDistance[1] = 110;
        }
        repair(line1, line2);
        const std::string label(c.issuing.begin(), c.issuing.end());
        EXPECT_EQ(OcrText(line1).substr(2, 3), c.wantIssuing) << label;
        EXPECT_EQ(OcrText(line2).substr(10, 3), c.wantNationality) << label;
    }
}

}  // namespace testsupport
