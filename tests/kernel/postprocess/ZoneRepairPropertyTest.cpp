// A property of the zone repairs over generated zones of every layout: one character the check
// digits cover misread surely (no close second; its printed character offered well behind it, or
// not at all), the others read as printed, one in four with a near rival where that leaves the
// misread to be found (ReadZone).  Whatever the repairs change, they never hand back a zone whose
// check digits all agree while a character the check digits cover differs from the one printed: a
// zone they cannot restore comes back failing.  Deterministic (a fixed seed), 4,000 zones.  And
// misreads no check digit sees (their changes cancel, or a filler read K), where the reader
// offered the printed characters near or the layout leaves no doubt, come back as printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "MrzZones.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/postprocess/MRZ.h"

using testsupport::OcrLine;
using testsupport::OcrText;
using testsupport::RandomZoneChars;
using testsupport::ReferenceDigit;

namespace {

enum class Layout { Passport, Visa44, Card36, Card30 };

std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }
char Digit(const std::string& field) { return static_cast<char>('0' + ReferenceDigit(field)); }

// A check character agrees with its field: the digit itself, or a filler for a digit 0 where the
// layout lets an empty field's digit be one (the personal number of a passport).
bool Agrees(const std::string& data, char check, bool fillerIsZero = false) {
    const char digit = Digit(data);
    return check == digit || (fillerIsZero && check == '<' && digit == '0');
}

// The check digits of a layout, as (data, check character, a filler stands for 0).
struct Check {
    std::string data;
    char check;
    bool fillerIsZero;
};

std::vector<Check> Checks(Layout layout, const std::vector<std::string>& z) {
    const std::string& a = z[0];
    const std::string& b = z[1];
    switch (layout) {
        case Layout::Passport:
            return {{b.substr(0, 9), b[9], false},
                    {b.substr(13, 6), b[19], false},
                    {b.substr(21, 6), b[27], false},
                    {b.substr(28, 14), b[42], true},
                    {b.substr(0, 10) + b.substr(13, 7) + b.substr(21, 22), b[43], false}};
        case Layout::Visa44:
            return {{b.substr(0, 9), b[9], false}, {b.substr(13, 6), b[19], false}, {b.substr(21, 6), b[27], false}};
        case Layout::Card36:
            return {{b.substr(0, 9), b[9], false},
                    {b.substr(13, 6), b[19], false},
                    {b.substr(21, 6), b[27], false},
                    {b.substr(0, 10) + b.substr(13, 7) + b.substr(21, 14), b[35], false}};
        case Layout::Card30:
            return {{a.substr(5, 9), a[14], false},
                    {b.substr(0, 6), b[6], false},
                    {b.substr(8, 6), b[14], false},
                    {a.substr(5, 25) + b.substr(0, 7) + b.substr(8, 7) + b.substr(18, 11), b[29], false}};
    }
    return {};
}

bool AllAgree(Layout layout, const std::vector<std::string>& zone) {
    for (const Check& c : Checks(layout, zone))
        if (!Agrees(c.data, c.check, c.fillerIsZero)) return false;
    return true;
}

// The positions the check digits cover, as (line, first, end).
struct Covered {
    int line, first, end;
};
const std::vector<Covered>& CoveredSpans(Layout layout) {
    static const std::vector<Covered> kSpans[] = {{{1, 0, 10}, {1, 13, 20}, {1, 21, 44}},
                                                  {{1, 0, 10}, {1, 13, 20}, {1, 21, 28}},
                                                  {{1, 0, 10}, {1, 13, 20}, {1, 21, 36}},
                                                  {{0, 5, 30}, {1, 0, 7}, {1, 8, 15}, {1, 18, 30}}};
    return kSpans[static_cast<int>(layout)];
}

// The character a recogniser takes for c, or offers beside it (0 and O, 1 and I, ...).
char Rival(std::mt19937& random, char c) {
    static const char* const kPairs[] = {"0O", "0D", "1I", "17", "5S", "8B", "2Z", "6G", "C<", "K<", "EF", "UL", "MN"};
    char rivals[4];
    unsigned count = 0;
    for (const char* pair : kPairs) {
        if (pair[0] == c) rivals[count++] = pair[1];
        if (pair[1] == c) rivals[count++] = pair[0];
    }
    if (count == 0 || random() % 4 == 0) {
        static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
        char other = c;
        while (other == c) other = kChars[std::uniform_int_distribution<int>(0, 36)(random)];
        return other;
    }
    return rivals[random() % count];
}

