// Zone O's and 0's told apart by their height, S's and 5's by their shape: zones rendered in
// OCR-B, sharp, blurred, noised and at several sizes, read with an O or a 0 (an S or a 5) as a
// near tie of the other.
#include "frontend/zone/ZoneDigitHeights.h"
#include "frontend/zone/ZoneGlyphShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "MrzPages.h"
#include "MrzZones.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "tools/render/GlyphRender.h"

namespace {

using libRURuzuKernal::COutPutResult;

char Digit(const std::string& field) { return static_cast<char>('0' + testsupport::ReferenceDigit(field)); }
// The digit after `digit`: a check digit printed failing.
char Wrong(char digit) { return static_cast<char>('0' + (digit - '0' + 1) % 10); }
// A digit that is neither a nor b.
char Neither(char a, char b) {
    char c = '0';
    while (c == a || c == b) ++c;
    return c;
}

// Rendering conditions: the em in pixels (the capitals stand 0.72 of it: the road cuts a zone
// to a pitch of 28 pixels, about a 40-pixel em), a blur's sigma, noise in grey levels.
struct Look {
    int pixelSize;
    double sigma, noise;
    double scale = 1;  // the rendering enlarged so (bilinear), as the road rectifies a small zone's cut
};
const Look kLooks[] = {{40, 0, 0}, {40, 1.2, 6}, {40, 2, 10}, {32, 1, 8}, {56, 1.5, 8}, {56, 3, 4}};

std::string Describe(const Look& look) {
    return "em " + std::to_string(look.pixelSize) + " blur " + std::to_string(look.sigma) + " noise " +
           std::to_string(look.noise) + (look.scale != 1 ? " enlarged " + std::to_string(look.scale) : "");
}

// The rendering enlarged `scale` times by bilinear interpolation, its boxes with it.
void Enlarge(testsupport::ZoneLinesImage& cut, double scale) {
    const CRawImage& from = cut.image;
    CRawImage to;
    const int w = static_cast<int>(from.m_nWidth * scale), h = static_cast<int>(from.m_nHeight * scale);
    ASSERT_EQ(to.Init(w, h, 8, 300), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sx = std::min((x + 0.5) / scale - 0.5, from.m_nWidth - 1.0), sy = std::min((y + 0.5) / scale - 0.5, from.m_nHeight - 1.0);
            const int x0 = std::max(0, static_cast<int>(sx)), y0 = std::max(0, static_cast<int>(sy));
            const int x1 = std::min(x0 + 1, from.m_nWidth - 1), y1 = std::min(y0 + 1, from.m_nHeight - 1);
            const double fx = std::max(0.0, sx - x0), fy = std::max(0.0, sy - y0);
            const double top = from.m_ppRows[y0][x0] * (1 - fx) + from.m_ppRows[y0][x1] * fx;
            const double foot = from.m_ppRows[y1][x0] * (1 - fx) + from.m_ppRows[y1][x1] * fx;
            to.m_ppRows[y][x] = static_cast<unsigned char>(top * (1 - fy) + foot * fy + 0.5);
        }
    for (auto& line : cut.boxes)
        for (tagRECT& box : line)
            box = {static_cast<long>(box.left * scale), static_cast<long>(box.top * scale),
                   static_cast<long>(box.right * scale), static_cast<long>(box.bottom * scale)};
    cut.image = std::move(to);
}

// Zone lines whose texts are `read`, one unit each, character i of line l read as reading(l, i).
template <typename Reading>
std::vector<COutPutResult> Lines(const std::vector<std::string>& read, Reading reading) {
    std::vector<COutPutResult> lines;
    for (size_t l = 0; l < read.size(); ++l) {
        COutPutResult line;
        line.strResult = std::wstring(read[l].begin(), read[l].end()).c_str();
        libRURuzuKernal::CRecogUnit unit;
        for (size_t i = 0; i < read[l].size(); ++i) unit.recogInfo.vecResult.push_back(reading(l, i));
        line.vecFieldUnit.push_back(std::move(unit));
        lines.push_back(std::move(line));
    }
    return lines;
}

// A zone rendered as printed and read as `read` (as many lines of the same lengths): each
// character read as its `read` character, an O or a 0 (an S or a 5) with the other offered a few
// per cent further (a near tie), any other surely, with a letter far behind.
struct ReadZone {
    CRawImage image;
    std::vector<COutPutResult> lines;
};
ReadZone Read(const std::vector<std::string>& printed, const std::vector<std::string>& read, const Look& look) {
    ReadZone zone;
    testsupport::ZoneLinesImage cut =
        testsupport::RenderZoneLines(printed, look.pixelSize, look.sigma, look.noise, 7);
    if (cut.image.IsEmpty()) return zone;
    if (look.scale != 1) Enlarge(cut, look.scale);
    zone.image = std::move(cut.image);
    zone.lines = Lines(read, [&](size_t l, size_t i) {
        _OCR_RESULT r{};
        r.rcChar = cut.boxes[l][i];
        const char c = read[l][i];
        r.wCandidate[0] = static_cast<uint16_t>(c);
        if (c == 'O' || c == '0' || c == 'S' || c == '5') {
            r.wDistance[0] = 240;
            r.wCandidate[1] = c == 'O' ? '0' : c == '0' ? 'O' : c == 'S' ? '5' : 'S';
            r.wDistance[1] = 252;
            r.wCandidate[2] = 'D';
            r.wDistance[2] = 340;
        } else {
            r.wDistance[0] = 200;
            r.wCandidate[1] = c == 'X' ? 'K' : 'X';
            r.wDistance[1] = 420;
        }
        return r;
    });
    return zone;
}

std::vector<std::string> Texts(const std::vector<COutPutResult>& lines) {
    std::vector<std::string> out;
    for (const COutPutResult& line : lines) {
        const std::wstring text(line.strResult.c_str());
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

// A card of three lines of 30 whose optional data (line 1 from 15, line 2 from 18) hold 0's, its
// composite check digit printed failing (a specimen's); its numbers' and dates' own check digits
// agree.
std::vector<std::string> FailingCard() {
    const std::string number = "D23145890", opt1 = "0310240<<<<<<<<", birth = "740812", expiry = "120415",
                      opt2 = "00O7<<<<<<<";
    const std::string line1 = "I<UTO" + number + Digit(number) + opt1;
    std::string line2 = birth + Digit(birth) + "F" + expiry + Digit(expiry) + "UTO" + opt2;
    const std::string composite = line1.substr(5, 25) + line2.substr(0, 7) + line2.substr(8, 7) + line2.substr(18, 11);
    line2 += Wrong(Digit(composite));
    return {line1, line2, "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
}

// `text` with the characters at `places` read as `as`.
std::string ReadAs(std::string text, std::initializer_list<size_t> places, char as) {
    for (const size_t at : places) text[at] = as;
    return text;
}

}  // namespace

// A card printed with a failing composite, its optional data's 0's read as O's (near ties): the
// composite cannot settle them, their height does; the 0's come back and the O printed among them
// stays, in every look.
TEST(ZoneDigitHeights, ZerosReadAsOsInAFailingFieldComeBack) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::vector<std::string> printed = FailingCard();
    const std::vector<std::string> read = {ReadAs(printed[0], {15, 18, 21}, 'O'), ReadAs(printed[1], {18, 19}, 'O'),
                                           printed[2]};
    for (const Look& look : kLooks) {
        ReadZone zone = Read(printed, read, look);
        ASSERT_FALSE(zone.image.IsEmpty());
        const auto changed = frontend::SettleOandZero(zone.image, zone.lines, 3);
        EXPECT_EQ(Texts(zone.lines), printed) << Describe(look);
        EXPECT_EQ(changed.size(), 5u) << Describe(look);
        // The candidates swapped with their distances.
        const _OCR_RESULT& r = zone.lines[1].vecFieldUnit.front().recogInfo.vecResult[18];
        EXPECT_EQ(r.wCandidate[0], '0');
        EXPECT_EQ(r.wCandidate[1], 'O');
        EXPECT_EQ(r.wDistance[0], 252);
    }
}

// A visa's optional data, which no check digit covers, read with its 0 as an O comes back.
TEST(ZoneDigitHeights, AVisasOptionalDataReadWithAnOComesBack) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string number = "F00000000", birth = "031106", expiry = "140114";
    const std::vector<std::string> printed = {
        "VCUTODUPONT<<MARIE<<<<<<<<<<<<<<<<<<",
        number + Digit(number) + "UTO" + birth + Digit(birth) + "M" + expiry + Digit(expiry) + "<M300703"};
    const std::vector<std::string> read = {printed[0], ReadAs(printed[1], {32}, 'O')};
    for (const Look& look : kLooks) {
        ReadZone zone = Read(printed, read, look);
        ASSERT_FALSE(zone.image.IsEmpty());
        frontend::SettleOandZero(zone.image, zone.lines, 2);
        EXPECT_EQ(Texts(zone.lines), printed) << Describe(look);
    }
}

// A passport number printed with an O among its digits and a failing check digit, read with the O
// as a 0 (a near tie): the 0 stays as read (the composite is the one check digit the O makes
// agree, and an O's height alone does not tell it), and no 0 printed beside it becomes an O.
TEST(ZoneDigitHeights, AZeroReadForAnOStays) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string number = "L80O902C3", birth = "740812", expiry = "120415", personal = "ZE184226B<<<<<";
    std::string line2 = number + Wrong(Digit(number)) + "UTO" + birth + Digit(birth) + "F" + expiry + Digit(expiry) +
                        personal + Digit(personal);
    line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
    const std::vector<std::string> printed = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2};
    const std::vector<std::string> read = {printed[0], ReadAs(printed[1], {3}, '0')};
    for (const Look& look : kLooks) {
        ReadZone zone = Read(printed, read, look);
        ASSERT_FALSE(zone.image.IsEmpty());
        EXPECT_TRUE(frontend::SettleOandZero(zone.image, zone.lines, 2).empty()) << Describe(look);
        EXPECT_EQ(Texts(zone.lines), read) << Describe(look);
    }
}

