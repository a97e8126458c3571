// The photographed identity card road: margins and enlarging, corners by direction, the search
// limits, the line choice and its check against the number line, scales, and the fallback.
#include <cmath>
#include <cstdio>

#include "CloudFixture.h"
#include "cardkinds/CloudPTRURuzu.h"

namespace {

using cloudtest::Line;
using cloudtest::Plain;
using Lines = CloudPTRURuzu::Lines;

struct Road : CloudPTRURuzu {
    Road(int w, int h) {
        m_nSrcWidth = w;
        m_nSrcHeight = h;
    }
    // On a photograph with one card in `card`, asked for 856 x 540.
    Road(CRawImage& photo, const tagRECT& card) : Road(photo.m_nWidth, photo.m_nHeight) {
        m_pSrc = &photo;
        m_nOutWidth = 856;
        m_nOutHeight = 540;
        m_cardInfo.rcCard = card;
    }
};

TEST(CloudPhotoIdCard, MarginsForCornersOutside) {
    Road road(1000, 800);
    struct Case {
        tagPOINT tl, tr, bl, br;
        tagRECT margin;
    };
    const Case cases[] = {
        {{10, 10}, {990, 10}, {10, 790}, {990, 790}, {0, 0, 0, 0}},
        {{-4, 10}, {990, 10}, {10, 790}, {990, 790}, {6, 0, 0, 0}},
        {{-4, 10}, {990, 10}, {-9, 790}, {990, 790}, {11, 0, 0, 0}},
        {{-1, -1}, {990, 10}, {10, 790}, {990, 790}, {3, 3, 0, 0}},   // a parallel pair's "corner"
        {{10, 10}, {1000, 10}, {10, 800}, {1004, 805}, {0, 0, 7, 8}},
    };
    for (const Case& c : cases) {
        tagRECT m{};
        const bool needed = road.isExpandImg(m, c.tl, c.tr, c.bl, c.br);
        EXPECT_EQ(needed, c.margin.left + c.margin.top + c.margin.right + c.margin.bottom > 0);
        EXPECT_EQ(m.left, c.margin.left);
        EXPECT_EQ(m.top, c.margin.top);
        EXPECT_EQ(m.right, c.margin.right);
        EXPECT_EQ(m.bottom, c.margin.bottom);
    }
}

TEST(CloudPhotoIdCard, CornersConfirmedEnlargedAndOrdered) {
    // Lines whose top-left crossing lies at (-4, 10) (-4.5 + 0.5 truncated): the picture grows
    // by 6 on the left and every corner moves 6 to the right.
    const LIINE_INFO left = Line(-5, 100, -5, 700), right = Line(900, 100, 900, 700);
    const LIINE_INFO top = Line(100, 10, 800, 10), bottom = Line(100, 750, 800, 750);
    Road road(1000, 800);
    CRawImage image = Plain(1000, 800, 8, 100);
    std::vector<tagPOINT> c;
    bool enlarged = false;
    ASSERT_EQ(road.ConfirmCorners(&image, c, enlarged, left, top, right, bottom), 0);
    EXPECT_TRUE(enlarged);
    EXPECT_EQ(image.m_nWidth, 1006);
    EXPECT_EQ(image.m_ppRows[400][3], 255);   // white margin
    EXPECT_EQ(image.m_ppRows[400][6], 100);   // the old picture
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].x, 2);
    EXPECT_EQ(c[0].y, 10);
    EXPECT_EQ(c[3].x, 906);

    // Direction 2: bottom-right, bottom-left, top-right, top-left.
    Road turned(1000, 800);
    turned.m_cardInfo.nDirection = 2;
    CRawImage other = Plain(1000, 800, 8, 100);
    const LIINE_INFO inLeft = Line(50, 100, 50, 700);
    ASSERT_EQ(turned.ConfirmCorners(&other, c, enlarged, inLeft, top, right, bottom), 0);
    EXPECT_FALSE(enlarged);
    EXPECT_EQ(c[0].x, 900);
    EXPECT_EQ(c[0].y, 750);
    EXPECT_EQ(c[3].x, 50);
    EXPECT_EQ(c[3].y, 10);

    // Parallel left and top lines have no corner; a crossing far away is not enlarged to.
    EXPECT_EQ(turned.ConfirmCorners(&other, c, enlarged, Line(0, 10, 500, 10), top, right, bottom), -4);
    EXPECT_EQ(turned.ConfirmCorners(&other, c, enlarged, Line(-5000, 100, -5000, 700), top, right, bottom), -128);
    CRawImage empty;
    EXPECT_EQ(turned.ConfirmCorners(&empty, c, enlarged, inLeft, top, right, bottom), -1);
}

