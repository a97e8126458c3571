// Passport refinement: the tall text region cut to the page proportion, the top search ending at
// the machine-readable line, and the side moves to crowded text.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::NumberLine;
using croptest::SameRect;

namespace {
struct Engine : croptest::SizedCrop {
    Engine() : SizedCrop(2000, 1500) {}
};
}  // namespace

TEST(PassportRefinement, TallTextRegionCutToThePage) {
    Engine crop;
    CRawImage image;
    image.Init(2000, 1500, 8, 300);
    CAutoCrop::Rects rects;
    tagRECT text{300, 300, 600, 700};  // 300 x 400
    CAutoCrop::Lines hor, ver;
    crop.AccurateCropPassport(image, rects, text, hor, ver, true, 0, 1);
    EXPECT_EQ(text.top, 700 - 211);
    EXPECT_EQ(crop.m_vecCropRect.size(), 1u);
}

TEST(PassportRefinement, MachineLineBoundsTheTopSearch) {
    // 30 characters 10 x 20 from (100, 900): the page (57, 331, 581, 971), direction 1.
    const tagRECT text{80, 300, 600, 950};
    struct Case {
        const char* what;
        CAutoCrop::Lines hor;
        tagRECT want;
    };
    const Case cases[] = {
        {"no lines", {}, {57, 331, 581, 971}},
        {"a top line near the page top", {Line(60, 340, 560, 340)}, {57, 340, 581, 971}},
        {"longest bottom line", {Line(60, 960, 560, 960), Line(100, 975, 300, 975)}, {57, 331, 581, 960}},
    };
    for (const Case& c : cases) {
        Engine crop;
        crop.m_vecIDNumber = NumberLine(100, 900, 30, 10, 20, 14);
        CRawImage image;
        CAutoCrop::Rects rects;
        tagRECT t = text;
        CAutoCrop::Lines hor = c.hor, ver;
        crop.AccurateCropPassport(image, rects, t, hor, ver, true, 0, 1);
        ASSERT_EQ(crop.m_vecCropRect.size(), 1u) << c.what;
        EXPECT_EQ(crop.m_vecDirect[0], 1) << c.what;
        EXPECT_TRUE(SameRect(crop.m_vecCropRect[0], c.want)) << c.what;
    }
    // A line below the machine-readable line is never the top.
    Engine crop;
    crop.m_vecIDNumber = NumberLine(100, 340, 30, 10, 20, 14);
    CRawImage image;
    CAutoCrop::Rects rects;
    tagRECT t{80, 0, 600, 380};
    CAutoCrop::Lines hor{Line(60, 365, 560, 365)}, ver;
    crop.AccurateCropPassport(image, rects, t, hor, ver, true, 0, 1);
    ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
    EXPECT_NE(crop.m_vecCropRect[0].top, 365);
}

TEST(PassportRefinement, ResizeSide) {
    const tagRECT text{100, 100, 900, 700};
    const tagRECT card{200, 200, 800, 600};
    const auto rows = [](int count, int top, int bottom) {
        CAutoCrop::Rects r;
        for (int i = 0; i < count; ++i) r.push_back({300 + 10 * i, top, 310 + 10 * i, bottom});
        return r;
    };
    struct Case {
        const char* what;
        CAutoCrop::Rects rects;
        int side;
        tagRECT want;
    };
    const Case cases[] = {
        {"four above the card", rows(4, 120, 200), 1, card},
        {"five above the card", rows(5, 120, 200), 1, {200, 95, 800, 600}},
        {"five above, all sides", rows(5, 120, 200), 0, {200, 95, 800, 600}},
        {"five above, right only", rows(5, 120, 200), 2, card},
        {"side 5 does nothing", rows(5, 120, 200), 5, card},
        {"five below, bottom", rows(5, 600, 650), 3, {200, 200, 800, 705}},
    };
    for (const Case& c : cases) {
        Engine crop;
        CAutoCrop::Rects rects = c.rects;
        tagRECT n = card;
        crop.ResizeSide(rects, text, n, false, c.side);
        EXPECT_TRUE(SameRect(n, c.want)) << c.what;
    }
}
