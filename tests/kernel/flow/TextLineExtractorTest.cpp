// Text lines from the connected components of a binary image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LineCard.h"
#include "kernel/flow/TextLineExtractor.h"

using libRURuzuKernal::CTextLineExtractor;

namespace {

// Renders known text, level and slightly sloped, and compares the extracted lines with the ink
// boxes recorded while drawing. Lines must come back in the order of the text, from top to bottom.
TEST(TextLineExtractor, FindsRenderedLinesAndTheirCharacters) {
    const std::vector<std::string> text = {"SURNAME EXAMPLE", "GIVEN NAMES ANNA", "BORN 12 03 1985"};
    for (double slope : {0.0, 0.004}) {
        SCOPED_TRACE(slope);
        testsupport::LineCardOptions options;
        options.slope = slope;
        testsupport::LineCard card;
        ASSERT_TRUE(testsupport::MakeLineCard(text, options, card));
        CRawImage bin = testsupport::InkBinary(card.image);
        CTextLineExtractor extractor;
        std::vector<tagRECT> lines;
        std::vector<std::vector<tagRECT>> boxes;
        EXPECT_TRUE(extractor.getTextLines(bin, lines, boxes, 10, 60));
        ASSERT_EQ(lines.size(), text.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            const tagRECT& ink = card.inkBoxes[i];
            // Component boxes are grown by one pixel on every side.
            EXPECT_LE(std::llabs(lines[i].left - ink.left), 2);
            EXPECT_LE(std::llabs(lines[i].top - ink.top), 2);
            EXPECT_LE(std::llabs(lines[i].right - ink.right), 2);
            EXPECT_LE(std::llabs(lines[i].bottom - ink.bottom), 2);
            size_t letters = 0;
            // Capitals and digits are each a single connected component, so the boxes should equal
            // the characters without spaces: 14 for the first line. Text with dotted letters or
            // accents would break this count.
            for (char c : text[i]) letters += c != ' ';
            EXPECT_EQ(boxes[i].size(), letters);
            for (size_t k = 1; k < boxes[i].size(); ++k) EXPECT_LE(boxes[i][k - 1].left, boxes[i][k].left);
        }
    }
}

TEST(TextLineExtractor, ProfileRunsAndSmallHelpers) {
    CTextLineExtractor e;
    std::vector<tagRECT> lines;
    const double profile[] = {0, 1, 1, 0, 0, 2, 2, 0, 1, 1};  // the last run reaches the last row
    // A run becomes a line only when an empty row closes it. Rows 1 to 2 and 5 to 6 are closed,
    // with the bottom exclusive; rows 8 to 9 reach the end and are dropped. The width of 50 gives
    // the right side 49.
    e.calTextLinePos(profile, 10, 50, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].top, 1);
    EXPECT_EQ(lines[0].bottom, 3);
    EXPECT_EQ(lines[1].top, 5);
    EXPECT_EQ(lines[1].right, 49);
    EXPECT_EQ(CTextLineExtractor::mid3(3, 1, 2), 2);
    EXPECT_EQ(CTextLineExtractor::mid3(5, 5, 1), 5);
    float kind = -1, b = 0, a = 0;
    // Two boxes are too few for a line, even though their centres would define one.
    EXPECT_FALSE(e.makeLine({{0, 0, 2, 2}, {4, 0, 6, 2}}, 0, kind, b, a));
    EXPECT_TRUE(e.makeLine({{0, 0, 2, 2}, {4, 2, 6, 4}, {8, 4, 10, 6}}, 0, kind, b, a));  // centres (1, 1), (5, 3), (9, 5)
    EXPECT_EQ(kind, 1);
    // The fit is y = a * x + b through the centres: a = (5 - 1) / (9 - 1) = 0.5 and b = 1 - 0.5 *
    // 1 = 0.5. Kind 1 marks this form, kind 0 a vertical line, for which no such slope exists.
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_TRUE(e.makeLine({{0, 0, 2, 2}, {0, 4, 2, 6}, {0, 8, 2, 10}}, 0, kind, b, a));  // one column
    EXPECT_EQ(kind, 0);
    // Three equal centres give no direction, so there is no line to fit.
    EXPECT_FALSE(e.makeLine({{0, 0, 2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}}, 0, kind, b, a));
}

TEST(TextLineExtractor, ComponentHeightLimitsTheProfile) {
    CTextLineExtractor e;
    for (int height : {20, 21}) {
        SCOPED_TRACE(height);
        // Three blocks whose grown boxes are height pixels tall.
        CRawImage bin;
        bin.Init(200, 100, 1, 300);
        for (int k = 0; k < 3; ++k)
            for (int y = 30; y < 30 + height - 2; ++y)
                for (int x = 20 + 40 * k; x < 40 + 40 * k; ++x) bin.Setpointcolor(y, x, true);
        std::vector<tagRECT> lines;
        std::vector<std::vector<tagRECT>> boxes;
        // The last argument is the greatest component height and is inclusive. For 20 the blocks
        // have 18 rows and grow to 20, so they form one line; at 21 all three are left out and no
        // line remains.
        e.getTextLines(bin, lines, boxes, 5, 20);
        EXPECT_EQ(lines.size(), height == 20 ? 1u : 0u);
    }
}

}  // namespace
