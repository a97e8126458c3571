// The orientation judge with the real recognition kernel and a dictionary made by the dictionary
// writer, on rendered card-like images turned by 0, 90, 180 and 270 degrees.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "IPRecogFixture.h"
#include "RenderedCard.h"
#include "TestSupport.h"
#include "ipapi/IPCommanfunc.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"
#include "kernel/engines/KernalEngine.h"

namespace {

// Points the recogniser at the card dictionary for each test. The engine folder, platform and sub
// type are static settings of CIPRecog and outlive a test, so the state is reset both before and
// after; the settings are made after the reset, or it could undo them.
class IPOrientationAccuracy : public ::testing::Test {
protected:
    void SetUp() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
        dir = iprecogtest::WriteCardDictionary();
        // The folder name is also empty when the dictionary could not be written. Skipping here
        // keeps the test body from running, but TearDown still runs.
        if (dir.empty()) GTEST_SKIP() << "fonts not installed";
        CIPRecog::SetEngineDirectory(CIPCommanfunc::s2ws(dir).c_str());
        CIPRecog::SetPlatform(PLATFORM_CARD);
        CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
    }
    void TearDown() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
    }

    // The answer that names each turn: option 1 (a quarter turn clockwise) needs another quarter
    // turn and a half turn; option 3 a quarter turn.
    static int Expected(int option) {
        // Turn and answer add up to a whole turn: 1 goes with 3 and 2 with 2, while an upright
        // card needs 0.
        static const int answers[4] = {0, 3, 2, 1};
        return answers[option];
    }

    std::string dir;
};

// Four turns of each card make 400 pages, so the 99 % limit allows four wrong answers on each
// road.
constexpr unsigned kCards = 100;

// Both roads judge the same pages and are counted and timed apart. Wrong pages are printed as they
// occur and the totals before the checks, so the figures show on a passing run too.
TEST_F(IPOrientationAccuracy, RenderedCardsInFourTurns) {
    int pages = 0, rightLine = 0, right2017 = 0;
    double secondsLine = 0, seconds2017 = 0;
    for (unsigned variant = 1; variant <= kCards; ++variant) {
        const testsupport::RenderedCard card = testsupport::RenderCard(variant);
        ASSERT_FALSE(card.image.IsEmpty());
        for (int option = 0; option < 4; ++option) {
            const CRawImage turned = testsupport::TurnedCard(card.image, option);
            ++pages;

            // The road works on a copy, so the second road starts from the same pixels. The copy
            // is made before the clock starts and is not part of the time.
            CRawImage image = turned;
            CIPRotateImage judge;
            auto start = std::chrono::steady_clock::now();
            const int line = judge.JudgeDirect(image, 3);
            secondsLine += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rightLine += line == Expected(option);
            if (line != Expected(option)) std::printf("line road: card %u turn %d answered %d\n", variant, option, line);

            // The 2017 road is told the layout: text runs vertically in a card taller than wide.
            image = turned;
            start = std::chrono::steady_clock::now();
            const int road2017 = judge.JudgeDirect2017(image, image.m_nHeight > image.m_nWidth ? 3 : 2,
                                                       iprecogtest::kCardSubType);
            seconds2017 += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            right2017 += road2017 == Expected(option);
            if (road2017 != Expected(option))
                std::printf("2017 road: card %u turn %d answered %d\n", variant, option, road2017);
        }
    }
    std::printf("line road (layout + half turn): %d of %d pages right (%.2f %%), %.1f ms a judgement\n", rightLine,
                pages, 100.0 * rightLine / pages, 1000.0 * secondsLine / pages);
    std::printf("2017 road: %d of %d pages right (%.2f %%), %.1f ms a judgement\n", right2017, pages,
                100.0 * right2017 / pages, 1000.0 * seconds2017 / pages);
    RecordProperty("line_road_right", rightLine);
    RecordProperty("road_2017_right", right2017);
    // Whole numbers avoid rounding at the limit: 396 right of 400 gives 39600 on both sides and
    // passes.
    EXPECT_GE(rightLine * 100, pages * 99);
    EXPECT_GE(right2017 * 100, pages * 99);
}

// AutoRotate turns every page back to the upright card, pixel for pixel; the ID-back road on the
// caller's characters tells a half turn.
TEST_F(IPOrientationAccuracy, AutoRotateRestoresAndIdBackRoad) {
    // These variants follow the hundred of the accuracy test, so other cards are checked here.
    for (unsigned variant = 101; variant <= 105; ++variant) {
        const testsupport::RenderedCard card = testsupport::RenderCard(variant);
        for (int option = 0; option < 4; ++option) {
            CRawImage image = testsupport::TurnedCard(card.image, option);
            CIPRotateImage judge;
            // AutoRotate turns the image in place and returns the answer it acted on, so both the
            // number and the pixels are compared.
            EXPECT_EQ(judge.AutoRotate(image, 3), Expected(option)) << variant << " turn " << option;
            EXPECT_TRUE(testsupport::SamePixels(image, card.image)) << variant << " turn " << option;
            EXPECT_FALSE(judge.m_vecTextLines.empty());
        }
        // A half turn undoes itself, so for these two the turn is also the expected answer and
        // Expected is not needed.
        for (int option : {0, 2}) {
            CRawImage image = testsupport::TurnedCard(card.image, option);
            CIPRotateImage judge;
            CRawImage grey, greyTurned, binary;
            // The steps build on each other: InitImage makes the binary image, CalculateCCN takes
            // the character boxes from it, and the judge reads those boxes in the image.
            judge.InitImage(image, grey, greyTurned, binary);
            CIPRotateImage::RectList chars;
            judge.CalculateCCN(binary, chars);
            EXPECT_EQ(judge.JudgeDirectExForRURuzuBack(image, 1, chars), option) << variant;
            CIPRotateImage::RectList up, down;
            // Asked for after the judgement, as the lists hold its outcome: an upright card must
            // leave boxes in up, a half-turned one in down.
            judge.GetRecogUpDownRect(up, down);
            EXPECT_FALSE((option ? down : up).empty());
        }
    }
}

}  // namespace
