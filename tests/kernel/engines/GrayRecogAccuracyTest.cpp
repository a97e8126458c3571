// Reading back rendered characters through the recognition kernel with dictionaries built by
// the dictionary writer: every glyph here is drawn at a size (or in a font) that the dictionary
// was not built from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "GrayLibFixture.h"
#include "MrzPages.h"
#include "kernel/engines/HollowStrokes.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace graylibtest;
using namespace libmaker;

// The frame of a glyph's ink box and `margin` pixels round it, within the image.
tagRECT FrameOf(const CRawImage& image, const render::InkBox& box, int margin) {
    return {std::max(box.left - margin, 0), std::max(box.top - margin, 0), std::min(box.right + margin, image.m_nWidth),
            std::min(box.bottom + margin, image.m_nHeight)};
}

// The grey of a frame of the image, packed row by row as the recogniser packs a glyph.
std::vector<unsigned char> Packed(const CRawImage& image, const tagRECT& frame) {
    std::vector<unsigned char> packed;
    for (int64_t y = frame.top; y < frame.bottom; ++y)
        packed.insert(packed.end(), image.m_ppRows[y] + frame.left, image.m_ppRows[y] + frame.right);
    return packed;
}

class GrayRecogAccuracy : public ::testing::Test {
protected:
    void SetUp() override {
        libRURuzuKernal::ResetKernal();
        if (render::OcrBFontPath().empty() || render::DejaVuSansPath().empty() || render::DejaVuSansMonoPath().empty())
            GTEST_SKIP() << "fonts not installed";
        dir = DataDir();
    }
    void TearDown() override { libRURuzuKernal::ResetKernal(); }

    // Reads every character of `text` drawn as a line; returns the share read as its own code.
    double ReadLines(const std::vector<std::string>& lines, const render::Font& font, int pixelSize, int subType,
                     int filter) {
        KernalSetParameter(1, subType, filter, 1);
        int total = 0, right = 0;
        for (const std::string& line : lines) {
            render::LineOptions options;
            options.pixelSize = pixelSize;
            render::RenderedLine rendered;
            EXPECT_TRUE(render::RenderLine(font, render::FromUtf8(line), options, rendered));
            for (const render::InkBox& box : rendered.boxes) {
                if (box.Empty()) continue;
                OCR_REGION region = RegionOf(rendered.image, tagRECT{box.left, box.top, box.right, box.bottom});
                _OCR_RESULT result;
                EXPECT_EQ(KernalRecogChar(&region, &result), 0);
                ++total;
                right += result.wCandidate[0] == box.code;
            }
        }
        return total ? double(right) / total : 0.0;
    }

    std::string dir;
};

const std::vector<std::string> kZoneLines = {
    "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
    "L898902C36UTO7408122F1204159ZE184226B<<<<<10",
    "I<UTOD231458907<<<<<<<<<<<<<<<",
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<",
    "QWERTYUIOP0987654321ASDFGHJKLZXCVBNM",
};

TEST_F(GrayRecogAccuracy, CleanZoneCharactersAtUnseenSizes) {
    WriteLib(ZoneModel(), dir, "KAVEL_ocrb.lib");
    ASSERT_EQ(KernalInit(1, 23, dir.data()), 0);
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    for (int size : {25, 36}) {
        const double accuracy = ReadLines(kZoneLines, *font, size, 23, -1);
        std::printf("OCR-B clean, %d px: %.2f%%\n", size, 100 * accuracy);
        EXPECT_GE(accuracy, 0.995) << size << " px";
    }
}

