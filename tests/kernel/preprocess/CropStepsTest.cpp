// Crop and border steps: the fixed crop and its unit conversion, the automatic card cropper
// through its connection, the density and edge search of the self-cropping step, and the border
// eraser with its area, enable modes and point mapping.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/AutoCropImage.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/CropSteps.h"

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::OnlyStep;
using preprocesstest::ReadSteps;
using preprocesstest::Rect;
using testsupport::XmlNode;

namespace {

// A card of grey card (dark text bars on it) at (left, top, right, bottom) on a background of grey
// background; colour channels differ slightly.
CRawImage Card(int width, int height, tagRECT card, int bitCount, int background, int face) {
    return testsupport::MakeImage(width, height, bitCount, [=](int x, int y, int c) {
        if (x < card.left || x >= card.right || y < card.top || y >= card.bottom) return background + c;
        const int cx = static_cast<int>(x - card.left), cy = static_cast<int>(y - card.top);
        const bool bar = cy % 40 >= 28 && cy % 40 < 34 && cx % 70 > 20 && cx % 70 < 60 && cy > 60 &&
                         cy < card.bottom - card.top - 40 && cx > 40 && cx < card.right - card.left - 40;
        return bar ? 60 : face - c;
    });
}

// A light card on a dark background, as a scanner with its lid open sees it.
CRawImage CardOnDark(int width, int height, tagRECT card, int bitCount = 8) {
    return Card(width, height, card, bitCount, 35, 215);
}

// Distance of the found rectangle's sides from the card's.
int SideError(const tagRECT& found, const tagRECT& card) {
    return static_cast<int>(std::max({std::abs(found.left - card.left), std::abs(found.top - card.top),
                                      std::abs(found.right - card.right), std::abs(found.bottom - card.bottom)}));
}

// A border eraser reading both rectangles, converted for the image size.
std::vector<CProcessImage> Eraser(const std::string& enable = "-", bool rects = true, int inner = 1250) {
    std::vector<XmlNode> inside;
    if (rects) inside = {Rect(0, 0, 10000, 10000), Rect(inner, inner, 10000 - inner, 10000 - inner)};
    return ReadSteps({Holder(3, {XmlNode("CEraseBlackBorderEx", {}, inside)}, enable)});
}

class BorderStep : public ::testing::Test {
protected:
    void SetUp() override { CEraseBlackBorderEx::ResetArea(); }
    void TearDown() override { CEraseBlackBorderEx::ResetArea(); }
};

// A cropper that reports one card at a fixed rectangle and records the kind it was asked for.
class FixedCropper : public IAutoCropService {
public:
    int IPAutoCropImage(unsigned char** rows, int width, int, int, int kind, int& count, bool&) override {
        asked = kind;
        if (!rows || width < 1) return 0;
        count = 1;
        return 1;
    }
    int IPGetCropRegion(int index, int& left, int& top, int& right, int& bottom, int&, float&) override {
        if (index != 0) return 1;
        left = 4, top = 3, right = 14, bottom = 9;
        return 0;
    }
    int asked = -1;
};

}  // namespace

TEST_F(BorderStep, LeftBorderOfTwentyColumns) {
    std::vector<CProcessImage> steps = Eraser();
    auto* step = OnlyStep<CEraseBlackBorderEx>(steps);
    ASSERT_TRUE(step);
    steps[0].Convert(400, 300);
    EXPECT_EQ(step->m_rcUnProcess.left, 50);
    EXPECT_EQ(step->m_rcUnProcess.bottom, 262);
    std::vector<CRawImagePlus> images =
        ImageSet({testsupport::MakeImage(400, 300, 8, [](int x, int, int) { return x < 20 ? 20 : 200; }),
                  testsupport::MakeImage(400, 300, 24, [](int x, int, int) { return x < 20 ? 20 : 200; })});
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(step->m_rcErased.left, 20);
    EXPECT_EQ(step->m_rcErased.top, 0);
    EXPECT_EQ(step->m_rcErased.right, 397);  // the third bright column from the right
    EXPECT_EQ(step->m_rcErased.bottom, 299);
    for (const CRawImagePlus& image : images) {
        EXPECT_EQ(image.m_WorkImage.m_nWidth, 377);
        EXPECT_EQ(image.m_WorkImage.m_nHeight, 299);
        EXPECT_EQ(image.m_WorkImage.m_ppRows[0][0], 200);
    }
    tagRECT area;
    CEraseBlackBorderEx().GetArea(area);
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.right, 397);
}

