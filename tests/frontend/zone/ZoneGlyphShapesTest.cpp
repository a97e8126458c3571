// Zone letters told apart by a part of their shape: rendered OCR-B letters, sharp and blurred as a
// photograph or an enlarged low-resolution scan blurs them, read as the open letter of each pair
// with the other offered second.
#include "frontend/zone/ZoneGlyphShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "MrzPages.h"
#include "foundation/image/RawImage.h"
#include "tools/render/GlyphRender.h"

namespace {

struct ReadLine {
    CRawImage image;
    std::vector<_OCR_RESULT> readings;
};

// The open letter of each pair (Y, O, H, I) and the shaped one (T, D, M, L); other letters
// unchanged.
char Open(char c) { return c == 'T' ? 'Y' : c == 'D' ? 'O' : c == 'M' ? 'H' : c == 'L' ? 'I' : c; }
char Shaped(char c) { return c == 'Y' ? 'T' : c == 'O' ? 'D' : c == 'H' ? 'M' : c == 'I' ? 'L' : c; }

// The letters rendered in OCR-B at 40 pixels on one line, their foot bars (right of the stem, the
// bottom sixth of an L) lightened to `foot` of their ink, blurred by sigma (0: sharp); each read
// as the open letter of its pair with the shaped one second at `second` (the first at 300).
// Empty when the face is missing.
ReadLine Render(const std::string& letters, double sigma, int second = 340, double foot = 1.0) {
    ReadLine line;
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    render::RenderedLine rendered;
    render::LineOptions options;
    options.pixelSize = 40;
    if (!font || !render::RenderLine(*font, render::FromUtf8(letters), options, rendered)) return line;
    line.image = std::move(rendered.image);
    for (const render::InkBox& box : rendered.boxes) {
        if (box.code != 'L') continue;
        const int height = box.bottom - box.top;
        for (int y = box.bottom - height / 6; y < box.bottom; ++y)
            for (int x = box.left + (box.right - box.left) / 4; x < box.right; ++x) {
                uint8_t& v = line.image.m_ppRows[y][x];
                v = static_cast<uint8_t>(255 - (255 - v) * foot);
            }
    }
    if (sigma > 0) testsupport::GaussianBlur(line.image, sigma, sigma);
    for (const render::InkBox& box : rendered.boxes) {
        _OCR_RESULT r{};
        const char c = static_cast<char>(box.code);
        r.rcChar = tagRECT{box.left, box.top, box.right, box.bottom};
        r.wCandidate[0] = static_cast<uint16_t>(Open(c));
        r.wCandidate[1] = static_cast<uint16_t>(Shaped(Open(c)) == Open(c) ? 'X' : Shaped(Open(c)));
        r.wCandidate[2] = 'Z';
        r.wDistance[0] = 300;
        r.wDistance[1] = static_cast<uint16_t>(second);
        r.wDistance[2] = 450;
        line.readings.push_back(r);
    }
    return line;
}

std::vector<_OCR_RESULT*> Pointers(std::vector<_OCR_RESULT>& readings) {
    std::vector<_OCR_RESULT*> out;
    for (_OCR_RESULT& r : readings) out.push_back(&r);
    return out;
}

std::string Text(const std::vector<_OCR_RESULT>& readings) {
    std::string out;
    for (const _OCR_RESULT& r : readings) out += static_cast<char>(r.wCandidate[0]);
    return out;
}

// A look of a pair's table: the letters rendered, hollowed (outlined as embossed print) or not,
// blurred by sigma, each but the A's read `read` with `rival` second at `second`; `expected` is
// what the line reads once settled.
struct PairLook {
    double sigma;
    bool hollow;
    int second;
    std::string expected;
};

// Each look of `cases` of `letters` settled: the line reads as expected, and every change swapped
// the rival in with the letter read second.
void ExpectPairSettled(const std::string& letters, char read, char rival, const std::vector<PairLook>& cases) {
    for (const PairLook& c : cases) {
        ReadLine line = Render(letters, 0);
        ASSERT_EQ(line.readings.size(), letters.size());
        if (c.hollow) testsupport::HollowStrokes(line.image, 1, 2, 205);
        if (c.sigma > 0) testsupport::GaussianBlur(line.image, c.sigma, c.sigma);
        for (_OCR_RESULT& r : line.readings) {
            if (r.wCandidate[0] == 'A') continue;
            r.wCandidate[0] = static_cast<uint16_t>(read);
            r.wCandidate[1] = static_cast<uint16_t>(rival);
            r.wDistance[1] = static_cast<uint16_t>(c.second);
        }
        const std::vector<size_t> changed = frontend::SettleGlyphShapes(line.image, Pointers(line.readings), 0);
        const std::string what = "blur " + std::to_string(c.sigma) + (c.hollow ? " hollow" : "");
        EXPECT_EQ(Text(line.readings), c.expected) << what;
        for (size_t i : changed) EXPECT_EQ(line.readings[i].wCandidate[1], static_cast<uint16_t>(read)) << what << " at " << i;
    }
}

}  // namespace

