// Vehicle- and driving-licence refinement: border lines taken as sides, side lines cancelling a
// top line, the too-small fallback, the seal direction and the left-side move to the text.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::SameRect;
using Engine = croptest::SizedCrop;

namespace {

CRawImage Page(int bits) {
    CRawImage image;
    image.Init(1000, 700, bits, 300);
    return image;
}

}  // namespace

TEST(LicenceRefinement, FourBorderLinesGiveTheBorder) {
    const tagRECT text{200, 200, 490, 400};
    for (const bool driving : {false, true}) {
        Engine crop;
        crop.m_fAngle = 0.03f;
        CRawImage image = Page(8);
        CAutoCrop::Rects rects;
        tagRECT r = text;
        CAutoCrop::Lines hor{Line(150, 150, 600, 150), Line(150, 450, 600, 450)};
        CAutoCrop::Lines ver{Line(150, 150, 150, 450), Line(600, 150, 600, 450)};
        if (driving)
            crop.AccurateCropDrivingLicense(image, rects, r, hor, ver, true, 0, 0);
        else
            crop.AccurateCropVehicleLicense(image, rects, r, hor, ver, true, 0, 0);
        ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
        EXPECT_TRUE(SameRect(crop.m_vecCropRect[0], {150, 150, 600, 450})) << driving;
        EXPECT_EQ(crop.m_vecDirect[0], 0);
        EXPECT_FLOAT_EQ(crop.m_vecAngle[0], 0.03f);
    }
}

TEST(LicenceRefinement, SideLineWithinTheTextCancelsTheTopLine) {
    const tagRECT text{200, 200, 490, 400};
    struct Case {
        const char* what;
        LIINE_INFO left;
        int64_t top;
    };
    const Case cases[] = {
        {"left line spanning beyond the text", Line(150, 150, 150, 450), 195},
        // Counts as within the text (its ends less than 40 beyond it); the top line lies 34 below its upper end.
        {"left line within the text", Line(150, 161, 150, 390), 200},
    };
    for (const Case& c : cases) {
        Engine crop;
        CRawImage image = Page(8);
        CAutoCrop::Rects rects;
        tagRECT r = text;
        CAutoCrop::Lines hor{Line(150, 195, 600, 195)}, ver{c.left};
        crop.AccurateCropVehicleLicense(image, rects, r, hor, ver, true, 0, 0);
        ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
        EXPECT_EQ(crop.m_vecCropRect[0].left, 150) << c.what;
        // Without its line the top is completed from the text and the ratio.
        if (c.top == 195)
            EXPECT_EQ(crop.m_vecCropRect[0].top, 195) << c.what;
        else
            EXPECT_NE(crop.m_vecCropRect[0].top, 195) << c.what;
    }
}

TEST(LicenceRefinement, TooSmallGivesTheWholeImage) {
    Engine crop;
    CRawImage image = Page(8);
    CAutoCrop::Rects rects;
    tagRECT r{400, 100, 520, 500};  // 120 x 400, vertical text
    CAutoCrop::Lines hor, ver;
    crop.AccurateCropVehicleLicense(image, rects, r, hor, ver, false, 0, 0);
    ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
    EXPECT_TRUE(SameRect(crop.m_vecCropRect[0], {0, 0, 1000, 700}));
}

TEST(LicenceRefinement, SealDirection) {
    const tagRECT card{0, 0, 400, 300};
    CRawImage grey = Page(8);
    Engine crop;
    EXPECT_EQ(crop.CalDVLDirect(grey, card, true), 0);

    // area 1 (horizontal text): rows 150..281, columns 25..133; area 2: rows 18..150, columns 266..375.
    const auto paint = [](CRawImage& image, int top, int left) {
        for (int y = top; y < top + 30; ++y)
            for (int x = left; x < left + 50; ++x) {
                unsigned char* p = image.m_ppRows[y] + 3 * x;
                p[0] = 40, p[1] = 40, p[2] = 220;
            }
    };
    struct Case {
        const char* what;
        int top, left;
        bool horizontalMember;
        int want;
    };
    const Case cases[] = {
        {"seal in area 1", 160, 40, true, 1},
        {"seal in area 2", 40, 300, true, 3},
        {"seal in area 1, vertical text", 160, 40, false, 2},
        {"seal in area 2, vertical text", 40, 300, false, 4},
    };
    for (const Case& c : cases) {
        CRawImage colour = Page(24);
        paint(colour, c.top, c.left);  // 1500 red pixels
        crop.m_bHorizontal = c.horizontalMember;
        EXPECT_EQ(crop.CalDVLDirect(colour, card, true), c.want) << c.what;
    }
    // Little red in both areas says nothing.
    CRawImage both = Page(24);
    paint(both, 160, 40);
    paint(both, 40, 300);
    for (int y = 160; y < 190; ++y)
        for (int x = 60; x < 90; ++x) both.m_ppRows[y][3 * x + 2] = 0;
    for (int y = 40; y < 70; ++y)
        for (int x = 320; x < 350; ++x) both.m_ppRows[y][3 * x + 2] = 0;
    EXPECT_EQ(crop.CalDVLDirect(both, card, true), 0);
}

TEST(LicenceRefinement, ResizeLeft) {
    Engine crop;
    CAutoCrop::Rects rects{{103, 10, 150, 30}, {101, 40, 150, 60}, {102, 70, 150, 90}, {300, 10, 400, 30}};
    tagRECT text{100, 10, 400, 300};
    struct Case {
        int64_t left;
        int64_t want;
    };
    // Ratio (500 - 100) / 290 = 1.379: within 0.2 of 1.45.
    for (const Case& c : {Case{105, 105}, Case{106, 100}, Case{170, 170}}) {
        tagRECT card{c.left, 10, 500, 300};
        crop.ResizeLeft(rects, 1.45f, text, card);
        EXPECT_EQ(card.left, c.want) << c.left;
    }
    EXPECT_EQ(rects[0].left, 101);  // sorted by left
}