TEST_F(BorderStep, PointsMapBackByTheKeptCorner) {
    std::vector<CProcessImage> steps = Eraser("-", true, 2000);
    steps[0].Convert(400, 300);
    std::vector<CRawImagePlus> images =
        ImageSet({testsupport::MakeImage(400, 300, 8, [](int x, int y, int) { return x < 30 || y < 40 ? 25 : 190; })});
    tagPOINT point{10, 10};
    EXPECT_EQ(steps[0].InverseMappingPoint(images, point), 0);  // before a run
    EXPECT_EQ(point.x, 10);
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(steps[0].InverseMappingPoint(images, point), 1);
    EXPECT_EQ(point.x, 40);
    EXPECT_EQ(point.y, 50);
    steps[0].RemoveTemporaryData();
    tagPOINT again{10, 10};
    EXPECT_EQ(steps[0].InverseMappingPoint(images, again), 0);
    EXPECT_EQ(again.x, 10);
    tagRECT area{1, 1, 1, 1};
    CEraseBlackBorderEx().GetArea(area);  // a new image set starts without an area
    EXPECT_EQ(area.left | area.top | area.right | area.bottom, 0);
}

TEST_F(BorderStep, WithoutRectanglesTheImageStaysWhole) {
    std::vector<CProcessImage> steps = Eraser("-", false);
    steps[0].Convert(64, 48);
    std::vector<CRawImagePlus> images = ImageSet({Grey(64, 48, 180)});
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 64);
    EXPECT_EQ(images[0].m_WorkImage.m_nHeight, 48);
}

TEST_F(BorderStep, TooDarkReferenceCropsNothing) {
    // A first document leaves an area; the next set is reset, and its dark reference image
    // leaves every image of the set whole and the area empty.
    std::vector<CProcessImage> steps = Eraser();
    steps[0].Convert(400, 300);
    std::vector<CRawImagePlus> first = ImageSet({CardOnDark(400, 300, tagRECT{40, 30, 360, 270})});
    steps[0].ProcessImageALL(first, 0);
    tagRECT area;
    CEraseBlackBorderEx().GetArea(area);
    EXPECT_GT(area.right, 0);

    steps[0].RemoveTemporaryData();
    std::vector<CRawImagePlus> dark = ImageSet({Grey(400, 300, 30), Grey(400, 300, 200)});
    steps[0].ProcessImageALL(dark, 0);
    EXPECT_EQ(dark[0].m_WorkImage.m_nWidth, 400);
    EXPECT_EQ(dark[1].m_WorkImage.m_nWidth, 400);
    EXPECT_EQ(dark[1].m_WorkImage.m_nHeight, 300);
    CEraseBlackBorderEx().GetArea(area);
    EXPECT_EQ(area.right, 0);
    steps[0].ProcessImageALL(dark, 0);  // a second run still crops nothing
    EXPECT_EQ(dark[1].m_WorkImage.m_nWidth, 400);
}

TEST_F(BorderStep, EnableModes) {
    struct Case {
        const char* enable;
        bool runs;
    } cases[] = {{"0", false}, {"2", false}, {"1", true}, {"3", true}, {"-", true}};
    for (const Case& c : cases) {
        std::vector<CProcessImage> steps = Eraser(c.enable);
        steps[0].Convert(400, 300);
        std::vector<CRawImagePlus> images =
            ImageSet({testsupport::MakeImage(400, 300, 8, [](int x, int, int) { return x < 20 ? 20 : 200; })});
        steps[0].ProcessImageALL(images, 0);
        EXPECT_EQ(images[0].m_WorkImage.m_nWidth != 400, c.runs) << c.enable;
        EXPECT_EQ(steps[0].m_pProcess->m_vecProcessed, std::vector<int>{0}) << c.enable;
    }
}

TEST_F(BorderStep, CardOnDarkBackground) {
    const tagRECT card{60, 45, 560, 365};
    std::vector<CProcessImage> steps = Eraser();
    steps[0].Convert(640, 420);
    std::vector<CRawImagePlus> images = ImageSet({CardOnDark(640, 420, card, 24)});
    steps[0].ProcessImageALL(images, 0);
    EXPECT_LE(SideError(OnlyStep<CEraseBlackBorderEx>(steps)->m_rcErased, card), 3);
    EXPECT_EQ(images[0].m_WorkImage.m_nBitCount, 24);
    CEraseBlackBorderEx step;
    CRawImage binary = testsupport::MakeImage(16, 16, 1, [](int, int, int) { return 0; });
    EXPECT_EQ(step.Process(binary), 1);
}