TEST(CloudPhotoIdCard, SearchLimitsLineChoiceAndNumberCheck) {
    Road road(1000, 800);
    ASSERT_EQ(road.SetMinMaxROIRegion(tagRECT{100, 100, 600, 400}, RURuzuFront, 0), 1);
    EXPECT_EQ(road.m_rcInner.left, 150);
    EXPECT_EQ(road.m_rcInner.bottom, 370);
    EXPECT_EQ(road.m_rcOuter.left, 50);
    EXPECT_EQ(road.m_rcOuter.bottom, 430);
    ASSERT_EQ(road.SetMinMaxROIRegion(tagRECT{20, 10, 990, 790}, RURuzuBack, 3), 1);
    EXPECT_EQ(road.m_rcOuter.left, 0);
    EXPECT_EQ(road.m_rcOuter.right, 999);
    EXPECT_EQ(road.m_rcOuter.bottom, 799);
    EXPECT_EQ(road.SetMinMaxROIRegion(tagRECT{0, 0, 0, 10}, RURuzuFront, 0), 0);
    EXPECT_EQ(road.SetMinMaxROIRegion(tagRECT{0, 0, 10, 10}, RURuzuFront, 4), 0);

    // Left side of a card 500 x 300 at (100, 100): long enough (6 L > 300) and near the edge
    // (3 d <= 500); the score is 40 L + (W - d) / W x 60.
    RURuzuInfo info;
    info.rcCard = tagRECT{100, 100, 600, 400};
    auto seg = [](int64_t x, int64_t len) {
        LIINE_INFO l = Line(x, 120, x, 120 + len);
        l.nLength = int(len);
        l.nExtra2 = 9;
        return l;
    };
    Lines left{seg(110, 51), seg(100, 50), seg(267, 200), seg(266, 200)};
    ASSERT_TRUE(road.SelectSingleLine(left, info, 1));
    ASSERT_EQ(left.size(), 2u);  // 6 x 50 is not above 300; 267 lies 167 away: 3 x 167 > 500
    EXPECT_EQ(left[0].ptStart.x, 266);
    EXPECT_EQ(left[0].nExtra1, int(40.0 * 200 + (500.0 - 166) / 500 * 60.0));
    EXPECT_EQ(left[0].nExtra2, 0);
    EXPECT_EQ(left[1].nExtra1, 40 * 51 + int((500.0 - 10) / 500 * 60.0));
    Lines none{seg(100, 50)};
    EXPECT_FALSE(road.SelectSingleLine(none, info, 1));  // 6 x 50 is not above 300
    EXPECT_TRUE(none.empty());
    RURuzuInfo flat = info;
    flat.rcCard = tagRECT{100, 100, 100, 400};
    Lines any{seg(100, 250)};
    EXPECT_FALSE(road.SelectSingleLine(any, flat, 1));
    Lines e1, e2{seg(100, 250)}, e3{seg(100, 250)}, e4{seg(100, 250)};
    EXPECT_EQ(road.SelectFourEdgeLine(e1, e2, e3, e4), -7);

    // The number line must lie inside the card on the sides the direction puts it next to.
    const LIINE_INFO L = Line(100, 100, 100, 400), R = Line(600, 100, 600, 400);
    const LIINE_INFO T = Line(100, 100, 600, 100), B = Line(100, 400, 600, 400);
    struct Case {
        int direction;
        tagRECT number;
        bool rejected;
    };
    const Case cases[] = {{0, {300, 340, 580, 380}, false}, {0, {300, 340, 600, 380}, true},
                          {0, {300, 340, 580, 400}, true},  {1, {100, 340, 580, 380}, true},
                          {2, {120, 100, 400, 140}, true},  {2, {120, 101, 400, 140}, false},
                          {3, {120, 120, 599, 140}, false}, {5, {120, 120, 400, 140}, true}};
    for (const Case& c : cases) {
        road.m_cardInfo.nDirection = c.direction;
        road.m_cardInfo.side = RURuzuFront;
        road.m_rcNumber = c.number;
        EXPECT_EQ(road.FilterSingleLine(L, T, R, B), c.rejected) << c.direction << " " << c.number.right;
    }
    road.m_cardInfo.side = RURuzuBack;
    EXPECT_FALSE(road.FilterSingleLine(L, T, R, B));
}

