/*
 * Checks that a method number given to the dispatcher produces the same pixels as calling the
 * matching binariser class by hand. One helper goes through CGrayToBinary and a table of lambdas
 * makes the direct calls; the tests compare the two bit by bit. Further tests cover refused
 * sources, unknown numbers, reused destinations and in-place runs. The block variant is checked
 * strip by strip against separately cropped and binarised pieces. A last test scores the results
 * against a page whose ink is known, so it would catch a fault that the dispatcher and the direct
 * calls share.
 */
#include "imagelib/binarise/GrayToBinary.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"
#include "TextPage.h"
#include "imagelib/Cropper.h"
#include "imagelib/binarise/AutoBright.h"
#include "imagelib/binarise/BlockBinary.h"
#include "imagelib/binarise/ConThld.h"
#include "imagelib/binarise/Fuzz.h"
#include "imagelib/binarise/ImgPro.h"
#include "imagelib/binarise/NiblackBinary.h"
#include "imagelib/binarise/Otsu.h"
#include "imagelib/binarise/SauvolaBinary.h"
#include "imagelib/binarise/WillnerBinary.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;
using testsupport::MakeTextPage;
using testsupport::SamePixels;
using testsupport::TextPage;
using testsupport::TextPageSpec;

namespace {

// A small page (wider and taller than 200 pixels, so the automatic brightness has a histogram).
CRawImage SmallPage(int width = 260, int height = 230) {
    TextPageSpec desc;
    desc.width = width;
    desc.height = height;
    desc.lines = 3;
    desc.margin = 24;
    return MakeTextPage(desc).grey;
}

// Returns the status of ProcessTo, which callers must check apart from the pixels: an unknown
// method gives 0 and still sets up dst.
int Dispatch(CRawImage& source, int method, CRawImage& dst) {
    CGrayToBinary processor(&source);
    processor.SetMethod(method);
    return processor.ProcessTo(&dst);
}

// A white 1-bit image of the grey image's size after run(binariser, grey rows, binary rows).
template <typename B>
CRawImage Into(CRawImage& grey, const std::function<void(B&, unsigned char**, unsigned char**)>& run) {
    // A new binariser for each call, so no threshold or buffer carries over from an earlier
    // method.
    B binariser;
    CRawImage out;
    out.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    run(binariser, grey.m_ppRows, out.m_ppRows);
    return out;
}

// For binarisers that fit the common Binarise helper; prepare is for those needing a step between
// attaching the buffers and binarising. Left out, it is an empty std::function.
template <typename B>
CRawImage Direct(CRawImage& grey, const std::function<void(B&)>& prepare = {}) {
    B binariser;
    return Binarise<B>(binariser, grey, prepare);
}

// What each method number must run, called directly.
std::function<CRawImage(CRawImage&)> DirectMethod(int method) {
    switch (method) {
    case 0:
        return [](CRawImage& g) {
            return Into<CAutoBright>(g, [&](CAutoBright& b, unsigned char** in, unsigned char** out) {
                b.SetGrayImgBuf(g.m_nWidth, g.m_nHeight, in);
                b.SetBzImgBuf(g.m_nWidth, g.m_nHeight, out);
                // CAutoBright also has a plain Binarize; method 0 is tied to Binarize1, and the
                // comparison is exact.
                b.Binarize1();
            });
        };
    case 1:
        return [](CRawImage& g) {
            return Into<CConThld>(g, [&](CConThld& b, unsigned char** in, unsigned char** out) {
                b.SetInImgBuf(g.m_nWidth, g.m_nHeight, in);
                b.SetOutImgBuf(g.m_nWidth, g.m_nHeight, out);
                b.Binarize();
            });
        };
    case 2:
        return [](CRawImage& g) {
            return Into<CImgPro>(g, [&](CImgPro& b, unsigned char** in, unsigned char** out) {
                b.SetGrayImgBuf(g.m_nWidth, g.m_nHeight, in);
                b.SetBzImgBuf(g.m_nWidth, g.m_nHeight, out);
                // These arguments are part of what method 2 means: the dispatcher must give the
                // same pixels as this call.
                b.Binarize(4, 20.0f);
            });
        };
    case 3:
        return [](CRawImage& g) { return Direct<CNiblackBinary>(g, [](CNiblackBinary& b) { b.SetThreshold(); }); };
    case 4:
        // A 0 bit is white, so method 4 is expected to give a blank page of the source's size.
        return [](CRawImage& g) { return MakeImage(g.m_nWidth, g.m_nHeight, 1, [](int, int, int) { return 0; }); };
    case 5:
        return [](CRawImage& g) { return Direct<CFuzz>(g); };
    case 6:
        return [](CRawImage& g) { return Direct<CBlockBinary>(g); };
    case 7:
        // SetThreshold reads the grey rows and returns 0 without them, so it has to run as the
        // prepare step, once the buffers are attached.
        return [](CRawImage& g) { return Direct<COtsu>(g, [](COtsu& b) { b.SetThreshold(); }); };
    case 8:
        return [](CRawImage& g) { return Direct<CSauvolaBinary>(g); };
    case 9:
        return [](CRawImage& g) { return Direct<CNiblackBinaryLab>(g); };
    case 10:
        return [](CRawImage& g) { return Direct<CNiblackBinaryLayout>(g); };
    // Stands for method 11, but takes any other number too. The loops over this table therefore
    // end at 11, and unknown numbers are tested separately.
    default:
        return [](CRawImage& g) { return Direct<CWillnerBinary>(g); };
    }
}

}  // namespace

