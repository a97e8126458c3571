/*
 * Builds random machine-readable zones and checks zones that have been read. One Random goes by
 * reference through the field builders, so adding, dropping or reordering a draw changes what
 * follows it for the same seed. RandomZone picks the builder by line count; both builders join
 * fixed-width fields and, where the layout has a closing check digit, compute it last from the
 * fields in place. ZoneChecksAgree cuts the same positions out again, and AgreeingButWrong calls
 * it before comparing with the print, so the offsets in builders, checker and CoveredBy must
 * change together.
 */
#include "tools/capture/ZoneContent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace capture {

namespace mrz = libRURuzuKernal::mrz;  // the project's check-digit arithmetic

uint64_t Random::Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53; the largest
// result is 1 - 2^-53, so 1 itself is not reached.
double Random::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::Uniform(double low, double high) { return low + (high - low) * Uniform(); }

// Needs low <= high: with high = low - 1 the remainder would be taken by zero. Takes one draw even
// when low equals high.
int Random::Int(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
}

// Box-Muller: two uniform draws give two normal values, and the second is kept for the next call.
// Every other call therefore leaves the generator's state alone.
double Random::Normal() {
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    // Turning [0, 1) round to (0, 1] keeps the logarithm away from zero.
    const double u = 1.0 - Uniform(), v = Uniform();  // u in (0, 1]
    const double r = std::sqrt(-2.0 * std::log(u)), t = 6.283185307179586 * v;
    m_spare = r * std::sin(t);
    m_hasSpare = true;
    return r * std::cos(t);
}

double Random::LogUniform(double low, double high) { return std::exp(Uniform(std::log(low), std::log(high))); }

// The list is built once and lives until the program ends, so pointers from FindLayout stay valid.
const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {"TD1", 3, 30}, {"TD2", 2, 36}, {"TD3", 2, 44}, {"MRV-A", 2, 44}, {"MRV-B", 2, 36}};
    return layouts;
}

const Layout* FindLayout(const std::string& kind) {
    for (const Layout& layout : Layouts())
        if (kind == layout.kind) return &layout;
    return nullptr;
}

// For example "120304" sums to 1*7 + 2*3 + 0*1 + 3*7 + 0*3 + 4*1 = 38 and gives '8'. A field of
// fillers alone gives '0'.
char ZoneCheckDigit(const std::string& field) {
    return static_cast<char>('0' + mrz::CheckDigit(mrz::RunningValues(std::wstring(field.begin(), field.end()))));
}

