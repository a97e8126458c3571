// Zone lines cut again at their pitch: OCR-B lines rendered with glyphs that run together (bold
// print, blurred) or break (a thin scratch through their strokes), located as the card zone's
// template locates its lines and read by the OCR-B kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel/engines/GeneralRecog.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/FixedPitch.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/flow/LocateChar.h"
#include "tests/kernel/engines/GrayLibFixture.h"
#include "tests/kernel/flow/LocateCharFixture.h"
#include "tests/support/GreyCharKernel.h"
#include "tools/render/GlyphRender.h"
#include "tools/render/PrintEffects.h"

namespace {

using namespace libRURuzuKernal;

const std::u32string kZoneChars = U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

enum class Damage { None, Joined, Broken };

// A zone line of 30 characters: the card zone's names line, or random zone characters.
std::u32string ZoneLine(std::mt19937& random, int k) {
    if (k == 0) return U"ESPANOLA<ESPANOLA<<CARMEN<<<<<";
    std::uniform_int_distribution<size_t> pick(0, kZoneChars.size() - 1);
    std::u32string text;
    for (int i = 0; i < 30; ++i) text += kZoneChars[pick(random)];
    return text;
}

// The line rendered at `size` pixels an em: Joined grows the outlines by 0.15 em so that wide
// neighbours touch and blurs them twice (3 by 3 means); Broken whitens a column two pixels wide through the middle of every other
// glyph (a lone I or 1 is cut off its top instead, as a column through it would leave nothing
// on one side).
bool RenderZoneLine(const render::Font& font, const std::u32string& text, int size, Damage damage,
                    render::RenderedLine& out) {
    render::LineOptions options;
    options.pixelSize = size;
    if (damage == Damage::Joined) options.boldness = 0.15 * size;
    if (!render::RenderLine(font, text, options, out)) return false;
    CRawImage& image = out.image;
    for (int pass = 0; pass < (damage == Damage::Joined ? 2 : 0); ++pass) {
        CRawImage blurred(image);
        for (int y = 1; y + 1 < image.m_nHeight; ++y)
            for (int x = 1; x + 1 < image.m_nWidth; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += image.m_ppRows[y + dy][x + dx];
                blurred.m_ppRows[y][x] = static_cast<unsigned char>(sum / 9);
            }
        image = blurred;
    }
    if (damage == Damage::Broken)
        for (size_t i = 0; i < out.boxes.size(); i += 2) {
            const render::InkBox& b = out.boxes[i];
            if (b.Empty() || b.right - b.left < 6) continue;
            const int mid = (b.left + b.right) / 2;
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = mid - 1; x <= mid; ++x) image.m_ppRows[y][x] = 255;
        }
    return true;
}

// A line item as the card zone's template gives one (in pixels of the line image): 22 to 30
// characters, none wider than a fifteenth of the line, located by the connected components of
// the binarised line, read by the OCR-B kernel.
CRecogInfo ZoneLineItem(const CRawImage& line) {
    CRecogInfo item = locatechartest::ItemWithBoxes({}, 22);
    CLocateInfo& info = item.locateInfo;
    info.nMaxElementNum = 30;
    info.nMinWidth = 0;
    info.nMaxWidth = line.m_nWidth * 666 / 10000;
    info.nMinHeight = 0;
    info.nMaxHeight = line.m_nHeight;
    info.nMinSpace = 0;
    info.nMaxSpace = line.m_nWidth;
    info.nMinWHRatio = 0;
    info.nMaxWHRatio = 300;
    info.bEraseStart = false;
    info.rcLocate = tagRECT{0, 0, line.m_nWidth, line.m_nHeight};
    info.vecCLocateMethod = {locatechartest::ComponentMethod()};
    item.bIgnorePoint = true;
    item.nMaxPointWidth = std::max(1, line.m_nWidth * 8 / 10000);
    item.nMaxPointHeight = std::max(1, line.m_nHeight * 8 / 10000);
    item.vecKernal = {testsupport::GreyCharKernel(CGeneralRecog::kOcrbSubType, -1, 0, 70)};
    return item;
}

