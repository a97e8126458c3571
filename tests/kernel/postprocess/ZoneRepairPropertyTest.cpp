// The zone repairs' one rule, over generated zones of every layout (two lines of 44 for passports
// and visas, two of 36 for cards and visas, three of 30 for cards), put through the whole chain the
// post-processing runs (ModifyPPMRZ, ModifyVSMRZ or ModifyTD1MRZ, then SettleCountryCodes):
// - a zone read right comes back as read, whatever seconds the recogniser offered and however near;
// - a zone with one character the check digits cover misread surely never comes back agreeing on
//   anything but the printed zone;
// - a number printed failing, with a 0 or 1 beside its letters whose O or I would make it agree,
//   comes back failing, as printed;
// - a void zone (unknown parts of its dates, letters in its number, failing check digits) comes
//   back as printed;
// - a number printed with two O's at weights 7 and 3 (whose change to 0's cancels in the checks)
//   and 0's, its O's read O and its 0's either way, each about as well as the other, never comes
//   back agreeing on anything but the printed zone;
// - under a shade's edge through a line (some of its boxes taller), a zone read right comes back
//   as read, and a zone misread surely never comes back agreeing on another zone;
// - a line shifted one place by a mark before its first glyph read as a character never comes
//   back agreeing on another zone (where its dates read as digits).
// Numbers and optional data are random capitals, digits and fillers, as issuing states print them;
// the names hold K's, A's and U's.  Each zone's boxes are sharp or blurred as rendered glyphs give
// them (RandomLook: a blurred K's box as short as a filler's), the blur the same along the zone or
// changing along it as under a focus gradient.  Deterministic (fixed seeds); 26,000 zones in all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MrzZones.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/postprocess/MRZ.h"

using testsupport::OcrText;
using testsupport::RandomZoneChars;
using testsupport::ReferenceDigit;

