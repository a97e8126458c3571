// Text direction and text angle: the two judges on rendered and box pages, the number-line
// searches, the chain angle and the accumulation of the line-size averages.
#include <gtest/gtest.h>

#include <cmath>

#include "BoxImages.h"
#include "TestSupport.h"
#include "crop/AutoCrop.h"
#include "tools/render/GlyphRender.h"

using libIPLayout::TextLineInfo;
using testsupport::Rect;

namespace {

// A 1-bit page of rendered text lines (DejaVu Sans, 40-pixel em, characters drawn `spacing` pixels
// apart beyond the face's advance), 90 rows apart from (40, 40); the ink box of each line.
bool RenderedPage(const std::vector<std::string>& texts, int spacing, CRawImage& page, std::vector<tagRECT>& inkBoxes) {
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return false;
    const int width = 1000, height = 80 + 90 * static_cast<int>(texts.size());
    std::vector<unsigned char> ink(static_cast<size_t>(width) * height, 0);
    inkBoxes.clear();
    for (size_t k = 0; k < texts.size(); ++k) {
        render::LineOptions options;
        options.pixelSize = 40;
        options.extraSpacing = spacing;
        render::RenderedLine line;
        if (!render::RenderLine(*font, render::FromUtf8(texts[k]), options, line)) return false;
        const int x0 = 40, y0 = 40 + 90 * static_cast<int>(k);
        tagRECT box{width, height, 0, 0};
        for (int y = 0; y < line.image.m_nHeight && y0 + y < height; ++y)
            for (int x = 0; x < line.image.m_nWidth && x0 + x < width; ++x)
                if (line.image.m_ppRows[y][x] < 128) {
                    ink[static_cast<size_t>(y0 + y) * width + x0 + x] = 1;
                    box = UnionRect(box, tagRECT{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1});
                }
        inkBoxes.push_back(box);
    }
    page = testsupport::MakeImage(width, height, 1,
                                  [&](int x, int y, int) { return ink[static_cast<size_t>(y) * width + x]; });
    return true;
}

const std::vector<std::string> kCardLines = {"NAME WANG XIAOMING", "SEX MALE NATION HAN", "ADDRESS 42 HARBOUR ROAD",
                                             "110105199003071234"};

// n boxes of w x h along a line from (x, y), pitch w + gap, rising by rise rows per box.
CAutoCrop::Rects Boxes(int n, int x, int y, int w, int h, int gap, int rise = 0) {
    CAutoCrop::Rects out;
    for (int i = 0; i < n; ++i)
        out.push_back(Rect(x + i * (w + gap), y - i * rise, x + i * (w + gap) + w, y - i * rise + h));
    return out;
}

TextLineInfo LineOf(const CAutoCrop::Rects& blocks) {
    TextLineInfo l;
    l.rcLine = blocks.front();
    for (const tagRECT& b : blocks) l.rcLine = UnionRect(l.rcLine, b);
    l.vecCharRect = blocks;
    return l;
}

}  // namespace

