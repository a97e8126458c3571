// Zone verification through the exported C functions.
#include "frontend/MrzVerify.h"

#include <gtest/gtest.h>

#include <array>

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

}  // namespace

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