namespace {

std::string Filled(std::string text, size_t length) {
    text.resize(length, '<');
    return text;
}

char Letter(Random& random) { return static_cast<char>('A' + random.Int(0, 25)); }
char Digit(Random& random) { return static_cast<char>('0' + random.Int(0, 9)); }
std::string Digits(Random& random, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += Digit(random);
    return text;
}

// A name word: random letters, or (a third of them) consonants and vowels in turn.
std::string Word(Random& random) {
    static const char kVowels[] = "AEIOUY", kConsonants[] = "BCDFGHJKLMNPQRSTVWXZ";
    const int length = random.Int(2, 11);
    const bool spoken = random.Chance(1.0 / 3);
    // Drawn for random-letter words too, where it has no effect on the letters but still moves the
    // generator.
    bool vowel = random.Chance(0.5);
    std::string word;
    for (int i = 0; i < length; ++i) {
        word += spoken ? (vowel ? kVowels[random.Int(0, 5)] : kConsonants[random.Int(0, 19)]) : Letter(random);
        vowel = !vowel;
    }
    return word;
}

// SURNAME<<GIVEN<NAMES (one or two surname words, none to three given names) cut or filled.
std::string Names(Random& random, size_t length) {
    std::string name = Word(random);
    if (random.Chance(0.25)) name += "<" + Word(random);
    const int given = random.Chance(0.05) ? 0 : random.Int(1, 3);
    if (given > 0) name += "<<";
    for (int i = 0; i < given; ++i) name += (i ? "<" : "") + Word(random);
    return Filled(name, length);
}

// The code is narrowed character by character and joined in as it stands: the fixed offsets after
// it count on a width of three.
std::string Country(Random& random) {
    const std::vector<std::wstring>& codes = mrz::CountryCodes();
    const std::wstring& code = codes[static_cast<size_t>(random.Int(0, static_cast<int>(codes.size()) - 1))];
    return std::string(code.begin(), code.end());
}

// YYMMDD with a day the month has.
std::string Date(Random& random) {
    // February has 28 days here, so the date holds in any year without a leap-year test.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = random.Int(1, 12), day = random.Int(1, kDays[month - 1]);
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%02d", random.Int(0, 99), month, day);
    return text;
}

// A document number of 5 to `most` characters: digits, letters then digits, or mixed.
std::string Number(Random& random, int most) {
    const int length = random.Chance(0.7) ? std::min(9, most) : random.Int(5, most);
    const double form = random.Uniform();
    std::string number;
    for (int i = 0; i < length; ++i) {
        if (form < 0.4) {
            number += Digit(random);
        } else if (form < 0.75) {
            // The limit is drawn anew for each character: the first is a letter, the second a
            // letter half the time, the rest digits. The later draws decide nothing but still move
            // the generator.
            number += i < random.Int(1, 2) ? Letter(random) : Digit(random);
        } else {
            number += random.Chance(0.5) ? Letter(random) : Digit(random);
        }
    }
    return number;
}

// Optional data of `length` characters: mostly fillers, else digits or letters and digits.
std::string Optional(Random& random, int length) {
    if (random.Chance(0.55)) return std::string(static_cast<size_t>(length), '<');
    const int used = random.Int(std::min(3, length), length);
    const bool digits = random.Chance(0.6);
    std::string text;
    // The short circuit matters to the sequence: all-digit data takes one draw a character, mixed
    // data two.
    for (int i = 0; i < used; ++i) text += digits || random.Chance(0.5) ? Digit(random) : Letter(random);
    return Filled(text, static_cast<size_t>(length));
}

char Sex(Random& random) {
    const double u = random.Uniform();
    return u < 0.45 ? 'M' : (u < 0.9 ? 'F' : '<');
}

std::string Code(Random& random, const std::vector<const char*>& codes) {
    return codes[static_cast<size_t>(random.Int(0, static_cast<int>(codes.size()) - 1))];
}

std::string WithDigit(const std::string& field) { return field + ZoneCheckDigit(field); }

std::vector<std::string> CardZone(Random& random) {
    const std::string code = Code(random, {"I<", "ID", "IR", "IP", "AC", "A<", "C<", "IT"});
    std::string number = Number(random, 9), optional1;
    // With number "123456789" and rest "25" the digit over all eleven characters is 6 (sum 176),
    // so the optional data starts "256" and is filled to 15, while '<' stands where the number's
    // own digit would be.
    if (number.size() == 9 && random.Chance(0.1)) {  // a number longer than 9: its rest and its digit in the optional data
        const std::string rest = Digits(random, random.Int(1, 3));
        const std::string whole = number + rest;
        optional1 = Filled(rest + ZoneCheckDigit(whole), 15);
        number = number.substr(0, 9) + "<";
    } else {
        number = WithDigit(Filled(number, 9));
        optional1 = Optional(random, 15);
    }
    const std::string line1 = code + Country(random) + number + optional1;
    // Line 2's fields are drawn from its last to its first (see TwoLineZone).
    const std::string optional2 = Optional(random, 11), nationality = Country(random), expiry = WithDigit(Date(random));
    const char sex = Sex(random);
    const std::string birth = WithDigit(Date(random));
    std::string line2 = birth + sex + expiry + nationality + optional2;
    line2 += ZoneCheckDigit(line1.substr(5) + line2.substr(0, 7) + line2.substr(8, 7) + line2.substr(18, 11));
    return {line1, line2, Names(random, 30)};
}

std::vector<std::string> TwoLineZone(Random& random, const Layout& layout) {
    // MRV-A is 44 long as well, so visa has to be tested before wide wherever both matter.
    const bool visa = layout.kind[0] == 'M', wide = layout.length == 44;
    const std::string code = visa ? Code(random, {"V<", "VD", "VS"})
                                  : (wide ? Code(random, {"P<", "PD", "PO", "PS", "PC", "PM"})
                                          : Code(random, {"I<", "ID", "IR", "IP", "AC"}));
    // Each line's fields are drawn from its last to its first: every draw in a statement of its
    // own, so that no compiler's order of evaluating an expression's operands moves a draw (the
    // order is the one the captures were first made in).
    const std::string names = Names(random, static_cast<size_t>(layout.length - 5));
    const std::string line1 = code + Country(random) + names;
    const std::string expiry = WithDigit(Date(random));
    const char sex = Sex(random);
    const std::string birth = WithDigit(Date(random)), nationality = Country(random);
    const std::string number = WithDigit(Filled(Number(random, 9), 9));
    std::string line2 = number + nationality + birth + sex + expiry;  // 28 characters
    // Visas have no closing check digit: optional data fills the line, 16 characters for MRV-A and
    // 8 for MRV-B.
    if (visa) return {line1, line2 + Optional(random, layout.length - 28)};
    if (wide) {
        const std::string personal = Optional(random, 14);
        // An empty personal number gets '<' or '0' with equal chance, and ZoneChecksAgree takes
        // both. The extra draw happens just for the empty one.
        line2 += personal + (personal == std::string(14, '<') && random.Chance(0.5) ? '<' : ZoneCheckDigit(personal));
    } else {
        line2 += Optional(random, 7);
    }
    // Leaves out nationality (10 to 12) and sex (20). For TD3 the span from 21 includes the
    // personal number's check character, so that must be appended first.
    line2 += ZoneCheckDigit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21));
    return {line1, line2};
}

}  // namespace