// Sharp or blurred until the strokes are grey smears, the Ts, Ds, Ms and Ls read as Ys, Os, Hs
// and Is come back (the two candidates swapped) and the true Ys, Os, Hs and Is stay; so does an L
// whose foot glare left faint.  A shaped letter offered further than a third behind is not taken.
TEST(ZoneGlyphShapes, OpenLettersReadForShapedOnesGetTheirShapeBack) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "TYDOMHLIATODLHMIY";
    const struct {
        double sigma;
        int second;
        double foot;
        std::string expected;
    } cases[] = {
        {0, 340, 1.0, letters},
        {1.5, 340, 1.0, letters},
        {3, 340, 1.0, letters},
        {4, 340, 1.0, letters},
        {2, 340, 0.3, letters},
        {2, 420, 1.0, "YYOOHHIIAYOOIHHIY"},
    };
    for (const auto& c : cases) {
        ReadLine line = Render(letters, c.sigma, c.second, c.foot);
        ASSERT_EQ(line.readings.size(), letters.size());
        const std::vector<size_t> changed = frontend::SettleGlyphShapes(line.image, Pointers(line.readings), 0);
        EXPECT_EQ(Text(line.readings), c.expected) << "blur " << c.sigma << " foot " << c.foot;
        for (size_t i : changed) {
            EXPECT_EQ(line.readings[i].wDistance[0], c.second) << "blur " << c.sigma << " at " << i;
            EXPECT_EQ(line.readings[i].wCandidate[1], Open(letters[i])) << "blur " << c.sigma << " at " << i;
        }
    }
}

