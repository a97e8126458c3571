// The directional line detector: runs and valleys, chains, joining and selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BinaryImages.h"
#include "LineFixtures.h"
#include "RuledForm.h"

using namespace libRURuzuKernal;
using linetest::FrameParams;
using linetest::Hor;
using linetest::Inner;
using linetest::Ver;
using linetest::MatchLines;
using testsupport::RuledForm;
using testsupport::RuledLine;
using testsupport::RuledText;

TEST(DirLineValleys, SlowRampGivesNothingAndDepth31DipGivesOneValley) {
    std::vector<int> scratch;
    LineValleyStruct valleys[64];
    std::vector<unsigned char> ramp;
    for (int i = 0; i < 40; ++i) ramp.push_back(uint8_t(200 - i));  // 1 per step, never 30 below a fresh start
    for (int i = 0; i < 5; ++i) ramp.push_back(160);
    // The ramp falls 40 levels in all, more than the 30 asked for, yet too slowly to count as an
    // edge. The last position is inclusive, hence size - 1.
    EXPECT_EQ(CDirLine::ValleyDetect(ramp.data(), 0, int(ramp.size()) - 1, valleys, scratch, 30, 15), 0);

    const std::vector<unsigned char> dip = {200, 200, 200, 185, 169, 169, 185, 200, 200, 200};
    // The pointer is to the first sample of the range, while 100..109 only name the positions. The
    // two samples of 169 at indices 4 and 5 are therefore reported as 104 and 105.
    ASSERT_EQ(CDirLine::ValleyDetect(dip.data(), 100, 109, valleys, scratch, 30, 15), 1);
    EXPECT_EQ(valleys[0].nCoreStart, 104);
    EXPECT_EQ(valleys[0].nCoreEnd, 105);
    EXPECT_EQ(valleys[0].byBackground, 200);
    EXPECT_EQ(valleys[0].byDarkest, 169);
    const std::vector<unsigned char> shallow = {200, 200, 200, 185, 170, 170, 185, 200, 200, 200};
    // A dip to 170 is exactly 30 below the paper and gives nothing, while 169 above was enough:
    // the depth must exceed the threshold.
    EXPECT_EQ(CDirLine::ValleyDetect(shallow.data(), 0, 9, valleys, scratch, 30, 15), 0);
}

TEST(DirLineRuns, ColumnRunEndsAtItsLastPixel) {
    CRawImage image = testsupport::BinaryFromRows({"#.", "..", "#.", "#.", "#."});
    LineValleyStruct v[4];
    // Column 0 reads black, white, black, black, black, so its runs are 0..0 and 2..4. The second
    // is still open when the range ends and must close on row 4, not one past it.
    ASSERT_EQ(CDirLine::GetColumnRunLength(image.m_ppRows, image.m_nRowBytes, 5, 0, 0, 4, v, 0), 2);
    EXPECT_EQ(v[1].nStart, 2);
    EXPECT_EQ(v[1].nEnd, 4);
    // Row 3 over columns 0..1 has one black pixel, so the run starts and ends at 0.
    ASSERT_EQ(CDirLine::GetRowRunLength(image.m_ppRows, image.m_nRowBytes, 5, 3, 0, 1, v, 0), 1);
    EXPECT_EQ(v[0].nEnd, 0);
}

TEST(DirLineChains, IsolatedShortChainDropsAndTouchingOneStays) {
    // Columns 10..13: a lone 4-column dash at rows 20..22.  Columns 40..43: the same dash, whose
    // last column meets two runs in column 44.
    CRawImage image;
    ASSERT_EQ(image.Init(80, 60, 1, 300), 1);
    auto dot = [&](int x, int y) { image.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7)); };
    for (int x = 10; x <= 13; ++x)
        for (int y = 20; y <= 22; ++y) dot(x, y);
    for (int x = 40; x <= 43; ++x)
        for (int y = 20; y <= 22; ++y) dot(x, y);
    // Row 21 stays white, so column 44 has two runs, 19..20 and 22..23, and each shares one row
    // with the dash 20..22. The fork ends the dash's chain at column 43.
    for (int y : {19, 20, 22, 23}) dot(44, y);
    ParameterStruct p;  // defaults: short chains dropped
    CDirLine detector;
    detector.SetDetectParams(1, p);
    ASSERT_EQ(detector.Detect(image, tagRECT{0, 0, 79, 59}), 0);
    // Both dashes are equally short. The one at column 10 touches nothing and goes; the one at
    // column 40 stays because it meets other runs.
    ASSERT_EQ(detector.m_nChainCount, 1);
    EXPECT_EQ(detector.m_pChains[0].nFirstPos, 40);
    EXPECT_EQ(detector.m_pChains[0].nLastPos, 43);
    p.bDropShortChains = 0;
    detector.SetDetectParams(1, p);
    // The same detector is used again, so a count of 4 also shows that the chain from the first
    // pass was not kept.
    ASSERT_EQ(detector.Detect(image, tagRECT{0, 0, 79, 59}), 0);
    EXPECT_EQ(detector.m_nChainCount, 4);  // both dashes and the two runs of column 44
}