// A passport whose number prints an O among its digits, read with the O as a 0 (a near tie): taking
// the O makes two check digits agree that fail as read (the number's own and the composite), and
// the glyph stands as low as the round letters of its names, under the 0's of its dates: the O
// comes back.  The same glyph printed a 0 under the same check digits (an issuer's misprint, or a
// page made to agree with the O) stands as high as the dates' 0's and stays.  A visa's number,
// which no composite covers, has its own check digit alone to say it: its O comes back where its
// height says so and every other character of the number was read surely, and stays a 0 beside one
// read beyond the unsure bound (the number may be misread there, its check agreeing with the O by
// chance) or where it was printed a 0.
TEST(ZoneDigitHeights, AnOReadAsAZeroComesBackWhereItsCheckDigitsAndItsHeightSaySo) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string withO = "L80O902C3", withZero = "L800902C3", birth = "800101", expiry = "300110";
    const auto passport = [&](const std::string& number) {
        std::string line2 = number + Digit(withO) + "UTO" + birth + Digit(birth) + "F" + expiry + Digit(expiry) +
                            "<<<<<<<<<<<<<<0";
        line2 += Digit(withO + line2.substr(9, 1) + line2.substr(13, 7) + line2.substr(21, 22));
        return std::vector<std::string>{"P<UTOCOGGINS<<GRACE<SOPHIA<<<<<<<<<<<<<<<<<<", line2};
    };
    // A visa's number holds no other 0 (read, as every 0 here, with an O offered near: in doubt).
    const std::string visaO = "L83O9K2C7", visaZero = "L8309K2C7";
    const auto visa = [&](const std::string& number) {
        return std::vector<std::string>{"VCUTOCOGGINS<<GRACE<SOPHIA<<<<<<<<<<", number + Digit(visaO) + "UTO" + birth +
                                                                                     Digit(birth) + "F" + expiry +
                                                                                     Digit(expiry) + "<<<<<<<<"};
    };
    struct Case {
        const char* what;
        std::vector<std::string> printed;
        bool comesBack;
        int unsure = -1;  // a character of the number read beyond the unsure bound
    };
    const Case cases[] = {{"an O", passport(withO), true},
                          {"a 0 under an O's check digits", passport(withZero), false},
                          {"a visa's O", visa(visaO), true},
                          {"a visa's 0 under an O's check digit", visa(visaZero), false},
                          {"a visa's O beside a character read unsure", visa(visaO), false, 7}};
    for (const Case& c : cases)
        for (const Look& look : kLooks) {
            const std::vector<std::string> read = {c.printed[0], ReadAs(c.printed[1], {3}, '0')};
            ReadZone zone = Read(c.printed, read, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            if (c.unsure >= 0) {
                _OCR_RESULT& r = zone.lines[1].vecFieldUnit.front().recogInfo.vecResult[static_cast<size_t>(c.unsure)];
                r.wDistance[0] = 440;
                r.wDistance[1] = 600;
            }
            frontend::SettleOandZero(zone.image, zone.lines, 2);
            EXPECT_EQ(Texts(zone.lines), c.comesBack ? c.printed : read) << c.what << ", " << Describe(look);
        }
}

