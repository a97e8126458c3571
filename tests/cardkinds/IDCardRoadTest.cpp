// The identity-card road: the number line, the card-side rectangles, the whole-picture rules and
// rendered photographs of one and two card sides.
#include "CloudFixture.h"
#include "IdCardPhoto.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;
using cloudtest::PhotoReader;

// Mean grey of a square of side 9 centred at (x, y).
double MeanAt(const CRawImage& image, int x, int y) {
    double sum = 0;
    for (int yy = y - 4; yy <= y + 4; ++yy)
        for (int xx = x - 4; xx <= x + 4; ++xx) sum += image.m_ppRows[yy][xx];
    return sum / 81.0;
}

// A crop of a whole card side at 856 x 540 shows card ground all along its edges, 12 pixels in
// (about 8 pixels of the photo; the desk is darker than 170 everywhere), and the side's grey box
// where that side has it.
void ExpectCardSide(const CRawImage& crop, bool front, const char* what) {
    ASSERT_EQ(crop.m_nWidth, 856) << what;
    ASSERT_EQ(crop.m_nHeight, 540) << what;
    for (int x = 20; x < 840; x += 40) {
        EXPECT_GT(MeanAt(crop, x, 12), 185) << what << " top edge at x " << x;
        EXPECT_GT(MeanAt(crop, x, 527), 185) << what << " bottom edge at x " << x;
    }
    for (int y = 20; y < 520; y += 40) {
        EXPECT_GT(MeanAt(crop, 12, y), 185) << what << " left edge at y " << y;
        EXPECT_GT(MeanAt(crop, 843, y), 185) << what << " right edge at y " << y;
    }
    // The front's photo box at the right, the back's emblem at the left.
    EXPECT_EQ(MeanAt(crop, 700, 190) < 175, front) << what;
    EXPECT_EQ(MeanAt(crop, 120, 100) < 140, !front) << what;
}

class IdCardRoad : public CloudTest {
protected:
    PhotoReader reader;
    void SetUp() override { corners::SetRecogPort(&reader); }

    // Front in the lower half, the back (upright) above it, on a 1000 x 1300 desk.
    bool Stacked(CRawImage& photo, bool withBack = true) {
        testsupport::IdCardPhotoDesc desc;
        desc.pageWidth = 1000;
        desc.pageHeight = 1300;
        desc.card = tagRECT{200, 700, 740, 1049};
        const tagRECT back = withBack ? tagRECT{200, 150, 740, 499} : tagRECT{};
        return testsupport::IdCardSidesPhoto(desc, back, photo, reader.chars);
    }
};

TEST_F(IdCardRoad, RenderedFrontAndBackStackedGiveTwoCropsFrontFirst) {
    CRawImage photo;
    if (!Stacked(photo)) GTEST_SKIP() << "fonts missing";
    for (bool readable : {true, false}) {
        // Unread, the back is placed over the text above the front.
        if (!readable) reader.chars.clear();
        CCloudGeneral engine;
        CCloudGeneral::Images out;
        ASSERT_EQ(engine.ProcessRURuzuFast(out, photo, 0, 540, 856), 0) << readable;
        ASSERT_EQ(out.size(), 2u) << readable;
        ExpectCardSide(out[0], true, readable ? "front" : "front, back unread");
        ExpectCardSide(out[1], false, readable ? "back" : "back unread");
        EXPECT_EQ(engine.m_nBackBottom > 450 && engine.m_nBackBottom < 499, readable) << engine.m_nBackBottom;
        EXPECT_FALSE(engine.m_vecIDRects.empty());
    }
}

TEST_F(IdCardRoad, RenderedFrontAloneGivesOneCropWithoutReading) {
    CRawImage photo;
    if (!Stacked(photo, false)) GTEST_SKIP() << "fonts missing";
    CCloudGeneral engine;
    CCloudGeneral::Images out;
    ASSERT_EQ(engine.ProcessRURuzuFast(out, photo, 7, 540, 856), 7);
    ASSERT_EQ(out.size(), 1u);
    ExpectCardSide(out[0], true, "front");
    EXPECT_EQ(reader.reads, 0);
    // The number's characters (about 16 pixels high on the photo) plus 10 / 17.
    EXPECT_GT(engine.m_fCharHeight, 15.0f);
    EXPECT_LT(engine.m_fCharHeight, 20.0f);
}