class FixedPitchLines : public ::testing::Test {
protected:
    void SetUp() override {
        if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
        ResetKernal();
        const std::string dir = graylibtest::DataDir();
        graylibtest::WriteLib(graylibtest::ZoneModel(), dir, "KAVEL_ocrb.lib");
        CRecog::SetEngineDirectory(std::wstring(dir.begin(), dir.end()).c_str());
    }
    void TearDown() override {
        CRecog::ResetRecogState();
        ResetKernal();
    }
};

// Every line comes back with one box per character, each on its glyph's ink.
TEST_F(FixedPitchLines, JoinedAndBrokenGlyphsGiveOneBoxEach) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(ocrb);
    for (const Damage damage : {Damage::Joined, Damage::Broken}) {
        std::mt19937 random(damage == Damage::Joined ? 3 : 5);
        for (int k = 0; k < 6; ++k) {
            const std::u32string text = ZoneLine(random, k);
            render::RenderedLine line;
            ASSERT_TRUE(RenderZoneLine(*ocrb, text, 24 + 2 * k, damage, line));
            CLocateChar locator;
            locator.SetFullImage(line.image);
            CRecogInfo item = ZoneLineItem(line.image);
            locator.LocateChar(item, false, false);
            const std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
            const std::string name = std::string(damage == Damage::Joined ? "joined" : "broken") + " line " +
                                     std::to_string(k);
            EXPECT_EQ(boxes.size(), text.size()) << name;
            if (boxes.size() != text.size()) continue;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const render::InkBox& ink = line.boxes[i];
                const int64_t centre = (boxes[i].left + boxes[i].right) / 2;
                EXPECT_TRUE(centre > ink.left && centre < ink.right) << name << " character " << i;
            }
        }
    }
}

// A zone line lying aslant: the image that holds both of its ends holds, at its left end, the
// tops of the next line's glyphs and, at its right end, the feet of the last line's fillers.  Every
// box stays on its own glyph's rows (those pieces joined to a box read a filler as S or 2).
TEST_F(FixedPitchLines, BoxesOfALineAslantHoldNoInkOfTheNeighbouringLines) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(ocrb);
    const std::u32string lines[] = {U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", U"V<UTONYIYO<<JEFJHWVI<<<<<<<<<<<<<<<<",
                                    U"YIFCX<RPB5UTO5199550F0011558<<<<<<<<"};
    const int spacing = 30, drop = 14;
    render::LineOptions options;
    options.pixelSize = 24;
    render::RenderedLine rendered[3];
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(render::RenderLine(*ocrb, lines[k], options, rendered[k]));
    const int width = rendered[1].image.m_nWidth;
    auto dropAt = [&](double x) { return static_cast<int>(std::lround(drop * x / width)); };
    // The three lines drawn one under another, each column lowered by the line's slant.
    CRawImage page = locatechartest::Paper(width, 3 * spacing + rendered[2].image.m_nHeight + drop);
    for (int k = 0; k < 3; ++k) {
        const CRawImage& line = rendered[k].image;
        for (int y = 0; y < line.m_nHeight; ++y)
            for (int x = 0; x < std::min<int>(width, line.m_nWidth); ++x) {
                unsigned char& to = page.m_ppRows[k * spacing + y + dropAt(x)][x];
                to = std::min(to, line.m_ppRows[y][x]);
            }
    }
    // The middle line's image: from its glyphs' top at its left end to their foot at its right.
    int top = rendered[1].image.m_nHeight, bottom = 0;
    for (const render::InkBox& b : rendered[1].boxes)
        if (!b.Empty()) {
            top = std::min(top, b.top);
            bottom = std::max(bottom, b.bottom);
        }
    const int from = spacing + top - 2, to = spacing + bottom + drop + 2;
    CRawImage image;
    page.Crop(&image, tagRECT{0, from, width, to});
    ASSERT_FALSE(image.IsEmpty());
    CLocateChar locator;
    locator.SetFullImage(image);
    CRecogInfo item = ZoneLineItem(image);
    item.locateInfo.nMaxElementNum = 36;
    locator.LocateChar(item, false, false);
    const std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
    ASSERT_EQ(boxes.size(), lines[1].size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const render::InkBox& ink = rendered[1].boxes[i];
        const int lowered = spacing + dropAt((ink.left + ink.right) / 2.0) - from;
        EXPECT_GE(boxes[i].top, ink.top + lowered - 3) << "character " << i;
        EXPECT_LE(boxes[i].bottom, ink.bottom + lowered + 3) << "character " << i;
    }
}