TEST(GrayToBinary, EachMethodNumberRunsItsBinariser) {
    CRawImage page = SmallPage();
    // Unequal resolutions show which one is carried over: the result has 200 on both axes, so the
    // horizontal value is used and 150 is dropped.
    page.m_nXDpi = 200;
    page.m_nYDpi = 150;
    for (int method = 0; method <= 11; ++method) {
        CRawImage dst;
        EXPECT_EQ(Dispatch(page, method, dst), 1) << method;
        EXPECT_EQ(dst.m_nBitCount, 1);
        EXPECT_EQ(dst.m_nWidth, page.m_nWidth);
        EXPECT_EQ(dst.m_nHeight, page.m_nHeight);
        EXPECT_EQ(dst.m_nXDpi, 200);
        EXPECT_EQ(dst.m_nYDpi, 200);
        EXPECT_TRUE(SamePixels(dst, DirectMethod(method)(page))) << method;
    }
    // The page tells the methods apart, so a method number routed to another binariser shows.
    std::vector<CRawImage> results;
    for (int method = 0; method <= 11; ++method) results.push_back(DirectMethod(method)(page));
    // Compares all 66 pairs of the 12 results. Method 4 is among them, so no other method may
    // leave this page blank.
    for (int a = 0; a <= 11; ++a) {
        for (int b = a + 1; b <= 11; ++b) EXPECT_FALSE(SamePixels(results[a], results[b])) << a << " and " << b;
    }
}