// Each measure on the letters of its pair, sharp and blurred, falls on its side of the bound the
// settling takes; a cell with no ink, outside the image or of a colour image gives none.
TEST(ZoneGlyphShapes, MeasuresPartThePairs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const struct {
        char shaped, open;
        double (*measure)(const CRawImage&, const tagRECT&, const tagRECT&);
        double bound;
        double least;  // the open letter's least measure (an R's middle stands further in than its bowl)
    } pairs[] = {
        {'T', 'Y', frontend::BarOverMiddle, 0.34, 0.0},
        {'D', 'O', frontend::StraightLeftSide, 0.11, 0.0},
        {'M', 'H', frontend::UpperToLowerInk, 1.35, 0.0},
        {'E', 'H', frontend::BarOverMiddle, 0.2, 0.0},
        {'L', 'I', frontend::FootRightOfStem, 2.0, 0.5},
        {'L', 'U', frontend::LeftStemShare, 0.75, 0.0},
        {'A', 'R', frontend::RightSideOut, 0.15, -0.5},
    };
    for (const double sigma : {0.0, 2.0, 4.0}) {
        for (const auto& pair : pairs) {
            ReadLine line = Render(std::string{pair.shaped, pair.open, 'A'}, sigma);
            ASSERT_EQ(line.readings.size(), 3u);
            const int64_t pitch = line.readings[1].rcChar.left - line.readings[0].rcChar.left;
            auto cellOf = [pitch](const tagRECT& box) {
                const int64_t centre = (box.left + box.right) / 2;
                return tagRECT{centre - pitch * 9 / 20, box.top, centre + pitch * 9 / 20 + 1, box.bottom};
            };
            const tagRECT &shaped = line.readings[0].rcChar, &open = line.readings[1].rcChar;
            EXPECT_GE(pair.measure(line.image, cellOf(shaped), shaped), pair.bound) << pair.shaped << " blur " << sigma;
            const double openMeasure = pair.measure(line.image, cellOf(open), open);
            EXPECT_LT(openMeasure, pair.bound) << pair.open << " blur " << sigma;
            EXPECT_GE(openMeasure, pair.least) << pair.open << " blur " << sigma;
        }
    }
    ReadLine line = Render("OOO", 1);
    ASSERT_EQ(line.readings.size(), 3u);
    const tagRECT box = line.readings[0].rcChar;
    CRawImage blank;
    ASSERT_TRUE(blank.Init(line.image.m_nWidth, line.image.m_nHeight, 8, 300));
    for (int y = 0; y < blank.m_nHeight; ++y)
        for (int x = 0; x < blank.m_nWidth; ++x) blank.m_ppRows[y][x] = 255;
    CRawImage colour;
    ASSERT_TRUE(colour.Init(line.image.m_nWidth, line.image.m_nHeight, 24, 300));
    const tagRECT outside{-60, -60, -20, -10};
    for (const auto& pair : pairs) {
        EXPECT_LT(pair.measure(blank, box, box), 0) << pair.shaped;
        EXPECT_LT(pair.measure(colour, box, box), 0) << pair.shaped;
        EXPECT_LT(pair.measure(line.image, outside, outside), 0) << pair.shaped;
    }
    std::vector<_OCR_RESULT*> chars = Pointers(line.readings);
    EXPECT_TRUE(frontend::SettleGlyphShapes(blank, chars, 0).empty());
    EXPECT_TRUE(frontend::SettleGlyphShapes(colour, chars, 0).empty());
    EXPECT_TRUE(frontend::SettleGlyphShapes(line.image, chars, 1).empty());  // fewer than three from 1
    EXPECT_EQ(Text(line.readings), "OOO");
}

// On a phone frame's sharp glyphs the specks and the light rims of its sharpening beside an L's
// stem made the recogniser read it U, with the L a tenth behind: the L's right side stands open
// above its foot where a U's right stem is as dark as its left.  Rendered Ls and Us, sharp,
// blurred, and with faint upright streaks right of the stems, all read U with L second: the Ls
// come back, the Us stay; an L offered further than a third behind is not taken.
TEST(ZoneGlyphShapes, UsReadForLsWithTheirRightSideOpenAreLs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "LULAUULL";
    const struct {
        double sigma;
        bool streaks;
        int second;
        std::string expected;
    } cases[] = {
        {0, false, 340, letters},
        {0, true, 340, letters},
        {1.5, true, 340, letters},
        {3, false, 340, letters},
        {0, true, 420, "UUUAUUUU"},
    };
    for (const auto& c : cases) {
        ReadLine line = Render(letters, 0);
        ASSERT_EQ(line.readings.size(), letters.size());
        for (size_t i = 0; i < letters.size(); ++i) {
            _OCR_RESULT& r = line.readings[i];
            if (letters[i] != 'L' && letters[i] != 'U') continue;
            const tagRECT& box = r.rcChar;
            if (c.streaks)
                for (const int64_t x : {(box.left + box.right) / 2, box.right - (box.right - box.left) / 5})
                    for (int64_t y = box.top; y < box.bottom; ++y) {
                        uint8_t& v = line.image.m_ppRows[y][x];
                        v = std::min(v, uint8_t{225});
                    }
            r.wCandidate[0] = 'U';
            r.wCandidate[1] = 'L';
            r.wDistance[1] = static_cast<uint16_t>(c.second);
        }
        if (c.sigma > 0) testsupport::GaussianBlur(line.image, c.sigma, c.sigma);
        const std::vector<size_t> changed = frontend::SettleGlyphShapes(line.image, Pointers(line.readings), 0);
        EXPECT_EQ(Text(line.readings), c.expected) << "blur " << c.sigma << " streaks " << c.streaks;
        for (size_t i : changed) EXPECT_EQ(line.readings[i].wCandidate[1], 'U') << "blur " << c.sigma << " at " << i;
    }
}