std::vector<std::string> RandomZone(Random& random, const Layout& layout) {
    return layout.lines == 3 ? CardZone(random) : TwoLineZone(random, layout);
}

bool ZoneChecksAgree(const Layout& layout, const std::vector<std::string>& lines) {
    // The shape is settled first because the fixed indexes and substr calls below rely on
    // full-length lines.
    if (static_cast<int>(lines.size()) != layout.lines) return false;
    for (const std::string& line : lines)
        if (static_cast<int>(line.size()) != layout.length) return false;
    auto agrees = [](const std::string& field, char check) { return ZoneCheckDigit(field) == check; };
    const std::string& l1 = lines[0];
    const std::string& l2 = lines[1];
    if (layout.lines == 3) {
        bool number = agrees(l1.substr(5, 9), l1[14]);
        if (l1[14] == '<' && l1[15] >= '0' && l1[15] <= '9') {  // a long number continued in the optional data
            // In the "256<" example end is 18: the continuation is "25" and the check digit the
            // '6' at 17. Without a filler the run goes to the line's end. A lone digit gives end
            // 16 and fails, having no continuation before it.
            const size_t end = std::min(l1.find('<', 15), l1.size());
            number = end > 16 && agrees(l1.substr(5, 9) + l1.substr(15, end - 16), l1[end - 1]);
        }
        return number && agrees(l2.substr(0, 6), l2[6]) && agrees(l2.substr(8, 6), l2[14]) &&
               agrees(l1.substr(5) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11), l2[29]);
    }
    if (!agrees(l2.substr(0, 9), l2[9]) || !agrees(l2.substr(13, 6), l2[19]) || !agrees(l2.substr(21, 6), l2[27])) return false;
    if (layout.kind[0] == 'M') return true;  // visas check no more
    const size_t last = static_cast<size_t>(layout.length - 1);
    if (layout.length == 44) {
        const std::string personal = l2.substr(28, 14);
        if (!agrees(personal, l2[42]) && !(l2[42] == '<' && personal == std::string(14, '<'))) return false;
    }
    // Stops short of the last character, which is the digit being compared; TwoLineZone computed
    // it before appending it.
    return agrees(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, last - 21), l2[last]);
}

namespace {

// The characters a layout's check digits cover (line, first, end), the check digits included.
struct Covered {
    // Lines and positions count from 0, and end is one past the last character covered.
    int line, first, end;
};
// The gaps are nationality and sex, and for TD1 also the document code, issuing state and name
// line. A visa's range stops at 28, as its optional data has no check.
std::vector<Covered> CoveredBy(const std::string& kind) {
    if (kind == "TD3") return {{1, 0, 10}, {1, 13, 20}, {1, 21, 44}};
    if (kind == "TD2") return {{1, 0, 10}, {1, 13, 20}, {1, 21, 36}};
    if (kind == "TD1") return {{0, 5, 30}, {1, 0, 7}, {1, 8, 15}, {1, 18, 30}};
    return {{1, 0, 10}, {1, 13, 20}, {1, 21, 28}};  // visas
}

}  // namespace

// Agreement alone proves little, since values count modulo 10: 'A' (10) or 'K' (20) read for '0'
// passes. A reading that differs just in uncovered places, such as the names, gives false. The
// printed zone's shape is not tested here, so the caller must pass one of this layout.
bool AgreeingButWrong(const Layout& layout, const std::string& read, const std::vector<std::string>& printed) {
    if (read.size() != static_cast<size_t>(layout.lines * layout.length)) return false;
    std::vector<std::string> lines;
    for (int i = 0; i < layout.lines; ++i) lines.push_back(read.substr(static_cast<size_t>(i * layout.length), static_cast<size_t>(layout.length)));
    if (lines == printed || !ZoneChecksAgree(layout, lines)) return false;
    for (const Covered& c : CoveredBy(layout.kind))
        if (lines[static_cast<size_t>(c.line)].compare(static_cast<size_t>(c.first), static_cast<size_t>(c.end - c.first),
                                                       printed[static_cast<size_t>(c.line)], static_cast<size_t>(c.first),
                                                       static_cast<size_t>(c.end - c.first)) != 0)
            return true;
    return false;
}

}  // namespace capture