TEST(GrayToBinary, OtherSourcesAreRefusedAndUnknownMethodsGiveAWhitePage) {
    CRawImage grey = SmallPage(64, 48);
    CRawImage colour = MakeImage(64, 48, 24, [](int x, int, int) { return x; });
    CRawImage binary = MakeImage(64, 48, 1, [](int x, int, int) { return x % 2; });
    CRawImage empty;
    // A non-blank 5 x 5 image of another size and depth, so that any write to the destination of a
    // refused source would show.
    const CRawImage marker = MakeImage(5, 5, 8, [](int x, int y, int) { return x * y; });
    for (CRawImage* source : {&colour, &binary, &empty}) {
        CRawImage dst = marker;
        EXPECT_EQ(Dispatch(*source, 6, dst), 0);
        EXPECT_TRUE(SamePixels(dst, marker));
    }
    CGrayToBinary self(&grey);
    EXPECT_EQ(self.ProcessTo(&grey), 0);
    EXPECT_EQ(self.ProcessTo(nullptr), 0);
    EXPECT_EQ(grey.m_nBitCount, 8);

    // 12 is the first number past the last method. Unlike a refused source, an unknown method
    // replaces the destination with a white 1-bit image before returning 0.
    for (int method : {12, -1, INT_MAX, INT_MIN}) {
        CRawImage dst = marker;
        EXPECT_EQ(Dispatch(grey, method, dst), 0) << method;
        EXPECT_EQ(dst.m_nBitCount, 1);
        EXPECT_EQ(dst.m_nWidth, 64);
        EXPECT_EQ(dst.m_nHeight, 48);
        EXPECT_EQ(BlackCount(dst), 0);
    }
}

TEST(GrayToBinary, AReusedDestinationKeepsItsResolution) {
    CRawImage page = SmallPage(64, 48);
    CRawImage dst;
    dst.Init(64, 48, 1, 72);
    // Eight black pixels left over in row 3. Method 4 adds no ink, so the zero count below proves
    // that a reused destination is cleared.
    dst.m_ppRows[3][0] = 0xFF;
    EXPECT_EQ(Dispatch(page, 4, dst), 1);
    EXPECT_EQ(dst.m_nXDpi, 72);
    EXPECT_EQ(BlackCount(dst), 0);
}

TEST(GrayToBinary, InPlaceRunsReplaceTheSource) {
    CRawImage page = SmallPage();
    CRawImage expected;
    // The expected result must be made first, because the in-place run overwrites page.
    ASSERT_EQ(Dispatch(page, 8, expected), 1);
    CGrayToBinary inPlace(&page);
    inPlace.SetMethod(8);
    EXPECT_EQ(inPlace.Process(), 1);
    EXPECT_TRUE(SamePixels(page, expected));

    CRawImage colour = MakeImage(20, 10, 24, [](int x, int, int) { return 10 * x; });
    const CRawImage before = colour;
    CGrayToBinary refused(&colour);
    // Process returns 1 even for a source that ProcessTo refuses with 0; only the unchanged pixels
    // show that nothing was done.
    EXPECT_EQ(refused.Process(), 1);
    EXPECT_TRUE(SamePixels(colour, before));
}

TEST(GrayToBinaryBlock, StripsAreBinarisedOneByOneAndTheRestStaysWhite) {
    // 103 columns in 4 strips of 25: columns 100 .. 102 are dark but stay white.
    CRawImage page = MakeImage(103, 40, 8, [](int x, int y, int) {
        // Level 10 is darker than the strokes, so these columns would be likely to turn black if a
        // strip reached them.
        if (x >= 100) return 10;
        return (x % 7 == 3 || y % 9 == 4) ? 40 : 190 + x % 5;
    });
    for (int method : {6, 11, 3}) {
        CRawImage dst;
        CGrayToBinaryBlock block(&page);
        block.SetParam(4, method);
        EXPECT_EQ(block.ProcessTo(&dst), 1);
        ASSERT_EQ(dst.m_nWidth, 103);
        for (int i = 0; i < 4; ++i) {
            tagRECT rect;
            rect.left = 25 * i;
            // The right edge is exclusive: strip 1 covers columns 25 to 49.
            rect.right = 25 * i + 25;
            rect.bottom = 40;
            CRawImage strip, expected;
            // Each strip is cut out before binarising, so its thresholds see no pixels of its
            // neighbours. A run over the whole page could differ near the seams.
            CCropper cropper(&page);
            cropper.SetRect(rect);
            ASSERT_EQ(cropper.ProcessTo(&strip), 1);
            Dispatch(strip, method, expected);
            for (int y = 0; y < 40; ++y) {
                for (int x = 0; x < 25; ++x) ASSERT_EQ(Black(dst, 25 * i + x, y), Black(expected, x, y)) << method;
            }
        }
        for (int y = 0; y < 40; ++y) {
            for (int x = 100; x < 103; ++x) EXPECT_FALSE(Black(dst, x, y));
        }
    }
}