namespace {

enum class Layout { TD3, MRVA, TD2, MRVB, TD1 };
constexpr Layout kLayouts[] = {Layout::TD3, Layout::MRVA, Layout::TD2, Layout::MRVB, Layout::TD1};
const char* Name(Layout layout) {
    static const char* const kNames[] = {"TD3", "MRV-A", "TD2", "MRV-B", "TD1"};
    return kNames[static_cast<int>(layout)];
}
bool Long(Layout layout) { return layout == Layout::TD3 || layout == Layout::MRVA; }

char Digit(const std::string& field) { return static_cast<char>('0' + ReferenceDigit(field)); }

// A span of a zone: line, first position, end (one past the last).
struct Span {
    int line, first, end;
    bool Holds(int l, int p) const { return l == line && p >= first && p < end; }
};

// A check of a layout: the spans it weighs and the position of its check character.
struct Check {
    std::vector<Span> data;
    int line, at;
    bool fillerIsZero;  // an empty field's check character may be a filler (a passport's personal number)
};

std::vector<Check> MakeChecks(Layout layout) {
    switch (layout) {
        case Layout::TD3:
            return {{{{1, 0, 9}}, 1, 9, false},
                    {{{1, 13, 19}}, 1, 19, false},
                    {{{1, 21, 27}}, 1, 27, false},
                    {{{1, 28, 42}}, 1, 42, true},
                    {{{1, 0, 10}, {1, 13, 20}, {1, 21, 43}}, 1, 43, false}};
        case Layout::MRVA:
        case Layout::MRVB:
            return {{{{1, 0, 9}}, 1, 9, false}, {{{1, 13, 19}}, 1, 19, false}, {{{1, 21, 27}}, 1, 27, false}};
        case Layout::TD2:
            return {{{{1, 0, 9}}, 1, 9, false},
                    {{{1, 13, 19}}, 1, 19, false},
                    {{{1, 21, 27}}, 1, 27, false},
                    {{{1, 0, 10}, {1, 13, 20}, {1, 21, 35}}, 1, 35, false}};
        case Layout::TD1:
            return {{{{0, 5, 14}}, 0, 14, false},
                    {{{1, 0, 6}}, 1, 6, false},
                    {{{1, 8, 14}}, 1, 14, false},
                    {{{0, 5, 30}, {1, 0, 7}, {1, 8, 15}, {1, 18, 29}}, 1, 29, false}};
    }
    return {};
}

const std::vector<Check>& Checks(Layout layout) {
    static const std::vector<Check> kChecks[] = {MakeChecks(Layout::TD3), MakeChecks(Layout::MRVA), MakeChecks(Layout::TD2),
                                                 MakeChecks(Layout::MRVB), MakeChecks(Layout::TD1)};
    return kChecks[static_cast<int>(layout)];
}

std::string Data(const std::vector<std::string>& zone, const Check& check) {
    std::string data;
    for (const Span& s : check.data) data += zone[s.line].substr(s.first, s.end - s.first);
    return data;
}

bool Agrees(const std::vector<std::string>& zone, const Check& check) {
    const char digit = Digit(Data(zone, check)), read = zone[check.line][check.at];
    return read == digit || (check.fillerIsZero && read == '<' && digit == '0');
}

bool AllAgree(Layout layout, const std::vector<std::string>& zone) {
    for (const Check& c : Checks(layout))
        if (!Agrees(zone, c)) return false;
    return true;
}

// Whether the zone's dates hold digits and fillers only, as a date prints (a reading with a
// letter in a date is handed over by no road, whatever its check digits say).
bool DatesInDigits(Layout layout, const std::vector<std::string>& zone) {
    const int first[2] = {Layout::TD1 == layout ? 0 : 13, Layout::TD1 == layout ? 8 : 21};
    for (int start : first)
        for (int p = start; p < start + 6; ++p) {
            const char c = zone[1][static_cast<size_t>(p)];
            if (c != '<' && (c < '0' || c > '9')) return false;
        }
    return true;
}

// Whether a check digit covers (line, p): it is in a check's data or is its check character.
bool Covered(Layout layout, int l, int p) {
    for (const Check& c : Checks(layout)) {
        if (c.line == l && c.at == p) return true;
        for (const Span& s : c.data)
            if (s.Holds(l, p)) return true;
    }
    return false;
}

// The characters of the check that first holds (line, p) and has a check digit of its own (the
// field with its digit); for a character only a composite covers, every character that composite
// covers.
bool SameField(Layout layout, int line, int at, int l, int p) {
    const std::vector<Check>& checks = Checks(layout);
    for (size_t k = 0; k < checks.size(); ++k) {
        const Check& c = checks[k];
        const bool own = c.line == line && c.at == at;
        bool holds = own;
        for (const Span& s : c.data) holds |= s.Holds(line, at);
        if (!holds) continue;
        if (c.data.size() > 1 && k + 1 == checks.size()) return Covered(layout, l, p);  // a composite
        bool other = c.line == l && c.at == p;
        for (const Span& s : c.data) other |= s.Holds(l, p);
        return other;
    }
    return false;
}

void SetCheckDigits(Layout layout, std::vector<std::string>& zone) {
    for (const Check& c : Checks(layout)) zone[c.line][c.at] = Digit(Data(zone, c));
}

const char* const kCountries[] = {"UTO", "CHN", "FRA", "ISL", "CAN", "JPN", "RUS", "ESP",
                                  "THA", "D<<", "CZE", "USA", "NLD", "GBR", "IRN", "LBN"};

// A number or optional data as states print them: digits; letters and digits mixed (letters among
// digits, as French, German and Dutch numbers print them); a short one padded with fillers; any
// zone characters.
std::string RandomField(std::mt19937& random, int length) {
    const int kind = static_cast<int>(random() % 5);
    if (kind == 0) return RandomZoneChars(random, length, true);
    if (kind == 1) return std::string(static_cast<size_t>(length), '<');
    std::string out;
    for (int i = 0; i < length; ++i) {
        const bool letter = random() % (kind == 2 ? 4 : 2) == 0;
        const char c = letter ? static_cast<char>('A' + random() % 26) : static_cast<char>('0' + random() % 10);
        out += c;
    }
    if (kind == 3) {
        const int filled = 1 + static_cast<int>(random() % static_cast<unsigned>(length));
        for (int i = filled; i < length; ++i) out[static_cast<size_t>(i)] = '<';
    }
    if (kind == 4) out = RandomZoneChars(random, length);
    return out;
}

std::string RandomDate(std::mt19937& random) {
    // Drawn one by one: the order a compiler evaluates call arguments in is its own.
    const int day = static_cast<int>(1 + random() % 28), month = static_cast<int>(1 + random() % 12);
    const int year = static_cast<int>(random() % 100);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", year, month, day);
    return date;
}

// A zone printed with right check digits.
std::vector<std::string> RandomZone(std::mt19937& random, Layout layout) {
    const std::string country = kCountries[random() % (sizeof kCountries / sizeof *kCountries)];
    const std::string nationality = random() % 4 ? country : kCountries[random() % (sizeof kCountries / sizeof *kCountries)];
    // Names holding the K's, A's and U's the checks weigh as fillers (no check digit covers names).
    const char* const kNames[] = {"SPECIMEN<<ANNA<MARIA", "ERIKSSON<<KARL<KENNETH", "KUKK<<AKU<UKKO", "OKAFOR<<KUNLE"};
    const std::string names = kNames[random() % 4];
    const std::string sex(1, "MFX<"[random() % 4]);
    const std::string number = RandomField(random, 9), birth = RandomDate(random), expiry = RandomDate(random);
    std::vector<std::string> zone;
    if (layout == Layout::TD1) {
        std::string line1 = "I<" + country + number + "0" + RandomField(random, 15);
        std::string line2 = birth + "0" + sex + expiry + "0" + nationality + RandomField(random, 11) + "0";
        std::string line3 = names + std::string(30 - names.size(), '<');
        zone = {line1, line2, line3};
    } else {
        const size_t width = Long(layout) ? 44 : 36;
        const char code = layout == Layout::MRVA || layout == Layout::MRVB ? 'V' : layout == Layout::TD3 ? 'P' : 'I';
        std::string line1 = std::string(1, code) + "<" + country + names;
        line1 += std::string(width - line1.size(), '<');
        std::string line2 = number + "0" + nationality + birth + "0" + sex + expiry + "0";
        if (layout == Layout::TD3) line2 += RandomField(random, 14) + "00";
        if (layout == Layout::MRVA) line2 += RandomField(random, 16);
        if (layout == Layout::TD2) line2 += RandomField(random, 7) + "0";
        if (layout == Layout::MRVB) line2 += RandomField(random, 8);
        zone = {line1, line2};
    }
    SetCheckDigits(layout, zone);
    return zone;
}

// The character a recogniser takes for c, or offers beside it: a look-alike (three times in four
// where c has one) or any other zone character.
char Rival(std::mt19937& random, char c) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
    struct LookAlikes {
        char of[128][8] = {};
        unsigned count[128] = {};
        LookAlikes() {
            for (const char* pair : {"0O", "0D", "0Q", "1I", "17", "1L", "5S", "8B", "2Z", "6G", "4A", "C<", "K<", "EF",
                                     "UL", "MN", "MH", "CG", "PR", "VY"})
                for (int k = 0; k < 2; ++k) {
                    const unsigned char from = static_cast<unsigned char>(pair[k]);
                    of[from][count[from]++] = pair[1 - k];
                }
        }
    };
    static const LookAlikes kLookAlikes;
    const unsigned char u = static_cast<unsigned char>(c);
    const unsigned count = u < 128 ? kLookAlikes.count[u] : 0;
    const unsigned draw = static_cast<unsigned>(random());
    if (count > 0 && draw % 4 != 0) return kLookAlikes.of[u][(draw / 4) % count];
    const char other = kChars[(draw / 4) % 36];
    return other == c ? kChars[36] == c ? '0' : kChars[36] : other;
}

