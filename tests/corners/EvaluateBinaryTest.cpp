// Binarisation quality: clean and speckled pages, the line tally, halving, merging and the
// region measures.
#include <gtest/gtest.h>

#include "BoxImages.h"
#include "corners/EvaluateBinary.h"

namespace {

using testsupport::Rect;

constexpr int kOtsu = 7;

struct LineDesc {
    int top;
    int specks;
};

// A grey page: per line 15 characters of 10 x charHeight, 16 apart from x = 40, and specks of
// 2 x 2 beside them on the line's rows.
CRawImage Page(const std::vector<LineDesc>& lines, int width = 600, int height = 400, int charHeight = 20) {
    std::vector<tagRECT> boxes;
    for (const LineDesc& line : lines) {
        for (int i = 0; i < 15; ++i) boxes.push_back(Rect(40 + 16 * i, line.top, 50 + 16 * i, line.top + charHeight));
        for (int i = 0; i < line.specks; ++i) {
            const int x = 300 + 6 * (i % 40), y = line.top + 4 + 6 * (i / 40);
            boxes.push_back(Rect(x, y, x + 2, y + 2));
        }
    }
    CRawImage binary = testsupport::BinaryWithBoxes(width, height, boxes);
    CRawImage grey;
    binary.BinToGray(&grey);
    return grey;
}

TEST(EvaluateBinary, CleanPageScoresOneAndSpeckledPageZero) {
    CEvaluateBinary judge;
    CRawImage clean = Page({{50, 0}, {150, 3}, {250, 0}});
    EXPECT_EQ(judge.Evaluelate(clean, kOtsu), 1);
    CRawImage speckled = Page({{50, 40}, {150, 40}, {250, 40}});
    EXPECT_EQ(judge.Evaluelate(speckled, kOtsu), 0);
}

TEST(EvaluateBinary, TallyOfTheSpeckiestLines) {
    CEvaluateBinary judge;
    // Two of the three speckiest lines well formed (12 specks each), the third not.
    CRawImage two = Page({{50, 12}, {150, 12}, {250, 40}});
    EXPECT_EQ(judge.Evaluelate(two, kOtsu), 1);
    // One judged line with 12 specks: its verdict alone, so never more than 1.
    CRawImage one = Page({{50, 12}});
    EXPECT_EQ(judge.Evaluelate(one, kOtsu), 0);
    // No line 10 to 40 rows high.
    CRawImage tall = Page({{50, 0}}, 600, 400, 45);
    EXPECT_EQ(judge.Evaluelate(tall, kOtsu), 0);
}

TEST(EvaluateBinary, LargeImagesAreHalved) {
    CEvaluateBinary judge;
    // Characters 12 rows high: judged at full size, too low once halved.
    CRawImage below = Page({{100, 0}, {300, 0}}, 1000, 1009, 12);
    EXPECT_EQ(judge.Evaluelate(below, kOtsu), 1);
    CRawImage at = Page({{100, 0}, {300, 0}}, 1000, 1010, 12);
    EXPECT_EQ(judge.Evaluelate(at, kOtsu), 0);
}

TEST(EvaluateBinary, MergeRegionDropsARectangleWhoseScanAbsorbedOthers) {
    CEvaluateBinary judge;
    // 1 meets nothing kept so far, 2 touches 0: the scan for 1 absorbs 2 into 0, so 1 is lost.
    std::vector<tagRECT> rects = {Rect(0, 0, 10, 10), Rect(50, 0, 60, 10), Rect(10, 0, 20, 10)};
    judge.MergeRegion(rects);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].right, 20);
    std::vector<tagRECT> apart = {Rect(0, 0, 10, 10), Rect(50, 0, 60, 10)};
    judge.MergeRegion(apart);
    EXPECT_EQ(apart.size(), 2u);
}

TEST(EvaluateBinary, RegionMeasures) {
    CEvaluateBinary judge;
    std::vector<int> values = {100, 300};
    EXPECT_EQ(judge.CalContrast(values, 2), 0);
    EXPECT_FLOAT_EQ(judge.CalOnePairContrast(100, 300), 0.5f);

    CRawImage grey = Page({}, 200, 200);  // all white
    CRawImage blank;
    blank.Init(200, 200, 1, 300);
    EXPECT_EQ(judge.CalRegionGradient(grey, blank, Rect(0, 0, 200, 200)), 0);
    int sum = 0, mean = 0;
    judge.CalOneRegionAver(grey, Rect(0, 0, 200, 200), sum, mean);  // 40,000 white pixels
    EXPECT_EQ(sum, 40000 * 255);
    EXPECT_EQ(mean, 255000);
    EXPECT_EQ(judge.CalOneRegionUnformity(grey, Rect(0, 0, 200, 200), sum), 0);
}

TEST(EvaluateBinary, TwoMethodsWithoutSharedCharactersAnswerTheSecond) {
    CEvaluateBinary judge;
    CRawImage page = Page({{50, 0}});
    EXPECT_EQ(judge.Evaluelate(page, 4, kOtsu), kOtsu);  // method 4 leaves the page white
    EXPECT_EQ(judge.Evaluelate(page, kOtsu, kOtsu), kOtsu);
}

}  // namespace