TEST_F(IdCardRoad, SmallOrTextlessPicturesGiveNoCrop) {
    CCloudGeneral engine;
    CCloudGeneral::Images out{Plain(5, 5)};
    CRawImage narrow = Plain(50, 400);
    EXPECT_EQ(engine.ProcessRURuzuFast(out, narrow, 0, 540, 856), -1);
    EXPECT_EQ(out.size(), 1u);
    CRawImage blank = Plain(400, 300);
    EXPECT_EQ(engine.ProcessRURuzuFast(out, blank, 0, 540, 856), -5);
    EXPECT_TRUE(out.empty());
}

// A line of k character boxes of w x h at the given pitch, starting at x = 100.
libIPLayout::TextLineInfo NumberLine(int k, int w, int h, int pitch, int y = 500) {
    libIPLayout::TextLineInfo line;
    line.rcLine = tagRECT{100, y, 100 + (k - 1) * pitch + w, y + h};
    for (int i = 0; i < k; ++i) line.vecCharRect.push_back(tagRECT{100 + i * pitch, y, 100 + i * pitch + w, y + h});
    return line;
}

TEST_F(CloudTest, NumberLineNeedsItsCountShapeAndSeparateCharacters) {
    struct Case {
        int k, w, h, pitch;
        bool found;
    } cases[] = {
        {18, 12, 24, 16, true},   // the number itself
        {15, 12, 24, 16, true},   // merged characters, still 15 apart
        {23, 12, 24, 16, false},  // too many
        {10, 12, 24, 16, false},  // too few
        {18, 18, 24, 22, false},  // too wide for digits (0.75)
        {18, 5, 24, 8, false},    // too narrow
        {18, 12, 7, 16, false},   // too low
        {18, 12, 24, 10, false},  // every neighbour overlaps
    };
    CRawImage binary = Plain(800, 800, 1, 0);
    for (const Case& c : cases) {
        CCloudGeneral engine;
        CCloudGeneral::TextLines lines{NumberLine(c.k, c.w, c.h, c.pitch)};
        engine.GetIDRect(lines, binary);
        EXPECT_EQ(!engine.m_vecIDRects.empty(), c.found) << c.k << " " << c.w << "x" << c.h;
        if (c.found) {
            EXPECT_EQ(engine.m_vecIDRects.size(), size_t(c.k) + 1);
        }
    }
}

TEST_F(CloudTest, NumberLineOfMergedCharactersCountsItsColumns) {
    // 12 boxes over a line whose binary image holds `columns` separate 8 x 20 marks.
    auto run = [](int columns) {
        CRawImage binary = Plain(800, 200, 8, 255);
        for (int i = 0; i < columns; ++i)
            for (int y = 50; y < 70; ++y)
                for (int x = 0; x < 8; ++x) binary.m_ppRows[y][110 + 12 * i + x] = 0;
        CRawImage bits;
        binary.GrayToBinary(&bits, 3);
        libIPLayout::TextLineInfo line;
        line.rcLine = tagRECT{100, 45, 110 + 12 * columns + 10, 75};
        for (int i = 0; i < 12; ++i) line.vecCharRect.push_back(tagRECT{110 + 18 * i, 50, 122 + 18 * i, 70});
        CCloudGeneral engine;
        CCloudGeneral::TextLines lines{line};
        engine.GetIDRect(lines, bits);
        return engine.m_vecIDRects.size();
    };
    EXPECT_EQ(run(18), 13u);
    EXPECT_EQ(run(15), 0u);
    EXPECT_EQ(run(22), 0u);
}

TEST_F(CloudTest, LaterOfTwoEqualNumberLinesWins) {
    CCloudGeneral engine;
    CRawImage binary = Plain(800, 800, 1, 0);
    CCloudGeneral::TextLines lines{NumberLine(18, 12, 24, 16, 100), NumberLine(18, 12, 24, 16, 300),
                                   NumberLine(20, 12, 24, 16, 500)};
    engine.GetIDRect(lines, binary);
    ASSERT_FALSE(engine.m_vecIDRects.empty());
    EXPECT_EQ(engine.m_vecIDRects.front().top, 300);
}

