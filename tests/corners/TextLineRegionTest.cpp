// Text-line orientation, untrustworthy lines, the text region and the card direction judged on
// text lines.
#include <gtest/gtest.h>

#include "TextRoadDoubles.h"

namespace {

using libIPLayout::TextLineInfo;
using textroad::LayoutLine;
using textroad::Rect;

TEST(TextLineDirection, OrientationCountsLongLinesAndKeepsRunningMeans) {
    // 100 x 83 is horizontal (99.6 < 100), 100 x 84 vertical (100.8); equal counts give 5.
    CConfirmRURuzuCorners engine;
    libIPLayout::CAutoLayout layout;
    layout.m_vecLines = {LayoutLine(Rect(0, 0, 100, 83), 3), LayoutLine(Rect(0, 100, 100, 184), 3)};
    std::vector<TextLineInfo> kept;
    EXPECT_EQ(engine.judgetCardHorOrVer(layout, kept), 5);
    EXPECT_EQ(kept.size(), 2u);
    layout.m_vecLines.pop_back();
    EXPECT_EQ(CConfirmRURuzuCorners().judgetCardHorOrVer(layout, kept), 4);

    // Four lines, two with three characters (heights 20 and 30): 50 / 4 = 12, then (12 + 50) / 4.
    CConfirmRURuzuCorners means;
    layout.m_vecLines = {LayoutLine(Rect(0, 0, 200, 20), 3), LayoutLine(Rect(0, 40, 200, 70), 4),
                         LayoutLine(Rect(0, 80, 200, 90), 2), LayoutLine(Rect(0, 100, 200, 110), 1)};
    EXPECT_EQ(means.judgetCardHorOrVer(layout, kept), 4);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(means.m_nAvgLineHeight, 12);
    EXPECT_EQ(means.m_nAvgLineWidth, 100);
    means.judgetCardHorOrVer(layout, kept);
    EXPECT_EQ(means.m_nAvgLineHeight, 15);

    layout.m_vecLines.clear();
    EXPECT_EQ(means.judgetCardHorOrVer(layout, kept), 5);
    EXPECT_TRUE(kept.empty());
}

TEST(TextLineDirection, BlockOverlapTable) {
    CConfirmRURuzuCorners engine;
    auto line = [](std::vector<tagRECT> rects) {
        TextLineInfo l;
        l.vecCharRect = std::move(rects);
        return l;
    };
    struct Case {
        std::vector<tagRECT> rects;
        int code;
        bool flagged;
    } cases[] = {
        {{Rect(10, 0, 30, 20), Rect(0, 0, 12, 20)}, 4, true},     // lefts 0 and 10 after sorting: 10 < 12
        {{Rect(0, 0, 12, 20), Rect(15, 0, 35, 20)}, 4, false},    // 15 >= 12, level
        {{Rect(0, 0, 12, 20), Rect(15, 30, 35, 50)}, 4, true},    // two blocks: offset 30 > gap 10
        {{Rect(0, 0, 12, 20), Rect(15, 30, 35, 50), Rect(40, 0, 52, 20), Rect(60, 0, 72, 20)}, 4, false},
        {{Rect(0, 0, 20, 12), Rect(0, 10, 20, 30)}, 5, true},     // tops 0 and 10 < 12
        {{Rect(0, 0, 20, 12), Rect(40, 15, 60, 30)}, 5, true},    // offset 40 > gap 20
        {{Rect(10, 0, 30, 20), Rect(0, 0, 12, 20)}, 6, false},    // other codes never flag
        {{Rect(0, 0, 12, 20)}, 4, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(engine.judgeBlockOverlap(line(cases[i].rects), cases[i].code), cases[i].flagged) << i;

    // deleteLine removes the flagged lines and keeps the order of the others.
    std::vector<TextLineInfo> lines = {line({Rect(0, 0, 12, 20), Rect(30, 0, 42, 20)}),
                                       line({Rect(0, 0, 12, 20), Rect(5, 0, 17, 20)}),
                                       line({Rect(100, 0, 112, 20), Rect(130, 0, 142, 20)})};
    engine.deleteLine(lines, 4);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].vecCharRect[0].left, 100);
    std::vector<TextLineInfo> single = {line({Rect(0, 0, 12, 20), Rect(5, 0, 17, 20)})};
    engine.deleteLine(single, 4);
    EXPECT_EQ(single.size(), 1u);
}

TEST(TextLineRegion, RegionFromLines) {
    CConfirmRURuzuCorners engine;
    tagRECT out = Rect(1, 2, 3, 4);
    std::vector<TextLineInfo> lines = {LayoutLine(Rect(100, 100, 400, 130), 10),
                                       LayoutLine(Rect(120, 150, 380, 180), 9),
                                       LayoutLine(Rect(600, 500, 640, 505), 2)};  // small: dropped
    EXPECT_TRUE(engine.confirmTextLineRegion(out, lines, 4, true, 30, 250));
    EXPECT_EQ(out.left, 100);
    EXPECT_EQ(out.top, 100);
    EXPECT_EQ(out.right, 400);
    EXPECT_EQ(out.bottom, 180);

    // Failures leave (0, 0, 0, 0): another code, a zero mean, no lines.
    for (int code : {6, -1}) {
        out = Rect(1, 2, 3, 4);
        EXPECT_FALSE(engine.confirmTextLineRegion(out, lines, code, true, 30, 250));
        EXPECT_EQ(out.right, 0);
    }
    EXPECT_FALSE(engine.confirmTextLineRegion(out, lines, 4, true, 0, 250));
    std::vector<TextLineInfo> none;
    EXPECT_FALSE(engine.confirmTextLineRegion(out, none, 4, false, 30, 250));
    EXPECT_EQ(out.left + out.top + out.right + out.bottom, 0);

    // A lone line of moderate size is dropped with the overlap flag, kept without it; a line
    // longer than 1.5 times the mean is kept at once.
    std::vector<TextLineInfo> lone = {LayoutLine(Rect(100, 100, 300, 130), 8)};
    EXPECT_FALSE(engine.confirmTextLineRegion(out, lone, 4, true, 30, 200));
    EXPECT_TRUE(engine.confirmTextLineRegion(out, lone, 4, false, 30, 200));
    EXPECT_TRUE(engine.confirmTextLineRegion(out, lone, 4, true, 30, 100));

    // Odd codes read the lines as vertical.
    std::vector<TextLineInfo> columns = {LayoutLine(Rect(100, 100, 130, 400), 8),
                                         LayoutLine(Rect(150, 120, 180, 380), 8)};
    EXPECT_TRUE(engine.confirmTextLineRegion(out, columns, 5, true, 250, 30));
    EXPECT_EQ(out.right, 180);
    EXPECT_EQ(out.bottom, 400);

    // confirmTextRegion: the union of the tall enough rectangles.
    std::vector<tagRECT> rects = {Rect(10, 10, 40, 40), Rect(100, 20, 130, 50), Rect(200, 0, 300, 3)};
    EXPECT_TRUE(engine.confirmTextRegion(rects, true, out, 30, 30));
    EXPECT_EQ(out.right, 130);
    EXPECT_FALSE(engine.confirmTextRegion({}, true, out, 30, 30));
    EXPECT_FALSE(engine.confirmTextRegion({Rect(0, 0, 100, 3)}, true, out, 30, 30));
    EXPECT_EQ(out.right, 0);
}

TEST(TextLineDirection, DirectionThroughTheJudge) {
    textroad::RoadScope scope;
    CConfirmRURuzuCorners engine;
    CRawImage image = cornertest::Grey(50, 50, 200), empty;
    scope.orientation.direct = 2;
    EXPECT_EQ(engine.judgetCardDirect(image, 7), 7);
    EXPECT_EQ(engine.judgetCardDirect(empty, 4), -1);
    EXPECT_EQ(engine.judgetCardDirectBc(empty, 5), -1);
    EXPECT_TRUE(scope.orientation.hints.empty());
    EXPECT_EQ(engine.judgetCardDirect(image, 5), 2);
    EXPECT_EQ(engine.judgetCardDirectBc(image, 4), 2);
    EXPECT_EQ(scope.orientation.hints, (std::vector<int>{3, 2}));

    // confirmCardDirect: vertical text lines ask with hint 3; without pixels the lines are still
    // filtered and the answer is -1.
    libIPLayout::CAutoLayout layout;
    layout.m_vecLines = {LayoutLine(Rect(0, 0, 30, 300), 5), LayoutLine(Rect(50, 0, 80, 300), 5)};
    std::vector<TextLineInfo> lines;
    EXPECT_EQ(engine.confirmCardDirect(image, layout, lines), 2);
    EXPECT_EQ(scope.orientation.hints.back(), 3);
    EXPECT_EQ(engine.confirmCardDirect(empty, layout, lines), -1);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(CConfirmRURuzuCorners::mid(3, 9, 5), 5);
}

}  // namespace
