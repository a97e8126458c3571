// Text-line region: selection of the text rectangles, the region box, the text-position bands,
// the frame-line adjustment of licences, the text box of a half, and the line merging helpers.
#include <gtest/gtest.h>

#include <climits>

#include "BoxImages.h"
#include "crop/AutoCrop.h"

using testsupport::Rect;

namespace {

void SetPageSize(CAutoCrop& crop) {
    crop.m_nWidth = 1000;
    crop.m_nHeight = 700;
    crop.m_nAverLineWidth = 100;
    crop.m_nAverLineHeight = 20;
}

LIINE_INFO Line(int x1, int y1, int x2, int y2) {
    LIINE_INFO l;
    l.ptStart = {x1, y1};
    l.ptEnd = {x2, y2};
    return l;
}

void ExpectRect(const tagRECT& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

}  // namespace

TEST(TextLineRegion, SelectionAndBox) {
    CAutoCrop crop;
    SetPageSize(crop);
    crop.m_nTextPos = 1;
    tagRECT whole = Rect(0, 0, 999, 699);
    CAutoCrop::Rects none;
    crop.CalTextLineRegion(none, whole, true, true);
    ExpectRect(whole, 0, 0, 999, 699);
    EXPECT_EQ(crop.m_nTextPos, 1);

    // A 7-pixel-high rectangle is dropped however wide; a lone doubtful one (between half and
    // one and a half average widths) is dropped by the overlap test: nothing is left.
    CAutoCrop::Rects dropped = {Rect(500, 100, 900, 107), Rect(300, 400, 400, 420)};
    crop.CalTextLineRegion(dropped, whole, true, true);
    ExpectRect(whole, 0, 0, 999, 699);
    EXPECT_EQ(crop.m_nTextPos, 1);
    // Without the overlap test the doubtful one is taken.
    crop.CalTextLineRegion(dropped, whole, true, false);
    ExpectRect(whole, 300, 400, 400, 420);

    // Box over the selected rectangles; a doubtful one sharing rows with another is taken.
    CAutoCrop::Rects rects = {Rect(100, 100, 400, 120), Rect(450, 102, 540, 118), Rect(120, 300, 500, 324),
                              Rect(700, 600, 760, 612)};
    tagRECT region = Rect(0, 0, 999, 699);
    crop.CalTextLineRegion(rects, region, true, true);
    ExpectRect(region, 100, 100, 540, 324);
}

TEST(TextLineRegion, TextPositionBands) {
    struct Case {
        int first, middle, last;  // widths of one rectangle placed in each band; the edge
                                  // rectangles add 10 to the first and the last sum
        int expected;             // m_nTextPos afterwards; starts at 7
    };
    const Case cases[] = {
        {300, 100, 200, 0},  // first largest
        {100, 110, 300, 2},  // equal first and middle sums (110), larger last
        {100, 300, 200, 1},  // middle largest
        {100, 210, 200, 7},  // equal middle and last sums (210) above first: unchanged
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
        SetPageSize(crop);
        crop.m_nAverLineWidth = 0;  // every rectangle is taken at once
        crop.m_nTextPos = 7;
        // A wide region 0 .. 1000 along x: bands start below 400, up to 600, beyond.
        CAutoCrop::Rects rects = {Rect(0, 100, 10, 130), Rect(990, 100, 1000, 130)};
        rects.push_back(Rect(50, 200, 50 + c.first, 230));
        rects.push_back(Rect(450, 300, 450 + c.middle, 330));
        rects.push_back(Rect(700, 400, 700 + c.last, 430));
        tagRECT region = Rect(0, 0, 1000, 700);
        crop.CalTextLineRegion(rects, region, true, false);
        ASSERT_EQ(region.left, 0);
        ASSERT_EQ(region.right, 1000);
        EXPECT_EQ(crop.m_nTextPos, c.expected) << c.first << " " << c.middle << " " << c.last;
    }
}

TEST(TextLineRegion, FrameLineAdjustmentOfLicences) {
    auto textRows = [](int n) {
        CAutoCrop::Rects rects;
        for (int i = 0; i < n; ++i) rects.push_back(Rect(200, 150 + 12 * i, 800, 160 + 12 * i));
        return rects;
    };
    // T from the text: (200, 150) .. (800, 160 + 12 (n - 1)); frame lines just outside it.
    CAutoCrop::Lines ver = {Line(180, 140, 180, 560), Line(820, 140, 820, 560)};
    CAutoCrop::Lines hor = {Line(190, 130, 810, 130), Line(190, 545, 810, 545)};
    {
        CAutoCrop crop;
        SetPageSize(crop);
        crop.m_nAverLineHeight = 10;
        CAutoCrop::Rects rects = textRows(29);  // too few rectangles, no line across the image
        tagRECT region = Rect(0, 0, 1000, 700);
        crop.CalVLTextLineRegion(hor, ver, rects, region, true, true);
        ExpectRect(region, 200, 150, 800, 160 + 12 * 28);
    }
    {
        CAutoCrop crop;
        SetPageSize(crop);
        crop.m_nAverLineHeight = 10;
        CAutoCrop::Rects rects = textRows(30);
        tagRECT region = Rect(0, 0, 1000, 700);
        crop.CalVLTextLineRegion(hor, ver, rects, region, true, true);
        // Sides onto the vertical lines; top onto the top line; the bottom line lies within 20
        // pixels of the last text row's bottom (508 + 20 > 545? no: 545 - 508 = 37) and is taken.
        ExpectRect(region, 180, 130, 820, 545);
    }
    {
        // A top line within 20 pixels of a text rectangle's bottom is that text's underline.
        CAutoCrop crop;
        SetPageSize(crop);
        crop.m_nAverLineHeight = 10;
        CAutoCrop::Rects rects = textRows(30);
        rects.push_back(Rect(300, 120, 500, 138));
        CAutoCrop::Lines nearText = {Line(190, 145, 810, 145)};
        tagRECT region = Rect(0, 0, 1000, 700);
        crop.CalVLTextLineRegion(nearText, ver, rects, region, true, true);
        EXPECT_EQ(region.top, 120);
        EXPECT_EQ(region.left, 180);
    }
}

TEST(TextLineRegion, RegionPosOfAHalf) {
    CAutoCrop crop;
    SetPageSize(crop);
    CAutoCrop::Rects rects = {Rect(100, 100, 300, 120), Rect(100, 150, 350, 170), Rect(100, 500, 300, 520)};
    tagRECT out = Rect(-1, -1, -1, -1);
    crop.CalRegionPos(rects, Rect(0, 0, 1000, 350), true, out);
    ExpectRect(out, 100, 100, 350, 170);
    // Clipped to the given rectangle.
    crop.CalRegionPos(rects, Rect(150, 0, 1000, 350), true, out);
    ExpectRect(out, 150, 100, 350, 170);
    // Nothing centred inside: out untouched.
    out = Rect(-1, -1, -1, -1);
    crop.CalRegionPos(rects, Rect(600, 0, 1000, 700), true, out);
    ExpectRect(out, -1, -1, -1, -1);
}

TEST(TextLineRegion, MergingHelpers) {
    CAutoCrop crop;
    auto line = [](int left, int top, int n, int w, int gap) {
        libIPLayout::TextLineInfo l;
        for (int i = 0; i < n; ++i) l.vecCharRect.push_back(Rect(left + i * (w + gap), top, left + i * (w + gap) + w, top + 20));
        l.rcLine = Rect(left, top, left + n * (w + gap) - gap, top + 20);
        return l;
    };
    CAutoCrop::TextLines lines = {line(300, 102, 3, 10, 10), line(10, 100, 4, 10, 10), line(10, 300, 2, 10, 10)};
    EXPECT_DOUBLE_EQ(crop.CalLineAllBlockAverWidth(lines[1]), 10);
    EXPECT_DOUBLE_EQ(crop.CalLineAllBlockAverHeight(lines[1]), 20);
    EXPECT_DOUBLE_EQ(crop.CalLineAllBlockAverSpace(lines[1]), 10);
    EXPECT_TRUE(crop.FindTaiWanTextLine_x(lines, 300));
    EXPECT_FALSE(crop.FindTaiWanTextLine_x(lines, 301));
    EXPECT_FALSE(crop.FindTaiWanTextLine_x(lines, 0));

    // Lines 0 and 1 share a row but lie 220 pixels apart: no merge.
    EXPECT_TRUE(crop.MergeHorLine(lines));
    EXPECT_EQ(lines.size(), 3u);
    // Brought within the block spacing they merge into one line with all blocks.
    CAutoCrop::TextLines close = {line(85, 102, 3, 10, 10), line(10, 100, 4, 10, 10)};
    EXPECT_TRUE(crop.MergeHorLine(close));
    ASSERT_EQ(close.size(), 1u);
    ExpectRect(close[0].rcLine, 10, 100, 135, 122);
    EXPECT_EQ(close[0].vecCharRect.size(), 7u);
    CAutoCrop::TextLines empty;
    EXPECT_FALSE(crop.MergeHorLine(empty));

    // Indexes outside the list are passed over.
    std::vector<int> group = {0, 7, -1};
    std::set<int> selection = {5};
    crop.MergeSingleLine(lines, group, selection);
    EXPECT_TRUE(selection.empty());

    std::set<int> indexes;
    int l, r, t, b;
    crop.GetAppointLineInfo(lines, indexes, l, r, t, b);
    EXPECT_EQ(l, INT_MAX);
    EXPECT_EQ(r, INT_MIN);
}