TEST_F(GrayRecogAccuracy, NoisyBlurredTurnedZoneCharacters) {
    WriteLib(ZoneModel(), dir, "KAVEL_ocrb.lib");
    ASSERT_EQ(KernalInit(1, 23, dir.data()), 0);
    KernalSetParameter(1, 23, -1, 1);
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    int total = 0, right = 0;
    unsigned seed = 9000;
    for (int size : {26, 34})
        for (double angle : {-2.0, 2.0})
            for (const CharEntry& entry : ZoneChars()) {
                PackedGlyph glyph;
                ASSERT_TRUE(RenderSample(*font, entry.code, SampleStyle{size, 0.0, angle, 1.0, 16.0, seed++, {}}, glyph));
                tagRECT box;
                const CRawImage image = PlaceGlyph(glyph, 3, box);
                OCR_REGION region = RegionOf(image, box);
                _OCR_RESULT result;
                ASSERT_EQ(KernalRecogChar(&region, &result), 0);
                ++total;
                right += result.wCandidate[0] == entry.code;
            }
    const double accuracy = double(right) / total;
    std::printf("OCR-B noise 16, blur 1.0, turned 2 degrees: %.2f%% of %d\n", 100 * accuracy, total);
    EXPECT_GE(accuracy, 0.98);
}

TEST_F(GrayRecogAccuracy, MonospacedDigitsAndCapitalsFromAProportionalDictionary) {
    WriteLib(SansModel(), dir, "KAVEL_Num_Char.lib");
    ASSERT_EQ(KernalInit(1, 11, dir.data()), 0);
    auto mono = render::Font::Open(render::DejaVuSansMonoPath());
    ASSERT_TRUE(mono);
    // Filter 1 lets only the digit classes answer; 3 digits and capitals.
    const double digits = ReadLines({"0123456789", "9876543210", "5038172946"}, *mono, 28, 11, 1);
    const double both = ReadLines({"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, *mono, 28, 11, 3);
    std::printf("DejaVu Sans Mono read with a DejaVu Sans dictionary: digits %.2f%%, digits and capitals %.2f%%\n",
                100 * digits, 100 * both);
    EXPECT_EQ(digits, 1.0);
    EXPECT_GE(both, 0.9);
}

// Embossed or engraved zone glyphs, each stroke a dark outline two pixels wide round a light
// highlight (the strokes thickened by a pixel a side first), about 29 rows high: the zone's
// recogniser reads them as the solid glyphs they outline (an M or a W came out as H or U, an N as
// B, an 8 as 0); their boxes are the outlines' own.  The counters of solid glyphs, also of glyphs
// a pixel bolder, are no highlights and stay open at every size.
TEST_F(GrayRecogAccuracy, HollowZoneCharactersAreReadAsTheSolidGlyphsTheyOutline) {
    WriteLib(ZoneModel(), dir, "KAVEL_ocrb.lib");
    ASSERT_EQ(KernalInit(1, 23, dir.data()), 0);
    KernalSetParameter(1, 23, -1, 1);
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    const std::string chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
    for (int size : {36, 42}) {
        render::LineOptions options;
        options.pixelSize = size;
        render::RenderedLine line;
        ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(chars), options, line));
        testsupport::HollowStrokes(line.image, 1, 2, 205);
        std::string misread;
        for (const render::InkBox& box : line.boxes) {
            if (box.Empty()) continue;
            const tagRECT grown{std::max(box.left - 1, 0), std::max(box.top - 1, 0),
                                std::min(box.right + 1, line.image.m_nWidth), std::min(box.bottom + 1, line.image.m_nHeight)};
            OCR_REGION region = RegionOf(line.image, grown);
            _OCR_RESULT result;
            ASSERT_EQ(KernalRecogChar(&region, &result), 0);
            // A 0 thickened by a pixel a side is as wide as an O: the zone's check digits tell them.
            if (result.wCandidate[0] != box.code && !(box.code == '0' && result.wCandidate[0] == 'O'))
                misread += std::string(1, static_cast<char>(box.code)) + " as " +
                           std::string(1, static_cast<char>(result.wCandidate[0])) + "; ";
        }
        EXPECT_EQ(misread, "") << size << " px";
    }
    for (int size = 20; size <= 48; size += 4)
        for (const bool bold : {false, true}) {
            render::LineOptions options;
            options.pixelSize = size;
            render::RenderedLine line;
            ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(chars), options, line));
            if (bold) testsupport::HollowStrokes(line.image, 1, 1000, 205);  // thickened, no inside
            for (const render::InkBox& box : line.boxes) {
                if (box.Empty()) continue;
                const tagRECT frame = FrameOf(line.image, box, 2);
                std::vector<unsigned char> packed = Packed(line.image, frame);
                EXPECT_EQ(libRURuzuKernal::FillHollowStrokes(packed.data(), static_cast<int>(frame.right - frame.left),
                                                             static_cast<int>(frame.bottom - frame.top)),
                          0)
                    << static_cast<char>(box.code) << " at " << size << " px" << (bold ? ", bold" : "");
            }
        }
}

