// Zone verification through the exported C functions.
#include "frontend/MrzVerify.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MrzZones.h"

namespace {

const std::wstring kPassport = std::wstring(testsupport::kPassportLine1) + testsupport::kPassportLine2;
const std::wstring kTD1 = std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2 + testsupport::kTD1Line3;
const std::wstring kTD2 = std::wstring(testsupport::kTD2Line1) + testsupport::kTD2Line2;

struct Verdict {
    int answer;
    int mask;
    std::array<int, 10> fields;
};

constexpr int kTextLength = -1000;

Verdict Verify(int type, int sub, const std::wstring& text, int length = kTextLength) {
    Verdict v{0, -7, {}};
    v.fields.fill(-7);
    v.answer = MrzVerify(type, sub, text.c_str(), length == kTextLength ? static_cast<int>(text.size()) : length, &v.mask,
                         v.fields.data(), 0);
    return v;
}

using Piece = std::pair<int, int>;  // (start, count)

// A zone of the given length whose field check digits (each field's last character) and then
// composite check digit (the last character of the joined pieces) are right.
std::wstring ZoneWithDigits(int length, const std::vector<Piece>& fields, const std::vector<Piece>& composite) {
    std::mt19937 random(static_cast<unsigned>(length + fields.size() * 7 + composite.size()));
    std::string zone = testsupport::RandomZoneChars(random, length);
    auto digitOf = [&](const std::vector<Piece>& pieces) {
        std::string joined;
        for (const Piece& p : pieces) joined += zone.substr(p.first, p.second);
        joined.pop_back();
        const Piece& last = pieces.back();
        zone[last.first + last.second - 1] = static_cast<char>('0' + testsupport::ReferenceDigit(joined));
    };
    for (const Piece& f : fields) digitOf({f});
    if (!composite.empty()) digitOf(composite);
    return std::wstring(zone.begin(), zone.end());
}

// The character whose value is one more (or nine less) than c's: a change every check sees.
wchar_t Bump(wchar_t c) {
    if (c == L'<') return L'1';
    if (c >= L'0' && c <= L'9') return c == L'9' ? L'0' : static_cast<wchar_t>(c + 1);
    return c == L'Z' ? L'Y' : static_cast<wchar_t>(c + 1);
}

}  // namespace

