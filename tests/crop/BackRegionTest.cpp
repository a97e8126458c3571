// ID-card back region: the label pair, the spaced title and its direction, and the side snapping
// of the back card.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::SameRect;

namespace {
struct Engine : croptest::SizedCrop {
    Engine() : SizedCrop(2000, 1500) {}
};
}  // namespace
using libIPLayout::TextLineInfo;

namespace {

// A text line of count blocks w x h, gap apart, from (left, top).
TextLineInfo TextLine(int64_t left, int64_t top, int count, int w, int h, int gap) {
    TextLineInfo l;
    for (int i = 0; i < count; ++i) l.vecCharRect.push_back({left + i * (w + gap), top, left + i * (w + gap) + w, top + h});
    l.rcLine = {left, top, left + count * (w + gap) - gap, top + h};
    return l;
}

CRawImage Page() {
    CRawImage image;
    image.Init(2000, 1500, 1, 300);
    return image;
}

}  // namespace

TEST(CardBackRegion, LabelPair) {
    struct Case {
        const char* what;
        int secondLeft;
        bool found;
    };
    for (const Case& c : {Case{"left edges 4 apart", 104, true}, Case{"left edges 10 apart", 110, false}}) {
        Engine crop;
        // Two 3-block labels 60 apart (three line heights), low on the text's left.
        crop.m_vecTextLine = {TextLine(100, 500, 3, 20, 20, 10), TextLine(c.secondLeft, 560, 3, 20, 20, 10)};
        CRawImage image = Page();
        tagRECT back;
        int direct = 0;
        EXPECT_EQ(crop.FindCardBackRegion(image, {100, 100, 700, 600}, true, back, direct), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(direct, 1);
            EXPECT_TRUE(SameRect(back, {0, 188, 680, 620}));
        }
    }
}

TEST(CardBackRegion, Title) {
    struct Case {
        const char* what;
        std::vector<TextLineInfo> lines;
        bool found;
        int direct;
        tagRECT want;
    };
    const TextLineInfo title = TextLine(300, 300, 5, 20, 20, 10);  // gaps S/10
    const Case cases[] = {
        {"title alone", {title}, true, 3, {279, 216, 507, 360}},
        {"smaller line just above", {TextLine(330, 285, 4, 10, 10, 5), title}, true, 1, {233, 260, 461, 404}},
        {"no gaps", {TextLine(300, 300, 5, 20, 20, 0)}, false, 0, {}},
        {"taller line under it", {title, TextLine(300, 340, 4, 30, 30, 10)}, false, 0, {}},
    };
    for (const Case& c : cases) {
        Engine crop;
        crop.m_vecTextLine = c.lines;
        CRawImage image = Page();
        tagRECT back;
        int direct = 0;
        EXPECT_EQ(crop.FindCardBackRegion(image, {100, 100, 700, 600}, true, back, direct), c.found) << c.what;
        EXPECT_EQ(direct, c.direct) << c.what;
        if (c.found) {
            EXPECT_TRUE(SameRect(back, c.want)) << c.what;
        }
    }
}

TEST(CardBackRegion, AccurateCropBackCard) {
    Engine crop;
    crop.m_fAngle = 0.05f;
    CRawImage image;
    const tagRECT back{200, 200, 600, 450};
    CAutoCrop::Lines hor, ver;
    EXPECT_EQ(crop.AccurateCropBackCard(image, back, hor, ver, 3, 0, 0), 0);
    ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
    EXPECT_TRUE(SameRect(crop.m_vecCropRect[0], back));
    EXPECT_EQ(crop.m_vecDirect[0], 3);
    EXPECT_FLOAT_EQ(crop.m_vecAngle[0], 0.05f);
    // Lines within an eighth of the size snap; one a sixth away does not.
    hor = {Line(150, 190, 650, 190), Line(150, 490, 650, 490)};
    ver = {Line(215, 150, 215, 500), Line(640, 150, 640, 500)};
    crop.AccurateCropBackCard(image, back, hor, ver, 1, 0, 0);
    ASSERT_EQ(crop.m_vecCropRect.size(), 2u);
    EXPECT_TRUE(SameRect(crop.m_vecCropRect[1], {215, 190, 640, 450}));
}
