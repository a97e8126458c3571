// The frame-line detector: detection, skew, repair of broken lines, segments and erasure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "LineFixtures.h"
#include "RuledForm.h"
#include "kernel/preprocess/lines/FrameLine.h"

using namespace libRURuzuKernal;
using linetest::Hor;
using linetest::Inner;
using linetest::MatchLines;
using linetest::Ver;
using testsupport::CountBlack;
using testsupport::CountBlackBoth;
using testsupport::RuledForm;
using testsupport::RuledLine;
using testsupport::RuledText;

namespace {

// A form of a table with text in its cells: the lines and the text apart.
bool TableForm(RuledForm& form, std::vector<RuledLine>& lines) {
    // The four horizontals come first, top to bottom, then the three verticals, left to right.
    // Other tests depend on this layout: they expect 4 and 3 lines, 7 in one list, and a grid in
    // which each horizontal meets each vertical.
    lines = {Hor(30, 970, 40), Hor(30, 970, 130), Hor(30, 970, 220), Hor(30, 970, 310, 2),
             Ver(40, 310, 30), Ver(40, 310, 400), Ver(40, 310, 970)};
    // The texts start 20 pixels right of a vertical (50 after 30, 420 after 400), so glyphs and
    // rules are separate ink and erasing a rule can be judged without counting lost text.
    const std::vector<RuledText> texts = {{50, 70, "Surname", 32},   {420, 70, "MUSTERMANN", 32},
                                          {50, 160, "Given names", 32}, {420, 160, "ERIKA 1964", 32},
                                          {50, 250, "Nationality", 32}, {420, 250, "DEUTSCH", 32}};
    return testsupport::MakeRuledForm(1000, 360, lines, texts, form);
}

}  // namespace

TEST(FrameLine, FindsTableLinesAndErasesThemAroundTheText) {
    RuledForm form;
    std::vector<RuledLine> lines;
    ASSERT_TRUE(TableForm(form, lines));
    CFrameLine frame;
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    // The detector's line vector is read together with m_nLineCount, which is the count that says
    // how many entries to use. The drawn lines of both directions are passed in, and the flag
    // picks the ones to compare.
    const auto h = MatchLines(lines, frame.m_HorDetector.m_pLines.data(), frame.m_HorDetector.m_nLineCount, true, 2.0);
    const auto v = MatchLines(lines, frame.m_VerDetector.m_pLines.data(), frame.m_VerDetector.m_nLineCount, false, 2.0);
    std::printf("table: horizontal %d/%d (%d spurious, worst %.2f px), vertical %d/%d (%d spurious, worst %.2f px)\n",
                h.found, h.truth, h.spurious, h.worstError, v.found, v.truth, v.spurious, v.worstError);
    EXPECT_EQ(h.found, h.truth);
    EXPECT_EQ(v.found, v.truth);
    EXPECT_EQ(h.spurious + v.spurious, 0);
    // The angle is in radians, so the tolerance of 0.002 is about 0.11 degrees.
    EXPECT_NEAR(frame.m_dSkewAngle, 0.0, 0.002);

    // The totals come from the separate ink images, which the erasure leaves alone. EraseLine
    // takes no image: it works on the bitmap whose address DetectFrame was given, so form.bin
    // itself changes and has to outlive the frame's use of it.
    const int lineInk = CountBlack(form.lineInk), textInk = CountBlack(form.textInk);
    ASSERT_EQ(frame.EraseLine(3), 0);
    const int lineLeft = CountBlackBoth(form.bin, form.lineInk);
    const int textKept = CountBlackBoth(form.bin, form.textInk);
    std::printf("table erasure (mode 3): line ink removed %.2f%% (%d of %d left), text ink kept %.2f%%\n",
                100.0 * (lineInk - lineLeft) / lineInk, lineLeft, lineInk, 100.0 * textKept / textInk);
    // Integer percentages: multiplying before dividing keeps the bound exact to a pixel, while 99
    // / 100 on its own would be 0.
    EXPECT_GE(lineInk - lineLeft, lineInk * 99 / 100);
    EXPECT_GE(textKept, textInk * 99 / 100);
    EXPECT_EQ(frame.EraseLine(3), -1);  // erases once
    EXPECT_EQ(frame.EraseLine(7), -1);
}