// The layouts of the other documents: the entries each key hands back, the check of each
// entry's digit (its bit alone), and the composite (bit 0 alone) where the layout has one.
TEST(MrzVerify, EntriesAndCompositeOfEachLayout) {
    struct Case {
        int type, sub, length;
        std::vector<Piece> entries;    // as handed back, entry 0 first
        std::vector<Piece> composite;  // empty: no composite check
    };
    const Case cases[] = {
        {15, 2, 90, {{0, 60}, {2, 10}, {23, 7}, {15, 7}, {49, 9}}, {{2, 20}, {23, 7}, {49, 11}}},
        {15, 2, 30, {{0, 60}, {2, 10}, {23, 7}, {15, 7}, {49, 9}}, {{2, 20}, {23, 7}, {49, 11}}},
        {15, 1, 90, {{30, 60}, {45, 12}, {30, 7}, {38, 7}, {-1, -1}}, {{0, 30}}},
        {26, 0, 90, {{-1, -1}, {2, 10}, {23, 7}, {15, 7}, {-1, -1}}, {}},
        {22, 0, 90, {{2, 28}, {2, 10}, {21, 7}, {13, 7}, {-1, -1}}, {}},
        {22, 0, 30, {{2, 28}, {2, 10}, {21, 7}, {13, 7}, {-1, -1}}, {}},
        {29, 4, 30, {{2, 28}, {2, 10}, {21, 7}, {13, 7}, {-1, -1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.type << "," << c.sub << ") length " << c.length);
        std::vector<Piece> checked;
        for (size_t i = 1; i < c.entries.size(); ++i) {
            if (c.entries[i].first != -1) checked.push_back(c.entries[i]);
        }
        const std::wstring zone = ZoneWithDigits(90, checked, c.composite).substr(0, c.length);
        std::array<int, 10> expectedFields{};
        for (size_t i = 0; i < c.entries.size(); ++i) {
            expectedFields[2 * i] = c.entries[i].first;
            expectedFields[2 * i + 1] = c.entries[i].second;
        }
        const bool complete = c.length == 90;  // a zone of 30 cannot hold the fields beyond it
        Verdict v = Verify(c.type, c.sub, zone);
        EXPECT_EQ(v.fields, expectedFields);
        if (complete || c.type == 22 || c.type == 29) {
            EXPECT_EQ(v.answer, 0);
            EXPECT_EQ(v.mask, c.composite.empty() ? 1 : 0);
        } else {
            EXPECT_EQ(v.answer, 1);
        }
        if (!complete && c.type == 15) continue;
        // Each checked entry's digit: its bit (and the composite's, when the digit is in it).
        for (size_t i = 1; i < c.entries.size(); ++i) {
            const Piece& e = c.entries[i];
            if (e.first == -1) continue;
            std::wstring wrong = zone;
            const int at = e.first + e.second - 1;
            wrong[at] = Bump(wrong[at]);
            v = Verify(c.type, c.sub, wrong);
            EXPECT_EQ(v.answer, 1) << "entry " << i;
            EXPECT_TRUE(v.mask & (1 << i)) << "entry " << i;
            EXPECT_EQ(v.mask & ~1 & ~(1 << i), 0) << "entry " << i;
        }
        if (c.composite.empty()) continue;
        // The composite digit, and a character that only the composite covers: bit 0 alone.
        const Piece& last = c.composite.back();
        std::vector<int> compositeOnly = {last.first + last.second - 1};
        for (const Piece& p : c.composite) {
            for (int pos = p.first; pos < p.first + p.second; ++pos) {
                bool inField = false;
                for (const Piece& f : checked) inField = inField || (pos >= f.first && pos < f.first + f.second);
                if (!inField) compositeOnly.push_back(pos);
            }
        }
        for (int pos : compositeOnly) {
            std::wstring wrong = zone;
            wrong[pos] = Bump(wrong[pos]);
            v = Verify(c.type, c.sub, wrong);
            EXPECT_EQ(v.answer, 1) << "position " << pos;
            EXPECT_EQ(v.mask, 1) << "position " << pos;
        }
    }
}

TEST(MrzVerify, DocumentLayouts) {
    Verdict v = Verify(13, 0, kPassport);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.mask, 0);
    EXPECT_EQ(v.fields, (std::array<int, 10>{44, 44, 44, 10, 57, 7, 65, 7, 72, 15}));
    for (int type : {9, 10, 11, 17, 23, 36}) EXPECT_EQ(Verify(type, 5, kPassport).answer, 0) << type;

    // Two lines of 36: no composite check, so bit 0 stays set.
    v = Verify(12, 7, kTD2);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.mask, 1);
    EXPECT_EQ(v.fields[2], 36);
    EXPECT_EQ(v.fields[8], -7);  // four entries only
    v = Verify(12, 7, kPassport);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.mask, 1);

    v = Verify(2009, 0, kTD1);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.mask, 0);
    EXPECT_EQ(v.fields, (std::array<int, 10>{0, 60, 5, 10, 30, 7, 38, 7, 48, 11}));
}

TEST(MrzVerify, FailuresAreMarked) {
    std::wstring zone = kPassport;
    zone[44 + 27] = L'3';  // expiry check digit
    Verdict v = Verify(13, 0, zone);
    EXPECT_EQ(v.answer, 1);
    EXPECT_EQ(v.mask, (1 << 3) | 1);

    // Every visible change of a checked character of the passport zone is caught.
    const std::wstring chars = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
    auto value = [&](wchar_t c) { return c == L'<' ? 0 : static_cast<int>(chars.find(c)); };
    for (int pos = 44; pos < 88; ++pos) {
        if ((pos >= 54 && pos <= 56) || pos == 64) continue;  // nationality and sex are not checked
        for (wchar_t c : chars) {
            if (c == kPassport[pos] || (value(c) - value(kPassport[pos])) % 10 == 0) continue;
            zone = kPassport;
            zone[pos] = c;
            EXPECT_EQ(Verify(13, 0, zone).answer, 1) << pos << " " << static_cast<char>(c);
        }
    }

    // Type 22 checks entries 1 to 3 and never the composite.
    std::wstring permit(90, L'<');
    v = Verify(22, 0, permit);
    EXPECT_EQ(v.answer, 0);
    EXPECT_EQ(v.mask, 1);
    permit[11] = L'5';
    v = Verify(22, 0, permit);
    EXPECT_EQ(v.answer, 1);
    EXPECT_EQ(v.mask, 3);
}