TEST(CropImageStep, MinimumSizeInPixelsAtTheResolution) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(
        9, {XmlNode("CCropImage", {{"nMinSrcWidth", "6000"}, {"nMinSrcHeight", "4000"}}, {Rect(1000, 1000, 9000, 9000)})})});
    auto* step = OnlyStep<CCropImage>(steps);
    ASSERT_TRUE(step);
    steps[0].Convert(2000, 1500);  // without a resolution nothing is converted
    EXPECT_EQ(step->m_nUnitType, 0);
    EXPECT_EQ(step->m_rcProcess.left, 1000);
    CRawImage image = Grey(2000, 1500, 100);
    step->Process(image);
    EXPECT_EQ(image.m_nWidth, 2000);

    EXPECT_EQ(steps[0].SetResolution(300, 300), 0);
    steps[0].Convert(2000, 1500);
    EXPECT_EQ(step->m_nMinSrcWidth, 1800);
    EXPECT_EQ(step->m_nMinSrcHeight, 1200);
    EXPECT_EQ(step->m_rcProcess.left, 200);
    EXPECT_EQ(step->m_rcProcess.bottom, 1350);
    steps[0].Convert(2000, 1500);  // converted once
    EXPECT_EQ(step->m_rcProcess.left, 200);

    std::vector<CRawImagePlus> images = ImageSet({Grey(2000, 1500, 100), Grey(1000, 1000, 50)});
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 1600);
    EXPECT_EQ(images[0].m_WorkImage.m_nHeight, 1200);
    EXPECT_EQ(images[1].m_WorkImage.m_nWidth, 800);  // clamped by the crop
    std::vector<CRawImagePlus> small = ImageSet({Grey(1700, 1300, 100)});
    steps[0].ProcessImageALL(small, 0);
    EXPECT_EQ(small[0].m_WorkImage.m_nWidth, 1700);
}

TEST(AutoCropInTemplateStep, AsksTheConnectedCropper) {
    struct Case {
        int type;
        int kind;  // -1: not asked
    } cases[] = {{2, 0}, {3, 0}, {5, 3}, {6, 4}, {1030, 2}, {1031, 1}, {1032, 1}, {4, -1}, {0, -1}};
    FixedCropper cropper;
    SetAutoCropService(&cropper);
    for (const Case& c : cases) {
        cropper.asked = -1;
        CAutoCropInTemplate step;
        step.m_nCropType = c.type;
        CRawImage image = Grey(20, 12, 90);
        EXPECT_EQ(step.Process(image), 0);
        EXPECT_EQ(cropper.asked, c.kind) << c.type;
        EXPECT_EQ(image.m_nWidth, c.kind < 0 ? 20 : 10) << c.type;
        EXPECT_EQ(image.m_nHeight, c.kind < 0 ? 12 : 6) << c.type;
    }
    ResetAutoCropService();
    CAutoCropInTemplate step;
    step.m_nCropType = 2;
    CRawImage image = Grey(20, 12, 90);
    step.Process(image);  // nothing connected: nothing found
    EXPECT_EQ(image.m_nWidth, 20);
}

TEST(AutoCropImageStep, GreyCardOnLightBackground) {
    // The ink density finds a grey card on a light scanner background.
    const tagRECT card{100, 80, 700, 500};
    for (int bits : {8, 24}) {
        CRawImage image = Card(800, 600, card, bits, 232, 150);
        CAutoCropImage step;
        EXPECT_EQ(step.Process(image), 1);
        EXPECT_EQ(image.m_nBitCount, bits);
        EXPECT_NEAR(image.m_nWidth, card.right - card.left, 6) << bits;
        EXPECT_NEAR(image.m_nHeight, card.bottom - card.top, 6) << bits;
        // The background is gone: the crop's corners are card pixels.
        EXPECT_LT(image.m_ppRows[3][3 * bits / 8], 200) << bits;
        EXPECT_LT(image.m_ppRows[image.m_nHeight - 4][(image.m_nWidth - 4) * bits / 8], 200) << bits;
    }
    CAutoCropImage off;
    off.m_nCropType = 1;
    CRawImage image = CardOnDark(200, 150, tagRECT{20, 20, 180, 130});
    EXPECT_EQ(off.Process(image), 0);
    EXPECT_EQ(image.m_nWidth, 200);
}

TEST(AutoCropImageStep, EdgeSearchFindsALightCardOnDark) {
    // On a dark background the density search is misled by the card's text; the edge search of
    // the half-size image finds the card's sides.
    CRawImage image = CardOnDark(800, 600, tagRECT{100, 80, 700, 500}), half;
    CAutoCropImage step;
    ASSERT_TRUE(step.ImageScaling(image, half, 2));
    ASSERT_EQ(half.m_nWidth, 400);
    tagRECT found{0, 0, 400, 300};
    EXPECT_TRUE(step.grayGetEdges(half, found));
    EXPECT_LE(SideError(found, tagRECT{50, 40, 350, 250}), 2);
}