// How near a character's seconds stand: all beyond the uncertainty margin (a fifth of the
// distance), or the first within it.
enum class Doubt { None, Near };

// One character read as `as` at a distance of 200 to 400, four seconds (rivals of `printed`)
// offered behind it, the first within a fifth of its distance where `doubt` is Near.
void Read(std::mt19937& random, _OCR_RESULT& r, char printed, char as, Doubt doubt) {
    const int best = 200 + static_cast<int>(random() % 200);
    r.wCandidate[0] = static_cast<uint16_t>(as);
    r.wDistance[0] = static_cast<uint16_t>(best);
    int next = best + best / 3 + static_cast<int>(random() % 60);
    for (int k = 1; k < 10; ++k, next += 25) {
        char c = 0;
        if (k <= 4) {
            c = Rival(random, printed);
            if (c == as || c == printed) c = Rival(random, as);
            if (c == as || c == printed) c = 0;
        }
        r.wCandidate[k] = static_cast<uint16_t>(c);
        r.wDistance[k] = static_cast<uint16_t>(c ? next : 0);
    }
    if (doubt == Doubt::Near && r.wCandidate[1] != 0)
        r.wDistance[1] = static_cast<uint16_t>(best + best * static_cast<int>(random() % 20) / 100);
}

using Lines = std::vector<std::vector<_OCR_RESULT>>;