// The card zone's names line rendered at 26 pixels an em, with its pitch.
struct NamesLine {
    std::u32string text;
    render::RenderedLine rendered;
    double pitch = 0;
    int top = 0, bottom = 0;  // the rows its glyphs span (bottom one past)
};

// Renders it in OCR-B; false where the face does not open or the line does not render.
bool RenderNamesLine(NamesLine& out) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    if (!ocrb) return false;
    std::mt19937 random(7);
    out.text = ZoneLine(random, 0);
    render::LineOptions options;
    options.pixelSize = 26;
    if (!render::RenderLine(*ocrb, out.text, options, out.rendered)) return false;
    const render::InkBox& first = out.rendered.boxes.front();
    const render::InkBox& last = out.rendered.boxes.back();
    out.pitch = static_cast<double>(last.left - first.left) / static_cast<double>(out.text.size() - 1);
    out.top = out.rendered.image.m_nHeight;
    out.bottom = 0;
    for (const render::InkBox& b : out.rendered.boxes) {
        if (b.Empty()) continue;
        out.top = std::min(out.top, b.top);
        out.bottom = std::max(out.bottom, b.bottom);
    }
    return true;
}

// The boxes `item` (by default the card zone's line item) locates in `image`.
std::vector<tagRECT> LocatedZoneLine(const CRawImage& image, CRecogInfo item) {
    CLocateChar locator;
    locator.SetFullImage(image);
    locator.LocateChar(item, false, false);
    return item.locateInfo.vecRect;
}

std::vector<tagRECT> LocatedZoneLine(const CRawImage& image) { return LocatedZoneLine(image, ZoneLineItem(image)); }

// What the 10th to 12th places of a photographed names line hold: their glyphs printed faint
// (grey 175), or bare paper, plain or under a guilloche's waves, with faint specks, or with a
// shadow's edge across it.
enum class Stretch { Faint, BarePaper, Guilloche, Specks, ShadowEdge };

// The names line photographed: its 10th to 12th places as `stretch` says, then the contrast
// lowered (paper 213, ink 60), defocused by a pixel and noised (3 grey levels).  `from` and `to`
// get the columns of those places (midway to the neighbouring glyphs).
CRawImage PhotographedNamesLine(const NamesLine& line, Stretch stretch, int& from, int& to) {
    CRawImage image = line.rendered.image;
    const std::vector<render::InkBox>& ink = line.rendered.boxes;
    from = (ink[8].right + ink[9].left) / 2;
    to = (ink[11].right + ink[12].left) / 2;
    std::mt19937 random(11);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) {
            unsigned char& p = image.m_ppRows[y][x];
            const bool inside = x >= from && x < to;
            if (inside && stretch == Stretch::Faint) p = static_cast<unsigned char>(255 - (255 - p) * (255 - 175) / 255);
            if (inside && stretch != Stretch::Faint) p = 255;
            if (stretch == Stretch::Guilloche) {
                const double wave = std::sin(0.35 * x + 3.0 * std::sin(0.05 * y)) * std::sin(0.21 * y + 2.0 * std::sin(0.04 * x));
                p = std::min<unsigned char>(p, static_cast<unsigned char>(255 - 40 * (0.5 + 0.5 * wave)));
            }
            if (stretch == Stretch::ShadowEdge && x >= (from + to) / 2) p = static_cast<unsigned char>(p * 3 / 4);
        }
    if (stretch == Stretch::Specks) {
        std::uniform_int_distribution<int> across(from, to - 3), down(0, image.m_nHeight - 3);
        for (int k = 0; k < 8; ++k) {
            const int x = across(random), y = down(random);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) image.m_ppRows[y + dy][x + dx] = 150;
        }
    }
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::lround(60 + image.m_ppRows[y][x] * 0.6));
    render::GaussianBlur(image, 1.0, 1.0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(image.m_ppRows[y][x] + noise(random), 0.0, 255.0));
    return image;
}