TEST(FrameLine, RegionWithoutLinesAndLineCopies) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(300, 200, {}, {{20, 50, "No rules here", 30}}, form));
    CFrameLine frame;
    // A value other than 0, so the later check that n is 0 shows that GetLines wrote it.
    int n = 5;
    // Before any detection GetLines fails with -1. After a detection that found nothing the same
    // call succeeds with 0 and a count of 0, so a caller can tell "not run" from "no lines".
    EXPECT_EQ(frame.GetLines(nullptr, n), -1);
    EXPECT_EQ(frame.DetectFrame(), -1);
    CRawImage empty;
    EXPECT_EQ(frame.DetectFrame(&empty, tagRECT{}), -1);
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    EXPECT_EQ(frame.m_HorDetector.m_nLineCount + frame.m_VerDetector.m_nLineCount, 0);
    // Compared exactly: without lines there is nothing to measure and the angle has to be plain
    // zero, not a small remainder.
    EXPECT_EQ(frame.m_dSkewAngle, 0.0);
    EXPECT_EQ(frame.GetLines(nullptr, n), 0);
    EXPECT_EQ(n, 0);
    FormLineStruct* out = nullptr;
    // Unlike GetLines, GetFormLine treats an empty result as a failure and answers -1 instead of a
    // count of 0.
    EXPECT_EQ(frame.GetFormLine(out), -1);

    RuledForm table;
    std::vector<RuledLine> lines;
    ASSERT_TRUE(TableForm(table, lines));
    // The same detector object is used again on another image. The count of 7 below shows that
    // nothing of the earlier empty run is left over.
    ASSERT_EQ(frame.DetectFrame(&table.bin, Inner(table.bin)), 0);
    // The return value is the number of lines, 4 horizontals and 3 verticals. The horizontals come
    // first, so out[0] is the rule at y 40 and out[4] is the first vertical, at x 30.
    ASSERT_EQ(frame.GetFormLine(out), 7);
    EXPECT_LT(std::abs(out[0].y1 - 40), 2);
    EXPECT_LT(std::abs(out[4].x1 - 30), 2);
    // The array belongs to the caller and is released with free, not delete[].
    std::free(out);
    FormLineStruct two[2];
    // On entry n is the room in the array, on return the number of lines written. Seven lines are
    // known here, but only two fit.
    n = 2;
    EXPECT_EQ(frame.GetLines(two, n), 0);
    EXPECT_EQ(n, 2);  // bounded by the room given
}

TEST(FrameLine, SkewComesFromVerticalsWhenFewHorizontals) {
    // Verticals leaning 1.5 degrees, horizontals 3 degrees the other way.
    const double lean = 1.5 * 3.14159265 / 180;
    std::vector<RuledLine> lines;
    for (int x : {100, 300, 500}) {
        RuledLine v = Ver(50, 650, x);
        // Over 600 rows the shift is 600 * tan(1.5 degrees) = 15.7, rounded to 16 pixels. The
        // expected angle below is therefore atan(16 / 600), about 0.0267, and not exactly 1.5
        // degrees.
        v.x2 = x + int(std::lround(600 * std::tan(lean)));
        lines.push_back(v);
    }
    RuledLine h = Hor(60, 660, 700);
    // A rise of 31 over 600 pixels gives about 0.052 radians. That is far enough from the
    // verticals' 0.027 that the tolerance of 0.003 shows which direction supplied the skew.
    h.y2 = 700 - 31;
    lines.push_back(h);
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeRuledForm(720, 760, lines, {}, form));
    CFrameLine frame;
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(frame.m_VerDetector.m_nLineCount, 3);
    EXPECT_NEAR(frame.m_dSkewAngle, std::atan(16.0 / 600), 0.003);  // y points up: a right lean is positive

    RuledForm noVerticals;
    ASSERT_TRUE(testsupport::MakeRuledForm(720, 760, {h}, {}, noVerticals));
    ASSERT_EQ(frame.DetectFrame(&noVerticals.bin, Inner(noVerticals.bin)), 0);
    EXPECT_EQ(frame.m_HorDetector.m_nLineCount, 1);
    // A single horizontal is not enough to set the skew: the line is found, leaning by about 3
    // degrees, and the angle still stays at zero.
    EXPECT_EQ(frame.m_dSkewAngle, 0.0);
}

