// Re-anchoring the image set on a reference text line.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "kernel/flow/FullImage.h"

namespace {

using flowtest::Results;
using namespace libRURuzuKernal;

// GoogleTest builds a new fixture for each test, so the image starts at 200 × 100 even though a
// successful reconvert recuts it in place.
struct ReconvertFixture : ::testing::Test {
    CRawImage grey;
    FlowImageSet images;
    CRURuzuTemplate tmpl;
    CFullImage flow;

    ReconvertFixture() {
        grey.Init(200, 100, 8, 300);
        // An even grey of 100 can be told from the white of 255 that fills the area added by the
        // recut.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) grey.m_ppRows[y][x] = 100;
        // The set holds a pointer to grey and no copy, so the tests see the recut directly in
        // grey.
        images = {FlowImageEntry{1, &grey}};
        CRegion region;
        CLine line;
        // "AB" read at (50, 40) and (60, 40), 8 × 12 each.
        line.recogInfo.vecResult = Results(L"AB", 50, 40, 8, 12, 10);
        line.rcLine = {50, 40, 68, 52};
        CReconvertInfo& ref = line.reconvertInfo;
        ref.strContent = L"AB";
        ref.nThreshold = 100;
        // The figures are chosen so that both scales come to 100: 800 / 8 and 1000 / 10. A
        // position then turns into pixels by dividing by 100.
        ref.nCharWidth = 800;    // mean width 8 -> scale 100
        ref.nCharHeight = 1000;  // mean height (12 + 8) / 2 = 10 -> scale 100
        ref.nWHRatio = 100;
        ref.nPosX = 3000;        // 30 pixels: the card starts at 50 - 30 = 20
        ref.nPosY = 6000;        // 60 pixels: the card starts at 40 - 60 = -20
        // The line is copied here, and ref points into the local one, so every field has to be set
        // before this step.
        region.vecLine = {line};
        region.rcRegion = {10, 30, 120, 60};
        tmpl.vecRegion = {region};
    }
};

TEST_F(ReconvertFixture, TheImageSetIsRecutAroundTheReferenceLine) {
    EXPECT_EQ(flow.reconvert(tmpl, 0, images, 200, 100), 0);
    ASSERT_TRUE(tmpl.m_bReconverted);
    // New size: (199 - 20 + 1) × (99 + 20 + 1); white above the old top edge.
    EXPECT_EQ(grey.m_nWidth, 180);
    EXPECT_EQ(grey.m_nHeight, 120);
    EXPECT_EQ(grey.m_nLightType, 1);
    // Old row 0 now lies at row 20, so row 5 is new and white, while row 30 shows old row 10.
    EXPECT_EQ(grey.m_ppRows[5][5], 255);
    EXPECT_EQ(grey.m_ppRows[30][5], 100);
    const CLine& line = tmpl.vecRegion[0].vecLine[0];
    // The characters are only shifted, to 50 - 20 = 30 and 40 + 20 = 60. The line rectangle is
    // scaled first and lands at 25 and 68.
    EXPECT_EQ(line.recogInfo.vecResult[0].rcChar.left, 30);
    EXPECT_EQ(line.recogInfo.vecResult[0].rcChar.top, 60);
    // The line rectangle was rescaled (new size / old size) and then shifted.
    EXPECT_EQ(line.rcLine.left, 50 * 9000 / 10000 - 20);
    EXPECT_EQ(line.rcLine.top, 40 * 12000 / 10000 + 20);
    // Once per template.
    CRawImage before(grey);
    // The size passed is that of the recut image, so it is the flag in the template, not the size
    // check, that stops the second run.
    flow.reconvert(tmpl, 0, images, 180, 120);
    EXPECT_EQ(grey.m_nWidth, before.m_nWidth);
}

// The return value is 0 whether or not anything was recut, so m_bReconverted and the image width
// have to show it.
TEST_F(ReconvertFixture, LinesThatCannotServeAsReferenceChangeNothing) {
    struct Case {
        const char* name;
        void (*spoil)(CReconvertInfo&);
    };
    // Each entry spoils one condition. With "AX" one of two characters agrees, too little for a
    // threshold of 100, and 90000 stands for 900 pixels, far beyond an image 200 wide.
    const Case cases[] = {
        {"one character", [](CReconvertInfo& r) { r.strContent = L"A"; }},
        {"no threshold", [](CReconvertInfo& r) { r.nThreshold = 0; }},
        {"score below threshold", [](CReconvertInfo& r) { r.strContent = L"AX"; }},
        {"no character width", [](CReconvertInfo& r) { r.nCharWidth = 0; }},
        {"no character height", [](CReconvertInfo& r) { r.nCharHeight = 0; }},
        {"no width ratio", [](CReconvertInfo& r) { r.nWHRatio = 0; }},
        {"reference far outside", [](CReconvertInfo& r) { r.nPosX = 90000; }},
    };
    for (const Case& c : cases) {
        // A fresh copy keeps the faults from adding up and leaves tmpl usable for the calls after
        // the loop.
        CRURuzuTemplate copy = tmpl;
        c.spoil(copy.vecRegion[0].vecLine[0].reconvertInfo);
        EXPECT_EQ(flow.reconvert(copy, 0, images, 200, 100), 0) << c.name;
        EXPECT_FALSE(copy.m_bReconverted) << c.name;
        EXPECT_EQ(grey.m_nWidth, 200) << c.name;
    }
    // A size other than the first image's, or a region index outside the list: nothing.
    flow.reconvert(tmpl, 0, images, 100, 100);
    flow.reconvert(tmpl, 3, images, 200, 100);
    EXPECT_FALSE(tmpl.m_bReconverted);
}

}  // namespace

namespace {

TEST(FlowBase, ImagesAreChosenByTheLightTypeRecordedInThem) {
    CRawImage white, infrared, ultraviolet;
    white.m_nLightType = 1;
    infrared.m_nLightType = 2;
    ultraviolet.m_nLightType = 4;
    CBase step;
    step.SetFullImage(std::vector<const CRawImage*>{&white, &infrared, &ultraviolet});
    // The old entry 9 must vanish, since the call replaces the list.
    std::vector<int> indices = {9};
    step.GetProcessImageIndex({4, 1, 4}, indices);
    // The answer follows the request in order and repeats. A request that matches no image, or an
    // empty one, selects all images.
    EXPECT_EQ(indices, (std::vector<int>{2, 0, 2}));
    step.GetProcessImageIndex({8}, indices);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
    step.GetProcessImageIndex({}, indices);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(step.SetFullImage(white), 1);
    EXPECT_EQ(step.m_vecFullImage.size(), 4u);

    CRecogInfo first, second;
    first.nProcessOrder = 3;
    second.nProcessOrder = 5;
    // The larger process order goes first, 5 before 3. The number in the pair plays no part, and
    // equal orders give false, as a strict ordering requires.
    EXPECT_TRUE(CBase::sort_Order({0, &second}, {1, &first}));
    EXPECT_FALSE(CBase::sort_Order({0, &first}, {1, &first}));
}

}  // namespace