// A stretch printed faint falls under the line's one threshold, and the line comes out three
// boxes short, its later characters read a place early.  Each place the pitch leaves empty is
// read at a threshold of its own against the paper round it: faint glyphs are cut, one box each
// on its glyph.  Bare paper stays empty, whatever lies on it: a guilloche's waves, faint specks,
// a shadow's edge crossing the places (a cell darker on one side than the other).
TEST_F(FixedPitchLines, FaintGlyphsInEmptyPlacesAreCutAndBarePaperStaysEmpty) {
    NamesLine line;
    ASSERT_TRUE(RenderNamesLine(line));
    struct Case {
        const char* name;
        Stretch stretch;
    };
    for (const Case& c : {Case{"faint glyphs", Stretch::Faint}, Case{"bare paper", Stretch::BarePaper},
                          Case{"a guilloche", Stretch::Guilloche}, Case{"faint specks", Stretch::Specks},
                          Case{"a shadow's edge", Stretch::ShadowEdge}}) {
        int from = 0, to = 0;
        const CRawImage image = PhotographedNamesLine(line, c.stretch, from, to);
        const std::vector<tagRECT> boxes = LocatedZoneLine(image);
        if (c.stretch == Stretch::Faint) {
            ASSERT_EQ(boxes.size(), line.text.size()) << c.name;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const render::InkBox& ink = line.rendered.boxes[i];
                const int64_t centre = (boxes[i].left + boxes[i].right) / 2;
                EXPECT_TRUE(centre > ink.left && centre < ink.right) << c.name << ", character " << i;
            }
            continue;
        }
        EXPECT_EQ(boxes.size(), line.text.size() - 3) << c.name;
        for (const tagRECT& b : boxes)
            EXPECT_FALSE((b.left + b.right) / 2 >= from && (b.left + b.right) / 2 < to)
                << c.name << ": a box at " << b.left << ".." << b.right << " on the bare places " << from << ".." << to;
    }
}

// A zone line cut out of a phone's frame with a shade's or the page's edge crossing its band a
// pitch before its first glyph or after its last: a dark bar, a stem's width, from the line
// image's top to its foot.  It is no character: the line comes back with one box per character,
// the first on the first glyph (read as one, the bar stood before the P as an I and pushed the
// last character out).
TEST_F(FixedPitchLines, ABarAcrossTheLinesBandBesideItsEndsIsNoCharacter) {
    NamesLine line;
    ASSERT_TRUE(RenderNamesLine(line));
    const render::RenderedLine& rendered = line.rendered;
    const render::InkBox& first = rendered.boxes.front();
    const render::InkBox& last = rendered.boxes.back();
    constexpr int kPad = 40;
    for (const bool before : {true, false}) {
        // The line with paper either side and three rows above and below its glyphs.
        CRawImage image = locatechartest::Paper(rendered.image.m_nWidth + 2 * kPad, rendered.image.m_nHeight);
        for (int y = 0; y < rendered.image.m_nHeight; ++y)
            for (int x = 0; x < rendered.image.m_nWidth; ++x) image.m_ppRows[y][x + kPad] = rendered.image.m_ppRows[y][x];
        const int at =
            static_cast<int>(before ? kPad + first.left - 0.8 * line.pitch : kPad + last.right + 0.5 * line.pitch);
        for (int y = 0; y < image.m_nHeight; ++y)
            for (int x = at; x < at + 5; ++x) image.m_ppRows[y][x] = 20;
        const std::vector<tagRECT> boxes = LocatedZoneLine(image);
        const char* name = before ? "bar before" : "bar after";
        ASSERT_EQ(boxes.size(), line.text.size()) << name;
        EXPECT_GT((boxes.front().left + boxes.front().right) / 2, kPad + first.left) << name;
        EXPECT_LT((boxes.back().left + boxes.back().right) / 2, kPad + last.right) << name;
    }
}