TEST(FrameLine, SlantLineIsFlagged) {
    RuledForm form;
    RuledLine slant = Hor(100, 500, 300);
    slant.y2 = 300 - 85;  // 12 degrees
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 600, {Ver(50, 550, 40), Ver(50, 550, 650), slant, Hor(60, 630, 500)},
                                           {}, form));
    CFrameLine frame;
    // The slanted line is still reported by the horizontal detector. It differs from the rule at y
    // 500 only in its flag, so code that walks the horizontals has to look at bSlant.
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    int slanted = 0, straight = 0;
    for (int i = 0; i < frame.m_HorDetector.m_nLineCount; ++i)
        (frame.m_HorDetector.m_pLines[size_t(i)].bSlant ? slanted : straight) += 1;
    EXPECT_EQ(slanted, 1);
    EXPECT_EQ(straight, 1);
}

TEST(FrameLine, BrokenLineMergesUnlessCellWallsCrossTheGap) {
    RuledForm form;
    // Two pieces on the same row with a gap of 20 pixels, from x 300 to 320.
    ASSERT_TRUE(testsupport::MakeRuledForm(700, 300, {Hor(40, 300, 100), Hor(320, 640, 100)}, {}, form));
    CFrameLine frame;
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(frame.m_HorDetector.m_nLineCount, 1);
    // One line has to span both pieces, from 40 to 640, with 2 pixels of slack at each end. A
    // detector that had merely dropped one piece would also report a count of 1.
    EXPECT_LE(frame.m_HorDetector.m_pLines[0].x1, 42);
    EXPECT_GE(frame.m_HorDetector.m_pLines[0].x2, 638);

    RuledForm walls;
    // The gap is the same 20 pixels, but the verticals at x 304, 310 and 316 stand inside it and
    // run from y 20 to 180, across the row at 100. The pieces then count as two separate cell
    // edges.
    ASSERT_TRUE(testsupport::MakeRuledForm(
        700, 300, {Hor(40, 300, 100), Hor(320, 640, 100), Ver(20, 180, 304, 2), Ver(20, 180, 310, 2), Ver(20, 180, 316, 2)},
        {}, walls));
    ASSERT_EQ(frame.DetectFrame(&walls.bin, Inner(walls.bin)), 0);
    EXPECT_EQ(frame.m_VerDetector.m_nLineCount, 3);
    EXPECT_EQ(frame.m_HorDetector.m_nLineCount, 2);
}