TEST(CloudPhotoIdCard, Scales) {
    EXPECT_DOUBLE_EQ(CloudPTRURuzu::DetectorScale(1200, 1000), 1.0);
    EXPECT_DOUBLE_EQ(CloudPTRURuzu::DetectorScale(1000, 1000), 0.8);
    EXPECT_DOUBLE_EQ(CloudPTRURuzu::DetectorScale(3000, 2000), 0.8);
    EXPECT_DOUBLE_EQ(CloudPTRURuzu::DetectorScale(20000, 60), 0.1);

    struct Case {
        int w, h;
        float scale;
    };
    for (const Case& c : {Case{1000, 800, 1.0f}, Case{1000, 799, 1.5f}, Case{3001, 1003, 0.6f}, Case{5005, 3000, 0.25f}}) {
        CloudPTRURuzu road;
        CRawImage photo = Plain(c.w, c.h, 8, 255);
        road.m_pSrc = &photo;
        road.m_nSrcWidth = c.w;
        road.m_nSrcHeight = c.h;
        road.FindCorners();
        EXPECT_FLOAT_EQ(road.m_fScale, c.scale) << c.w << "x" << c.h;
    }
    CRawImage photo = Plain(1000, 800, 8, 255);
    CloudPTRURuzu road(&photo);
    EXPECT_EQ(road.m_nSrcWidth, 1000);
    struct Side {
        int count;
        bool back;
        int mode;
    };
    for (const Side& c : {Side{1, false, 0}, Side{1, true, 1}, Side{2, false, 0}, Side{2, true, 2}, Side{3, true, -5}}) {
        road.m_nCropCount = c.count;
        road.m_bBackFound = c.back;
        EXPECT_EQ(road.GetCardSide(), c.mode);
    }
    EXPECT_TRUE(CloudPTRURuzu::RcIsEmpty(tagRECT{0, 0, 0, 0}));
    EXPECT_FALSE(CloudPTRURuzu::RcIsEmpty(tagRECT{0, 0, 0, 1}));
    std::vector<tagPOINT> points{tagPOINT{1, 2}, tagPOINT{-3, 4}};
    road.ReCalCrossPointPos(tagRECT{10, 20, 0, 0}, points);
    EXPECT_EQ(points[1].x, 7);
    EXPECT_EQ(points[1].y, 24);
    EXPECT_EQ(road.Process(1, &photo, 638, 1008), 0);
    EXPECT_EQ(road.Process(0, nullptr, 638, 1008), 0);
}

TEST(CloudPhotoIdCard, FallbackWhenNoLinesAreFound) {
    // A blank photograph has no side lines: the card rectangle is cut out, turned upright and
    // brought near 1008 x 638.
    struct Case {
        int direction;
        int photoW, photoH;
        tagRECT card;
        int width, height;
    };
    const Case cases[] = {{0, 1200, 800, {100, 100, 1100, 740}, 1015, 640},  // 15 more on the right
                          {0, 1110, 800, {100, 100, 1100, 740}, 1005, 640},  // half the 10 left
                          {1, 800, 1200, {100, 100, 740, 1100}, 1000, 640},
                          {2, 1200, 800, {100, 100, 1100, 740}, 1000, 640}};
    for (const Case& c : cases) {
        Road road(c.photoW, c.photoH);
        CRawImage photo = Plain(c.photoW, c.photoH, 8, 200);
        road.m_pSrc = &photo;
        road.m_cardInfo.rcCard = c.card;
        road.m_nOutWidth = 856;
        road.m_nOutHeight = 540;
        road.m_cardInfo.nDirection = c.direction;
        EXPECT_NE(road.ObverseSideFindCornersProcess(&photo), 0);
        CRawImage again = Plain(c.photoW, c.photoH, 8, 200);
        ASSERT_EQ(road.ObverseSideFindCorners(&again), 1) << c.direction;
        ASSERT_EQ(road.m_vecResult.size(), 1u);
        EXPECT_EQ(road.m_vecResult[0].m_nWidth, c.width) << c.direction;
        EXPECT_EQ(road.m_vecResult[0].m_nHeight, c.height) << c.direction;
        std::vector<CRawImage> out(3);
        EXPECT_EQ(road.GetPTResult(out), 1);
        EXPECT_EQ(out.size(), 1u);
    }
}

}  // namespace