// A line cut close to its glyphs, its band a fifth taller than they are, with a dark mark along
// the image's own side beside its first or last glyph (the paper's print or a card's edge that
// the cut's margin took in): the mark spans the band, as tall as the band allows, and is no
// glyph.  One box too many must go, and it is the mark, not the character at the other end.
TEST_F(FixedPitchLines, AMarkAcrossATightBandAtTheImagesSideIsNoCharacter) {
    NamesLine line;
    ASSERT_TRUE(RenderNamesLine(line));
    const render::RenderedLine& rendered = line.rendered;
    const int top = line.top, bottom = line.bottom;
    const int glyphs = bottom - top, margin = std::max(1, glyphs / 10);
    ASSERT_LT(glyphs + 2 * margin, 4 * glyphs / 3);
    const render::InkBox& first = rendered.boxes.front();
    const render::InkBox& last = rendered.boxes.back();
    const int gap = static_cast<int>(0.4 * line.pitch), bar = 5;
    for (const bool before : {true, false}) {
        // The glyphs' rows and a tenth of their height above and below; the mark's columns and
        // paper either side of the line, the mark at one side of the image.
        const int side = bar + gap, width = 2 * side + (last.right - first.left), shift = side - first.left;
        CRawImage image = locatechartest::Paper(width, glyphs + 2 * margin);
        for (int y = 0; y < image.m_nHeight; ++y) {
            for (int x = first.left; x < last.right; ++x)
                image.m_ppRows[y][x + shift] = rendered.image.m_ppRows[y + top - margin][x];
            for (int x = 0; x < bar; ++x) image.m_ppRows[y][before ? x : width - 1 - x] = 20;
        }
        const std::vector<tagRECT> boxes = LocatedZoneLine(image);
        const char* name = before ? "mark before" : "mark after";
        ASSERT_EQ(boxes.size(), line.text.size()) << name;
        EXPECT_GT((boxes.front().left + boxes.front().right) / 2, shift + first.left) << name;
        EXPECT_LT((boxes.front().left + boxes.front().right) / 2, shift + first.right) << name;
        EXPECT_GT((boxes.back().left + boxes.back().right) / 2, shift + last.left) << name;
        EXPECT_LT((boxes.back().left + boxes.back().right) / 2, shift + last.right) << name;
    }
}

// A line cut with a page's edge and its shadow along the image's left side before its first glyph:
// a dark mark wider than a glyph, a third taller than the glyphs or more, running from the image's
// top to its foot or from its top part of the way down.  It is no character: the line comes back
// with one box per character, the first on the first glyph (boxed as one, the mark read 0 before
// the line and pushed its last character out).
TEST_F(FixedPitchLines, AWideMarkAtTheImagesLeftSideBeforeALineIsNoCharacter) {
    NamesLine line;
    ASSERT_TRUE(RenderNamesLine(line));
    const render::RenderedLine& rendered = line.rendered;
    const int top = line.top, bottom = line.bottom;
    const int glyphs = bottom - top, margin = glyphs / 4;
    const render::InkBox& first = rendered.boxes.front();
    const render::InkBox& last = rendered.boxes.back();
    const int mark = static_cast<int>(1.1 * line.pitch);  // half as wide again as a glyph
    const int gap = static_cast<int>(0.3 * line.pitch), shift = mark + gap - first.left;
    const int width = shift + last.right + static_cast<int>(line.pitch);
    for (const double down : {1.0, 0.95}) {
        CRawImage image = locatechartest::Paper(width, glyphs + 2 * margin);
        for (int y = 0; y < image.m_nHeight; ++y) {
            for (int x = first.left; x < last.right; ++x)
                image.m_ppRows[y][x + shift] = rendered.image.m_ppRows[std::clamp(y + top - margin, 0, rendered.image.m_nHeight - 1)][x];
            if (y < down * image.m_nHeight)
                for (int x = 0; x < mark; ++x) image.m_ppRows[y][x] = static_cast<unsigned char>(20 + 2 * x);
        }
        const std::vector<tagRECT> boxes = LocatedZoneLine(image);
        SCOPED_TRACE(down < 1 ? "the mark part of the way down" : "the mark top to foot");
        ASSERT_EQ(boxes.size(), line.text.size());
        EXPECT_GT((boxes.front().left + boxes.front().right) / 2, shift + first.left);
        EXPECT_LT((boxes.front().left + boxes.front().right) / 2, shift + first.right);
        EXPECT_GT((boxes.back().left + boxes.back().right) / 2, shift + last.left);
    }
}

// The boxes the locator gives a rendered zone line of `count` characters, none wider than a
// twentieth of the line.
std::vector<tagRECT> BoxesOfZoneLine(const CRawImage& image, size_t count) {
    CRecogInfo item = ZoneLineItem(image);
    item.locateInfo.nMaxElementNum = static_cast<int>(count);
    item.locateInfo.nMaxWidth = image.m_nWidth / 20;
    return LocatedZoneLine(image, std::move(item));
}