TEST(DirLineDetect, FormLinesAreFoundWithinTwoPixels) {
    RuledForm form;
    // The rules vary in width, with 2 and 4 given and the rest at the default, so detection must
    // not depend on one thickness.
    const std::vector<RuledLine> lines = {Hor(40, 760, 60),  Hor(40, 760, 180, 2), Hor(40, 760, 300, 4),
                                          Hor(40, 760, 420), Ver(60, 420, 40),     Ver(60, 420, 400, 2),
                                          Ver(60, 420, 760)};
    const std::vector<RuledText> texts = {{60, 100, "Surname MUSTERMANN", 36}, {420, 220, "Given 1985", 36},
                                          {60, 340, "Place of birth", 30}};
    ASSERT_TRUE(testsupport::MakeRuledForm(800, 480, lines, texts, form));
    // One detector handles one direction, 1 for horizontal and 0 for vertical, so a form needs two
    // passes over the same image.
    CDirLine hor, ver;
    hor.SetDetectParams(1, FrameParams());
    ver.SetDetectParams(0, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(ver.Detect(form.bin, Inner(form.bin)), 0);
    const auto h = MatchLines(lines, hor.m_pLines.data(), hor.m_nLineCount, true, 2.0);
    const auto v = MatchLines(lines, ver.m_pLines.data(), ver.m_nLineCount, false, 2.0);
    std::printf("form lines: horizontal %d/%d found, %d spurious, worst error %.2f px; vertical %d/%d found, "
                "%d spurious, worst error %.2f px\n",
                h.found, h.truth, h.spurious, h.worstError, v.found, v.truth, v.spurious, v.worstError);
    EXPECT_EQ(h.found, h.truth);
    EXPECT_EQ(v.found, v.truth);
    // The text and the rules of the other direction must not turn up as lines, so a find in excess
    // is a failure as well as a miss.
    EXPECT_EQ(h.spurious, 0);
    EXPECT_EQ(v.spurious, 0);
    // Lines come out ordered by y1. Other tests rely on this when they take m_pLines[0] as the
    // upper line.
    for (int i = 1; i < hor.m_nLineCount; ++i) EXPECT_LE(hor.m_pLines[size_t(i - 1)].y1, hor.m_pLines[size_t(i)].y1);
}

TEST(DirLineDetect, TiltedLinesKeepTheirAngle) {
    RuledForm form;
    std::vector<RuledLine> lines = {Hor(50, 650, 100), Hor(50, 650, 300)};
    lines[0].y2 = 121;  // about 2 degrees
    lines[1].y2 = 290;
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 400, lines, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    const auto h = MatchLines(lines, hor.m_pLines.data(), hor.m_nLineCount, true, 2.0);
    EXPECT_EQ(h.found, 2);
    ASSERT_EQ(hor.m_nLineCount, 2);
    // Rows grow downwards, so a line falling to the right has a negative angle and a rising one a
    // positive angle. Here 21 rows over 600 columns give about -0.035 radians, and the second line
    // about 0.017.
    EXPECT_NEAR(hor.m_pLines[0].dAngle, -std::atan(21.0 / 600), 0.005);
    EXPECT_NEAR(hor.m_pLines[1].dAngle, std::atan(10.0 / 600), 0.005);
}

TEST(DirLineJoin, DashedLineBecomesOneLine) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 200, {linetest::DashedRule()}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 1);
    const FormLineStruct& l = hor.m_pLines[0];
    EXPECT_LE(std::abs(int(l.x1) - 40), 2);
    EXPECT_LE(std::abs(int(l.x2) - 640), 6);
    // nChain is an index into m_pLineRecs, not into m_pChains. The record holds the first and last
    // chain, and nNextChain links those between.
    const ChainsStruct& rec = hor.m_pLineRecs[size_t(l.nChain)];
    // The loop counts the links, one fewer than the chains, so the count starts at 1: a list of
    // three chains takes two steps.
    int chains = 1;
    for (int c = rec.nFirstChain; c != rec.nLastChain; c = hor.m_pChains[size_t(c)].nNextChain) ++chains;
    EXPECT_GT(chains, 2);  // the gaps stay gaps: more than two of them
}

