// The household-register road: the page rectangle from the title, the whole-picture test and the
// cropping along the page's sides, with a scripted character reader.
#include <set>

#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

constexpr uint16_t kTitle[7] = {0x5E38, 0x4F4F, 0x4EBA, 0x53E3, 0x767B, 0x8BB0, 0x5361};

// Title characters are 30 x 30 squares at x = titleX + 40 i; the reader knows a square by its
// place and reads those in `readable`.
class TitleReader : public corners::RecogPort {
public:
    int titleX = 0;  // left of the first square in the image the reader is given
    std::set<int> readable{0, 1, 2, 3, 4, 5, 6};
    int inits = 0;
    int RecogKernerInit(int mainType, int subType, int filter, int filling) override {
        EXPECT_EQ(mainType, 1);
        EXPECT_EQ(subType, 7);
        EXPECT_EQ(filter, 3);
        EXPECT_EQ(filling, 0);
        ++inits;
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        const int i = int(box.left - titleX) / 40;
        if (i < 0 || i > 6 || !readable.count(i)) return -1;
        result.rcChar = box;
        result.wCandidate[0] = kTitle[i];
        result.wDistance[0] = 10;
        return 0;
    }
};

// A white page with the title at (100 + 40 i, 100) and lines of square "characters" below it.
CRawImage Page(int w, int h) {
    CRawImage page = Plain(w, h, 8, 255);
    auto square = [&](int x, int y) {
        for (int yy = y; yy < y + 30; ++yy)
            for (int xx = x; xx < x + 30; ++xx) page.m_ppRows[yy][xx] = 0;
    };
    for (int i = 0; i < 7; ++i) square(100 + 40 * i, 100);
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < 12; ++i) square(100 + 45 * i, 200 + 60 * row);
    return page;
}

class HouseholdReg : public CloudTest {
protected:
    TitleReader reader;
    void SetUp() override { corners::SetRecogPort(&reader); }
    // The page rectangle of the title alone, in a region at (50, 70).
    bool NameRect(CCloudGeneral& engine, tagRECT& page) {
        CRawImage grey = Page(800, 800), binary;
        grey.GrayToBinary(&binary, 6);
        engine.m_nWorkWidth = engine.m_nWorkHeight = 800;
        reader.titleX = 50;
        CCloudGeneral::TextLines lines(1);
        return engine.GetHKBCardNameRect(lines, grey, binary, tagRECT{50, 70, 750, 170}, page);
    }
};

TEST_F(HouseholdReg, TitleSpansThirteenPositionsAndThePageTwentyLinesBelow) {
    CCloudGeneral engine;
    tagRECT page;
    ASSERT_TRUE(NameRect(engine, page));
    EXPECT_EQ(reader.inits, 1);
    ASSERT_EQ(engine.m_vecIDRects.size(), 8u);
    const tagRECT title = engine.m_vecIDRects.front();
    // Pitch = 30 + trunc(30 x 0.3) = 39; the title reaches six pitches right of 卡.
    EXPECT_EQ(title.left, 100);
    EXPECT_EQ(title.right, 370 + 6 * 39);
    EXPECT_EQ(title.top, 100);
    EXPECT_EQ(title.bottom, 130);
    EXPECT_EQ(engine.m_vecIDRects[7].left, 340);
    // 11/13 of the title beyond each side, held inside the region; 20 heights below the bottom.
    EXPECT_EQ(page.left, 50);
    EXPECT_EQ(page.right, 750);
    EXPECT_EQ(page.top, 100);
    EXPECT_EQ(page.bottom, 130 + 20 * 30);
}

TEST_F(HouseholdReg, APartlyReadTitleStillPlacesItsPositions) {
    CCloudGeneral engine;
    tagRECT page;
    reader.readable = {2, 3, 4, 5};  // 人 .. 记
    ASSERT_TRUE(NameRect(engine, page));
    const tagRECT title = engine.m_vecIDRects.front();
    EXPECT_EQ(title.left, 180 - 2 * 39);
    EXPECT_EQ(title.right, 330 + 7 * 39);
    EXPECT_EQ(engine.m_vecIDRects.size(), 5u);

    reader.readable = {0, 6};  // two characters: the region itself
    CCloudGeneral two;
    ASSERT_TRUE(NameRect(two, page));
    EXPECT_EQ(page.left, 50);
    EXPECT_EQ(page.top, 70);
    EXPECT_EQ(page.right, 750);
    EXPECT_EQ(page.bottom, 170);

    reader.readable = {};
    CCloudGeneral none;
    EXPECT_FALSE(NameRect(none, page));
    EXPECT_TRUE(none.m_vecIDRects.empty());
}