TEST(GrayToBinaryBlock, StripCountsAndSources) {
    CRawImage page = SmallPage(64, 48);
    // With 65 strips on 64 columns the strip width is 64 / 65 = 0: the call succeeds but nothing
    // is binarised. Counts of 0 and below return 0.
    const struct {
        int strips, result;
    } cases[] = {{0, 0}, {-3, 0}, {65, 1}, {1, 1}};
    for (const auto& c : cases) {
        CRawImage dst;
        CGrayToBinaryBlock block(&page);
        block.SetParam(c.strips, 6);
        EXPECT_EQ(block.ProcessTo(&dst), c.result) << c.strips;
        // Holds for the failing counts too: the destination is set up as a white page before the
        // strip count is turned down.
        EXPECT_EQ(dst.m_nBitCount, 1);
        CRawImage whole;
        Dispatch(page, 6, whole);
        if (c.strips == 1) {
            EXPECT_TRUE(SamePixels(dst, whole));
        } else {
            EXPECT_EQ(BlackCount(dst), 0) << c.strips;
        }
    }
    CRawImage colour = MakeImage(20, 10, 24, [](int, int, int) { return 0; });
    CRawImage dst;
    CGrayToBinaryBlock refused(&colour);
    EXPECT_EQ(refused.ProcessTo(&dst), 0);
    // A source of the wrong depth is refused earlier than a bad strip count, leaving the
    // destination untouched.
    EXPECT_TRUE(dst.IsEmpty());

    CRawImage expected;
    Dispatch(page, 6, expected);
    CGrayToBinaryBlock inPlace(&page);
    EXPECT_EQ(inPlace.Process(), 1);  // one strip, method 6 by default
    EXPECT_TRUE(SamePixels(page, expected));
}

// Every method on a scanned page: dark glyph strokes on paper lit unevenly (200 .. 218, noise of
// +-2).  Text pixels are the fully inked ones; paper pixels have no ink within 2 pixels (holes
// inside glyphs count as paper, and bolder methods fill some).
TEST(GrayToBinary, EveryMethodSeparatesTextFromUnevenlyLitPaper) {
    TextPageSpec desc;
    desc.lines = 4;
    TextPage page = MakeTextPage(desc);
    const struct {
        int method;
        double text, paper;  // the least share of text black and of paper white
    } cases[] = {
        {0, 0.99, 0.99},  {1, 0.99, 0.98},  {2, 0.99, 0.98}, {3, 0.99, 0.97},
        {5, 0.99, 0.99},  {6, 0.99, 0.97},  {7, 0.99, 0.98}, {8, 0.99, 0.98},
        {9, 0.99, 0.96},  {10, 0.99, 0.98}, {11, 0.99, 0.98},
    };
    for (const auto& c : cases) {
        CRawImage dst;
        // Stops the test on failure, since scoring a result that was not produced would mean
        // nothing.
        ASSERT_EQ(Dispatch(page.grey, c.method, dst), 1);
        // Needs the whole TextPage, not just its grey image, because the score compares dst with
        // the known ink.
        const testsupport::PageScore score = testsupport::ScorePage(page, dst);
        EXPECT_GE(score.textBlack, c.text) << "method " << c.method;
        EXPECT_GE(score.paperWhite, c.paper) << "method " << c.method;
    }
    // Method 4 binarises nothing.
    CRawImage none;
    EXPECT_EQ(Dispatch(page.grey, 4, none), 1);
    EXPECT_EQ(BlackCount(none), 0);
}