// A passport whose number prints an O among its digits, and whose zone prints no other 0 by which
// its neighbours could tell an O from a 0 (dates and check digits without one, the personal
// number empty), read with the O as a 0 (a near tie): the two check digits the O makes agree say
// so, where every other character of the number was read surely, and the O comes back.  Beside a
// character of the number read unsure (beyond the road's unsure bound, or with a rival offered
// near) the checks may agree with a misreading, and the 0 stays.
TEST(ZoneDigitHeights, AnOReadAsAZeroComesBackByTwoCheckDigitsWhereItsNeighboursCannotTell) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string number = "L83O9K2C7", birth = "781229", expiry = "341127";
    std::string line2 = number + Digit(number) + "UTO" + birth + Digit(birth) + "F" + expiry + Digit(expiry) +
                        "<<<<<<<<<<<<<<<";
    line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
    const std::vector<std::string> printed = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2};
    ASSERT_LE(std::count(line2.begin(), line2.end(), '0'), 1) << line2;
    const std::vector<std::string> read = {printed[0], ReadAs(printed[1], {3}, '0')};
    struct Case {
        const char* what;
        int distance, rival;  // the number's K read at distance, its rival X offered at rival
        bool comesBack;
    };
    const Case cases[] = {{"every other character sure", 200, 420, true},
                          {"its K read beyond the unsure bound", 440, 600, false},
                          {"its K read with a rival near", 300, 330, false}};
    for (const Case& c : cases)
        for (const Look& look : kLooks) {
            ReadZone zone = Read(printed, read, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            _OCR_RESULT& k = zone.lines[1].vecFieldUnit.front().recogInfo.vecResult[5];
            k.wDistance[0] = static_cast<uint16_t>(c.distance);
            k.wDistance[1] = static_cast<uint16_t>(c.rival);
            frontend::SettleOandZero(zone.image, zone.lines, 2);
            EXPECT_EQ(Texts(zone.lines), c.comesBack ? printed : read) << c.what << ", " << Describe(look);
        }
}