// The boxes a zone's characters stand in, as rendered OCR-B gives them at a glyph height of 30:
// sharp, every glyph 30 high and a filler two thirds of it; or under a blur of 1 to 2.5 pixels at
// a pitch of 10 to 14, the glyphs 29 to 31, a filler about two thirds, and a K, whose arms and
// stem's foot fade, and an A, whose apex fades, at one share of the glyphs' height for the zone
// (65 to 85 %), a pixel either way; or under a focus gradient, one in three of the blurred looks,
// the blur falling along the lines from that at one end to none at the other, a K's and an A's
// share rising with it from the zone's share to the whole height, and a round glyph's (an O, a 0,
// a C, a G, an S), whose arcs a blur spreads, a pixel taller at the blurred end.  Boxes are
// centred on the line.
struct Look {
    bool blurred = false;
    double kShare = 1;
    bool gradient = false, blurredFirst = false;
};
Look RandomLook(std::mt19937& random) {
    Look look;
    look.blurred = random() % 3 != 0;
    if (!look.blurred) return look;
    look.kShare = 0.65 + 0.2 * static_cast<double>(random() % 1001) / 1000;
    look.gradient = random() % 3 == 0;
    look.blurredFirst = random() % 2 == 0;
    return look;
}
// The box height of `printed` at place p of a line of n.
int BoxHeight(std::mt19937& random, const Look& look, char printed, size_t p, size_t n) {
    if (!look.blurred) return printed == '<' ? 20 : 30;
    const int jitter = static_cast<int>(random() % 3) - 1;
    if (printed == '<') return 20 + jitter;
    // How much of the zone's blur stands at p: all of it, or under a gradient its share there.
    double blur = 1;
    if (look.gradient && n > 1) {
        blur = static_cast<double>(p) / static_cast<double>(n - 1);
        if (look.blurredFirst) blur = 1 - blur;
    }
    if (printed == 'K' || printed == 'A') return static_cast<int>(30 * (1 - blur * (1 - look.kShare)) + 0.5) + jitter;
    if (look.gradient && std::strchr("O0CGS", printed) != nullptr) return 30 + static_cast<int>(blur + 0.5) + jitter;
    return 30 + jitter;
}

// The zone read right into `lines` (its vectors reused from zone to zone): every character as
// printed in a box of the zone's look (RandomLook) beside the next, one in three with a second
// within the margin where `near(line, p)` allows it.
template <typename Near>
Lines& ReadRight(std::mt19937& random, const std::vector<std::string>& zone, Near near, Lines& lines) {
    lines.resize(zone.size());
    const Look look = RandomLook(random);
    for (size_t l = 0; l < zone.size(); ++l) {
        std::vector<_OCR_RESULT>& line = lines[l];
        line.resize(zone[l].size());
        for (size_t p = 0; p < line.size(); ++p) {
            const char printed = zone[l][p];
            const int x = 28 * static_cast<int>(p), y = 40 * static_cast<int>(l);
            const int height = BoxHeight(random, look, printed, p, line.size()), top = y + (30 - height) / 2;
            line[p].rcChar = {x, top, x + 20, top + height};
            const bool doubt = random() % 3 == 0 && near(static_cast<int>(l), static_cast<int>(p));
            Read(random, line[p], printed, printed, doubt ? Doubt::Near : Doubt::None);
        }
    }
    return lines;
}

