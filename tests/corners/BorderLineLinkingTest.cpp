// Border-line piece linking: linking pieces into long lines, merging lines on one straight line,
// and the half-size LSD detection that feeds them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TextRoadDoubles.h"

namespace {

using textroad::Line;
using Lines = CConfirmRURuzuCorners::Lines;

TEST(BorderLineLinking, LinkingPieces) {
    CConfirmRURuzuCorners engine;
    Lines lines{Line(0, 100, 100, 100, 0, 100), Line(110, 102, 200, 102, 0, 90)};
    EXPECT_EQ(engine.LinkHorLine(lines), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ptStart.x, 0);
    EXPECT_EQ(lines[0].ptEnd.x, 200);
    EXPECT_EQ(lines[0].ptEnd.y, 102);
    EXPECT_EQ(lines[0].nLength, 40004);
    // A gap of 30 keeps them apart, and each alone is shorter than 151.
    lines = {Line(0, 100, 100, 100, 0, 100), Line(130, 102, 220, 102, 0, 90)};
    engine.LinkHorLine(lines);
    EXPECT_TRUE(lines.empty());
    // 151 survives, 150 does not.
    lines = {Line(0, 0, 151, 0, 0, 151), Line(0, 50, 150, 50, 0, 150)};
    engine.LinkHorLine(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ptEnd.x, 151);
    // Angles compare modulo 180: 2 and 178 stay apart, 1 and 181 link.
    lines = {Line(0, 0, 100, 0, 2, 100), Line(105, 0, 200, 0, 178, 95)};
    engine.LinkHorLine(lines);
    EXPECT_TRUE(lines.empty());
    lines = {Line(0, 0, 100, 0, 1, 100), Line(105, 0, 200, 0, 181, 95)};
    engine.LinkHorLine(lines);
    EXPECT_EQ(lines.size(), 1u);
    // Vertical pieces link along y.
    lines = {Line(50, 0, 50, 100, 90, 100), Line(52, 104, 52, 200, 90, 96)};
    engine.LinkVerLine(lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ptEnd.y, 200);
}

TEST(BorderLineLinking, MergingLinesOnOneStraightLine) {
    CConfirmRURuzuCorners engine;
    struct Case {
        int offset, angle;
        size_t expected;
    } cases[] = {{5, 2, 1}, {6, 2, 2}, {5, 3, 2}};
    for (const Case& c : cases) {
        // They do not overlap in x.
        Lines lines{Line(0, 100, 200, 100, 0, 200), Line(300, 100 + c.offset, 500, 100 + c.offset, c.angle, 200)};
        EXPECT_EQ(engine.MergeHorLine(lines), 1);
        EXPECT_EQ(lines.size(), c.expected) << c.offset << " " << c.angle;
        if (lines.size() == 1) {
            EXPECT_EQ(lines[0].ptStart.x, 0);
            EXPECT_EQ(lines[0].ptEnd.x, 500);
            EXPECT_EQ(lines[0].nAngle, 0);
            EXPECT_EQ(lines[0].nLength, 500 * 500 + c.offset * c.offset);
        }
    }
    // Vertical lists merge by y; a third line merges in a later pass.
    Lines vertical{Line(100, 0, 100, 200, 90, 200), Line(400, 0, 400, 300, 90, 300), Line(103, 250, 103, 400, 270, 150)};
    engine.MergeVerLine(vertical);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0].ptEnd.y, 400);
    // A tilted reference line measures the distance across it.
    Lines tilted{Line(0, 0, 300, 30, 354, 301), Line(400, 43, 600, 63, 354, 201)};
    engine.MergeHorLine(tilted);
    EXPECT_EQ(tilted.size(), 1u);
}

TEST(BorderLineLinking, DetectionOnAHalfSizeCopy) {
    CConfirmRURuzuCorners engine;
    CRawImage page = cornertest::Grey(640, 480, 230);
    auto paint = [&page](int l, int t, int r, int b) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) page.m_ppRows[y][x] = 30;
    };
    paint(100, 200, 540, 240);   // a dark band: two long horizontal edges
    paint(300, 40, 340, 180);    // a short vertical bar: edges of 140 are too short
    for (int i = 0; i < 200; ++i) paint(80 + i, 260 + i, 86 + i, 266 + i);  // a 45-degree stroke
    Lines horizontal, vertical;
    EXPECT_EQ(engine.DetectLines4BL(page.m_ppRows, 640, 480, horizontal, vertical), 1);
    ASSERT_GE(horizontal.size(), 2u);
    for (const LIINE_INFO& l : horizontal) {
        EXPECT_LE(l.ptStart.x, l.ptEnd.x);
        EXPECT_TRUE(std::abs(static_cast<int>(l.ptStart.y) - 200) <= 4 || std::abs(static_cast<int>(l.ptStart.y) - 240) <= 4)
            << l.ptStart.y;
        EXPECT_GE(l.ptEnd.x - l.ptStart.x, 151);
        EXPECT_TRUE(l.nAngle < 40 || l.nAngle >= 321 || (l.nAngle >= 141 && l.nAngle <= 219));
    }
    EXPECT_TRUE(vertical.empty());
    Lines none1, none2;
    EXPECT_EQ(engine.DetectLines4BL(nullptr, 0, 0, none1, none2), 1);
    EXPECT_TRUE(none1.empty() && none2.empty());
}

}  // namespace