TEST_F(HouseholdReg, WholePictureOrPerRectangleCrops) {
    CCloudGeneral engine;
    engine.m_imgSrc = Plain(500, 400);
    engine.m_imgWork = Plain(250, 200);
    engine.m_nWorkWidth = 250;
    engine.m_nWorkHeight = 200;
    CRawImage grey = Plain(250, 200);
    std::vector<CRawImage> out;
    EXPECT_EQ(engine.GetHKBDstRcFast(out, grey, {}, 9), -5);
    EXPECT_EQ(engine.GetHKBDstRcFast(out, grey, {tagRECT{0, 0, 250, 195}}, 9), 9);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 500);  // the full-size source, not a cut

    // No side lines on a plain picture: the upright crop of the rectangle; with a title read,
    // the crop reaches right to the title's end.
    EXPECT_EQ(engine.GetHKBDstRcFast(out, grey, {tagRECT{20, 20, 200, 150}}, 9), 9);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 180);
    EXPECT_EQ(out[0].m_nHeight, 130);
    engine.m_vecIDRects = {tagRECT{30, 30, 230, 40}};
    EXPECT_EQ(engine.GetHKBDstRcFast(out, grey, {tagRECT{20, 20, 200, 150}}, 9), 9);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 210);

    // An inverted rectangle cuts nothing.
    engine.m_vecIDRects.clear();
    EXPECT_EQ(engine.GetHKBDstRcFast(out, grey, {tagRECT{200, 20, 20, 150}}, 9), -5);
    CRawImage empty;
    EXPECT_EQ(engine.GetDstImgHKB(out, empty, engine.m_vecIDRects, 9), -1);
    EXPECT_EQ(engine.GetHKBDstRcFast(out, empty, {tagRECT{20, 20, 200, 150}}, 9), -5);
}

TEST_F(HouseholdReg, RoadFindsThePageOfARenderedRegister) {
    CRawImage photo = Page(1000, 800);  // 800,000 pixels: worked at full size
    struct Reader : TitleReader {
        int RecogChar(CRawImage& image, OCR_RESULT& result, tagRECT box) override {
            // Squares of the title row only (the crop starts at the region's left).
            if (box.top > 40 || box.bottom - box.top != 30) return -1;
            return TitleReader::RecogChar(image, result, box);
        }
    } rowReader;
    corners::SetRecogPort(&rowReader);
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    // The region's left is the text's left (100): the title starts 0 pixels into the crop.
    rowReader.titleX = 0;
    EXPECT_EQ(engine.ProcessHU_KOU_BEN(out, photo, 20, 540, 856), 20);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_FALSE(engine.m_vecIDRects.empty());
    EXPECT_EQ(engine.m_vecIDRects[0].left, 100);
    EXPECT_EQ(engine.m_vecIDRects[0].right, 604);
    // The page is cut from just above the title's top (the title's first square lies in its top
    // left corner) to some twenty character heights below, past the title's right end.
    const CRawImage& cut = out[0];
    EXPECT_GE(cut.m_nHeight, 20 * 30);
    EXPECT_LE(cut.m_nHeight, 21 * 30 + 5);
    EXPECT_GE(cut.m_nWidth, 604 - 100);
    EXPECT_EQ(cut.m_ppRows[0][0], 255);
    EXPECT_EQ(cut.m_ppRows[4][4], 0);
    EXPECT_EQ(cut.m_ppRows[4][50], 0);  // the title's second square

    CRawImage small = Plain(50, 300);
    EXPECT_EQ(engine.ProcessHU_KOU_BEN(out, small, 20, 540, 856), -1);
    CRawImage blank = Plain(1000, 800);
    EXPECT_EQ(engine.ProcessHU_KOU_BEN(out, blank, 20, 540, 856), -5);
}

}  // namespace