// A zone line under a shade's edge: specks a few pixels across (the paper's grain the edge
// darkened) stand over some fillers, level with the glyphs' tops, and below another.  Each
// filler's box stays on the filler's own ink (grown to a glyph's height by the specks, it read
// as a 2, a 7 or an 8); a glyph's box keeps its whole glyph.
TEST_F(FixedPitchLines, SpecksRoundAFillerStayOutOfItsBox) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(ocrb);
    const std::u32string text = U"AP23838768GRC8505028M2208132<<<<<<<<<<<<<<08";
    render::LineOptions options;
    options.pixelSize = 28;
    render::RenderedLine rendered;
    ASSERT_TRUE(render::RenderLine(*ocrb, text, options, rendered));
    // Specks: where (0 above, 1 below) and which filler.
    const std::pair<int, size_t> specks[] = {{0, 29}, {0, 33}, {1, 39}, {0, 40}};
    CRawImage image(rendered.image);
    for (const auto& [where, i] : specks) {
        const render::InkBox& b = rendered.boxes[i];
        const int x = (b.left + b.right) / 2;
        const int y = where == 0 ? b.top - 7 : b.bottom + 3;
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) image.m_ppRows[y + dy][x + dx] = 40;
    }
    const std::vector<tagRECT> boxes = BoxesOfZoneLine(image, text.size());
    ASSERT_EQ(boxes.size(), text.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const render::InkBox& ink = rendered.boxes[i];
        EXPECT_LE(boxes[i].left, ink.left + 1) << "character " << i;
        EXPECT_GE(boxes[i].right, ink.right - 1) << "character " << i;
        EXPECT_LE(boxes[i].top, ink.top + 1) << "character " << i;
        EXPECT_GE(boxes[i].bottom, ink.bottom - 1) << "character " << i;
        if (text[i] != U'<') continue;
        EXPECT_GE(boxes[i].left, ink.left - 2) << "filler " << i;
        EXPECT_LE(boxes[i].right, ink.right + 2) << "filler " << i;
        EXPECT_GE(boxes[i].top, ink.top - 2) << "filler " << i;
        EXPECT_LE(boxes[i].bottom, ink.bottom + 2) << "filler " << i;
    }
}

// A faint J: its stem above the hook breaks into crumbs (every other band of rows gone white),
// each smaller than a speck's share of the hook.  The hook sits low on the line, as no filler
// does, and the J's box keeps its whole height.
TEST_F(FixedPitchLines, AFaintJsHookKeepsTheCrumbsOfItsStem) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(ocrb);
    const std::u32string text = U"XS12345673JPN7902206F1603202<<<<<<<<<<<<<<02";
    render::LineOptions options;
    options.pixelSize = 28;
    render::RenderedLine rendered;
    ASSERT_TRUE(render::RenderLine(*ocrb, text, options, rendered));
    CRawImage image(rendered.image);
    const render::InkBox& j = rendered.boxes[10];
    const int hook = j.top + 2 * (j.bottom - j.top) / 3;
    for (int y = j.top; y < hook; ++y)
        if ((y - j.top) % 5 >= 2)
            for (int x = j.left; x < j.right; ++x) image.m_ppRows[y][x] = 255;
    const std::vector<tagRECT> boxes = BoxesOfZoneLine(image, text.size());
    ASSERT_EQ(boxes.size(), text.size());
    EXPECT_LE(boxes[10].top, j.top + 1);
    EXPECT_GE(boxes[10].bottom, j.bottom - 1);
}

// The boxes of the measure taken (pitch 20, glyphs 14 wide) over a line image of ink everywhere
// they lie.
std::vector<tagRECT> Glyphs(int count, int pitch = 20, int width = 14) {
    std::vector<tagRECT> boxes;
    for (int i = 0; i < count; ++i) boxes.push_back(tagRECT{4 + i * pitch, 2, 4 + i * pitch + width, 30});
    return boxes;
}

