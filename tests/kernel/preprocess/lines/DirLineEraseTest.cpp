// The directional line erasers and pixel painters.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "LineFixtures.h"
#include "RuledForm.h"

using namespace libRURuzuKernal;
using linetest::FrameParams;
using linetest::Hor;
using linetest::Inner;
using linetest::Ver;
using testsupport::CountBlack;
using testsupport::CountBlackBoth;
using testsupport::RuledForm;
using testsupport::RuledLine;

TEST(DirLineErase, ShortRunsUnderTheLineGoAndCrossingStrokesStay) {
    // A width-3 rule with four 20-pixel-long vertical strokes (width 4) crossing it.
    RuledForm form;
    std::vector<RuledLine> strokes;
    for (int x : {100, 200, 300, 400}) strokes.push_back(Ver(90, 110, x, 4));
    ASSERT_TRUE(testsupport::MakeRuledForm(600, 200, {Hor(40, 560, 100)}, {}, form));
    // The strokes are also drawn alone, so that their surviving pixels can be counted apart from
    // those of the rule.
    CRawImage strokeInk;
    ASSERT_EQ(strokeInk.Init(600, 200, 1, 300), 1);
    for (const RuledLine& s : strokes) {
        testsupport::DrawRuledLine(form.bin, s);
        testsupport::DrawRuledLine(strokeInk, s);
    }
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 1);
    // The erasers choose lines by fill rate. OnlyGoodLinesAreErased shows that 0.9 without a mark
    // is not enough, so this checks that the rule qualifies by itself.
    EXPECT_GE(hor.m_pLines[0].dFillRate, 0.92);
    const int lineInk = CountBlack(form.lineInk), strokeTotal = CountBlack(strokeInk);
    // The all-zero rectangle does not limit the work: the rule is expected to go along its full
    // length.
    ASSERT_EQ(hor.EraseLine(form.bin, tagRECT{}), 0);
    const int strokeKept = CountBlackBoth(form.bin, strokeInk);
    // Pixels shared by rule and strokes are subtracted, because they belong to the strokes and
    // must stay. What remains is rule ink that the eraser missed, expected to be 0.
    const int lineLeft = CountBlackBoth(form.bin, form.lineInk) - CountBlackBoth(form.lineInk, strokeInk);
    std::printf("rule erasure: %d of %d rule pixels left outside the strokes, %d of %d stroke pixels kept\n", lineLeft,
                lineInk, strokeKept, strokeTotal);
    EXPECT_EQ(lineLeft, 0);
    EXPECT_EQ(strokeKept, strokeTotal);
}

TEST(DirLineErase, OnlyGoodLinesAreErased) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(600, 200, {Hor(40, 540, 100)}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 1);
    const int before = CountBlack(form.bin);
    // The result of the detection is overwritten by hand to test the choice alone. With a fill
    // rate of 0.9 and no mark, both erasers must leave the image as it was.
    hor.m_pLines[0].dFillRate = 0.9;
    hor.EraseLine(form.bin, tagRECT{});
    hor.EraseCompleteLine(form.bin, tagRECT{});
    EXPECT_EQ(CountBlack(form.bin), before);
    // A mark that is not 0 overrides the low fill rate, which is still 0.9 here.
    hor.m_pLines[0].nEraseMark = 5;
    hor.EraseLine(form.bin, tagRECT{});
    EXPECT_EQ(CountBlack(form.bin), 0);
}

TEST(DirLineErase, CompleteErasureClearsDashesAndTheirGaps) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 200, {linetest::DashedRule()}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 1);
    // The mark makes the line eligible whatever fill rate the dashes reach.
    hor.m_pLines[0].nEraseMark = 1;
    // Ink dropped into one gap, on the line: the complete erasure paints the gaps too.
    for (int x = 71; x <= 72; ++x) form.bin.m_ppRows[100][x >> 3] |= uint8_t(0x80 >> (x & 7));
    ASSERT_EQ(hor.EraseCompleteLine(form.bin, tagRECT{}), 0);
    // Zero covers the dashes as well as the two columns of ink dropped into the gap, which belong
    // to no dash.
    EXPECT_EQ(CountBlack(form.bin), 0);
}

TEST(DirLineErase, GreyAndColourRunsTakeBackgroundAndWhite) {
    CRawImage grey, colour;
    ASSERT_EQ(grey.Init(400, 100, 8, 300), 1);
    ASSERT_EQ(colour.Init(400, 100, 24, 300), 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) {
            // Paper with a faint texture of alternating rows, so that every valley closes.
            const bool ink = y >= 49 && y <= 51 && x >= 20 && x < 380;
            // Ink at 40 is more than 150 levels below the paper, so detection does not hinge on
            // the texture. Rows 48 and 52, next to the bar, are even and so have the value 200.
            const uint8_t v = ink ? 40 : (y % 2 ? 196 : 200);
            grey.m_ppRows[y][x] = v;
            for (int c = 0; c < 3; ++c) colour.m_ppRows[y][3 * x + c] = v;
        }
    // Both images hold the same grey values, so the same line is expected in each and only the
    // fill differs.
    for (CRawImage* image : {&grey, &colour}) {
        CDirLine hor;
        hor.SetDetectParams(1, FrameParams());
        ASSERT_EQ(hor.Detect(*image, Inner(*image)), 0);
        ASSERT_EQ(hor.m_nLineCount, 1) << image->m_nBitCount;
        hor.m_pLines[0].nEraseMark = 1;
        hor.EraseCompleteLine(*image, tagRECT{});
    }
    for (int y = 49; y <= 51; ++y) EXPECT_EQ(grey.m_ppRows[y][200], 200);  // the brighter shoulder's grey
    // Byte 600 is the first channel of column 200, since 3 * 200 = 600, and byte 601 is the
    // second.
    EXPECT_EQ(colour.m_ppRows[50][600], 255);  // white, not the grey
    EXPECT_EQ(colour.m_ppRows[50][601], 255);
}