// The whole rotated picture, or a cut along the side lines (here the rectangle itself).
TEST_F(CloudTest, WholePictureThresholdsOfTheCardFamilies) {
    struct Case {
        tagRECT rc;
        bool temporary;
        bool whole;
    } cases[] = {
        {{0, 0, 490, 388}, false, true},   // 0.9506 of 500 x 400
        {{0, 0, 490, 380}, false, false},  // 0.931
        {{10, 10, 490, 377}, true, true},  // 0.8808
        {{10, 10, 490, 376}, true, false}, // 0.8784
    };
    for (const Case& c : cases) {
        CCloudGeneral engine;
        engine.m_imgSrc = Plain(500, 400);
        engine.m_imgWork = Plain(500, 400);
        engine.m_nWorkWidth = 500;
        engine.m_nWorkHeight = 400;
        CRawImage grey = Plain(500, 400);
        CCloudGeneral::Images out;
        const int answer = c.temporary ? engine.GetTemporaryRURuzuDstRcFast(out, grey, {c.rc}, 4)
                                       : engine.GetRURuzuDstRcFast(out, grey, {c.rc}, 0);
        EXPECT_EQ(answer, c.temporary ? 4 : 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].m_nWidth, c.whole ? 500 : int(c.rc.right - c.rc.left)) << c.rc.bottom;
        EXPECT_EQ(out[0].m_nHeight, c.whole ? 400 : int(c.rc.bottom - c.rc.top)) << c.rc.bottom;
    }
}

TEST_F(CloudTest, CardImagesNeedAGreyImageAndARectangle) {
    CCloudGeneral engine;
    engine.m_imgSrc = Plain(500, 400);
    engine.m_nWorkWidth = 500;
    engine.m_nWorkHeight = 400;
    CRawImage none;
    std::vector<tagRECT> rects{{10, 10, 200, 100}, {10, 200, 200, 300}};
    CCloudGeneral::Images out{Plain(4, 4)};
    EXPECT_EQ(engine.GetDstImgRURuzu(out, none, rects, 0), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(engine.GetDstImgTemporaryRURuzu(out, none, rects, 4), -1);
    EXPECT_EQ(engine.GetDstImgDVCard(out, none, rects, 5), -1);
    EXPECT_EQ(engine.GetRURuzuDstRcFast(out, none, rects, 0), -5);
    EXPECT_EQ(engine.GetTemporaryRURuzuDstRcFast(out, none, rects, 4), -5);
    CRawImage grey = Plain(500, 400);
    EXPECT_EQ(engine.GetRURuzuDstRcFast(out, grey, {}, 0), -5);
}

TEST_F(CloudTest, TwoLicenceRectanglesWithoutTitleStartWithThePlainCrop) {
    CCloudGeneral engine;
    engine.m_imgSrc = Plain(500, 400);
    engine.m_imgWork = Plain(500, 400, 8, 77);
    engine.m_nWorkWidth = 500;
    engine.m_nWorkHeight = 400;
    CRawImage grey = Plain(500, 400);
    std::vector<tagRECT> rects{{10, 10, 210, 110}, {10, 200, 310, 330}};
    CCloudGeneral::Images out;
    EXPECT_EQ(engine.GetDstImgDVCard(out, grey, rects, 5), 5);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_ppRows[0][0], 77);  // from the work image
    EXPECT_EQ(out[0].m_nWidth, 200);
    EXPECT_EQ(out[1].m_nWidth, 200);
    EXPECT_EQ(out[2].m_nWidth, 300);
    // The temporary card has no plain crop; an inverted rectangle gives no image.
    out.clear();
    rects[1] = tagRECT{300, 200, 10, 330};
    EXPECT_EQ(engine.GetDstImgTemporaryRURuzu(out, grey, rects, 4), 4);
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    rects[0] = tagRECT{210, 10, 10, 110};
    EXPECT_EQ(engine.GetDstImgRURuzu(out, grey, rects, 0), 0);
    EXPECT_TRUE(out.empty());
}

}  // namespace