// A field whose check digit agrees as read keeps every character as read: a passport number
// printed with a 0 whose check digit was computed for an O (as an issuer's misprint would be) is
// read with an O and agrees, and stays so though the glyph stands a digit's height.  Printed with
// a failing check digit for both, the same glyph comes back a 0.
TEST(ZoneDigitHeights, AFieldThatAgreesAsReadKeepsItsCharacters) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string printedNumber = "XA0712345", readNumber = "XAO712345", rest = "UTO7408122F1204159<<<<<<<<<<<<<<0";
    for (const bool agrees : {true, false}) {
        const char check = agrees ? Digit(readNumber) : Neither(Digit(readNumber), Digit(printedNumber));
        std::string line2 = printedNumber + check + rest;
        line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
        const std::vector<std::string> printed = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2};
        const std::vector<std::string> read = {printed[0], ReadAs(printed[1], {2}, 'O')};
        for (const Look& look : kLooks) {
            ReadZone zone = Read(printed, read, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            frontend::SettleOandZero(zone.image, zone.lines, 2);
            EXPECT_EQ(Texts(zone.lines), agrees ? read : printed) << Describe(look) << (agrees ? " agreeing" : " failing");
        }
    }
}

// The measure itself: in every look the zone's digits stand taller than its letters by about
// OCR-B's step, the O's rise over the letters stays under what takes a 0 and the 0's rise over
// it.
TEST(ZoneDigitHeights, OsAndZerosStandApartByTheirHeight) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::vector<std::string> printed = FailingCard();
    for (const Look& look : kLooks) {
        ReadZone zone = Read(printed, printed, look);
        ASSERT_FALSE(zone.image.IsEmpty());
        std::vector<std::vector<_OCR_RESULT*>> chars;
        for (COutPutResult& line : zone.lines) {
            chars.emplace_back();
            for (_OCR_RESULT& r : line.vecFieldUnit.front().recogInfo.vecResult) chars.back().push_back(&r);
        }
        const frontend::ZoneHeights fit = frontend::FitZoneHeights(zone.image, chars);
        ASSERT_TRUE(fit.ok) << Describe(look);
        for (size_t l = 0; l < chars.size(); ++l) {
            ASSERT_TRUE(fit.Fits(l)) << Describe(look);
            const double letters = fit.LettersAt(l, static_cast<double>(zone.image.m_nWidth) / 2);
            EXPECT_GE(fit.gap / letters, frontend::kDigitsTallerFrom) << Describe(look);
            EXPECT_LE(fit.gap / letters, frontend::kDigitsTallerTo) << Describe(look);
            for (const _OCR_RESULT* r : chars[l]) {
                if (r->wCandidate[0] != 'O' && r->wCandidate[0] != '0') continue;
                const double x = static_cast<double>(r->rcChar.left + r->rcChar.right) / 2;
                const double rise = frontend::InkHeight(zone.image, r->rcChar) / fit.LettersAt(l, x) - 1;
                const double scatter = fit.scatter / fit.LettersAt(l, x);
                EXPECT_EQ(frontend::RisesAsAZero(rise, scatter), r->wCandidate[0] == '0')
                    << Describe(look) << " line " << l << " rise " << rise << " scatter " << scatter;
            }
        }
    }
}

