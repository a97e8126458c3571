// Ruling-line erasure by inpainting: the entry roads, text lines, sparing and dotted lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "RuledForm.h"
#include "kernel/preprocess/lines/FrameLine.h"
#include "kernel/preprocess/lines/Inpaint.h"
#include "tools/render/GlyphRender.h"

using namespace libRURuzuKernal;
using testsupport::CountBlack;
using testsupport::CountBlackBoth;

namespace {

bool Black(const CRawImage& bin, int x, int y) { return (bin.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0; }

// A rendered grey text line (ink 20 on paper 235) with a rule drawn through it, its binary
// image, and the ink of the text and of the rule apart.
struct RuledTextLine {
    // The two ink images are disjoint, and together they make up bin: a pixel shared by glyph and
    // rule counts as text, because erasing it would damage a stroke.
    CRawImage grey, bin, textInk, ruleInk;
    int ruleY = 0;
};

bool MakeRuledTextLine(const std::u32string& text, int ruleOffsetFromBaseline, RuledTextLine& out) {
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return false;
    render::LineOptions options;
    options.pixelSize = 40;
    options.margin = 12;
    options.ink = 20;
    options.paper = 235;
    render::RenderedLine line;
    if (!render::RenderLine(*font, text, options, line)) return false;
    out.grey.Copy(&line.image);
    const int w = out.grey.m_nWidth, h = out.grey.m_nHeight;
    // The loop only sets bits, so the three images have to start out all zero.
    if (!out.bin.Init(w, h, 1, 300) || !out.textInk.Init(w, h, 1, 300) || !out.ruleInk.Init(w, h, 1, 300)) return false;
    // The box's bottom is one past the last row of the character, so an offset of 0 would centre
    // the rule on the baseline row itself. An offset of 5 puts its three rows 4 to 6 below.
    out.ruleY = line.boxes[0].bottom - 1 + ruleOffsetFromBaseline;  // the first character sits on the baseline
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The ink has to be read before the rule is painted into the grey image. Afterwards
            // the rule's grey of 30 would fall under 128 as well and pass for text.
            const bool ink = out.grey.m_ppRows[y][x] < 128;
            // Rows beyond the image simply do not match, so a large offset gives a picture without
            // any rule instead of an access out of range.
            const bool rule = y >= out.ruleY - 1 && y <= out.ruleY + 1 && x >= 4 && x < w - 4;
            if (rule) out.grey.m_ppRows[y][x] = 30;
            if (ink || rule) out.bin.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
            if (ink) out.textInk.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
            if (rule && !ink) out.ruleInk.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    return true;
}

}  // namespace

TEST(InpaintLines, RefusesMismatchedImages) {
    CRawImage grey, bin, outGrey, outBin;
    ASSERT_EQ(grey.Init(100, 40, 8, 300), 1);
    // One pixel wider than the grey image. That is enough for all three entry points to refuse the
    // pair, and the outputs have to stay empty.
    ASSERT_EQ(bin.Init(101, 40, 1, 300), 1);
    CInpaint_ inpaint;
    EXPECT_FALSE(inpaint.eraseLines(grey, bin, outGrey, outBin, 0, true));
    EXPECT_FALSE(inpaint.inpaintGrayImage(grey, bin, outGrey, outBin, true));
    EXPECT_FALSE(inpaint.eraseNoiseInpaint(grey, bin, outGrey, outBin));
    EXPECT_TRUE(outGrey.IsEmpty());
    EXPECT_TRUE(outBin.IsEmpty());
}

TEST(InpaintLines, LineInTheOutermostRowIsNotSeen) {
    CRawImage grey, bin, outGrey, outBin;
    ASSERT_EQ(grey.Init(300, 40, 8, 300), 1);
    ASSERT_EQ(bin.Init(300, 40, 1, 300), 1);
    // The grey image is plain paper; the line exists only in the binary one. The return value
    // therefore depends on whether the line is found there.
    std::memset(grey.m_pBits, 235, size_t(grey.m_nRowBytes) * 40);
    for (int x = 0; x < 300; ++x) bin.m_ppRows[0][x >> 3] |= uint8_t(0x80 >> (x & 7));
    EXPECT_FALSE(CInpaint_().eraseLines(grey, bin, outGrey, outBin, 0, false));
}

TEST(InpaintLines, UnderlineThroughGlyphsIsRepaintedAndStrokesKept) {
    RuledTextLine t;
    ASSERT_TRUE(MakeRuledTextLine(U"Hygiene typology 2024", 5, t));  // through the descenders
    CRawImage outGrey, outBin;
    ASSERT_TRUE(CInpaint_().inpaintGrayImage(t.grey, t.bin, outGrey, outBin, false));
    // The counts are taken against the separate ink images, so a removed rule pixel and a lost
    // text pixel cannot cancel each other out.
    const int rule = CountBlack(t.ruleInk), text = CountBlack(t.textInk);
    const int ruleLeft = CountBlackBoth(outBin, t.ruleInk), textKept = CountBlackBoth(outBin, t.textInk);
    // Grey under the removed rule, away from the glyphs: repainted close to the paper.
    double paperError = 0;
    int n = 0;
    for (int x = 0; x < t.grey.m_nWidth; ++x)
        for (int y = t.ruleY - 1; y <= t.ruleY + 1; ++y)
            if (Black(t.ruleInk, x, y) && !Black(outBin, x, y)) {
                // Only pixels that were pure rule and are now erased are measured. Those still
                // black kept their ink and would distort the average.
                paperError += std::abs(int(outGrey.m_ppRows[y][x]) - 235);
                ++n;
            }
    std::printf("underline erasure: rule ink removed %.1f%% (%d of %d left), text ink kept %.1f%% (%d of %d), "
                "repainted grey within %.1f of the paper on average\n",
                100.0 * (rule - ruleLeft) / rule, ruleLeft, rule, 100.0 * textKept / text, textKept, text,
                n ? paperError / n : 0.0);
    // Where the rule meets a descender the runs are stroke-long and stay (a few pixels each side).
    EXPECT_GE(rule - ruleLeft, rule * 92 / 100);
    EXPECT_GE(textKept, text * 97 / 100);
    // Fatal on purpose, because the average below divides by n.
    ASSERT_GT(n, 0);
    EXPECT_LT(paperError / n, 20.0);
}

TEST(InpaintLines, BinaryRoadErasesTheUnderlineOnly) {
    RuledTextLine t;
    // The offset of 6 puts the rule 5 to 7 rows below the baseline row. The text is all capitals,
    // without descenders to cross it.
    ASSERT_TRUE(MakeRuledTextLine(U"Surname MUSTERMANN", 6, t));  // just under the baseline
    CRawImage outGrey, outBin;
    ASSERT_TRUE(CInpaint_().eraseLines(t.grey, t.bin, outGrey, outBin, 0, false));
    // With these arguments the line is removed from the binary image only. The grey output has to
    // equal the input byte for byte, row padding included.
    EXPECT_EQ(std::memcmp(outGrey.m_pBits, t.grey.m_pBits, size_t(t.grey.m_nRowBytes) * t.grey.m_nHeight), 0);
    const int rule = CountBlack(t.ruleInk), text = CountBlack(t.textInk);
    // At most 2 percent of the rule may be left.
    EXPECT_LE(CountBlackBoth(outBin, t.ruleInk), rule / 50);
    EXPECT_GE(CountBlackBoth(outBin, t.textInk), text * 98 / 100);
}

TEST(InpaintLines, StrokeCrossingNarrowCharactersIsSpared) {
    CFrameLine frame;
    CDirLine& hor = frame.m_HorDetector;
    FormLineStruct through, under;
    // The character boxes below run from y 8 to 32, so 20 cuts through all of them, while 33 lies
    // just past their lower edge.
    through.x1 = 10, through.x2 = 200, through.y1 = through.y2 = 20;  // through the middle of the letters
    under.x1 = 10, under.x2 = 200, under.y1 = under.y2 = 33;         // under them
    // The lines are planted in the detector directly, without a detection run, so the count has to
    // be set by hand to match the vector.
    hor.m_pLines = {through, under};
    hor.m_nLineCount = 2;
    std::vector<tagRECT> lines = {tagRECT{5, 5, 210, 35}};
    // One group of character boxes for each text line, in the same order.
    CInpaint_::RectGroups groups(1);
    for (int x = 10; x < 200; x += 24) groups[0].push_back(tagRECT{x, 8, x + 20, 32});
    CInpaint_ inpaint;
    EXPECT_TRUE(inpaint.setEraseLine(frame, lines, groups));
    // This is the mark that makes EraseLine in mode 3 leave a horizontal alone.
    EXPECT_EQ(hor.m_pLines[0].nEraseMark, 5);
    EXPECT_EQ(hor.m_pLines[1].nEraseMark, 0);
    // Every line spared in the call: nothing left to erase.
    hor.m_pLines = {through};
    hor.m_nLineCount = 1;
    EXPECT_FALSE(inpaint.setEraseLine(frame, lines, groups));
    // Without text lines there is nothing to compare with and the answer is true, although the
    // mark from the previous call still stands. The result reflects what this call spared, not the
    // marks already present.
    EXPECT_TRUE(inpaint.setEraseLine(frame, {}, groups));
}

TEST(InpaintLines, TextLinesFromTheProfile) {
    CInpaint_ inpaint;
    // The first run starts at index 1 and drops back to 0 at index 4, which closes it. The second,
    // 0.7 and 0.9, has no such drop before the profile ends.
    const double profile[] = {0, 0.6, 1, 0.4, 0, 0.7, 0.9};
    std::vector<tagRECT> lines;
    inpaint.calTextLinePos(profile, 7, 50, lines);
    ASSERT_EQ(lines.size(), 1u);  // the second run reaches the last row and is not reported
    EXPECT_EQ(lines[0].top, 1);
    EXPECT_EQ(lines[0].bottom, 3);
    // The middle one of the three values, whatever their order here: 5 lies between 3 and 9.
    EXPECT_EQ(CInpaint_::mid(3, 9, 5), 5);

    std::vector<int> out;
    inpaint.FilterGauss(out, {0, 0, 100, 0, 0}, 0.4f);
    // With sigma 0.4 the neighbour's weight is exp(-3.125), about 0.044, and after normalising the
    // weights are about 0.919 and 0.040. The results 91.9 and 4.04 are cut to 91 and 4, so the sum
    // drops from 100 to 99.
    EXPECT_EQ(out, (std::vector<int>{0, 4, 91, 4, 0}));
    float a, b, c;
    // Two identical boxes share one centre, and a single point fixes no direction.
    EXPECT_FALSE(inpaint.makeLine({tagRECT{0, 0, 4, 4}, tagRECT{0, 0, 4, 4}}, a, b, c));
    // The centres (1, 1), (11, 11) and (21, 21) lie exactly on y = x, hence the slope of 1 and the
    // offset of 0.
    ASSERT_TRUE(inpaint.makeLine({tagRECT{0, 0, 2, 2}, tagRECT{10, 10, 12, 12}, tagRECT{20, 20, 22, 22}}, a, b, c));
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
}

TEST(InpaintLines, DottedGuideLineUnderTheTextIsErased) {
    auto font = render::Font::Open(render::DejaVuSansPath());
    ASSERT_TRUE(font);
    render::LineOptions options;
    options.pixelSize = 40;  // capitals of about 29 pixels: text lines need components of 25
    options.margin = 16;
    render::RenderedLine line;
    ASSERT_TRUE(render::RenderLine(*font, U"NAME OF THE HOLDER", options, line));
    // Twenty extra rows below the rendered text make room for the dots.
    const int w = line.image.m_nWidth, h = line.image.m_nHeight + 20;
    CRawImage grey, bin, textInk;
    ASSERT_EQ(grey.Init(w, h, 8, 300), 1);
    ASSERT_EQ(bin.Init(w, h, 1, 300), 1);
    std::memset(grey.m_pBits, 235, size_t(grey.m_nRowBytes) * h);
    for (int y = 0; y < line.image.m_nHeight; ++y)
        for (int x = 0; x < w; ++x)
            if (line.image.m_ppRows[y][x] < 128) bin.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
    // The copy has to be taken before the dots are drawn, otherwise they would count as text and
    // the final check would demand that they stay.
    textInk.Copy(&bin);
    const int dotY = line.boxes[0].bottom + 8;
    int dots = 0;
    // Dots of 3 x 3 pixels with 6 blank columns between them. Byte and mask are worked out for
    // each pixel, since a dot can straddle two bytes: one starting at column 14 covers 14, 15 and
    // 16, in bytes 1 and 2.
    for (int x = line.boxes[0].left + 2; x + 3 < line.boxes.back().right; x += 9, ++dots)
        for (int y = dotY; y < dotY + 3; ++y)
            for (int k = 0; k < 3; ++k) bin.m_ppRows[y][(x + k) >> 3] |= uint8_t(0x80 >> ((x + k) & 7));
    CRawImage outGrey, outBin;
    ASSERT_TRUE(CInpaint_().eraseLines(grey, bin, outGrey, outBin, 0, true));
    int dotsLeft = 0;
    // Looking at the middle row alone is enough, as each dot covers it and the text ends above it.
    for (int x = 0; x < w; ++x) dotsLeft += Black(outBin, x, dotY + 1);
    std::printf("dotted line: %d dots drawn, %d dot pixels left on their middle row, text kept %d of %d\n", dots,
                dotsLeft, CountBlackBoth(outBin, textInk), CountBlack(textInk));
    EXPECT_EQ(dotsLeft, 0);
    EXPECT_EQ(CountBlackBoth(outBin, textInk), CountBlack(textInk));

    // Too few dots: nothing is erased.
    CInpaint_::RectGroups groups(1);
    // Ten character boxes, 18 wide and 30 high, with 4 pixels between them. They form a proper
    // text line, so the refusal is down to the two dots added below it.
    for (int x = 0; x < 200; x += 22) groups[0].push_back(tagRECT{x, 10, x + 18, 40});
    CRawImage small;
    ASSERT_EQ(small.Init(220, 60, 1, 300), 1);
    std::vector<tagRECT> comps = groups[0];
    comps.push_back(tagRECT{10, 45, 13, 48});
    comps.push_back(tagRECT{30, 45, 33, 48});
    EXPECT_FALSE(CInpaint_().EraseDotLine(small, comps, groups, 15, 15));
}

TEST(InpaintLines, NameFieldRoadErasesTheUnderline) {
    RuledTextLine t;
    // The rule starts 7 rows below the baseline row, clear of the capitals, so nearly all of both
    // inks can be held to a strict bound.
    ASSERT_TRUE(MakeRuledTextLine(U"MUSTERMANN ERIKA", 8, t));  // a separate underline
    CRawImage outGrey, outBin;
    ASSERT_TRUE(CInpaint_().eraseLines(t.grey, t.bin, outGrey, outBin, 2, false));
    const int rule = CountBlack(t.ruleInk), text = CountBlack(t.textInk);
    const int ruleLeft = CountBlackBoth(outBin, t.ruleInk), textKept = CountBlackBoth(outBin, t.textInk);
    std::printf("name-field road: rule ink left %d of %d, text ink kept %d of %d\n", ruleLeft, rule, textKept, text);
    EXPECT_LE(ruleLeft, rule / 50);
    EXPECT_GE(textKept, text * 98 / 100);
}

TEST(InpaintLines, NoiseRoadRepaintsEveryBlackPixel) {
    RuledTextLine t;
    ASSERT_TRUE(MakeRuledTextLine(U"Noise", 30, t));  // the rule lies outside the image
    CRawImage outGrey, outBin;
    // The binary image itself serves as the mask here: what is black in it is treated as noise and
    // painted over, text included.
    ASSERT_TRUE(CInpaint_().eraseNoiseInpaint(t.grey, t.bin, outGrey, outBin));
    EXPECT_EQ(outBin.m_nBitCount, 1);
    // Where the text was, the grey image now shows paper.
    int dark = 0;
    for (int y = 0; y < outGrey.m_nHeight; ++y)
        for (int x = 0; x < outGrey.m_nWidth; ++x) dark += outGrey.m_ppRows[y][x] < 128;
    EXPECT_EQ(dark, 0);
    CRawImage white;
    ASSERT_EQ(white.Init(t.grey.m_nWidth, t.grey.m_nHeight, 1, 300), 1);
    EXPECT_FALSE(CInpaint_().eraseNoiseInpaint(t.grey, white, outGrey, outBin));  // nothing to repaint
}
