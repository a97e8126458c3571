// Zone letters told apart by a bar at their foot: rendered OCR-B letters, blurred as a photograph
// or an enlarged low-resolution scan blurs them, read as the bare letter of each pair.
#include "frontend/zone/ZoneFootBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MrzPages.h"
#include "foundation/image/RawImage.h"
#include "tools/render/GlyphRender.h"

namespace {

// The letters rendered in OCR-B on one line, blurred by sigma (0: sharp), each read as the bare
// letter of its pair (E as F, L as I) with `second` offered second; empty when the face is missing.
struct ReadLine {
    CRawImage image;
    std::vector<_OCR_RESULT> readings;
};

ReadLine Render(const std::string& letters, double sigma, char (*second)(char)) {
    ReadLine line;
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    render::RenderedLine rendered;
    render::LineOptions options;
    options.pixelSize = 40;
    if (!font || !render::RenderLine(*font, render::FromUtf8(letters), options, rendered)) return line;
    line.image = std::move(rendered.image);
    if (sigma > 0) testsupport::GaussianBlur(line.image, sigma, sigma);
    for (const render::InkBox& box : rendered.boxes) {
        _OCR_RESULT r{};
        const char c = static_cast<char>(box.code);
        r.rcChar = tagRECT{box.left, box.top, box.right, box.bottom};
        r.wCandidate[0] = static_cast<uint16_t>(c == 'E' ? 'F' : c == 'L' ? 'I' : c);
        r.wCandidate[1] = static_cast<uint16_t>(second(c));
        r.wCandidate[2] = 'Z';
        r.wDistance[0] = 300;
        r.wDistance[1] = 340;
        r.wDistance[2] = 400;
        line.readings.push_back(r);
    }
    return line;
}

char Barred(char c) { return c == 'F' || c == 'E' ? 'E' : c == 'I' || c == 'L' ? 'L' : 'X'; }
char Other(char) { return 'X'; }

std::string Text(const std::vector<_OCR_RESULT>& readings) {
    std::string out;
    for (const _OCR_RESULT& r : readings) out += static_cast<char>(r.wCandidate[0]);
    return out;
}

}  // namespace

// Sharp or blurred until the bars are grey smears, the Es and Ls read as Fs and Is come back (the
// two candidates swapped), the true Fs and Is stay, and so do letters whose candidates offer no
// barred letter.
TEST(ZoneFootBars, LettersReadWithoutTheirFootBarGetItBack) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "EFLIEFLIAEL";
    const struct {
        double sigma;
        char (*second)(char);
        std::string expected;
    } cases[] = {
        {0, Barred, letters},
        {2, Barred, letters},
        {4, Barred, letters},
        {2, Other, "FFIIFFIIAFI"},
    };
    for (const auto& c : cases) {
        ReadLine line = Render(letters, c.sigma, c.second);
        ASSERT_EQ(line.readings.size(), letters.size());
        std::vector<_OCR_RESULT*> chars;
        for (_OCR_RESULT& r : line.readings) chars.push_back(&r);
        const std::vector<size_t> changed = frontend::SettleFootBars(line.image, chars, 0);
        EXPECT_EQ(Text(line.readings), c.expected) << "blur " << c.sigma;
        for (size_t i : changed) EXPECT_EQ(line.readings[i].wDistance[0], 340) << "blur " << c.sigma << " at " << i;
    }
}

// Readings of a line the letters do not start (the names after a document code), of an image that
// is not 8 bits and of a cell with no ink stay as read.
TEST(ZoneFootBars, NothingToTellLeavesTheReadings) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    ReadLine line = Render("EELLEE", 1, Barred);
    ASSERT_EQ(line.readings.size(), 6u);
    std::vector<_OCR_RESULT*> chars;
    for (_OCR_RESULT& r : line.readings) chars.push_back(&r);
    CRawImage colour;
    ASSERT_TRUE(colour.Init(line.image.m_nWidth, line.image.m_nHeight, 24, 300));
    EXPECT_TRUE(frontend::SettleFootBars(colour, chars, 0).empty());
    EXPECT_TRUE(frontend::SettleFootBars(line.image, chars, 4).empty());  // fewer than three from 4
    EXPECT_EQ(Text(line.readings), "FFIIFF");
    CRawImage blank;
    ASSERT_TRUE(blank.Init(line.image.m_nWidth, line.image.m_nHeight, 8, 300));
    for (int y = 0; y < blank.m_nHeight; ++y)
        for (int x = 0; x < blank.m_nWidth; ++x) blank.m_ppRows[y][x] = 255;
    EXPECT_LT(frontend::FootToTopInk(blank, line.readings[0].rcChar), 0);
    EXPECT_LT(frontend::FootToTopInk(line.image, tagRECT{-50, -50, -10, -10}), 0);
    EXPECT_TRUE(frontend::SettleFootBars(blank, chars, 0).empty());
    EXPECT_EQ(Text(line.readings), "FFIIFF");
}