// Nothing to measure, nothing changed: a colour image, a blank one, lines whose characters and
// text do not match one for one.
TEST(ZoneDigitHeights, NothingChangesWithoutAMeasure) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::vector<std::string> printed = FailingCard();
    const std::vector<std::string> read = {printed[0], ReadAs(printed[1], {18, 19}, 'O'), printed[2]};
    ReadZone zone = Read(printed, read, kLooks[0]);
    ASSERT_FALSE(zone.image.IsEmpty());
    CRawImage colour, blank;
    ASSERT_EQ(colour.Init(zone.image.m_nWidth, zone.image.m_nHeight, 24, 300), 1);
    ASSERT_EQ(blank.Init(zone.image.m_nWidth, zone.image.m_nHeight, 8, 300), 1);
    for (int y = 0; y < blank.m_nHeight; ++y)
        for (int x = 0; x < blank.m_nWidth; ++x) blank.m_ppRows[y][x] = 230;
    EXPECT_TRUE(frontend::SettleOandZero(colour, zone.lines, 3).empty());
    EXPECT_TRUE(frontend::SettleOandZero(blank, zone.lines, 3).empty());
    EXPECT_LT(frontend::InkHeight(blank, zone.lines[1].vecFieldUnit.front().recogInfo.vecResult[18].rcChar), 0);
    EXPECT_TRUE(frontend::SettleOandZero(zone.image, zone.lines, 0).empty());
    std::vector<_OCR_RESULT>& line2 = zone.lines[1].vecFieldUnit.front().recogInfo.vecResult;
    const _OCR_RESULT last = line2.back();
    line2.pop_back();
    EXPECT_TRUE(frontend::SettleOandZero(zone.image, zone.lines, 3).empty());
    EXPECT_EQ(Texts(zone.lines), read);
    line2.push_back(last);
    EXPECT_EQ(frontend::SettleOandZero(zone.image, zone.lines, 3).size(), 2u);
}

// A passport's personal number printed KEK2K55 (its check digit agreeing) read KEK2KSS, both S's
// about as much 5's: two changes are needed and another pair of candidates could agree, but the
// glyphs' shape gives the 5's back.  Its number printed with an S and read 5 stays as read,
// failing (a blurred S measures as a 5 may); a field that agrees as read keeps its characters.
TEST(ZoneSAndFive, EssReadForFivesComeBackByTheirShape) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string number = "XS7120934", birth = "740812", expiry = "120415", personal = "KEK2K55<<<<<<<";
    std::string line2 = number + Digit(number) + "UTO" + birth + Digit(birth) + "F" + expiry + Digit(expiry) + personal +
                        Digit(personal);
    line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
    const std::vector<std::string> printed = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2};
    const std::string numberRead5 = ReadAs(printed[1], {1}, '5');
    const std::vector<std::string> misread = {printed[0], ReadAs(numberRead5, {33, 34}, 'S')};
    for (const Look& look : kLooks) {
        ReadZone zone = Read(printed, misread, look);
        ASSERT_FALSE(zone.image.IsEmpty());
        EXPECT_EQ(frontend::SettleSAndFive(zone.image, zone.lines, 2).size(), 2u) << Describe(look);
        EXPECT_EQ(Texts(zone.lines), (std::vector<std::string>{printed[0], numberRead5})) << Describe(look);
        // The same zone read right: nothing to change.
        ReadZone right = Read(printed, printed, look);
        EXPECT_TRUE(frontend::SettleSAndFive(right.image, right.lines, 2).empty()) << Describe(look);
        EXPECT_EQ(Texts(right.lines), printed) << Describe(look);
    }
}