TEST(DirLineErase, SegmentsAreClampedAndOverlapTypesClassified) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(600, 300, {Hor(40, 560, 100)}, {}, form));
    // A block of ink hanging below the rule from x 100 to 500, 30 rows deep.
    for (int y = 101; y <= 130; ++y)
        for (int x = 100; x <= 500; ++x) form.bin.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    int up = 0, down = 0;
    EXPECT_EQ(hor.GetHorLineOverLapType(form.bin, tagPOINT{100, 100}, tagPOINT{500, 100}, 3, up, down), 0);  // ink continues below
    // Both counts include the starting row 100. The rule covers rows 99..101, so upwards there are
    // rows 100 and 99; downwards the ink runs on through the block from 100 to 130, which is 31
    // rows.
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 31);
    // Around row 200 there is only paper, which is classed as 3.
    EXPECT_EQ(hor.GetHorLineOverLapType(form.bin, tagPOINT{100, 200}, tagPOINT{500, 200}, 3, up, down), 3);

    RuledForm clean;
    ASSERT_TRUE(testsupport::MakeRuledForm(600, 300, {Hor(40, 560, 100)}, {}, clean));
    ASSERT_EQ(hor.Detect(clean.bin, Inner(clean.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 1);
    // EraseLineSeg is called directly here, so the test supplies the column mask itself, with one
    // entry for each of the 600 image columns.
    hor.m_pColumnMask.assign(600, 0);
    LineSegStruct seg;
    // Both ends lie far outside columns 0..599. The call must clamp them and still erase the whole
    // rule.
    seg.x1 = -50, seg.y1 = hor.m_pLines[0].y1, seg.x2 = 5000, seg.y2 = hor.m_pLines[0].y2;
    EXPECT_EQ(hor.EraseLineSeg(clean.bin, seg, 0, 1), 0);
    EXPECT_EQ(CountBlack(clean.bin), 0);
}

TEST(DirLinePainters, BoundsAndThresholds) {
    CRawImage bin;
    ASSERT_EQ(bin.Init(16, 8, 1, 300), 1);
    // The image starts all black, so that painting white is visible. One fill is enough because
    // the eight rows lie one after another in m_pBits.
    std::fill(bin.m_pBits, bin.m_pBits + bin.m_nRowBytes * 8, 0xFF);
    EXPECT_EQ(CDirLine::SetLine(bin.m_ppRows, bin.m_nRowBytes, 8, 3, 2, 3, 1, 1, 255, 0), 0);
    // The line starts at row 2 and is 3 long, so it covers rows 2..4 of column 3, whose mask is
    // 0x80 >> 3 = 0x10. Row 3 is cleared and row 5 keeps its bit.
    EXPECT_EQ(bin.m_ppRows[3][0] & 0x10, 0);
    EXPECT_EQ(bin.m_ppRows[5][0] & 0x10, 0x10);
    EXPECT_EQ(CDirLine::SetLine(bin.m_ppRows, bin.m_nRowBytes, 8, 3, 6, 3, 1, 1, 255, 0), -1);  // past the last row
    // SetLine refuses a line that leaves the image and returns -1, unlike SetHorLineToBlack below,
    // which clips and returns 0.
    EXPECT_EQ(CDirLine::SetLine(bin.m_ppRows, bin.m_nRowBytes, 8, 9, 0, 3, 0, 1, 255, 0), -1);  // row outside
    EXPECT_EQ(CDirLine::SetLine(bin.m_ppRows, bin.m_nRowBytes, 8, 2, -1, 3, 0, 1, 255, 0), -1);
    EXPECT_EQ(CDirLine::SetHorLineToBlack(bin.m_ppRows, bin.m_nRowBytes, 8, -5, 20, 100, 0), 0);  // clipped
    const int expected[] = {2, 3, 4, 4, 5, 7, 8};
    const double widths[] = {0.5, 1.2, 2, 3.9, 4, 5, 6};
    // The threshold is not the width plus a constant: 2 and 3.9 both give 4, 4 gives 5, and 5
    // already gives 7.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(CDirLine::SetEraseThreshold(widths[i]), expected[i]) << widths[i];
    // A chain index of -1 is answered with 1 before any detection has filled the chains.
    EXPECT_EQ(CDirLine().EraseChain(bin, -1, 0, 0, 1), 1);
}
