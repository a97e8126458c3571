/*
 * Checks the steps of the rotation judge that need geometry but no character reading: finding and
 * cleaning components, merging their rectangles, cutting row bands, chaining characters into text
 * lines, and preparing the work images. Black rectangles painted into small 1-bit images, or bare
 * rectangle lists where pixels do not matter, go straight to one judge method at a time. Many
 * inputs sit one pixel to either side of a limit, so a changed comparison shows up as a failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "ipapi/IPRotateImage.h"

namespace {

using RectList = CIPRotateImage::RectList;

// A 1-bit image, black inside the given rectangles.
CRawImage Blocks(int width, int height, const RectList& blocks) {
    // Right and bottom are exclusive, so blocks that merely adjoin share no pixel, though they do
    // form one black area.
    return testsupport::MakeImage(width, height, 1, [&](int x, int y, int) {
        for (const tagRECT& r : blocks)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
        return 0;
    });
}

// Takes a size instead of the far corner: Box(100, 100, 100, 150) is the rectangle 100, 100, 200,
// 250.
tagRECT Box(int64_t left, int64_t top, int64_t w, int64_t h) { return tagRECT{left, top, left + w, top + h}; }

bool Same(const tagRECT& a, const tagRECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(IPRotateChars, CharacterLikeComponentTests) {
    struct Case {
        tagRECT block;
        bool kept;
    };
    // Most rejected blocks have a kept partner one pixel away, which pins the limit itself. The 9
    // x 10 block shows that one side reaching 10 is enough.
    const Case cases[] = {
        {Box(100, 100, 100, 150), true},   // area 15000
        {Box(100, 100, 101, 150), false},  // area 15150
        {Box(50, 50, 9, 9), false},        // neither side reaches 10
        {Box(50, 50, 9, 10), true},
        {Box(50, 8, 9, 10), false},        // begins above H / 50 = 9
        {Box(50, 9, 9, 10), true},
        {Box(50, 50, 30, 10), false},      // w = 3 h is too flat
        {Box(50, 50, 29, 10), true},
        {Box(50, 50, 10, 51), false},      // h > 5 w is too tall
    };
    for (const Case& c : cases) {
        CRawImage image = Blocks(450, 450, {c.block});
        RectList chars;
        CIPRotateImage judge;
        EXPECT_EQ(judge.CalculateCCN(image, chars), 1);
        // Must be an ASSERT: chars[0] is read below and does not exist if the component was
        // dropped.
        ASSERT_EQ(chars.size(), c.kept ? 1u : 0u) << c.block.left << "," << c.block.top << " " << c.block.right - c.block.left
                                                  << "x" << c.block.bottom - c.block.top;
        if (c.kept) {
            EXPECT_TRUE(Same(chars[0], c.block));
        }
    }
}

TEST(IPRotateChars, CleaningKeepsCharactersAndErasesTheRest) {
    // W = H = 500: the margin is 10 pixels.
    const tagRECT inMargin = Box(9, 100, 20, 30), atMargin = Box(10, 200, 20, 30), wide = Box(100, 300, 70, 30);
    CRawImage image = Blocks(500, 500, {inMargin, atMargin, wide});
    RectList chars;
    // Starts inside out, left and top at the far corner and right and bottom at 0, so that growing
    // it by minimum and maximum gives exactly the kept characters' bounds. An erased block counted
    // by mistake would widen it.
    tagRECT box{499, 499, 0, 0};
    CIPRotateImage judge;
    judge.CalculateCCNEx(image, chars, box);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_TRUE(Same(chars[0], atMargin));
    EXPECT_TRUE(Same(box, atMargin));
    // The image itself is changed: each probe lies inside one of the three blocks, and only the
    // kept one is still black.
    EXPECT_FALSE(testsupport::Black(image, 15, 110));
    EXPECT_FALSE(testsupport::Black(image, 120, 310));
    EXPECT_TRUE(testsupport::Black(image, 15, 210));
}

// A component is erased except where another component's piece within its rectangle has its box.
TEST(IPRotateChars, EraseBlackRectSparesOtherPiecesInTheRectangle) {
    // An L-shaped component around a separate dot inside its bounding rectangle.
    CRawImage image = Blocks(40, 40, {Box(5, 5, 2, 20), Box(5, 23, 20, 2), Box(15, 10, 3, 3)});
    CIPRotateImage judge;
    // The rectangle bounds the whole L and so encloses the dot at 15 to 17, 10 to 12. Filling it
    // with white would wipe out the dot too.
    judge.EraseBlackRect(image, tagRECT{5, 5, 25, 25});
    EXPECT_FALSE(testsupport::Black(image, 5, 5));
    EXPECT_FALSE(testsupport::Black(image, 20, 24));
    EXPECT_TRUE(testsupport::Black(image, 16, 11));
}

TEST(IPRotateChars, MergingNeedsASharedColumnAndRow) {
    CIPRotateImage judge;
    // Both contain the pixel at column 9, row 9, the smallest possible overlap. The touching pair
    // below shares every row, but its first rectangle ends before column 10, where the second
    // begins.
    RectList sharing{Box(0, 0, 10, 10), Box(9, 9, 10, 10)};
    judge.MergeCharVertical(sharing);
    ASSERT_EQ(sharing.size(), 1u);
    EXPECT_TRUE(Same(sharing[0], tagRECT{0, 0, 19, 19}));

    RectList touching{Box(0, 0, 10, 10), Box(10, 0, 10, 10)};
    judge.MergeCharVertical(touching);
    EXPECT_EQ(touching.size(), 2u);

    // A overlaps only C; B overlaps only the union of A and C.
    const tagRECT A = Box(0, 0, 10, 10), B = Box(12, 30, 5, 5), C = Box(5, 8, 10, 30);
    // The fourth rectangle has no width. It must neither survive as an entry nor stretch the
    // union, which ends at B's right edge, 17, and C's bottom edge, 38.
    RectList abc{A, B, C, Box(100, 100, 0, 5)};
    judge.MergeCharVertical(abc);
    ASSERT_EQ(abc.size(), 1u);
    EXPECT_TRUE(Same(abc[0], tagRECT{0, 0, 17, 38}));

    RectList pair{A, C};
    // Indexes in descending order or past the end are refused with 0 and leave the list as it was;
    // the same two rectangles merge when named as 0, 1.
    EXPECT_EQ(judge.MergeChar(pair, 1, 0), 0);
    EXPECT_EQ(judge.MergeChar(pair, 0, 2), 0);
    EXPECT_EQ(judge.MergeChar(pair, 0, 1), 1);
    EXPECT_EQ(pair.size(), 1u);
}

TEST(IPRotateChars, BandsOfTheRowProfile) {
    CIPRotateImage judge;
    RectList bands;
    // Row 5 opens the second band with 0.6, 0.5 still continues it and 0.4 closes it at row 7. A
    // band's bottom is the first row after it, while its right is the last column, 50 - 1.
    const double profile[] = {0, 1, 2, 1, 0, 0.6, 0.5, 0.4, 1, 1};
    judge.CalWordLinePos(profile, 10, 50, bands);
    ASSERT_EQ(bands.size(), 2u);  // the band open at the last row is dropped
    EXPECT_TRUE(Same(bands[0], tagRECT{0, 1, 49, 4}));
    EXPECT_TRUE(Same(bands[1], tagRECT{0, 5, 49, 7}));

    // Characters reaching the bottom row give no band.
    CRawImage image = Blocks(100, 40, {});
    bands.clear();
    // The image is blank, so the profile comes from the rectangles and not from pixels. These end
    // at row 55 of a 40-row image, which leaves their band open at the last row.
    judge.CalWordLinePos(image, RectList{Box(10, 25, 10, 30), Box(30, 25, 10, 30)}, bands);
    EXPECT_TRUE(bands.empty());
    judge.CalWordLinePos(image, RectList{Box(10, 5, 10, 20), Box(30, 5, 10, 20)}, bands);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].right, 99);
}

TEST(IPRotateChars, ChainingGapAndSingleCharacters) {
    CIPRotateImage judge;
    CRawImage image = Blocks(200, 60, {});
    struct Case {
        int gap;
        size_t lines;
    };
    for (const Case& c : {Case{23, 1u}, Case{24, 0u}}) {
        // The first character ends at column 25, so the gap is the number of free columns between
        // the two. When it is too wide, both are left single, and single characters make no line.
        RectList chars{Box(10, 20, 15, 20), Box(25 + c.gap, 20, 15, 20)};
        CIPRotateImage::LineList lines;
        EXPECT_EQ(judge.GenerateTextLines(image, chars, lines), 1);
        EXPECT_EQ(lines.size(), c.lines) << "gap " << c.gap;
    }
    // A band without characters answers 0.
    CIPRotateImage::LineList lines;
    // The band covers rows 0 to 5 and the character starts at row 20.
    EXPECT_EQ(judge.CalCurTextLine(tagRECT{0, 0, 199, 5}, RectList{Box(10, 20, 15, 20)}, lines), 0);
    // Heights that differ by a fifth break the line.
    EXPECT_TRUE(judge.IsValidNNC(Box(10, 20, 15, 20), Box(30, 20, 15, 23)));
    EXPECT_FALSE(judge.IsValidNNC(Box(10, 20, 15, 20), Box(30, 20, 15, 24)));
}

// Text lines from a grid of characters: lines of three, two and one character.
TEST(IPRotateChars, LinesLongestFirstAndFiltering) {
    RectList chars;
    for (int i = 0; i < 3; ++i) chars.push_back(Box(10 + 20 * i, 10, 15, 20));
    for (int i = 0; i < 2; ++i) chars.push_back(Box(10 + 20 * i, 50, 15, 20));
    chars.push_back(Box(10, 90, 15, 20));
    CRawImage image = Blocks(200, 130, {});
    CIPRotateImage judge;
    CIPRotateImage::LineList lines;
    judge.GenerateTextLines(image, chars, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[1].size(), 2u);

    // Holds a stale line on purpose: two lines afterwards show that the list is emptied before it
    // is filled.
    CIPRotateImage::LineList byCentre{{Box(0, 0, 1, 1)}};
    judge.GenerateTextLinesNew(image, chars, byCentre);
    ASSERT_EQ(byCentre.size(), 2u);
    EXPECT_EQ(byCentre[0].size(), 3u);

    RectList filtered = chars;
    // Stricter than the chaining above: the line of two goes as well, leaving the three characters
    // of the first row.
    judge.FiltCharRc(filtered, image);
    EXPECT_EQ(filtered.size(), 3u);

    // Entries 3 and 4 are the row of two. Alone on the page it is still dropped, so the filter
    // asks for a minimum length and does not simply keep the longest line.
    RectList pairs(chars.begin() + 3, chars.begin() + 5);
    judge.FiltCharRc(pairs, image);
    EXPECT_TRUE(pairs.empty());
}

TEST(IPRotateChars, WorkImagesAndSquarestFirst) {
    CRawImage colour = testsupport::MakeImage(40, 20, 24, [](int x, int, int) { return x < 20 ? 0 : 255; });
    CIPRotateImage judge;
    CRawImage grey, turned, binary;
    EXPECT_EQ(judge.InitImage(colour, grey, turned, binary), 0);
    ASSERT_EQ(grey.m_nBitCount, 8);
    ASSERT_EQ(binary.m_nBitCount, 1);
    EXPECT_EQ(grey.m_ppRows[0][0], 0);
    EXPECT_EQ(turned.m_ppRows[0][0], 255);  // the half turn puts the dark half on the right
    // A half turn takes pixel (0, 0) to (39, 19), so the dark corner arrives at the opposite end.
    EXPECT_EQ(turned.m_ppRows[19][39], 0);
    EXPECT_TRUE(testsupport::Black(binary, 2, 2));

    CRawImage odd;
    odd.InitYUY2(8, 8, 16);
    // Passed as the grey output for an image in a format the judge does not convert; any write to
    // it would make it differ from grey.
    CRawImage untouched = grey;
    judge.InitImage(odd, untouched, turned, binary);
    EXPECT_TRUE(testsupport::SamePixels(untouched, grey));

    RectList rects{Box(0, 0, 30, 10), Box(0, 0, 10, 10), Box(0, 0, 10, 20)};
    // The longer side over the shorter is 3, 1 and 2 here, so the order becomes 10 x 10, 10 x 20,
    // 30 x 10.
    std::stable_sort(rects.begin(), rects.end(), CIPRotateImage::sort_ccn2017);
    EXPECT_EQ(rects[0].right, 10);
    EXPECT_EQ(rects[0].bottom, 10);
    EXPECT_EQ(rects[2].right, 30);
    EXPECT_EQ(CIPRotateImage::mid(3, 9, 5), 5);

    // Rescaling by pixel count: small images grow by 1.5, mid-sized ones stay.
    CRawImage small = testsupport::MakeImage(400, 300, 8, [](int, int, int) { return 200; });
    EXPECT_EQ(judge.ResizeImg(small), 1);
    EXPECT_EQ(small.m_nWidth, 600);
    EXPECT_EQ(small.m_nHeight, 450);
    CRawImage mid = testsupport::MakeImage(1000, 800, 8, [](int, int, int) { return 200; });
    // The answer is 1 whether or not the size changed; only an empty image gives 0.
    EXPECT_EQ(judge.ResizeImg(mid), 1);
    EXPECT_EQ(mid.m_nWidth, 1000);
    CRawImage none;
    EXPECT_EQ(judge.ResizeImg(none), 0);
}

}  // namespace