const char* const kCountries[] = {"UTO", "CHN", "FRA", "ISL", "CAN", "JPN", "RUS", "ESP", "THA", "D<<", "CZE", "USA"};

// A random document number: nine digits, a letter and digits, or a short one ending in fillers.
std::string RandomNumber(std::mt19937& random) {
    switch (random() % 4) {
        case 0: return RandomZoneChars(random, 9, true);
        case 1: return RandomZoneChars(random, 2) + RandomZoneChars(random, 7, true);
        case 2: return RandomZoneChars(random, 7, true) + "<<";
        default: return RandomZoneChars(random, 9);
    }
}

std::string RandomDate(std::mt19937& random) {
    char date[7];
    std::snprintf(date, sizeof date, "%02d%02d%02d", static_cast<int>(random() % 100), static_cast<int>(1 + random() % 12),
                  static_cast<int>(1 + random() % 28));
    return date;
}

std::vector<std::string> RandomZone(std::mt19937& random, Layout layout) {
    const std::string country = kCountries[random() % (sizeof kCountries / sizeof *kCountries)];
    const std::string number = RandomNumber(random), birth = RandomDate(random), expiry = RandomDate(random);
    const std::string sex(1, "MF<"[random() % 3]);
    const std::string names = "<" + country + "SPECIMEN<<ANNA<MARIA";
    if (layout == Layout::Passport || layout == Layout::Visa44) {
        const std::string personal = random() % 2 ? std::string(14, '<') : RandomZoneChars(random, 14);
        std::string line2 = number + Digit(number) + country + birth + Digit(birth) + sex + expiry + Digit(expiry);
        if (layout == Layout::Visa44) return {"V" + names + std::string(44 - 1 - names.size(), '<'), line2 + personal + "<<"};
        line2 += personal + Digit(personal);
        line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
        return {"P" + names + std::string(44 - 1 - names.size(), '<'), line2};
    }
    if (layout == Layout::Card36) {
        std::string line2 = number + Digit(number) + country + birth + Digit(birth) + sex + expiry + Digit(expiry) +
                            (random() % 2 ? std::string(7, '<') : RandomZoneChars(random, 7));
        line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 14));
        return {"I" + names + std::string(36 - 1 - names.size(), '<'), line2};
    }
    const std::string line1 = "I<" + country + number + Digit(number) +
                              (random() % 2 ? std::string(15, '<') : RandomZoneChars(random, 15));
    std::string line2 = birth + Digit(birth) + sex + expiry + Digit(expiry) + country +
                        (random() % 2 ? std::string(11, '<') : RandomZoneChars(random, 11));
    line2 += Digit(line1.substr(5, 25) + line2.substr(0, 7) + line2.substr(8, 7) + line2.substr(18, 11));
    return {line1, line2, "SPECIMEN<<ANNA<MARIA<<<<<<<<<<"};
}

// The check fields of a layout that have a check digit of their own (the digit last).
const std::vector<Covered>& OwnFields(Layout layout) {
    static const std::vector<Covered> kFields[] = {{{1, 0, 10}, {1, 13, 20}, {1, 21, 28}, {1, 28, 43}},
                                                   {{1, 0, 10}, {1, 13, 20}, {1, 21, 28}},
                                                   {{1, 0, 10}, {1, 13, 20}, {1, 21, 28}},
                                                   {{0, 5, 15}, {1, 0, 7}, {1, 8, 15}}};
    return kFields[static_cast<int>(layout)];
}

// The characters that hold the misread at (line, at) to account: its own check field, or, for a
// character only the composite covers, every character the check digits cover.
bool SameCheck(Layout layout, int line, int at, int l, int p) {
    for (const Covered& f : OwnFields(layout))
        if (f.line == line && at >= f.first && at < f.end) return l == line && p >= f.first && p < f.end;
    for (const Covered& c : CoveredSpans(layout))
        if (c.line == l && p >= c.first && p < c.end) return true;
    return false;
}