#include "IdCardPhoto.h"

namespace {

// One card photographed on a desk, with its known corners.
class PhotoIdCardOnDesk : public ::testing::Test {
protected:
    testsupport::IdCardPhotoDesc desc;
    CRawImage photo;
    double corners[4][2] = {};
    void SetUp() override {
        if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "font missing";
    }
};

// Side lines found, corners crossed and the card warped to the requested size; the warped
// corners lie near the card's known corners.
TEST_F(PhotoIdCardOnDesk, SideLinesOfAPhotographedCard) {
    Road road(photo, desc.card);
    CRawImage image(photo);
    ASSERT_EQ(road.ObverseSideFindCornersProcess(&image), 0);
    EXPECT_EQ(image.m_nWidth, 856);
    EXPECT_EQ(image.m_nHeight, 540);

    // The corners the road used, against the known ones.
    Lines left, top, right, bottom;
    int status[4] = {};
    CRawImage grey(photo);
    ASSERT_TRUE(road.m_lineDetector.qxDetectCardLineBaseLSDFourEdge(grey, desc.card, road.m_rcInner, road.m_rcOuter,
                                                                    CloudPTRURuzu::DetectorScale(grey.m_nWidth,
                                                                                                 grey.m_nHeight),
                                                                    left, top, right, bottom, status, false));
    ASSERT_EQ(road.SelectFourEdgeLine(left, top, right, bottom), 0);
    std::vector<tagPOINT> c;
    bool enlarged = false;
    CRawImage again(photo);
    ASSERT_EQ(road.ConfirmCorners(&again, c, enlarged, left[0], top[0], right[0], bottom[0]), 0);
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::hypot(double(c[i].x) - corners[i][0], double(c[i].y) - corners[i][1]));
    std::printf("[ figures  ] photographed card: worst corner error %.2f px\n", worst);
    EXPECT_LT(worst, 4.0);
}

}  // namespace

namespace {

// Two front sides on one photograph: without a back side only the first card is processed.
TEST(CloudPhotoIdCard, TwoFrontsGiveOneImage) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = 1600;
    desc.card = tagRECT{80, 150, 620, 499};
    CRawImage photo;
    if (!testsupport::TwoIdCardPhoto(desc, tagRECT{900, 150, 1440, 499}, photo)) GTEST_SKIP() << "font missing";
    CloudPTRURuzu road;
    road.m_pSrc = &photo;
    road.m_nSrcWidth = photo.m_nWidth;
    road.m_nSrcHeight = photo.m_nHeight;
    road.m_nOutWidth = 856;
    road.m_nOutHeight = 540;
    ASSERT_EQ(road.FindCorners(), 0);
    EXPECT_EQ(road.m_nCropCount, 2);
    EXPECT_EQ(road.m_nSideMode, 0);
    ASSERT_EQ(road.m_vecResult.size(), 1u);
    EXPECT_EQ(road.m_vecResult[0].m_nWidth, 856);
}

}  // namespace

namespace {

// Reads the number line of an upright front warped to 856 x 540: every asked box whose centre
// lies on the line (card pixels; the asked boxes lie in a band whose top is at `bandTop`) reads
// as a digit, anything else as nothing.
class NumberLineReader : public corners::RecogPort {
public:
    tagRECT line{290, 412, 790, 470};
    int bandTop = 404;  // the number band is the card's lowest quarter
    int reads = 0, digits = 0;
    int RecogKernerInit(int, int, int, int) override { return 1; }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        ++reads;
        const int64_t x = (box.left + box.right) / 2, y = bandTop + (box.top + box.bottom) / 2;
        if (x < line.left || x >= line.right || y < line.top || y >= line.bottom) return -1;
        ++digits;
        result.wCandidate[0] = uint16_t('0' + digits % 10);
        result.wDistance[0] = 20;
        result.rcChar = box;
        return 0;
    }
};

class PhotoIdCardSides : public cloudtest::CloudTest {
protected:
    NumberLineReader reader;
    void SetUp() override { corners::SetRecogPort(&reader); }
};

// Mean grey of a square of side 9 centred at (x, y).
double MeanAt(const CRawImage& image, int x, int y) {
    double sum = 0;
    for (int yy = y - 4; yy <= y + 4; ++yy)
        for (int xx = x - 4; xx <= x + 4; ++xx) sum += image.m_ppRows[yy][xx];
    return sum / 81.0;
}