// With the characters spaced out the layout keeps every digit a block of its own (18 blocks); at
// the face's own spacing it merges neighbouring digits and the line is recounted by its connected
// components.
TEST(TextDirection, NumberLineOfARenderedPage) {
    for (const int spacing : {8, 0}) {
        CRawImage page;
        std::vector<tagRECT> ink;
        if (!RenderedPage(kCardLines, spacing, page, ink)) GTEST_SKIP() << "DejaVu Sans is not installed";
        for (bool idJudge : {true, false}) {
            CAutoCrop crop;
            crop.m_nCropType = 0;
            crop.m_nWidth = page.m_nWidth;
            crop.m_nHeight = page.m_nHeight;
            CAutoCrop::Rects rects;
            bool horizontal = false;
            CRawImage copy(page);
            if (idJudge)
                crop.JudgeTextDirection_RURuzu(copy, rects, horizontal, false);
            else
                crop.JudgeTextDirection(copy, rects, horizontal, true);
            EXPECT_TRUE(horizontal);
            EXPECT_FALSE(rects.empty());
            EXPECT_EQ(rects.size(), crop.m_vecTextLine.size());
            if (spacing > 0) {
                ASSERT_EQ(crop.m_vecIDNumber.size(), 19u) << idJudge;
            } else {
                ASSERT_GE(crop.m_vecIDNumber.size(), 11u) << idJudge;
                ASSERT_LE(crop.m_vecIDNumber.size(), 15u) << idJudge;
            }
            // The line's rectangle, then one block per digit, all inside the number's ink box.
            const tagRECT& truth = ink[3];
            const tagRECT& line = crop.m_vecIDNumber[0];
            EXPECT_NEAR(line.left, truth.left, 2);
            EXPECT_NEAR(line.right, truth.right, 2);
            EXPECT_NEAR(line.top, truth.top, 2);
            EXPECT_NEAR(line.bottom, truth.bottom, 2);
            for (size_t i = 1; i < crop.m_vecIDNumber.size(); ++i) {
                const tagRECT& b = crop.m_vecIDNumber[i];
                EXPECT_TRUE(b.left >= line.left && b.right <= line.right && b.top >= line.top &&
                            b.bottom <= line.bottom);
            }
            EXPECT_NEAR(crop.m_fAngle, 0.0f, 1e-6);
            EXPECT_GT(crop.m_nAverLineHeight, 20);
        }
    }
}

TEST(TextDirection, AveragesAccumulateAcrossCalls) {
    // Four lines of 8 boxes 24 x 24; each line 8 x 24 + 7 x 10 = 262 wide, 24 high.
    std::vector<tagRECT> boxes;
    for (int r = 0; r < 4; ++r)
        for (const tagRECT& b : Boxes(8, 40, 40 + 70 * r, 24, 24, 10)) boxes.push_back(b);
    CRawImage page = testsupport::BinaryWithBoxes(400, 360, boxes);
    CAutoCrop crop;
    crop.m_nCropType = 3;
    crop.m_nWidth = page.m_nWidth;
    crop.m_nHeight = page.m_nHeight;
    CAutoCrop::Rects rects;
    bool horizontal = false;
    crop.JudgeTextDirection(page, rects, horizontal, false);
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(crop.m_nAverLineHeight, 24);
    EXPECT_EQ(crop.m_nAverLineWidth, 262);
    crop.JudgeTextDirection(page, rects, horizontal, false);
    EXPECT_EQ(crop.m_nAverLineHeight, (24 + 4 * 24) / 4);
    EXPECT_EQ(crop.m_nAverLineWidth, (262 + 4 * 262) / 4);

    // The ID-card judge with three lines of two or more blocks: nothing written but the sums.
    CRawImage three = testsupport::BinaryWithBoxes(400, 360, std::vector<tagRECT>(boxes.begin(), boxes.begin() + 24));
    CAutoCrop idCrop;
    bool direction = false;
    idCrop.JudgeTextDirection_RURuzu(three, rects, direction, false);
    EXPECT_FALSE(direction);
    EXPECT_TRUE(rects.empty() && idCrop.m_vecTextLine.empty() && idCrop.m_vecIDNumber.empty());
    EXPECT_EQ(idCrop.m_nAverLineHeight, 3 * 24);  // undivided
    EXPECT_EQ(idCrop.m_nAverLineWidth, 3 * 262);

    // A page without text: the general judge writes horizontal unless an earlier call's number
    // line is upright (w / h at most 1.2).
    CRawImage blank = testsupport::BinaryWithBoxes(200, 100, {});
    CAutoCrop general;
    general.m_nCropType = 1;
    direction = false;
    general.JudgeTextDirection(blank, rects, direction, true);
    EXPECT_TRUE(direction);
    general.m_vecIDNumber = {Rect(10, 10, 40, 200)};
    general.JudgeTextDirection(blank, rects, direction, true);
    EXPECT_FALSE(direction);
    EXPECT_EQ(general.m_vecIDNumber.size(), 1u);  // not emptied by this judge

    // Images of 2 pixels or less end the judges at once.
    CRawImage tiny = testsupport::BinaryWithBoxes(2, 40, {});
    crop.JudgeTextDirection(tiny, rects, direction, true);
    EXPECT_FALSE(direction);
    EXPECT_TRUE(rects.empty() && crop.m_vecTextLine.empty());
}