// The counters of glyphs stay open, and only the highlights of outlined strokes are filled.
// Embossed glyphs drawn as the zone pages draw them (strokes thickened by a pixel a side, a dark
// outline a pixel wide round a highlight of grey 205) at the pitches a zone is read at: the fill
// leaves the paper inside their counters (an O's, a 0's, the bowls of a 6, a 9 and an 8, a Q's)
// as it is, and the zone's recogniser reads them (a filled counter read O as Q, 0 as B, 6 as 4).
// Embossed glyphs not thickened, whose outlines take in most of a small glyph's strokes: from
// pitch 22 to 25 the highlight breaks up into short pieces and the bowls of a 6, an 8 and a 9 are
// ringed by a whole stroke no thicker than they are deep (the fill took them for highlights: a 6
// read 4, an 8 Q); from 33 to 37 the highlight runs whole round counters as deep as the ring
// across it to the outside (the fill took them too), and the highlights are filled.
// Solid glyphs at every pitch from 16 to 40, whose counters are ringed by a stroke as thin as an
// outline at the smallest: nothing is filled.
TEST_F(GrayRecogAccuracy, HollowStrokeFillLeavesCountersOpen) {
    WriteLib(ZoneModel(), dir, "KAVEL_ocrb.lib");
    ASSERT_EQ(KernalInit(1, 23, dir.data()), 0);
    KernalSetParameter(1, 23, -1, 1);
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    // OCR-B's advance in ems, to draw the glyphs at a pitch.
    render::LineOptions probeOptions;
    probeOptions.pixelSize = 100;
    render::RenderedLine probe;
    ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8("MMMMMMMMMM"), probeOptions, probe));
    const double advance = (probe.boxes[9].left - probe.boxes[0].left) / 900.0;
    struct Case {
        int grow, outline;  // strokes thickened by grow pixels a side, then outlined; outline 0: solid
        int firstPitch, lastPitch;
        const char* glyphs;
        const char* read;  // the glyphs that must also be read as themselves
        bool closed;       // the highlights filled (all but a speck or two cut off from them)
    };
    const Case cases[] = {{1, 1, 20, 28, "0689OQM", "0689OM", false},
                          {1, 1, 22, 28, "Q", "Q", false},
                          {0, 1, 22, 25, "0689ABDOPQR", "68", false},
                          {0, 1, 33, 37, "0689ABDOPQR", "", true},
                          {0, 0, 16, 40, "0689OQBDPR", "", false}};
    for (const Case& c : cases)
        for (int pitch = c.firstPitch; pitch <= c.lastPitch; ++pitch) {
            render::LineOptions options;
            options.pixelSize = static_cast<int>(std::lround(pitch / advance));
            options.margin = 4;
            options.ink = 25;
            render::RenderedLine line;
            ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(c.glyphs), options, line));
            if (c.outline > 0) testsupport::HollowStrokes(line.image, c.grow, c.outline, 205);
            for (const render::InkBox& box : line.boxes) {
                const char glyph = static_cast<char>(box.code);
                const std::string what = std::string(1, glyph) + (c.outline > 0 ? " embossed" : " solid") +
                                         (c.grow > 0 ? " thickened" : "") + " at pitch " + std::to_string(pitch);
                // The ink box, and the embossed outline round it.
                const tagRECT grown = FrameOf(line.image, box, c.grow);
                std::vector<unsigned char> packed = Packed(line.image, grown);
                const std::vector<unsigned char> drawn = packed;
                const int filled = libRURuzuKernal::FillHollowStrokes(packed.data(), grown.right - grown.left, grown.bottom - grown.top);
                if (c.outline == 0) {
                    EXPECT_EQ(filled, 0) << what;
                    continue;
                }
                // A highlight is grey 205 throughout; paper this light inside the glyph is a counter.
                int paperFilled = 0, highlight = 0, highlightOpen = 0;
                for (size_t i = 0; i < packed.size(); ++i) {
                    paperFilled += drawn[i] >= 250 && packed[i] != drawn[i];
                    highlight += drawn[i] == 205;
                    highlightOpen += drawn[i] == 205 && packed[i] == drawn[i];
                }
                EXPECT_EQ(paperFilled, 0) << what;
                if (c.closed) {
                    EXPECT_LE(20 * highlightOpen, highlight) << what;
                }
                if (!std::strchr(c.read, glyph)) continue;
                OCR_REGION region = RegionOf(line.image, grown);
                _OCR_RESULT result;
                ASSERT_EQ(KernalRecogChar(&region, &result), 0);
                // A 0 thickened by a pixel a side is as wide as an O: the zone's check digits tell them.
                EXPECT_TRUE(result.wCandidate[0] == box.code || (glyph == '0' && result.wCandidate[0] == 'O'))
                    << what << " read as " << static_cast<char>(result.wCandidate[0]);
            }
        }
}