TEST(DirLineJoin, ChainsTwelvePixelsApartStayApart) {
    RuledForm form;
    // The gap along the line is only about 10 columns, so it is the distance of 12 rows between 80
    // and 92 that has to keep the two apart.
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 200, {Hor(40, 300, 80), Hor(310, 640, 92)}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 2);
    // Two pixels of slack are allowed on the true ends 300 and 310. Had the pieces been joined,
    // the first line would reach about 640.
    EXPECT_LE(hor.m_pLines[0].x2, 302);
    EXPECT_GE(hor.m_pLines[1].x1, 308);
}

TEST(DirLineSelect, TextStrokesAreNotLines) {
    RuledForm form;
    std::vector<RuledText> texts;
    // Capitals with many horizontal bars are the hardest text for a horizontal detector. The eight
    // rows start at 20, 65 and so on to 335.
    for (int r = 0; r < 8; ++r) texts.push_back({20, 20 + 45 * r, "EFFECTIVE THE FIRST TEE ZEBRA HELL", 30});
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 400, {}, texts, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    // The joined top bars of neighbouring capitals ("TE") may pass as short lines; nothing as
    // long as the frame eraser's 80-pixel minimum, nothing longer than two characters.
    int longest = 0;
    for (int i = 0; i < hor.m_nLineCount; ++i)
        longest = std::max(longest, int(hor.m_pLines[size_t(i)].x2 - hor.m_pLines[size_t(i)].x1));
    std::printf("text only: %d short lines, longest %d px, character size %d x %d\n", hor.m_nLineCount, longest,
                hor.m_nCharSizeAlong, hor.m_nCharSizeAcross);
    // The limit uses the character size the detector holds after Detect, not the height of 30
    // asked for when drawing.
    EXPECT_LT(longest, 2 * hor.m_nCharSizeAlong);
}

TEST(DirLineSelect, BarWithInkAboveAndBelowIsAStroke) {
    CRawImage image;
    ASSERT_EQ(image.Init(200, 100, 1, 300), 1);
    auto dot = [&](int x, int y) { image.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7)); };
    // The bar is 41 columns by 3 rows. The dots in rows 40 and 60 leave eight white rows on each
    // side, like the other bars of a letter.
    for (int x = 100; x <= 140; ++x) {
        for (int y = 49; y <= 51; ++y) dot(x, y);
        dot(x, 40);
        dot(x, 60);
    }
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    // No Detect has run on this image, so the character size and the chain record are filled in by
    // hand.
    hor.m_nCharSizeAlong = 40;
    ChainsStruct rec;
    rec.nStartPos = 100, rec.nEndPos = 140, rec.nFitCount = 30, rec.dWidth = 3;
    // These are the sums for a least squares fit over the 30 columns 105..134, all at offset 50,
    // in agreement with nFitCount. They describe a level line through row 50, the middle of the
    // bar.
    for (int x = 105; x < 135; ++x) rec.dSumPos += x, rec.dSumPos2 += double(x) * x, rec.dSumOffset += 50,
                                    rec.dSumPosOffset += 50.0 * x;
    EXPECT_EQ(hor.IsStroke(image, rec), 1);
    // 38 of the 41 positions is about 93 percent, against 73 percent for 30.
    rec.nFitCount = 38;  // nearly every position fitted: never tested as a stroke
    EXPECT_EQ(hor.IsStroke(image, rec), 0);
    // Whole bytes are cleared, which takes columns 96..143 and so all the dots; the bar in rows
    // 49..51 is not touched. With nFitCount back at 30, only the missing ink can change the
    // answer.
    for (int x = 100; x <= 140; ++x) image.m_ppRows[40][x >> 3] = image.m_ppRows[60][x >> 3] = 0;
    rec.nFitCount = 30;
    EXPECT_EQ(hor.IsStroke(image, rec), 0);
}