TEST(TextDirection, VoteTieIsHorizontal) {
    // Two rows of 6 boxes and two columns of 6 boxes, each line with 4 or more blocks.
    std::vector<tagRECT> boxes;
    for (int r = 0; r < 2; ++r)
        for (const tagRECT& b : Boxes(6, 40, 40 + 80 * r, 24, 24, 10)) boxes.push_back(b);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 6; ++i) boxes.push_back(Rect(360 + 80 * c, 40 + 34 * i, 384 + 80 * c, 64 + 34 * i));
    CRawImage page = testsupport::BinaryWithBoxes(560, 300, boxes);
    libIPLayout::CAutoLayout layout;
    layout.Analyze(page, tagRECT{1, 1, page.m_nWidth - 1, page.m_nHeight - 1}, 300);
    int across = 0, down = 0;
    for (const TextLineInfo& l : layout.m_vecLines)
        if (l.vecCharRect.size() >= 4)
            (l.rcLine.bottom - l.rcLine.top <= l.rcLine.right - l.rcLine.left ? across : down)++;
    ASSERT_EQ(across, 2);
    ASSERT_EQ(down, 2);
    CAutoCrop crop;
    crop.m_nCropType = 3;
    CAutoCrop::Rects rects;
    bool horizontal = false;
    crop.JudgeTextDirection_RURuzu(page, rects, horizontal, false);
    EXPECT_TRUE(horizontal);
    EXPECT_EQ(rects.size(), 2u);  // only the lines that run across
}

TEST(TextDirection, ColumnsOfTextAreVertical) {
    // Four columns of 8 boxes 24 x 24, 10 apart: text turned a quarter.
    std::vector<tagRECT> boxes;
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 8; ++i) boxes.push_back(Rect(40 + 70 * c, 40 + 34 * i, 64 + 70 * c, 64 + 34 * i));
    CRawImage page = testsupport::BinaryWithBoxes(360, 400, boxes);
    for (bool idJudge : {true, false}) {
        CAutoCrop crop;
        crop.m_nCropType = 3;
        crop.m_nWidth = page.m_nWidth;
        crop.m_nHeight = page.m_nHeight;
        CAutoCrop::Rects rects;
        bool horizontal = true;
        CRawImage copy(page);
        if (idJudge)
            crop.JudgeTextDirection_RURuzu(copy, rects, horizontal, false);
        else
            crop.JudgeTextDirection(copy, rects, horizontal, false);
        EXPECT_FALSE(horizontal) << idJudge;
        EXPECT_EQ(rects.size(), 4u) << idJudge;
        for (const tagRECT& r : rects) EXPECT_LT(r.right - r.left, r.bottom - r.top);
        EXPECT_EQ(crop.m_fAngle, 0.0f);
    }
}