TEST(AutoCropImageStep, DensitySearchRuns) {
    // Left strip of a 60 x 40 binary image: columns 0 .. 19, counted over rows 10 .. 29.
    auto page = [](int runFrom, bool nearBorder) {
        return testsupport::MakeImage(60, 40, 1, [=](int x, int, int) {
            return (x >= runFrom && x <= 19) || (nearBorder && (x == 2 || x == 3)) ? 1 : 0;
        });
    };
    CAutoCropImage step;
    long position = -1;
    CRawImage fourteen = page(6, true);  // a run of 14 ends the scan at the zero after it
    EXPECT_TRUE(step.FindLeftPos(&fourteen, position));
    EXPECT_EQ(position, 5);
    CRawImage thirteen = page(7, true);  // 13 does not: the scan goes on to the run at 3 .. 2
    EXPECT_FALSE(step.FindLeftPos(&thirteen, position));
    EXPECT_EQ(position, 1);
    CRawImage narrow = testsupport::MakeImage(14, 40, 1, [](int, int, int) { return 1; });
    position = -1;
    EXPECT_FALSE(step.FindLeftPos(&narrow, position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(step.GetBoundaryPos(thirteen, 7, 0.2, 0.75, 0.9), 7);
}

TEST(AutoCropImageStep, SmearingAndShortRuns) {
    CAutoCropImage step;
    // Row: black at 0, gap of 3, black at 4, gap of 6, black at 11.
    CRawImage row = testsupport::MakeImage(16, 1, 1, [](int x, int, int) { return x == 0 || x == 4 || x == 11; });
    ASSERT_TRUE(step.binSmearingHorz(row, tagRECT{0, 0, 16, 1}, 5));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(testsupport::Black(row, x, 0), x <= 4 || x == 11) << x;
    CRawImage runs = testsupport::MakeImage(12, 1, 1, [](int x, int, int) { return (x >= 1 && x <= 3) || x >= 6; });
    ASSERT_TRUE(step.binRemoveSmallRun(runs, tagRECT{0, 0, 12, 1}, 4));
    for (int x = 0; x < 12; ++x) EXPECT_EQ(testsupport::Black(runs, x, 0), x >= 6) << x;  // the run at the end stays
}

TEST_F(BorderStep, CrossedLimitsCutNothing) {
    // Both the left and the right edge are found at column 27: no content is left between them.
    std::vector<CProcessImage> steps =
        ReadSteps({Holder(3, {XmlNode("CEraseBlackBorderEx", {}, {Rect(2700, 0, 3000, 10000), Rect(6000, 100, 2000, 9900)})})});
    steps[0].Convert(100, 100);
    std::vector<CRawImagePlus> images = ImageSet({Grey(100, 100, 150), Grey(100, 100, 150)});
    steps[0].ProcessImageALL(images, 0);
    for (const CRawImagePlus& image : images) EXPECT_EQ(image.m_WorkImage.m_nWidth, 100);
}

TEST(CropMeasure, RenderedCardPlacements) {
    // Cards at known places on 800 x 600 pictures: the border eraser on a dark background, the
    // self-cropping step on a light one.  The eraser is measured where the border lies inside its
    // outer eighth (the first four); the fifth card leaves a wider border.  The self-cropping step
    // finds the card where the binarisation keeps the card face black; where it whitens the face
    // (the grey face lies above the threshold its text bars pull down) the density search stops at
    // the card's block of text, as the search is specified.
    const tagRECT cards[] = {{40, 30, 760, 570}, {90, 70, 710, 530}, {20, 60, 780, 580}, {70, 20, 730, 560},
                             {100, 80, 700, 500}};
    int eraserWorst = 0, autoWithin = 0, autoWorst = 0;
    for (size_t i = 0; i < std::size(cards); ++i) {
        const tagRECT& card = cards[i];
        CEraseBlackBorderEx::ResetArea();
        std::vector<CProcessImage> steps = Eraser();
        steps[0].Convert(800, 600);
        std::vector<CRawImagePlus> images = ImageSet({CardOnDark(800, 600, card)});
        steps[0].ProcessImageALL(images, 0);
        if (i < 4) eraserWorst = std::max(eraserWorst, SideError(OnlyStep<CEraseBlackBorderEx>(steps)->m_rcErased, card));

        CRawImage light = Card(800, 600, card, 8, 232, 150), half;
        CAutoCropImage step;
        step.ImageScaling(light, half, 2);
        tagRECT found{0, 0, half.m_nWidth, half.m_nHeight};
        if (!step.binGetEdges(half, found)) step.grayGetEdges(half, found);
        const int error = SideError(tagRECT{2 * found.left, 2 * found.top, 2 * found.right, 2 * found.bottom}, card);
        autoWithin += error <= 4;
        autoWorst = std::max(autoWorst, error);
    }
    CEraseBlackBorderEx::ResetArea();
    std::printf("Card crops: border eraser worst side %d px over 4 placements; self-cropping within 4 px on %d of 5 "
                "(worst %d px)\n", eraserWorst, autoWithin, autoWorst);
    EXPECT_LE(eraserWorst, 3);
    EXPECT_GE(autoWithin, 3);
}