TEST(MrzVerify, RefusedLayoutsAndLengths) {
    struct Case {
        int type;
        std::wstring text;
        int length;
        int want;
    };
    std::wstring blank = kTD1;
    blank[3] = L' ';
    const Case cases[] = {
        {13, kTD1, 90, -1},           // length not allowed for passports
        {13, blank, 90, -2},          // ... and a character outside the zone set
        {2006, kPassport, 88, -1},    // no field list
        {2028, kTD2, 72, -1},
        {12, kTD1, 90, -1},
        {999, kPassport, 88, -1},
        {13, kPassport.substr(0, 40), 88, -1},  // the text is shorter than its claimed length
        {13, kPassport, -5, -1},
    };
    for (const Case& c : cases) {
        Verdict v = Verify(c.type, 0, c.text, c.length);
        EXPECT_EQ(v.answer, c.want) << c.type;
        EXPECT_EQ(v.mask, 1);
        EXPECT_EQ(v.fields, (std::array<int, 10>{}));
    }
    int mask = -7;
    int fields[10];
    EXPECT_EQ(MrzVerify(13, 0, nullptr, 88, &mask, fields, 0), -1);
    EXPECT_EQ(MrzVerify(13, 0, kPassport.c_str(), 88, nullptr, fields, 0), 0);
}

TEST(MrzVerify, SecondPassportLine) {
    const std::wstring line = testsupport::kPassportLine2;
    EXPECT_EQ(CheckMRZ(line.c_str()), 0);
    struct Case {
        int pos;
        wchar_t c;
        int want;
    };
    const Case cases[] = {
        {9, L'5', 1},  {19, L'5', 2}, {27, L'5', 3}, {42, L'5', 4}, {43, L'5', 5},
        {19, L'<', 2},                 // a filler is no check digit
        {2, L'x', 1},                  // characters without a value fail their check
        {15, L' ', 2},
        {30, L'?', 4},
        {11, L'?', 0},                 // nationality takes part in no check
    };
    for (const Case& c : cases) {
        std::wstring changed = line;
        changed[c.pos] = c.c;
        EXPECT_EQ(CheckMRZ(changed.c_str()), c.want) << c.pos;
    }
    // An empty personal number may carry '<' for its digit.
    std::wstring empty = line;
    empty.replace(28, 15, L"<<<<<<<<<<<<<<0");
    const std::wstring composite = empty.substr(0, 10) + empty.substr(13, 7) + empty.substr(21, 22);
    empty[43] = static_cast<wchar_t>(L'0' + testsupport::ReferenceDigit(std::string(composite.begin(), composite.end())));
    EXPECT_EQ(CheckMRZ(empty.c_str()), 0);
    empty[42] = L'<';
    EXPECT_EQ(CheckMRZ(empty.c_str()), 0);
    EXPECT_EQ(CheckMRZ(line.substr(0, 43).c_str()), -1);
    EXPECT_EQ(CheckMRZ((line + L"<").c_str()), -1);
    EXPECT_EQ(CheckMRZ(nullptr), -1);
}

// Each wide element is one position of the zone: a character outside '<', A-Z and 0-9 at a
// checked position fails its check, whatever its low 16 bits look like, and a letter beyond
// ASCII in line 1 shifts nothing in line 2.
TEST(MrzVerify, CheckedPositionsHoldOnlyZoneCharacters) {
    struct Case {
        const char* what;
        int pos;
        wchar_t c;
        int want;
        int mask;
    };
    const wchar_t expiryDigit = kPassport[44 + 27];
    const Case cases[] = {
        {"check digit above U+FFFF", 44 + 27, static_cast<wchar_t>(0x10000 + expiryDigit), 1, (1 << 3) | 1},
        {"check digit beyond Unicode", 44 + 27, static_cast<wchar_t>(0x110000 + expiryDigit), 1, (1 << 3) | 1},
        {"lower-case letter in a field", 44 + 2, L'x', 1, (1 << 1) | 1},
        // Line 1 takes part in no check: line 2 is still read at its own positions.
        {"two-byte letter in line 1", 10, L'\u00C9', 0, 0},
        {"letter above U+FFFF in line 1", 10, static_cast<wchar_t>(0x1F600), 0, 0},
    };
    for (const Case& c : cases) {
        std::wstring zone = kPassport;
        zone[c.pos] = c.c;
        const Verdict v = Verify(13, 0, zone);
        EXPECT_EQ(v.answer, c.want) << c.what;
        EXPECT_EQ(v.mask, c.mask) << c.what;
    }
}