TEST(TextDirection, NumberLineSearchRules) {
    CRawImage none;
    CAutoCrop crop;
    // Two lines of 18 separate blocks: the later one wins.
    TextLineInfo first = LineOf(Boxes(18, 10, 10, 12, 20, 4));
    TextLineInfo second = LineOf(Boxes(18, 10, 60, 12, 20, 4));
    int best = 100;
    EXPECT_TRUE(crop.SearchIDNumberLine(none, first, best));
    EXPECT_TRUE(crop.SearchIDNumberLine(none, second, best));
    EXPECT_EQ(best, 0);
    ASSERT_EQ(crop.m_vecIDNumber.size(), 19u);
    EXPECT_EQ(crop.m_vecIDNumber[0].top, 60);

    // Four overlaps: 18 - 4 = 14 < 15, not taken, and the best distance becomes 4.
    CAutoCrop overlapped;
    CAutoCrop::Rects blocks = Boxes(18, 10, 10, 12, 20, 4);
    for (int i : {2, 6, 10, 14}) blocks[i].right = blocks[i + 1].left + 2;
    TextLineInfo line = LineOf(blocks);
    best = 100;
    overlapped.SearchIDNumberLine(none, line, best);
    EXPECT_TRUE(overlapped.m_vecIDNumber.empty());
    EXPECT_EQ(best, 4);

    // Blocks smaller than 8 pixels on average: a candidate that takes no part in the vote.
    TextLineInfo small = LineOf(Boxes(18, 10, 10, 6, 6, 2));
    best = 100;
    EXPECT_FALSE(overlapped.SearchIDNumberLine(none, small, best));
    EXPECT_EQ(best, 100);

    // 10-character number: eight blocks, one of them two characters wide.
    CAutoCrop taiwan;
    CAutoCrop::Rects digits = Boxes(8, 10, 10, 12, 24, 4);
    digits[3].right = digits[3].left + 26;
    TextLineInfo ten = LineOf(digits);
    ten.rcLine.right = std::max(ten.rcLine.right, digits[3].right);
    taiwan.TestTenCharNumber(ten);
    EXPECT_TRUE(taiwan.m_vecIDNumber.empty());  // 9 characters
    digits[5].right = digits[5].left + 26;
    ten = LineOf(digits);
    taiwan.TestTenCharNumber(ten);
    EXPECT_EQ(taiwan.m_vecIDNumber.size(), 9u);
}

TEST(TextAngle, ChainSlopeGivesArctangent) {
    struct Case {
        int pitchGap, rise;  // gap between boxes of width 20 and rows risen per box
    };
    // Slopes 0.1, -0.1, 0.05, 0: box centres lie exactly on the line.
    const Case cases[] = {{10, 3}, {10, -3}, {20, 2}, {10, 0}};
    CAutoCrop crop;
    for (const Case& c : cases) {
        CAutoCrop::Rects boxes = Boxes(12, 100, 300, 20, 30, c.pitchGap, c.rise);
        std::swap(boxes[0], boxes[7]);  // the function sorts them itself
        float angle = 99;
        EXPECT_EQ(crop.CalTextAngle(boxes, true, angle), 12);
        const double slope = static_cast<double>(c.rise) / (20 + c.pitchGap);
        EXPECT_NEAR(angle, std::atan(slope), 1e-3) << c.rise;
    }
    // Vertical text: a column drifting right by 2 columns per box.
    CAutoCrop::Rects column;
    for (int i = 0; i < 10; ++i) column.push_back(Rect(200 + 2 * i, 50 + 40 * i, 230 + 2 * i, 80 + 40 * i));
    float angle = 0;
    EXPECT_EQ(crop.CalTextAngle(column, false, angle), 10);
    EXPECT_NEAR(angle, std::atan(2.0 / 40), 1e-3);

    // Four boxes: a chain of 4 and no angle.
    CAutoCrop::Rects four = Boxes(4, 100, 300, 20, 30, 10, 3);
    angle = 99;
    EXPECT_EQ(crop.CalTextAngle(four, true, angle), 4);
    EXPECT_EQ(angle, 0.0f);
    // A wide gap breaks the chain: the longer piece counts.
    CAutoCrop::Rects broken = Boxes(9, 100, 300, 20, 30, 10);
    for (int i = 6; i < 9; ++i) broken[i].left += 200, broken[i].right += 200;
    EXPECT_EQ(crop.CalTextAngle(broken, true, angle), 6);
    CAutoCrop::Rects empty;
    EXPECT_EQ(crop.CalTextAngle(empty, true, angle), 0);

    std::vector<int> counts;
    std::vector<float> angles = {0.1f, 0.3f};
    EXPECT_EQ(crop.CalAngle(counts, angles), 0.0f);
    counts = {5, 7};
    EXPECT_NEAR(crop.CalAngle(counts, angles), 0.2f, 1e-6);
}