std::vector<std::string> Texts(const Lines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        const std::wstring text = OcrText(line);
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

void Repair(Layout layout, Lines& lines) {
    libRURuzuKernal::CMRZ mrz;
    if (Long(layout)) mrz.ModifyPPMRZ(lines[0], lines[1], layout == Layout::MRVA);
    else if (layout == Layout::TD1) libRURuzuKernal::mrz::ModifyTD1MRZ(lines[0], lines[1]);
    else mrz.ModifyVSMRZ(lines[0], lines[1], false);
    libRURuzuKernal::mrz::SettleCountryCodes(lines[0], lines[1]);
}

std::string Shown(Layout layout, int n, const std::vector<std::string>& printed, const std::vector<std::string>& read,
                  const std::vector<std::string>& repaired) {
    std::string shown = std::string(Name(layout)) + " zone " + std::to_string(n);
    const char* const rows[] = {"\n printed  ", "\n read     ", "\n repaired "};
    const std::vector<std::string>* texts[] = {&printed, &read, &repaired};
    for (int k = 0; k < 3; ++k) {
        shown += rows[k];
        for (size_t l = 0; l < 2 && l < texts[k]->size(); ++l) shown += (*texts[k])[l] + " ";
    }
    return shown;
}

// The covered characters of `got` that differ from `printed`, as "line:position" (empty when none).
std::string CoveredChanges(Layout layout, const std::vector<std::string>& printed, const std::vector<std::string>& got) {
    std::string changes;
    for (int l = 0; l < 2; ++l)
        for (int p = 0; p < static_cast<int>(printed[l].size()); ++p)
            if (Covered(layout, l, p) && (p >= static_cast<int>(got[l].size()) || got[l][p] != printed[l][p]))
                changes += std::to_string(l) + ":" + std::to_string(p) + " ";
    return changes;
}

// A shade's edge through a line: the page darker under (or over) a level line about half way up
// the glyphs, from one place of the line to another.  Where the edge joins a glyph's ink its box
// reaches on to the shaded band's edge (2 to 6 pixels further down, or up); elsewhere the box is
// as the glyph's look gives it.  Drawn once a zone (line, places, side).
struct Shade {
    int line = 0, from = 0, to = 0;
    bool below = true;
};
Shade RandomShade(std::mt19937& random, const std::vector<std::string>& zone) {
    Shade shade;
    shade.line = static_cast<int>(random() % zone.size());
    const int length = static_cast<int>(zone[static_cast<size_t>(shade.line)].size());
    shade.from = static_cast<int>(random() % static_cast<unsigned>(length));
    shade.to = shade.from + 8 + static_cast<int>(random() % static_cast<unsigned>(length));
    shade.below = random() % 2 == 0;
    return shade;
}
void ShadeBoxes(std::mt19937& random, const Shade& shade, Lines& lines) {
    std::vector<_OCR_RESULT>& line = lines[static_cast<size_t>(shade.line)];
    const int grow = 2 + static_cast<int>(random() % 5);
    for (int p = shade.from; p < shade.to && p < static_cast<int>(line.size()); ++p) {
        if (shade.below) line[static_cast<size_t>(p)].rcChar.bottom += grow;
        else line[static_cast<size_t>(p)].rcChar.top -= grow;
    }
}

// Zones a layout: read right, misread surely, a number printed failing, a void zone.
constexpr int kReadRight = 1200, kMisread = 1600, kFailingNumber = 800, kVoid = 400, kOPairs = 400;
constexpr int kShaded = 400, kMarked = 400;

}  // namespace