namespace {
// Each row moved right by `shear` pixels per row down from the top (a back slant), greys between
// two pixels mixed.
CRawImage Sheared(const CRawImage& image, double shear) {
    CRawImage out;
    out.Init(image.m_nWidth, image.m_nHeight, 8, 300);
    for (int y = 0; y < image.m_nHeight; ++y) {
        const double d = shear * y;
        for (int x = 0; x < image.m_nWidth; ++x) {
            const double sx = x - d;
            const int x0 = static_cast<int>(std::floor(sx));
            const double f = sx - x0;
            const auto at = [&](int xx) { return xx < 0 || xx >= image.m_nWidth ? 255 : image.m_ppRows[y][xx]; };
            out.m_ppRows[y][x] = static_cast<unsigned char>(std::lround((1 - f) * at(x0) + f * at(x0 + 1)));
        }
    }
    return out;
}
}  // namespace

// A stem leaning back a few degrees stands right of where the top quarter finds it at its foot,
// and an F so slanted shows ink right of its stem there as an E's faded foot arm would.  The F's
// stay; the E's read as F, slanted alike, still come back.
TEST(ZoneFootBars, AnFLeaningBackStaysAnF) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "FEFEFEF";
    for (const double shear : {0.1, 0.15})
        for (const double sigma : {0.0, 1.0}) {
            ReadLine line = Render(letters, 0, Barred);
            ASSERT_EQ(line.readings.size(), letters.size());
            CRawImage image = Sheared(line.image, shear);
            if (sigma > 0) testsupport::GaussianBlur(image, sigma, sigma);
            std::vector<_OCR_RESULT*> chars;
            for (_OCR_RESULT& r : line.readings) {
                r.rcChar.right += static_cast<int64_t>(std::ceil(shear * static_cast<double>(r.rcChar.bottom)));
                chars.push_back(&r);
            }
            frontend::SettleFootBars(image, chars, 0);
            EXPECT_EQ(Text(line.readings), letters) << "shear " << shear << " blur " << sigma;
        }
}

// A second look with the faint strokes darkened that took an E for an F (the E first, the F
// second) gives the F back where its foot holds no arm: sharp, blurred, and with a faint shade
// under the F's foot right of its stem (a tenth of the contrast, as a shade's or a sharpened rim's
// grey that darkening turns to a stroke).  The E's it took stay E's, those whose foot bar printed
// faint (a fifth or a third of the ink's contrast) too, and so does an F the look did not take
// (not among `looked`).
TEST(ZoneFootBars, AnFASecondLookMadeAnEWithoutAFootArmIsAnFAgain) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    const std::string letters = "FEFEFEF";
    for (const bool shade : {false, true})
        for (const double bar : {1.0, 0.32, 0.2})
            for (const double sigma : {0.0, 1.5}) {
                ReadLine line = Render(letters, 0, Barred);
                const ReadLine bare = Render(std::string(letters.size(), 'F'), 0, Barred);
                ASSERT_EQ(line.readings.size(), letters.size());
                // The E's foot bars printed at `bar` of the ink's contrast.
                for (int y = 0; y < line.image.m_nHeight; ++y)
                    for (int x = 0; x < line.image.m_nWidth; ++x) {
                        const double full = line.image.m_ppRows[y][x], none = bare.image.m_ppRows[y][x];
                        line.image.m_ppRows[y][x] = static_cast<unsigned char>(std::lround(none + bar * (full - none)));
                    }
                if (shade)
                    for (size_t i = 0; i < letters.size(); i += 2) {
                        const tagRECT& box = line.readings[i].rcChar;
                        const int64_t height = box.bottom - box.top;
                        for (int64_t y = box.bottom - height / 6; y < box.bottom; ++y)
                            for (int64_t x = box.left + (box.right - box.left) / 3; x < box.right; ++x) {
                                unsigned char& g = line.image.m_ppRows[y][x];
                                g = static_cast<unsigned char>(std::min<int>(g, 230));
                            }
                    }
                if (sigma > 0) testsupport::GaussianBlur(line.image, sigma, sigma);
                std::vector<_OCR_RESULT*> chars;
                for (_OCR_RESULT& r : line.readings) {
                    r.wCandidate[0] = 'E';
                    r.wCandidate[1] = 'F';
                    r.wDistance[0] = 340;
                    r.wDistance[1] = 310;
                    chars.push_back(&r);
                }
                const std::vector<size_t> changed =
                    frontend::KeepFsWithoutAFootArm(line.image, chars, 0, {0, 1, 2, 3, 4, 5});
                const std::string what = std::string(shade ? "shaded" : "plain") + " bar " + std::to_string(bar) +
                                         " blur " + std::to_string(sigma);
                EXPECT_EQ(Text(line.readings), "FEFEFEE") << what;
                EXPECT_EQ(changed, (std::vector<size_t>{0, 2, 4})) << what;
                EXPECT_EQ(line.readings[0].wDistance[0], 310) << what;
            }
}