TEST(FixedPitch, BoxesThatAgreeWithTheCountOrGiveNoPitchStayAsTheyAre) {
    const CRawImage line = locatechartest::InkedPaper(700, 32, Glyphs(30), 1);
    std::vector<tagRECT> boxes = Glyphs(30);
    // Two glyphs run together, but the line has as many boxes as it has characters.
    boxes[3].right = boxes[4].right;
    boxes.erase(boxes.begin() + 4);
    boxes.push_back(tagRECT{610, 2, 624, 30});
    const std::vector<tagRECT> agreeing = boxes;
    EXPECT_FALSE(fixedpitch::FitBoxesToPitch(line, 30, boxes));
    EXPECT_EQ(boxes.size(), agreeing.size());
    // Four boxes (two neighbours apart) tell no pitch.
    std::vector<tagRECT> few = Glyphs(4);
    few[1].right = few[2].right;
    few.erase(few.begin() + 2);
    EXPECT_FALSE(fixedpitch::FitBoxesToPitch(line, 4, few));
    EXPECT_EQ(few.size(), 3u);
    // A 1-bit image is needed to find where to cut.
    std::vector<tagRECT> merged = Glyphs(30);
    merged[3].right = merged[4].right;
    merged.erase(merged.begin() + 4);
    EXPECT_FALSE(fixedpitch::FitBoxesToPitch(locatechartest::Paper(700, 32), 30, merged));
    // A count beyond the line's columns (a hostile template) is no line to cut.
    EXPECT_FALSE(fixedpitch::FitBoxesToPitch(line, 701, merged));
    EXPECT_TRUE(fixedpitch::FitBoxesToPitch(line, 30, merged));
    ASSERT_EQ(merged.size(), 30u);
    EXPECT_EQ(merged[3].right, 4 + 3 * 20 + 14);
    EXPECT_EQ(merged[4].left, 4 + 4 * 20);
}

// Lines of 30 characters holding 31 boxes (a pitch of 20, glyphs 14 wide; the rest's glyphs a
// pixel off their places here and there; or seen at a slant along the line, the pitch growing
// steadily from 18 to 22): the first is dropped only where it stands off the pitch before the
// rest, and the rest hold a glyph each on it.
TEST(FixedPitch, OnlyAMarkOffThePitchBeforeALineOneBoxTooLongIsDropped) {
    const tagRECT stroke{-9, 2, -2, 30}, glyphBefore{-16, 2, -2, 30}, wide{4, 2, 4 + 34, 30};
    const tagRECT rule{-12, 14, -2, 18}, fillerBefore{-16, 7, -2, 25};
    // Before a line seen at a slant (its pitch 18 at its start): a stroke 0.78 of that pitch before
    // the first glyph, and a glyph a pitch before it.
    const tagRECT strokeNear{-6, 2, 0, 30}, glyphBeforeNear{-14, 2, 0, 30};
    const struct {
        const char* look;
        tagRECT first;
        int moved;     // a box of the rest moved by `by` pixels (-1 none)
        int by;
        bool widened;  // the rest's first box two glyphs run together
        bool dropped;
        bool growing = false;  // the pitch growing from 18 to 22 along the line
    } cases[] = {
        {"a stroke 0.84 of a pitch before the first glyph", stroke, 7, 1, false, true},
        {"a glyph a pitch before the first", glyphBefore, 7, 1, false, false},
        {"a stroke, the rest a glyph off its place by 0.1 pitch, half the stroke's", stroke, 12, 2, false, false},
        {"a stroke, the rest a glyph off the pitch by 0.3", stroke, 12, 6, false, false},
        {"a stroke, the rest's first glyphs run together", stroke, -1, 0, true, false},
        {"a rule flatter than a filler, the rest a glyph off the pitch by 0.3", rule, 12, 6, false, true},
        {"a box of a filler's height a pitch before, the rest a glyph off the pitch by 0.3", fillerBefore, 12, 6, false,
         false},
        {"a stroke before a line seen at a slant", strokeNear, -1, 0, false, true, true},
        {"a glyph a pitch before a line seen at a slant", glyphBeforeNear, -1, 0, false, false, true},
        {"a stroke before a line seen at a slant, a glyph off the pitch by 0.3", strokeNear, 12, 6, false, false, true},
    };
    for (const auto& c : cases) {
        std::vector<tagRECT> boxes = Glyphs(30);
        for (int k = 0; c.growing && k < 30; ++k) {
            const int64_t shift = std::lround(2.0 * k * k / 29 - 2.0 * k);
            boxes[static_cast<size_t>(k)].left += shift, boxes[static_cast<size_t>(k)].right += shift;
        }
        if (c.moved >= 0) boxes[static_cast<size_t>(c.moved)].left += c.by, boxes[static_cast<size_t>(c.moved)].right += c.by;
        if (c.widened) boxes[0] = wide;
        boxes.insert(boxes.begin(), c.first);
        const std::vector<tagRECT> before = boxes;
        EXPECT_EQ(fixedpitch::DropOffPitchStart(30, boxes), c.dropped) << c.look;
        EXPECT_EQ(boxes.size(), c.dropped ? 30u : 31u) << c.look;
        EXPECT_EQ(boxes.back().left, before.back().left) << c.look;
    }
    // A line holding as many boxes as characters, or two too many, is left as it is.
    std::vector<tagRECT> boxes = Glyphs(30);
    EXPECT_FALSE(fixedpitch::DropOffPitchStart(30, boxes));
    boxes.insert(boxes.begin(), stroke);
    EXPECT_FALSE(fixedpitch::DropOffPitchStart(29, boxes));
    EXPECT_EQ(boxes.size(), 31u);
}

