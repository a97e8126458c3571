// The skew from the slope of the text lines: both variants, the sign, and lines that do not count.
#include <cmath>

#include "CloudFixture.h"
#include "TurnedTextPage.h"

namespace {

using TextLines = CCloudGeneral::TextLines;
using cloudtest::CloudTest;

constexpr double kPi = 3.14159265358979323846;

// A text line of n boxes 10 x 60, 14 pixels apart, whose centres rise to the right by degrees
// (y falls as x grows).  groups > 0 splits it into runs of that many boxes with wide gaps.
libIPLayout::TextLineInfo Slanted(double degrees, int n, int groups = 0) {
    libIPLayout::TextLineInfo line;
    const double slope = std::tan(degrees * kPi / 180.0);
    int64_t x = 100;
    for (int i = 0; i < n; ++i) {
        if (groups > 0 && i > 0 && i % groups == 0) x += 100;
        const int64_t y = std::llround(1200.0 - double(x - 100) * slope);
        line.vecCharRect.push_back(tagRECT{x - 5, y - 30, x + 5, y + 30});
        x += 14;
    }
    line.rcLine = line.vecCharRect.front();
    for (const tagRECT& r : line.vecCharRect) line.rcLine = UnionRect(line.rcLine, r);
    return line;
}

TEST(CloudTextAngle, VariantsAcceptDifferentAngles) {
    struct Case {
        double degrees;
        bool general;   // GetAngleProcess
        bool idCard;    // GetAngleRURuzuProcess
        bool bigAngle;
    };
    const Case cases[] = {{1.5, true, false, false},   {-1.5, true, false, false}, {5.0, true, true, false},
                          {19.9, true, true, false},   {-19.9, true, true, false}, {20.1, false, false, true},
                          {-20.1, false, false, true}};
    for (const Case& c : cases) {
        TextLines lines{Slanted(c.degrees, 80), Slanted(c.degrees, 80)};
        CCloudGeneral general;
        EXPECT_EQ(general.GetAngleProcess(lines), c.general) << c.degrees;
        // Stored also when refused; positive for text rising to the right.
        EXPECT_NEAR(general.m_fAngle, c.degrees * kPi / 180.0, 0.0006) << c.degrees;

        CCloudGeneral id;
        EXPECT_EQ(id.GetAngleRURuzuProcess(lines), c.idCard) << c.degrees;
        EXPECT_EQ(id.m_bBigAngle, c.bigAngle) << c.degrees;
    }
}

TEST(CloudTextAngle, LinesThatDoNotCount) {
    // Four boxes a line: too few to measure.
    CCloudGeneral engine;
    TextLines four{Slanted(5.0, 4), Slanted(5.0, 4)};
    EXPECT_FALSE(engine.GetAngleProcess(four));
    EXPECT_EQ(engine.m_fAngle, 0.0f);
    EXPECT_FALSE(engine.GetAngleRURuzuProcess(four));
    EXPECT_TRUE(engine.m_bBigAngle);

    // Many boxes, but runs of four: nothing recorded.
    std::vector<tagRECT> boxes = Slanted(5.0, 40, 4).vecCharRect;
    float angle = 9.0f;
    EXPECT_EQ(engine.CalTextAngle(boxes, true, angle), 4);
    EXPECT_EQ(angle, 9.0f);  // written only for a run of five or more
    TextLines grouped{Slanted(5.0, 40, 4)};
    EXPECT_FALSE(engine.GetAngleProcess(grouped));

    // A line of runs of four beside a good line: only the good line counts.
    TextLines mixed{Slanted(3.0, 40, 4), Slanted(8.0, 60)};
    ASSERT_TRUE(engine.GetAngleProcess(mixed));
    EXPECT_NEAR(engine.m_fAngle, 8.0 * kPi / 180.0, 0.001);

    CCloudGeneral none;
    TextLines empty;
    EXPECT_FALSE(none.GetAngleRURuzuProcess(empty));
    EXPECT_TRUE(none.m_bBigAngle);
    std::vector<int> counts{5};
    std::vector<float> angles{0.1f, 0.3f}, noAngles;
    std::vector<int> noCounts;
    EXPECT_FLOAT_EQ(none.CalAngle(counts, angles), 0.2f);
    EXPECT_EQ(none.CalAngle(counts, noAngles), 0.0f);
    EXPECT_EQ(none.CalAngle(noCounts, angles), 2147483648.0f);
}

// A page of glyph lines turned by a known angle, measured through the layout analyser; the
// identity card's estimator is reached through its seam's default.
TEST_F(CloudTest, TurnedPageThroughTheLayoutAnalyser) {
    const testsupport::InkPage page = testsupport::MakeInkPage(testsupport::TextPageLayout{});
    struct Case {
        double degrees;
        bool general, idCard;
    };
    const Case cases[] = {{5.0, true, true}, {-5.0, true, true}, {1.0, true, false}};
    for (const Case& c : cases) {
        CRawImage binary = testsupport::TurnedBinary(page, c.degrees);
        CRawImage grey = testsupport::TurnedGrey(page, c.degrees);
        CCloudGeneral engine;
        EXPECT_EQ(engine.GetAngle(grey, binary), c.general) << c.degrees;
        EXPECT_NEAR(engine.m_fAngle * 180.0 / kPi, c.degrees, 0.5) << c.degrees;
        CCloudGeneral id;
        EXPECT_EQ(id.GetAngleRURuzu(grey, binary), c.idCard) << c.degrees;
        EXPECT_FALSE(id.m_bBigAngle);
    }
    CCloudGeneral engine;
    CRawImage tiny = cloudtest::Plain(1, 5, 1, 0), empty;
    CCloudGeneral::TextLines lines{libIPLayout::TextLineInfo{}};
    EXPECT_FALSE(engine.GetTextLines(tiny, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(engine.GetAngle(empty, tiny));
}

}  // namespace