TEST(DirLineSelect, LineInTheStripOverlapIsReportedOnce) {
    RuledForm form;
    // Strips start at row 1: the first covers rows 1..421, the second 401..; a line at row 411
    // lies in both.
    ASSERT_TRUE(testsupport::MakeRuledForm(600, 900, {Hor(30, 570, 411), Hor(30, 570, 100)}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    // Starts 400 rows apart from row 1 are 1, 401 and 801, and the third is still inside the 900
    // rows.
    EXPECT_EQ(hor.m_nStripCount, 3);
    ASSERT_EQ(hor.m_nLineCount, 2);
    // The line at row 411 was listed first in the form but comes second here, because the result
    // is ordered by row.
    EXPECT_NEAR(double(hor.m_pLines[1].y1), 411, 1.0);
}

TEST(DirLineDetect, EmptyRectangleAndRepeatedDetection) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(400, 200, {Hor(20, 380, 100)}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    // Top and bottom are both 50. A rectangle without height is refused with -1, and the line
    // count stays 0.
    EXPECT_EQ(hor.Detect(form.bin, tagRECT{1, 50, 398, 50}), -1);
    EXPECT_EQ(hor.m_nLineCount, 0);
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    EXPECT_EQ(hor.m_nLineCount, 1);
    // The chain count is kept to show that a second pass replaces the results of the first instead
    // of adding to them.
    const int chains = hor.m_nChainCount;
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    EXPECT_EQ(hor.m_nLineCount, 1);
    EXPECT_EQ(hor.m_nChainCount, chains);
}

TEST(DirLineSkew, SkewAngleFromTheFirstLongLine) {
    RuledForm form;
    RuledLine l = Hor(50, 850, 200);
    l.y2 = 228;  // 2 degrees, falling to the right
    ASSERT_TRUE(testsupport::MakeRuledForm(900, 400, {l}, {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    // GetSkewAngle needs the parameters but no earlier Detect. A fall of 28 rows over 800 columns
    // gives about -0.035 radians.
    EXPECT_NEAR(hor.GetSkewAngle(form.bin), -std::atan(28.0 / 800), 0.003);
    RuledForm shortOnly;
    ASSERT_TRUE(testsupport::MakeRuledForm(900, 400, {Hor(50, 250, 200)}, {}, shortOnly));
    // -100 means that no angle was found; it cannot be mistaken for an angle in radians. A rule
    // 200 pixels long is too short to be used.
    EXPECT_EQ(hor.GetSkewAngle(shortOnly.bin), -100);
    CDirLine ver;
    ver.SetDetectParams(0, FrameParams());
    // The form has a long rule, but a detector set to vertical still answers -100.
    EXPECT_EQ(ver.GetSkewAngle(form.bin), -100);
}

TEST(DirLineSelect, MergeLineAndSlantFilter) {
    RuledForm form;
    // The first two rules are 40 columns and one row apart. Detect leaves them separate, so the
    // join below is the work of MergeLine alone.
    ASSERT_TRUE(testsupport::MakeRuledForm(800, 300, {Hor(20, 380, 100), Hor(420, 780, 101), Hor(20, 780, 200)},
                                           {}, form));
    CDirLine hor;
    hor.SetDetectParams(1, FrameParams());
    ASSERT_EQ(hor.Detect(form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(hor.m_nLineCount, 3);
    // With three lines, index 5 does not exist. The call returns -1 and the lines stay as they
    // were for the next merge.
    EXPECT_EQ(hor.MergeLine(0, 5, 1), -1);
    EXPECT_EQ(hor.MergeLine(0, 1, 1), 0);
    // Merging removes one entry, so the rule at row 200 moves from index 2 to index 1. Indices
    // held from before the call are no longer valid.
    ASSERT_EQ(hor.m_nLineCount, 2);
    // The merged line takes the outer ends of both parts, 20 and 780, and so spans the gap between
    // them.
    EXPECT_LE(hor.m_pLines[0].x1, 22);
    EXPECT_GE(hor.m_pLines[0].x2, 778);
    // The argument is the wanted angle in radians, and lines too far from it are removed. All the
    // lines here are nearly level, so none is left.
    hor.DeleteSlantLine(0.2);  // 11 degrees away from every line
    EXPECT_EQ(hor.m_nLineCount, 0);
}