TEST(FrameLine, MarksDecideWhatModeThreeErases) {
    RuledForm form;
    std::vector<RuledLine> lines;
    ASSERT_TRUE(TableForm(form, lines));
    CFrameLine frame;
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    // This has to be fatal, since the next statement indexes the second horizontal directly.
    ASSERT_EQ(frame.m_HorDetector.m_nLineCount, 4);
    frame.m_HorDetector.m_pLines[1].nEraseMark = 5;  // spared
    for (int i = 0; i < frame.m_VerDetector.m_nLineCount; ++i) {
        // The same mark has opposite effects by direction: 5 on a horizontal keeps it in mode 3,
        // while 5 on a vertical has it erased even at a fill rate of 0.5.
        frame.m_VerDetector.m_pLines[size_t(i)].nEraseMark = 5;  // erased whatever the fill rate
        frame.m_VerDetector.m_pLines[size_t(i)].dFillRate = 0.5;
    }
    ASSERT_EQ(frame.EraseLine(3), 0);
    // Pixels are packed eight to a byte with the leftmost in the highest bit. For x 700 that is
    // byte 87 and mask 0x08.
    auto black = [&](int x, int y) { return (form.bin.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0; };
    // The samples lie away from crossings: x 700 is between the verticals at 400 and 970, and y
    // 180 is between the horizontals at 130 and 220. Each one therefore tells about a single rule.
    EXPECT_TRUE(black(700, 130));   // the spared rule
    EXPECT_FALSE(black(700, 40));   // the others are gone
    EXPECT_FALSE(black(700, 220));
    EXPECT_FALSE(black(400, 180));  // a vertical
}

TEST(FrameLine, CrossPointAndSegments) {
    CFrameLine frame;
    FormLineStruct a, b;
    a.x1 = 0, a.y1 = 100, a.x2 = 400, a.y2 = 100, a.dAngle = 0;
    // The upright segment has an angle of minus half pi to match its end points. Both have to be
    // filled in by hand here because no detector produced these lines.
    b.x1 = 200, b.y1 = 0, b.x2 = 200, b.y2 = 300, b.dAngle = -1.57079632675;
    tagPOINT p;
    EXPECT_EQ(frame.GetCrossPoint(a, b, p, 5), 0);
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 100);
    // The infinite lines still meet at (200, 100), but the second segment now starts at y 150. The
    // miss of 50 is well beyond the 5 passed in, and -2 keeps this case apart from the -1 for
    // parallel lines.
    b.y1 = 150;  // the vertical now starts 50 below the horizontal
    EXPECT_EQ(frame.GetCrossPoint(a, b, p, 5), -2);
    EXPECT_EQ(frame.GetCrossPoint(a, a, p, 5), -1);

    // The four-point form: the crossing of two whole lines, rounded; (-1, -1) when parallel.
    struct Case { tagPOINT p1, p2, p3, p4, want; };
    // The segments' ends do not limit this form. In the third case y = x / 2 meets y = 3 at x 6,
    // past the end at 4. In the last, y = x meets the axis at (0, 0), a real crossing that must
    // not be confused with the parallel answer (-1, -1).
    const Case crossings[] = {
        {{0, 100}, {400, 100}, {200, 0}, {200, 300}, {200, 100}},
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
        {{0, 0}, {4, 2}, {0, 3}, {4, 3}, {6, 3}},               // beyond the first segment's end
        {{5, 0}, {5, 10}, {0, 1}, {10, 4}, {5, 3}},             // p1, p2 upright: y read off the other line (2.5 rounds up)
        {{0, 0}, {10, 5}, {0, 3}, {20, 13}, {-1, -1}},          // parallel
        {{0, 0}, {3, 0}, {1, 1}, {2, 2}, {0, 0}},
    };
    for (const Case& c : crossings) {
        const tagPOINT got = CFrameLine::GetCrossPoint(c.p1, c.p2, c.p3, c.p4);
        EXPECT_EQ(got.x, c.want.x) << c.p3.x << "," << c.p3.y;
        EXPECT_EQ(got.y, c.want.y) << c.p3.x << "," << c.p3.y;
    }

    RuledForm form;
    std::vector<RuledLine> lines;
    ASSERT_TRUE(TableForm(form, lines));
    // The segments are cut from the lines of the latest detection, so DetectFrame has to run
    // before GetLineSegs.
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    ASSERT_EQ(frame.GetLineSegs(30), 0);
    // Each horizontal is cut by the three verticals into two segments, each vertical by the four
    // horizontals into three: 4 x 2 + 3 x 3 forward records, each with its reverse.
    EXPECT_EQ(frame.m_nSegCount, 2 * (4 * 2 + 3 * 3));
    // Freeing also resets the count, so no stale number is left pointing at released records.
    EXPECT_EQ(frame.FreeLineSegs(), 0);
    EXPECT_EQ(frame.m_nSegCount, 0);
}

TEST(FrameLine, ScannedFormAccuracy) {
    RuledForm form;
    ASSERT_TRUE(testsupport::MakeScannedForm(form));
    CFrameLine frame;
    ASSERT_EQ(frame.DetectFrame(&form.bin, Inner(form.bin)), 0);
    // The true positions come with the scanned form itself, in form.lines, and hold both
    // directions. They are matched once per direction.
    const auto h = MatchLines(form.lines, frame.m_HorDetector.m_pLines.data(), frame.m_HorDetector.m_nLineCount, true, 2.0);
    const auto v = MatchLines(form.lines, frame.m_VerDetector.m_pLines.data(), frame.m_VerDetector.m_nLineCount, false, 2.0);
    std::printf("A4 form: horizontal %d/%d (%d spurious), vertical %d/%d (%d spurious), worst %.2f px\n", h.found,
                h.truth, h.spurious, v.found, v.truth, v.spurious, std::max(h.worstError, v.worstError));
    EXPECT_EQ(h.found, h.truth);
    EXPECT_EQ(v.found, v.truth);
    EXPECT_LE(h.spurious + v.spurious, 1);  // the joined bars of "44" pass as a 45-pixel line
}