// The front and the back lying side by side (the back's title as wide and as widely spaced as it
// is printed, which is how the cropper knows the back): the road makes one upright image of each, front first, and the
// front's number line confirms the card.  Unread, the answer is 0 and the images stay.
TEST_F(PhotoIdCardSides, FrontAndBackSideBySideGiveTwoImages) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = 1600;
    desc.card = tagRECT{80, 150, 620, 499};
    desc.backTitleSize = 80;  // 52/85 of the card's width
    desc.backTitleSpacing = 32;
    CRawImage photo;
    std::vector<testsupport::PhotoChar> backChars;
    if (!testsupport::IdCardSidesPhoto(desc, tagRECT{900, 150, 1440, 499}, photo, backChars))
        GTEST_SKIP() << "fonts missing";
    for (bool readable : {true, false}) {
        reader.line = readable ? tagRECT{290, 412, 790, 470} : tagRECT{0, 0, 0, 0};
        reader.digits = 0;
        CloudPTRURuzu road;
        CRawImage copy(photo);
        EXPECT_EQ(road.Process(0, &copy, 540, 856), readable ? 1 : 0);
        EXPECT_EQ(road.m_nCropCount, 2);
        EXPECT_TRUE(road.m_bBackFound);
        EXPECT_EQ(road.m_nSideMode, 2);
        EXPECT_GE(reader.digits, readable ? 14 : 0);
        std::vector<CRawImage> out;
        ASSERT_EQ(road.GetPTResult(out), 2) << readable;
        for (const CRawImage& card : out) {
            ASSERT_EQ(card.m_nWidth, 856);
            ASSERT_EQ(card.m_nHeight, 540);
            // Card ground along every edge, 12 pixels in (the desk is darker than 170).
            for (int x = 20; x < 840; x += 80) {
                EXPECT_GT(MeanAt(card, x, 12), 185);
                EXPECT_GT(MeanAt(card, x, 527), 185);
            }
            for (int y = 20; y < 520; y += 80) {
                EXPECT_GT(MeanAt(card, 12, y), 185);
                EXPECT_GT(MeanAt(card, 843, y), 185);
            }
        }
        // The front's photo box at the right, the back's emblem at the upper left.
        EXPECT_LT(MeanAt(out[0], 700, 190), 175);
        EXPECT_GT(MeanAt(out[0], 120, 100), 140);
        EXPECT_LT(MeanAt(out[1], 120, 100), 140);
        EXPECT_GT(MeanAt(out[1], 700, 190), 175);
    }
}

}  // namespace

namespace {

// A number line reaching past the right side line (direction 0) rejects the chosen lines: the
// card goes to the fallback, which cuts out the card rectangle (15 pixels wider on the right)
// and doubles it (it scales toward 1008 x 638 by whole factors), whatever output size was
// asked for.  Inside the card the same number line lets the side lines make the asked size.
TEST_F(PhotoIdCardOnDesk, NumberLinePastTheSideGivesTheFallback) {
    struct Case {
        int64_t numberRight;
        int answer, width, height;
    };
    const int cardW = int(desc.card.right - desc.card.left), cardH = int(desc.card.bottom - desc.card.top);
    for (const Case& c : {Case{700, 0, 856, 540}, Case{745, -7, 2 * (cardW + 15), 2 * cardH}}) {
        Road road(photo, desc.card);
        road.m_rcNumber = tagRECT{330, 420, c.numberRight, 450};
        CRawImage image(photo);
        EXPECT_EQ(road.ObverseSideFindCornersProcess(&image), c.answer) << c.numberRight;
        CRawImage again(photo);
        ASSERT_EQ(road.ObverseSideFindCorners(&again), 1);
        ASSERT_EQ(road.m_vecResult.size(), 1u);
        EXPECT_EQ(road.m_vecResult[0].m_nWidth, c.width) << c.numberRight;
        EXPECT_EQ(road.m_vecResult[0].m_nHeight, c.height) << c.numberRight;
        if (c.answer != 0) {
            std::printf("[ figures  ] fallback of a %d x %d card: %d x %d\n", cardW, cardH, c.width, c.height);
            EXPECT_NEAR(c.width, 1008, 0.12 * 1008);
            EXPECT_NEAR(c.height, 638, 0.12 * 638);
        }
    }
}

}  // namespace