// The zone read: every character read as printed at a distance of 200 to 400, two rivals offered
// beyond a fifth of that, except that one in four has a near rival (within a tenth) where that
// leaves the misread to be found: outside the check field that holds the misread, or anywhere
// where the layout itself places the misread (a letter in a date of a line of 44).  The
// character at (line, at) is read as `as` surely, the printed character offered behind it well
// beyond a fifth, or not at all.
std::vector<std::vector<_OCR_RESULT>> ReadZone(std::mt19937& random, Layout layout, const std::vector<std::string>& zone,
                                               int misreadLine, int at, char as) {
    const bool long44 = layout == Layout::Passport || layout == Layout::Visa44;
    const bool located = long44 && as >= 'A' && as <= 'Z' && ((at >= 13 && at <= 18) || (at >= 21 && at <= 26));
    std::vector<std::vector<_OCR_RESULT>> lines;
    for (size_t l = 0; l < zone.size(); ++l) {
        std::vector<_OCR_RESULT> line = OcrLine(W(zone[l]), 0, 40 * static_cast<int>(l), 20, 8, 30);
        for (size_t p = 0; p < line.size(); ++p) {
            _OCR_RESULT& r = line[p];
            const char printed = zone[l][p];
            const int li = static_cast<int>(l), pi = static_cast<int>(p);
            const bool misread = li == misreadLine && pi == at;
            const int best = 200 + static_cast<int>(random() % 200);
            r.wDistance[0] = static_cast<uint16_t>(best);
            int next = best + best / 3 + static_cast<int>(random() % 60);
            for (int k = 1; k < 10; ++k, next += 25) {
                r.wCandidate[k] = static_cast<uint16_t>(k <= (misread ? 4 : 2) ? Rival(random, printed) : 0);
                r.wDistance[k] = static_cast<uint16_t>(next);
            }
            if (misread) {
                r.wCandidate[0] = static_cast<uint16_t>(as);
                for (int k = 1; k < 5; ++k)
                    if (r.wCandidate[k] == static_cast<uint16_t>(as)) r.wCandidate[k] = static_cast<uint16_t>(Rival(random, as));
                const int offered = static_cast<int>(random() % 6);  // 5: not offered
                if (offered >= 1 && offered <= 4) r.wCandidate[offered] = static_cast<uint16_t>(printed);
            } else if (random() % 4 == 0 && (located || !SameCheck(layout, misreadLine, at, li, pi))) {
                r.wDistance[1] = static_cast<uint16_t>(best + best * static_cast<int>(random() % 10) / 100);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void Repair(Layout layout, std::vector<std::vector<_OCR_RESULT>>& lines) {
    libRURuzuKernal::CMRZ mrz;
    if (layout == Layout::Passport || layout == Layout::Visa44) {
        mrz.ModifyPPMRZ(lines[0], lines[1], layout == Layout::Visa44);
    } else if (layout == Layout::Card36) {
        mrz.ModifyVSMRZ(lines[0], lines[1], false);
    } else {
        libRURuzuKernal::mrz::ModifyTD1MRZ(lines[0], lines[1]);
    }
    libRURuzuKernal::mrz::SettleCountryCodes(lines[0], lines[1]);
}

}  // namespace

// Also: a letter read in a date of a line of 44 whose printed digit is among its candidates
// brings the date back as printed (the layout places that misread, and one digit there agrees).
TEST(ZoneRepairProperty, NoZoneMisreadSurelyComesBackAgreeingOnCharactersNotPrinted) {
    std::mt19937 random(114);
    const char* const names[] = {"passport", "visa", "card of 36", "card of 30"};
    for (Layout layout : {Layout::Passport, Layout::Visa44, Layout::Card36, Layout::Card30}) {
        const char* name = names[static_cast<int>(layout)];
        const std::vector<Covered>& spans = CoveredSpans(layout);
        for (int n = 0; n < 1000; ++n) {
            const std::vector<std::string> zone = RandomZone(random, layout);
            const Covered where = spans[random() % spans.size()];
            const int at = where.first + static_cast<int>(random() % (where.end - where.first));
            const char printed = zone[where.line][at];
            char as = printed;
            while (as == printed) as = random() % 3 ? Rival(random, printed) : RandomZoneChars(random, 1)[0];
            auto lines = ReadZone(random, layout, zone, where.line, at, as);
            std::vector<std::string> read, repaired;
            for (const auto& line : lines) read.push_back(N(OcrText(line)));
            bool offered = false;
            for (int k = 1; k < 5; ++k) offered |= lines[where.line][at].wCandidate[k] == static_cast<uint16_t>(printed);
            Repair(layout, lines);
            for (const auto& line : lines) repaired.push_back(N(OcrText(line)));
            const std::string shown = std::string(name) + " zone " + std::to_string(n) + "\n printed  " + zone[0] +
                                      " " + zone[1] + "\n read     " + read[0] + " " + read[1] + "\n repaired " +
                                      repaired[0] + " " + repaired[1];
            const bool long44 = layout == Layout::Passport || layout == Layout::Visa44;
            const int date = at >= 13 && at <= 18 ? 13 : at >= 21 && at <= 26 ? 21 : -1;
            if (long44 && date >= 0 && as >= 'A' && as <= 'Z' && offered)
                EXPECT_EQ(repaired[1].substr(date, 7), zone[1].substr(date, 7)) << shown;
            // A misread the check digits cannot see (a change of value by ten) is no repair's doing.
            if (AllAgree(layout, read) || !AllAgree(layout, repaired)) continue;
            for (const Covered& c : spans)
                EXPECT_EQ(repaired[c.line].substr(c.first, c.end - c.first), zone[c.line].substr(c.first, c.end - c.first))
                    << shown;
        }
    }
}

namespace {

// Where a layout prints its document number: line and first character (nine characters, its
// check digit after them).
struct NumberPlace {
    int line, first;
};
NumberPlace NumberOf(Layout layout) { return layout == Layout::Card30 ? NumberPlace{0, 5} : NumberPlace{1, 0}; }

// The zone with its document number replaced and the number's and the composite's check digits
// computed again.
std::vector<std::string> WithNumber(Layout layout, std::vector<std::string> zone, const std::string& number) {
    const NumberPlace at = NumberOf(layout);
    zone[at.line].replace(at.first, 9, number);
    zone[at.line][at.first + 9] = Digit(number);
    const std::string& a = zone[0];
    std::string& b = zone[1];
    if (layout == Layout::Passport) b[43] = Digit(b.substr(0, 10) + b.substr(13, 7) + b.substr(21, 22));
    if (layout == Layout::Card36) b[35] = Digit(b.substr(0, 10) + b.substr(13, 7) + b.substr(21, 14));
    if (layout == Layout::Card30) b[29] = Digit(a.substr(5, 25) + b.substr(0, 7) + b.substr(8, 7) + b.substr(18, 11));
    return zone;
}

// The value a check digit gives a zone character.
int Value(char c) { return c == '<' ? 0 : c <= '9' ? c - '0' : c - 'A' + 10; }

// Character at (line, p) read as `as`, the printed character offered second within a tenth.
void ReadNearly(std::vector<std::vector<_OCR_RESULT>>& lines, int line, int p, char as, char printed) {
    _OCR_RESULT& r = lines[line][p];
    r.wCandidate[0] = static_cast<uint16_t>(as);
    r.wCandidate[1] = static_cast<uint16_t>(printed);
    r.wDistance[1] = static_cast<uint16_t>(r.wDistance[0] + r.wDistance[0] / 12);
    for (int k = 2; k < 10; ++k)
        if (r.wCandidate[k] == static_cast<uint16_t>(as) || r.wCandidate[k] == static_cast<uint16_t>(printed))
            r.wCandidate[k] = static_cast<uint16_t>('X');
}

// Where a layout prints an optional field that an empty one fills with fillers (line, first,
// end), the check digit of a passport's personal number not among them; none for a visa.
std::vector<Covered> OptionalFields(Layout layout) {
    switch (layout) {
        case Layout::Passport: return {{1, 28, 42}};
        case Layout::Visa44: return {};
        case Layout::Card36: return {{1, 28, 35}};
        case Layout::Card30: return {{0, 15, 30}, {1, 18, 29}};
    }
    return {};
}

std::vector<std::string> Texts(const std::vector<std::vector<_OCR_RESULT>>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(N(OcrText(line)));
    return out;
}

}  // namespace

// Misreads that leave every check digit agreeing: two digits of a number of digits read as
// letters whose changes cancel (4S7S18836 for 457518836, G82O766O5 for G82076605) and a filler of
// a number's padding read K or U (values 20 and 30 against the filler's 0), each with the printed
// character offered within a tenth, two digits of a date read so (its own check agreeing), and an
// A, K or U read surely alone among the fillers of an empty optional field.  The repairs bring them back as printed.  A number printed with one letter
// among its digits, read so with a digit offered near it, stays: with the digit it would fail.
TEST(ZoneRepairProperty, MisreadsTheCheckDigitsCannotSeeComeBackAsPrintedWhereTheReaderOfferedThePrinted) {
    std::mt19937 random(113);
    const char* const names[] = {"passport", "visa", "card of 36", "card of 30"};
    const std::string lettersFor = "OIZ<<SG<BQ";  // the letter a digit 0 .. 9 is read as ('<': none)
    int pairs = 0, fillers = 0, letters = 0, specks = 0, dates = 0;
    for (Layout layout : {Layout::Passport, Layout::Visa44, Layout::Card36, Layout::Card30}) {
        const NumberPlace at = NumberOf(layout);
        for (int n = 0; n < 500; ++n) {
            std::string number = RandomZoneChars(random, 9, true);
            // 0 two digits read as letters, 1 a filler read K or U, 2 a letter printed, 3 a speck in an
            // empty optional field read surely, 4 two digits of a date read as letters
            const int kind = n % 5;
            if (kind == 1) number = number.substr(0, 4 + random() % 4) + std::string(9, '<');
            if (kind == 2) number[1 + random() % 7] = "SOBZQ"[random() % 5];
            number.resize(9);
            const std::vector<std::string> zone = WithNumber(layout, RandomZone(random, layout), number);
            auto lines = ReadZone(random, layout, zone, -1, 0, 0);
            if (kind == 0 || kind == 4) {
                // Two positions of the number's 1 .. 7 or of a date whose letters' changes cancel.
                const int date = layout == Layout::Card30 ? 8 * static_cast<int>(random() % 2) : 13 + 8 * static_cast<int>(random() % 2);
                const int line = kind == 0 ? at.line : 1, start = kind == 0 ? at.first : date;
                const std::string digits = kind == 0 ? number : zone[1].substr(date, 6);
                const int from = kind == 0 ? 1 : 0, to = kind == 0 ? 7 : 5;
                const int p = from + static_cast<int>(random() % (to - from + 1));
                int q = -1;
                for (int c = from; c <= to && q < 0; ++c) {
                    if (c == p) continue;
                    const char a = lettersFor[digits[p] - '0'], b = lettersFor[digits[c] - '0'];
                    if (a == '<' || b == '<') continue;
                    const int weights[] = {7, 3, 1};
                    if (((Value(a) - Value(digits[p])) * weights[p % 3] + (Value(b) - Value(digits[c])) * weights[c % 3]) % 10 == 0)
                        q = c;
                }
                if (q < 0) continue;
                ReadNearly(lines, line, start + p, lettersFor[digits[p] - '0'], digits[p]);
                ReadNearly(lines, line, start + q, lettersFor[digits[q] - '0'], digits[q]);
                ++(kind == 0 ? pairs : dates);
            } else if (kind == 1) {
                const int p = static_cast<int>(number.find('<')) + 1 + static_cast<int>(random() % 2);
                ReadNearly(lines, at.line, at.first + std::min(p, 8), random() % 2 ? 'K' : 'U', '<');
                ++fillers;
            } else if (kind == 3) {
                const std::vector<Covered> fields = OptionalFields(layout);
                if (fields.empty()) continue;
                const Covered f = fields[random() % fields.size()];
                if (zone[f.line].substr(f.first, f.end - f.first) != std::string(f.end - f.first, '<')) continue;
                const int p = f.first + 1 + static_cast<int>(random() % (f.end - f.first - 1));
                _OCR_RESULT& r = lines[f.line][p];
                r.wCandidate[0] = static_cast<uint16_t>("AKU"[random() % 3]);
                for (int k = 1; k < 10; ++k)
                    if (r.wCandidate[k] == static_cast<uint16_t>('<') || r.wCandidate[k] == r.wCandidate[0])
                        r.wCandidate[k] = static_cast<uint16_t>('X');
                ++specks;
            } else {
                const int p = static_cast<int>(number.find_first_not_of("0123456789"));
                ReadNearly(lines, at.line, at.first + p, number[p], "50820"[std::string("SOBZQ").find(number[p])]);
                ++letters;
            }
            const std::vector<std::string> read = Texts(lines);
            // A date's letters leave its own check agreeing, not the composite's, which weighs them otherwise.
            if (kind != 4) ASSERT_TRUE(AllAgree(layout, read)) << read[0] << " " << read[1];
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            for (const Covered& c : CoveredSpans(layout))
                EXPECT_EQ(repaired[c.line].substr(c.first, c.end - c.first), zone[c.line].substr(c.first, c.end - c.first))
                    << names[static_cast<int>(layout)] << " zone " << n << "\n printed  " << zone[0] << " " << zone[1]
                    << "\n read     " << read[0] << " " << read[1];
        }
    }
    EXPECT_GT(pairs, 100);
    EXPECT_GT(fillers, 200);
    EXPECT_GT(letters, 200);
    EXPECT_GT(specks, 100);
    EXPECT_GT(dates, 50);
}