// Numbers printed with two O's among their digits, a check digit that fails for every reading of
// them as O or 0 (no change settles it), read with each O about as much a 0, under the blur of a
// page photographed at a pitch of 10 to 14 pixels with a blur of 1.2 to 2 (the road's cut at a
// 40-pixel em: a blur of 2.5 to 4.5; or drawn at the page's size, 17 to 23 pixels an em, and
// enlarged to the cut's as the road rectifies it).  There a printed O rises 9 to 26 % over the
// letters, as high as a sharp 0, while it stays under the zone's own 0's: every O stays an O.
TEST(ZoneDigitHeights, OsOfABlurredNumberStayOs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    // Whether some reading of the number's O's as O or 0 agrees with `check`.
    const auto settles = [](const std::string& number, char check) {
        std::vector<size_t> os;
        for (size_t i = 0; i < number.size(); ++i)
            if (number[i] == 'O') os.push_back(i);
        for (unsigned mask = 0; mask < (1u << os.size()); ++mask) {
            std::string reading = number;
            for (size_t k = 0; k < os.size(); ++k)
                if (mask >> k & 1) reading[os[k]] = '0';
            if (Digit(reading) == check) return true;
        }
        return false;
    };
    const struct {
        const char* what;
        std::vector<std::string> zone;  // the number at line `line` from `at`
        size_t line, at;
    } zones[] = {
        {"a passport", {"P<UTOKERNJQ<<OUPPSPDQ<<<<<<<<<<<<<<<<<<<<<<<", "AB2O28O19?UTO6006185F0996628VKKK18Q49IM5WJ96"}, 1, 0},
        {"a passport, its names without round letters",
         {"P<UTOMJHAH<<NKBU<KDHDR<<<<<<<<<<<<<<<<<<<<<<", "AB4O5981O?UTO4616250F6083090R2LV1W71I0AK4M06"}, 1, 0},
        {"a card", {"I<UTOABO251O3?68EZ2HD36R<ZW3I6", "7160891M8604895UTOEDGUQS97N950", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"}, 0, 5},
    };
    for (const auto& z : zones) {
        std::vector<std::string> printed = z.zone;
        std::string& line = printed[z.line];
        const std::string number = line.substr(z.at, 9);
        char check = '0';
        while (settles(number, check)) ++check;
        ASSERT_LE(check, '9') << z.what;
        line[z.at + 9] = check;
        for (const Look& look : {Look{40, 2.5, 4}, Look{40, 3.5, 4}, Look{40, 4.5, 4}, Look{32, 3, 4}, Look{17, 1.2, 2, 2.35},
                                 Look{17, 1.6, 2, 2.35}, Look{20, 2, 2, 2}, Look{23, 1.6, 2, 1.75}}) {
            ReadZone zone = Read(printed, printed, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            frontend::SettleOandZero(zone.image, zone.lines, printed.size());
            EXPECT_EQ(Texts(zone.lines), printed) << z.what << ", " << Describe(look);
        }
    }
}

// A passport number whose check digit agrees both ways: two 0's (or two 5's) at weights 7 and 3,
// whose change to O's (S's) cancels.  Read with both as the letter, near ties, the field agrees as
// read; the glyphs' measures, each taking its digit, give the number back.  Printed with the
// letters, the same reading stays as read, sharp and under a page's blur, and so does a number
// printed with a 0 beside an O, its check digit computed for two O's (an issuer's misprint), where
// the one change the measure takes would fail it.
TEST(ZoneMixedFieldTies, AnAgreeingFieldChangesOnlyWhereEveryTieMeasuresAsTheRival) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    // The zone printed with `number` and the check digit of `checked`.
    const auto zoneOf = [](const std::string& number, const std::string& checked) {
        std::string line2 = number + Digit(checked) + "UTO7408122F1204159<<<<<<<<<<<<<<0";
        line2 += Digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22));
        return std::vector<std::string>{"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2};
    };
    const struct {
        const char* what;
        std::string printed, read;  // the number
        bool zeros;                 // O's and 0's (else S's and 5's)
        bool comesBack;
    } cases[] = {
        {"two 0's read O", "L8A009193", "L8AOO9193", true, true},
        {"two O's", "L8AOO9193", "L8AOO9193", true, false},
        {"a 0 read O beside an O", "L8AO09193", "L8AOO9193", true, false},
        {"two 5's read S", "L8A559193", "L8ASS9193", false, true},
        {"two S's", "L8ASS9193", "L8ASS9193", false, false},
    };
    std::vector<Look> looks(std::begin(kLooks), std::end(kLooks));
    for (const Look& blurred : {Look{40, 2.5, 4}, Look{40, 3.5, 4}, Look{17, 1.6, 2, 2.35}, Look{20, 2, 2, 2}})
        looks.push_back(blurred);
    for (const auto& c : cases) {
        const std::vector<std::string> printed = zoneOf(c.printed, c.read);
        std::vector<std::string> read = printed;
        read[1].replace(0, 9, c.read);
        ASSERT_TRUE(libRURuzuKernal::mrz::AgreeingCheckCovers(
            {std::wstring(read[0].begin(), read[0].end()), std::wstring(read[1].begin(), read[1].end())}, 1, 3))
            << c.what;
        // Every look keeps a printed letter; the digits come back in the cut's own looks (under a
        // page's blur the measure may not tell them, and they stay as read).
        for (const Look& look : c.comesBack ? std::vector<Look>(std::begin(kLooks), std::end(kLooks)) : looks) {
            ReadZone zone = Read(printed, read, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            if (c.zeros)
                frontend::SettleOandZero(zone.image, zone.lines, 2);
            else
                frontend::SettleSAndFive(zone.image, zone.lines, 2);
            EXPECT_EQ(Texts(zone.lines), c.comesBack ? printed : read) << c.what << ", " << Describe(look);
        }
    }
}

// Numbers of the page photographs whose one 0 was read O in a tie beside 0's read 0 as well, a
// visa's S02833085 (read S02833O85) and a passport's 456508077 (read 4565O8077): the number's
// check digit fails as read and agrees with the O taken for a 0 as with a 0 of it taken for an O
// (24 at weights 7 and 3 cancel), so the checks cannot tell which tie is the 0.  The zone's own
// 0's (its dates and check digits) and round letters (its codes and names) under the same blur
// tell it: the 0 comes back, sharp and under a page's blur.
TEST(ZoneDigitHeights, ATieTheZonesGlyphsTellIsSettled) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const struct {
        const char* what;
        std::vector<std::string> printed;
        size_t at;  // the 0 read O, in line 1
    } zones[] = {
        {"a visa", {"V<GBNLMMNC<QORIH<<SAPGJPELY<VXSCUTM<", "S028330855IOT0106050<8412069305472<<"}, 6},
        {"a passport", {"PDMDGIKIPYBYF<<OCOLEXO<<<<<<<<<<<<<<<<<<<<<<", "4565080770SSD6911281<8003074<<<<<<<<<<<<<<04"}, 4},
    };
    for (const auto& z : zones)
        for (const Look& look : {Look{40, 1.2, 6}, Look{40, 2, 10}, Look{56, 1.5, 8}, Look{40, 2.5, 4}, Look{20, 2, 2, 2}}) {
            const std::vector<std::string> read = {z.printed[0], ReadAs(z.printed[1], {z.at}, 'O')};
            ReadZone zone = Read(z.printed, read, look);
            ASSERT_FALSE(zone.image.IsEmpty());
            frontend::SettleOandZero(zone.image, zone.lines, 2);
            EXPECT_EQ(Texts(zone.lines), z.printed) << z.what << ", " << Describe(look);
        }
}

namespace {

// A character of a zone's second line read with another offered second: where `at`, `offered` at
// `distance` (the first at 300).
struct Doubt {
    size_t at;
    char offered;
    int distance;
};

// Zone lines read as `read`, each character surely (200) with an X far behind, but for the doubts.
std::vector<COutPutResult> ReadLines(const std::vector<std::string>& read, const std::vector<Doubt>& doubts) {
    return Lines(read, [&](size_t l, size_t i) {
        _OCR_RESULT r{};
        r.rcChar = tagRECT{static_cast<long>(28 * i), static_cast<long>(60 * l), static_cast<long>(28 * i + 20),
                           static_cast<long>(60 * l + 30)};
        r.wCandidate[0] = static_cast<uint16_t>(read[l][i]);
        r.wDistance[0] = 200;
        r.wCandidate[1] = 'X';
        r.wDistance[1] = 420;
        for (const Doubt& d : doubts)
            if (l == 1 && i == d.at) {
                r.wDistance[0] = 300;
                r.wCandidate[1] = static_cast<uint16_t>(d.offered);
                r.wDistance[1] = static_cast<uint16_t>(d.distance);
            }
        return r;
    });
}

}  // namespace

// A number's digit read as the letter it looks like (a 7 as Z, an 8 as Q), the digit offered
// close behind: where taking it makes the number's check digit and the composite agree, both
// failing as read, the digit comes back.  Offered further than a fifth behind, or where one check
// digit alone says so (a visa's number, which no composite covers; a passport whose composite
// already fails elsewhere), the letter stays; a number that agrees as read keeps its letter.  And
// where two O's of the number at weights 7 and 3, each read 0 with the O close behind, would agree
// as well (their changes cancel in the checks), the checks cannot tell which was printed: a 5 read
// S beside them stays an S.
TEST(ZoneDigitHeights, ADigitReadAsALetterComesBackWhereTwoCheckDigitsSaySo) {
    const std::string birth = "800101", expiry = "300110";
    const auto passport = [&](const std::string& number, const std::string& checked) {
        std::string line2 = number + Digit(checked) + "UTO" + birth + Digit(birth) + "F" + expiry + Digit(expiry) +
                            "<<<<<<<<<<<<<<0";
        line2 += Digit(checked + line2.substr(9, 1) + line2.substr(13, 7) + line2.substr(21, 22));
        return std::vector<std::string>{"P<UTOCOGGINS<<GRACE<SOPHIA<<<<<<<<<<<<<<<<<<", line2};
    };
    const std::string number = "L8079Q2C3";
    const std::vector<std::string> printed = passport("L807982C3", "L807982C3");
    const std::vector<std::string> visa = {"VCUTOCOGGINS<<GRACE<SOPHIA<<<<<<<<<<",
                                           "L807982C3" + std::string(1, Digit("L807982C3")) + "UTO" + birth +
                                               Digit(birth) + "F" + expiry + Digit(expiry) + "<<<<<<<<"};
    std::vector<std::string> otherFailing = printed;
    otherFailing[1][27] = Wrong(otherFailing[1][27]);  // the expiry's check digit: the composite fails
    const std::vector<std::string> pair = passport("4O7O25198", "4O7O25198");
    const auto readAs = [](std::vector<std::string> lines, std::initializer_list<std::pair<size_t, char>> changes) {
        for (const auto& [at, c] : changes) lines[1][at] = c;
        return lines;
    };
    struct Case {
        const char* what;
        std::vector<std::string> read;
        std::vector<Doubt> doubts;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"an 8 read Q", readAs(printed, {{5, 'Q'}}), {{5, '8', 340}}, printed},
        {"a 7 read Z", readAs(printed, {{3, 'Z'}}), {{3, '7', 320}}, printed},
        {"the digit a fifth behind", readAs(printed, {{5, 'Q'}}), {{5, '8', 380}}, readAs(printed, {{5, 'Q'}})},
        {"a visa", readAs(visa, {{5, 'Q'}}), {{5, '8', 340}}, readAs(visa, {{5, 'Q'}})},
        {"the composite failing elsewhere", readAs(otherFailing, {{5, 'Q'}}), {{5, '8', 340}},
         readAs(otherFailing, {{5, 'Q'}})},
        {"a number agreeing with its letter", passport(number, number), {{5, '8', 340}}, passport(number, number)},
        {"a 5 read S beside two O's read 0", readAs(pair, {{1, '0'}, {3, '0'}, {5, 'S'}}),
         {{1, 'O', 310}, {3, 'O', 310}, {5, '5', 320}}, readAs(pair, {{1, '0'}, {3, '0'}, {5, 'S'}})},
        {"a 5 read S beside two O's read surely", readAs(pair, {{5, 'S'}}), {{5, '5', 320}}, pair},
    };
    for (const Case& c : cases) {
        std::vector<COutPutResult> lines = ReadLines(c.read, c.doubts);
        const auto changed = frontend::SettleDigitsReadAsLetters(lines, 2);
        EXPECT_EQ(Texts(lines), c.expected) << c.what;
        if (c.expected != c.read) {
            ASSERT_EQ(changed.size(), 1u) << c.what;
            EXPECT_EQ(changed[0].first, 1u) << c.what;
        } else {
            EXPECT_TRUE(changed.empty()) << c.what;
        }
    }
}