// While a HollowStrokesScope stands, the fill runs on this thread as it asks, and as before once it
// is gone; other threads fill as usual meanwhile.  An M embossed with a dim highlight (grey 130
// between ink 25 and paper 255, more than two fifths of the way to the ink) is left by the usual
// fill and filled where dim highlights are asked for; an M with a clear highlight (grey 205) is
// filled as usual and left where nothing is to be filled.
TEST_F(GrayRecogAccuracy, HollowStrokesFilledAsTheScopeAsks) {
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    const auto embossedM = [&](unsigned char highlight) {
        render::LineOptions options;
        options.pixelSize = 40;
        options.margin = 4;
        options.ink = 25;
        render::RenderedLine line;
        EXPECT_TRUE(render::RenderLine(*font, render::FromUtf8("M"), options, line));
        testsupport::HollowStrokes(line.image, 1, 1, highlight);
        const tagRECT frame = FrameOf(line.image, line.boxes.front(), 1);
        return std::make_pair(Packed(line.image, frame), static_cast<int>(frame.right - frame.left));
    };
    const auto clearM = embossedM(205), dimM = embossedM(130);
    const std::vector<unsigned char>& clear = clearM.first;
    const std::vector<unsigned char>& dim = dimM.first;
    const int width = clearM.second;
    ASSERT_EQ(width, dimM.second);
    const auto fill = [width](std::vector<unsigned char> packed) {
        const int height = static_cast<int>(packed.size()) / width;
        return libRURuzuKernal::FillHollowStrokes(packed.data(), width, height);
    };
    using libRURuzuKernal::HollowFill;
    ASSERT_GT(fill(clear), 0);
    EXPECT_EQ(fill(dim), 0);
    {
        const libRURuzuKernal::HollowStrokesScope left(HollowFill::kLeft);
        EXPECT_EQ(fill(clear), 0);
        int elsewhere = 0;
        std::thread([&] { elsewhere = fill(clear); }).join();
        EXPECT_GT(elsewhere, 0);
        {
            const libRURuzuKernal::HollowStrokesScope dimmed(HollowFill::kDim);
            EXPECT_GT(fill(dim), 0);
        }
        EXPECT_EQ(fill(dim), 0);
        EXPECT_EQ(fill(clear), 0);
    }
    EXPECT_GT(fill(clear), 0);
    EXPECT_EQ(fill(dim), 0);
}

}  // namespace