TEST(FixedPitch, PitchIsMeasuredOnBoxesOfOneGlyph) {
    std::vector<tagRECT> boxes = Glyphs(20);
    boxes[5].right = boxes[7].right;  // three glyphs in one box
    boxes.erase(boxes.begin() + 6, boxes.begin() + 8);
    const fixedpitch::LinePitch line = fixedpitch::MeasurePitch(boxes);
    EXPECT_DOUBLE_EQ(line.pitch, 20);
    EXPECT_DOUBLE_EQ(line.glyph, 14);
}

// The boxes located on a photographed passport's second line of 44 characters (in pixels of its
// line image), the page seen at a slant along the line: the pitch grows steadily from 25 pixels at
// its start to 30 at its end, and two pairs of neighbours near its end ran together.  Cells spread
// evenly over the line stand up to three quarters of a pitch off the glyphs at its start, and
// two boxes of one glyph fall into one cell; the cells follow the line's own course instead, and
// each run-together box comes back as its two glyphs, every other box as it was.
TEST(FixedPitch, ALineWhosePitchGrowsAlongItIsCutOnItsOwnCourse) {
    const int spans[][2] = {{7, 26},      {31, 52},     {56, 79},     {81, 105},    {108, 131},   {133, 155},
                            {157, 183},   {184, 208},   {210, 235},   {236, 262},   {264, 286},   {290, 315},
                            {317, 341},   {343, 368},   {372, 394},   {397, 420},   {428, 444},   {451, 476},
                            {484, 499},   {507, 529},   {539, 554},   {563, 584},   {591, 614},   {617, 643},
                            {651, 666},   {679, 693},   {704, 727},   {733, 756},   {761, 785},   {790, 815},
                            {819, 844},   {849, 873},   {878, 903},   {908, 933},   {938, 962},   {967, 992},
                            {997, 1022},  {1027, 1083}, {1088, 1144}, {1150, 1175}, {1180, 1207}, {1212, 1238}};
    std::vector<tagRECT> located;
    for (const auto& span : spans) located.push_back(tagRECT{span[0], 2, span[1], 30});
    const CRawImage line = locatechartest::InkedPaper(1250, 32, located, 1);
    std::vector<tagRECT> boxes = located;
    ASSERT_TRUE(fixedpitch::FitBoxesToPitch(line, 44, boxes));
    ASSERT_EQ(boxes.size(), 44u);
    size_t at = 0;
    for (const tagRECT& box : located) {
        if (box.right - box.left < 40) {
            EXPECT_EQ(boxes[at].left, box.left) << "box " << at;
            EXPECT_EQ(boxes[at].right, box.right) << "box " << at;
            ++at;
            continue;
        }
        // Two glyphs: cut within a tenth of the pitch of the box's middle.
        const double middle = (box.left + box.right) / 2.0;
        EXPECT_EQ(boxes[at].left, box.left) << "box " << at;
        EXPECT_NEAR(boxes[at].right, middle, 3) << "box " << at;
        EXPECT_NEAR(boxes[at + 1].left, middle, 3) << "box " << at + 1;
        EXPECT_EQ(boxes[at + 1].right, box.right) << "box " << at + 1;
        at += 2;
    }
}

}  // namespace