// (a) Read right, with seconds within and beyond the margin anywhere: every check digit agrees as
// read, so nothing the check digits cover changes, and nothing else does either (the zone is
// printed clean).
TEST(ZoneRepairRule, AZoneReadRightComesBackAsRead) {
    std::mt19937 random(119);
    Lines lines;
    for (Layout layout : kLayouts) {
        int failures = 0;
        for (int n = 0; n < kReadRight; ++n) {
            const std::vector<std::string> zone = RandomZone(random, layout);
            ReadRight(random, zone, [](int, int) { return true; }, lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (repaired == zone || ++failures > 5) continue;
            ADD_FAILURE() << Shown(layout, n, zone, zone, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}

// (b) One character the check digits cover read surely as another (the printed one offered beyond
// the margin, or not at all); seconds within the margin only where they leave the misread to be
// found (outside the misread's own field).  Whatever the repairs change, an agreeing zone is the
// printed one.
TEST(ZoneRepairRule, AZoneMisreadSurelyNeverComesBackAgreeingOnAnotherZone) {
    std::mt19937 random(1119);
    Lines lines;
    for (Layout layout : kLayouts) {
        int failures = 0, restored = 0, failing = 0;
        for (int n = 0; n < kMisread; ++n) {
            const std::vector<std::string> zone = RandomZone(random, layout);
            int line = 0, at = 0;
            do {
                line = static_cast<int>(random() % 2);
                at = static_cast<int>(random() % zone[static_cast<size_t>(line)].size());
            } while (!Covered(layout, line, at));
            const char printed = zone[static_cast<size_t>(line)][static_cast<size_t>(at)];
            char as = printed;
            while (as == printed) as = random() % 3 ? Rival(random, printed) : RandomZoneChars(random, 1)[0];
            ReadRight(random, zone, [&](int l, int p) { return !SameField(layout, line, at, l, p); }, lines);
            _OCR_RESULT& r = lines[static_cast<size_t>(line)][static_cast<size_t>(at)];
            Read(random, r, printed, as, Doubt::None);
            const int offered = static_cast<int>(random() % 6);  // 5: not offered
            const char neither = printed != 'X' && as != 'X' ? 'X' : printed != 'Y' && as != 'Y' ? 'Y' : 'W';
            for (int k = 1; k < 10; ++k)
                if (r.wCandidate[k] == static_cast<uint16_t>(printed)) r.wCandidate[k] = static_cast<uint16_t>(neither);
            if (offered >= 1 && offered <= 4) r.wCandidate[offered] = static_cast<uint16_t>(printed);
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (!AllAgree(layout, repaired)) {
                ++failing;
                continue;
            }
            const std::string changes = CoveredChanges(layout, zone, repaired);
            if (changes.empty()) {
                ++restored;
                continue;
            }
            if (AllAgree(layout, read) && CoveredChanges(layout, read, repaired).empty()) continue;  // no check sees it
            if (++failures <= 5) ADD_FAILURE() << Shown(layout, n, zone, read, repaired) << "\n covered changes " << changes;
        }
        EXPECT_EQ(failures, 0) << Name(layout);
        EXPECT_GT(restored, kMisread / 20) << Name(layout) << ": misreads the checks settle come back as printed";
        EXPECT_GT(failing, kMisread / 4) << Name(layout);
    }
}

// (c) A number printed failing: a 0 or 1 beside its letters (or at its edge), the number's check
// digit (and the composite) computed for an O or I in its place.  Read with that O or I offered
// within the margin, the zone comes back failing, as printed.  (Where the issuing state prints
// letters at that place of its numbers, France's third and fourth, the 0 is a misread O: those
// states are left out here.)
TEST(ZoneRepairRule, ANumberPrintedFailingWithAZeroOrOneBesideLettersComesBackFailing) {
    std::mt19937 random(2119);
    Lines lines;
    for (Layout layout : kLayouts) {
        const int line = layout == Layout::TD1 ? 0 : 1, first = layout == Layout::TD1 ? 5 : 0;
        int failures = 0;
        for (int n = 0; n < kFailingNumber; ++n) {
            std::vector<std::string> zone;
            std::string state;
            do {
                zone = RandomZone(random, layout);
                state = zone[0].substr(2, 3);
            } while (state == "FRA" || state == "CAN" || state == "JPN" || state == "THA" || state == "ISL");
            std::string number;
            for (int k = 0; k < 9; ++k)
                number += random() % 3 ? static_cast<char>('0' + random() % 10) : static_cast<char>('A' + random() % 26);
            const int p = static_cast<int>(random() % 9);
            const char digit = random() % 2 ? '0' : '1';
            number[static_cast<size_t>(p)] = digit;
            number[static_cast<size_t>(p == 8 || (p > 0 && random() % 2) ? p - 1 : p + 1)] = static_cast<char>('A' + random() % 26);
            std::vector<std::string> agreeing = zone;
            agreeing[static_cast<size_t>(line)].replace(static_cast<size_t>(first), 9, number);
            agreeing[static_cast<size_t>(line)][static_cast<size_t>(first + p)] = digit == '0' ? 'O' : 'I';
            SetCheckDigits(layout, agreeing);
            zone = agreeing;
            zone[static_cast<size_t>(line)][static_cast<size_t>(first + p)] = digit;
            ASSERT_FALSE(AllAgree(layout, zone));
            ReadRight(random, zone, [&](int l, int q) { return !(l == line && q >= first && q <= first + 9); }, lines);
            _OCR_RESULT& r = lines[static_cast<size_t>(line)][static_cast<size_t>(first + p)];
            r.wCandidate[1] = static_cast<uint16_t>(digit == '0' ? 'O' : 'I');
            r.wDistance[1] = static_cast<uint16_t>(r.wDistance[0] + r.wDistance[0] / 10);
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (CoveredChanges(layout, zone, repaired).empty() && !AllAgree(layout, repaired)) continue;
            if (++failures <= 5) ADD_FAILURE() << Shown(layout, n, zone, read, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}

// (d) A void zone: its dates' unknown parts printed as fillers (74<<<<, 7401<<), letters in its
// number, its number's, a date's and the composite's check digits failing.  Read right, with
// seconds within the margin outside the failing fields, it comes back as printed.
TEST(ZoneRepairRule, AVoidZoneWithUnknownDatePartsComesBackAsPrinted) {
    std::mt19937 random(3119);
    Lines lines;
    const char* const unknown[] = {"74<<<<", "7401<<", "<<<<<<", "6912<<"};
    for (Layout layout : kLayouts) {
        const int line = layout == Layout::TD1 ? 0 : 1, first = layout == Layout::TD1 ? 5 : 0;
        const int birth = layout == Layout::TD1 ? 0 : 13;
        int failures = 0;
        for (int n = 0; n < kVoid; ++n) {
            std::vector<std::string> zone = RandomZone(random, layout);
            std::string number = RandomField(random, 9);
            number[static_cast<size_t>(random() % 9)] = static_cast<char>('A' + random() % 26);
            zone[static_cast<size_t>(line)].replace(static_cast<size_t>(first), 9, number);
            zone[1].replace(static_cast<size_t>(birth), 6, unknown[random() % 4]);
            SetCheckDigits(layout, zone);
            for (const Check& c : Checks(layout)) {
                const bool spoil = c.line == line && c.at == first + 9 ? true : random() % 2 == 0;
                if (spoil) zone[static_cast<size_t>(c.line)][static_cast<size_t>(c.at)] = static_cast<char>('0' + (ReferenceDigit(Data(zone, c)) + 1 + random() % 9) % 10);
            }
            const std::vector<Check>& checks = Checks(layout);
            const auto inFailing = [&](int l, int p) {
                for (const Check& c : checks) {
                    if (Agrees(zone, c)) continue;
                    if (c.line == l && c.at == p) return true;
                    for (const Span& s : c.data)
                        if (s.Holds(l, p)) return true;
                }
                return false;
            };
            ReadRight(random, zone, [&](int l, int p) { return !inFailing(l, p); }, lines);
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (CoveredChanges(layout, zone, repaired).empty()) continue;
            if (++failures <= 5) ADD_FAILURE() << Shown(layout, n, zone, read, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}

// (e) A number printed with two O's at weights 7 and 3 (two 0's in their places weigh the same in
// every check) and two 0's, the rest digits; each of its O's and 0's read as printed or as the
// other, with the other offered within the margin.  The checks cannot tell the O pair from 0's:
// whatever the repairs change, an agreeing zone is the printed one, unless it agreed as read and
// nothing the checks cover changed.
TEST(ZoneRepairRule, OPairsAtCancellingWeightsAreNotTakenForZeros) {
    std::mt19937 random(4119);
    Lines lines;
    for (Layout layout : kLayouts) {
        const int line = layout == Layout::TD1 ? 0 : 1, first = layout == Layout::TD1 ? 5 : 0;
        int failures = 0;
        for (int n = 0; n < kOPairs; ++n) {
            std::vector<std::string> zone = RandomZone(random, layout);
            std::string number;
            for (int k = 0; k < 9; ++k) number += static_cast<char>('1' + random() % 9);
            const int seven = 3 * static_cast<int>(random() % 3), three = 3 * static_cast<int>(random() % 3) + 1;
            number[static_cast<size_t>(seven)] = number[static_cast<size_t>(three)] = 'O';
            for (int zeros = 0; zeros < 2;) {
                const size_t p = random() % 9;
                if (number[p] != 'O' && number[p] != '0') number[p] = '0', ++zeros;
            }
            zone[static_cast<size_t>(line)].replace(static_cast<size_t>(first), 9, number);
            SetCheckDigits(layout, zone);
            ReadRight(random, zone, [&](int l, int q) { return !(l == line && q >= first && q <= first + 9); }, lines);
            for (int k = 0; k < 9; ++k) {
                const char printed = number[static_cast<size_t>(k)];
                if (printed != 'O' && printed != '0') continue;
                const char other = printed == 'O' ? '0' : 'O';
                _OCR_RESULT& r = lines[static_cast<size_t>(line)][static_cast<size_t>(first + k)];
                if (printed == '0' && random() % 2) r.wCandidate[0] = static_cast<uint16_t>(other);
                r.wCandidate[1] = static_cast<uint16_t>(r.wCandidate[0] == 'O' ? '0' : 'O');
                r.wDistance[1] = static_cast<uint16_t>(r.wDistance[0] + r.wDistance[0] / 10);
            }
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (!AllAgree(layout, repaired) || CoveredChanges(layout, zone, repaired).empty()) continue;
            if (AllAgree(layout, read) && CoveredChanges(layout, read, repaired).empty()) continue;  // no check sees it
            if (++failures <= 5) ADD_FAILURE() << Shown(layout, n, zone, read, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}

// (f) A shade's edge through a line (Shade): a zone read right comes back as read, names
// included; and one character the check digits cover read surely as another (seconds within the
// margin only outside its field, as in (b)) never makes the repairs hand back another zone
// agreeing.
TEST(ZoneRepairRule, AShadesEdgeThroughALineChangesNothingReadRight) {
    std::mt19937 random(5119);
    Lines lines;
    for (Layout layout : kLayouts) {
        int failures = 0;
        for (int n = 0; n < kShaded; ++n) {
            const std::vector<std::string> zone = RandomZone(random, layout);
            const bool misread = random() % 2 == 0;
            int line = 0, at = 0;
            do {
                line = static_cast<int>(random() % 2);
                at = static_cast<int>(random() % zone[static_cast<size_t>(line)].size());
            } while (!Covered(layout, line, at));
            ReadRight(random, zone, [&](int l, int p) { return !misread || !SameField(layout, line, at, l, p); }, lines);
            ShadeBoxes(random, RandomShade(random, zone), lines);
            if (misread) {
                const char printed = zone[static_cast<size_t>(line)][static_cast<size_t>(at)];
                _OCR_RESULT& r = lines[static_cast<size_t>(line)][static_cast<size_t>(at)];
                Read(random, r, printed, Rival(random, printed), Doubt::None);
                for (int k = 1; k < 10; ++k)
                    if (r.wCandidate[k] == static_cast<uint16_t>(printed)) r.wCandidate[k] = 0, r.wDistance[k] = 0;
            }
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            const bool holds = misread ? !AllAgree(layout, repaired) || CoveredChanges(layout, zone, repaired).empty() ||
                                             (AllAgree(layout, read) && CoveredChanges(layout, read, repaired).empty())
                                       : repaired == zone;
            if (holds || ++failures > 5) continue;
            ADD_FAILURE() << Shown(layout, n, zone, read, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}

// (g) A mark before a line's first glyph taken as a character: the line comes to the repairs
// shifted one place (the mark read I, 1, L, J, Z or 7 in a narrow box just before the first
// glyph, the line's last character lost).  Whatever the repairs change, a zone that agrees and
// prints its dates in digits (one a road could hand over) is the printed one, unless it agreed as
// read and nothing the checks cover changed.  (A shifted line is many misreads: its checks agree
// by chance one time in ten each, and a letter shifted into a date made a digit that agrees, or a
// letter of its number made a digit, makes that one time in ten more often.)
TEST(ZoneRepairRule, ALineShiftedByAMarkBeforeItNeverComesBackAgreeingOnAnotherZone) {
    std::mt19937 random(6119);
    Lines lines;
    for (Layout layout : kLayouts) {
        int failures = 0;
        for (int n = 0; n < kMarked; ++n) {
            const std::vector<std::string> zone = RandomZone(random, layout);
            ReadRight(random, zone, [](int, int) { return true; }, lines);
            std::vector<_OCR_RESULT>& line = lines[random() % zone.size()];
            _OCR_RESULT mark = line.front();
            const int gap = 4 + static_cast<int>(random() % 5);
            mark.rcChar.right = line.front().rcChar.left - gap;
            mark.rcChar.left = mark.rcChar.right - 3 - static_cast<int>(random() % 4);
            if (random() % 2) {  // a speck on the line's middle
                const int64_t middle = (line.front().rcChar.top + line.front().rcChar.bottom) / 2;
                mark.rcChar.top = middle - 2;
                mark.rcChar.bottom = middle + 2;
            }
            const char kMarks[] = "I1LJZ7";
            const char as = kMarks[random() % 6];
            Read(random, mark, as, as, random() % 2 ? Doubt::Near : Doubt::None);
            line.insert(line.begin(), mark);
            line.pop_back();
            const std::vector<std::string> read = Texts(lines);
            Repair(layout, lines);
            const std::vector<std::string> repaired = Texts(lines);
            if (!AllAgree(layout, repaired) || !DatesInDigits(layout, repaired) || CoveredChanges(layout, zone, repaired).empty())
                continue;
            if (AllAgree(layout, read) && CoveredChanges(layout, read, repaired).empty()) continue;  // no check sees it
            if (++failures <= 5) ADD_FAILURE() << Shown(layout, n, zone, read, repaired);
        }
        EXPECT_EQ(failures, 0) << Name(layout);
    }
}