// Embossed and blurred J's of the capture model's names were read U with the J close behind: a
// J's left side stands open above its hook where a U's left stem stands.  Rendered J's and U's,
// sharp, blurred and hollow (outlined as embossed print), all read U with J second: the J's come
// back, the U's stay; a J offered further than a third behind is not taken.
TEST(ZoneGlyphShapes, UsReadForJsWithTheirLeftSideOpenAreJs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "JUJAUUJJ";
    ExpectPairSettled(letters, 'U', 'J',
                      {{0, false, 340, letters},
                       {1.5, false, 340, letters},
                       {3, false, 340, letters},
                       {0, true, 340, letters},
                       {1.5, true, 340, letters},
                       {0, false, 420, "UUUAUUUU"}});
}

// A passport's name photographed small and blurred was read with an R for an A, the A close
// behind: an A's right side runs out steadily from its top to its foot, where an R's bowl stands
// out above its middle and its right side draws back in to the stem.  Rendered As and Rs, sharp
// and blurred, all read R with A second: the As come back, the Rs stay; an A offered further than
// a third behind is not taken.
TEST(ZoneGlyphShapes, RsReadForAsWithTheirRightSideRunningOutAreAs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "ARAARRAR";
    const struct {
        double sigma;
        int second;
        std::string expected;
    } cases[] = {
        {0, 340, letters},
        {1.5, 340, letters},
        {3, 340, letters},
        {1.5, 420, "RRRRRRRR"},
    };
    for (const auto& c : cases) {
        ReadLine line = Render(letters, c.sigma);
        ASSERT_EQ(line.readings.size(), letters.size());
        for (_OCR_RESULT& r : line.readings) {
            r.wCandidate[0] = 'R';
            r.wCandidate[1] = 'A';
            r.wDistance[1] = static_cast<uint16_t>(c.second);
        }
        const std::vector<size_t> changed = frontend::SettleGlyphShapes(line.image, Pointers(line.readings), 0);
        EXPECT_EQ(Text(line.readings), c.expected) << "blur " << c.sigma;
        for (size_t i : changed) EXPECT_EQ(line.readings[i].wCandidate[1], 'R') << "blur " << c.sigma << " at " << i;
    }
}

// Embossed names photographed were read with H's for W's, the W close behind: a W stands on two
// feet a quarter of its width in from its sides, an H on its stems at its sides, and neither a blur
// nor a hollow stroke (a dark outline round a light inside, as embossed print photographs) moves
// them.  Rendered Ws and Hs, blurred, hollow or both, all read H with W second: the Ws whose feet
// stand in past the bound come back (a sharp W's stand in less, 0.49, and it stays as read), the
// Hs stay in every look; a W offered further than a third behind is not taken.  A cell with no
// ink, outside the image or of a colour image gives no measure.
TEST(ZoneGlyphShapes, HsReadForWsStandingOnFeetInFromTheirSidesAreWs) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "WHWAHHWW";
    ExpectPairSettled(letters, 'H', 'W',
                      {{0, false, 340, "HHHAHHHH"},
                       {1.5, true, 340, "HHHAHHHH"},
                       {3, false, 340, letters},
                       {4, false, 340, letters},
                       {3, true, 340, letters},
                       {4, true, 340, letters},
                       {3, true, 420, "HHHAHHHH"}});
    ReadLine line = Render("HHH", 1);
    ASSERT_EQ(line.readings.size(), 3u);
    const tagRECT box = line.readings[0].rcChar;
    CRawImage blank, colour;
    ASSERT_TRUE(blank.Init(line.image.m_nWidth, line.image.m_nHeight, 8, 300));
    for (int y = 0; y < blank.m_nHeight; ++y)
        for (int x = 0; x < blank.m_nWidth; ++x) blank.m_ppRows[y][x] = 255;
    ASSERT_TRUE(colour.Init(line.image.m_nWidth, line.image.m_nHeight, 24, 300));
    EXPECT_LT(frontend::FootStandsIn(blank, box, box), 0);
    EXPECT_LT(frontend::FootStandsIn(colour, box, box), 0);
    EXPECT_LT(frontend::FootStandsIn(line.image, tagRECT{-60, -60, -20, -10}, tagRECT{-60, -60, -20, -10}), 0);
}
