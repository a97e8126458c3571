// The outside-locator roads with scripted locators: corner conversion and order, the second-card
// and partner searches, the corner record, and every failure code.
#include <chrono>
#include <cmath>
#include <deque>

#include "CloudFixture.h"
#include "SyntheticCard.h"
#include "cardkinds/LocatorBands.h"

namespace {

using cloudtest::Plain;

// One scripted answer: the code and the corner array the locator fills.
struct Answer {
    int code;
    std::vector<int> corners;
};

// Every locator kind in one: answers from a queue (the last one repeats) and logs "w x h k".
class Scripted : public cardkinds::DLCropLocator,
                 public cardkinds::EightCornerLocator,
                 public cardkinds::FourCornerLocator,
                 public cardkinds::ObjectLocator {
public:
    std::deque<Answer> answers;
    std::vector<std::string> log;

    int Next(int w, int h, int k, int* out) {
        log.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(k));
        Answer a = answers.front();
        if (answers.size() > 1) answers.pop_front();
        for (size_t i = 0; i < a.corners.size(); ++i) out[i] = a.corners[i];
        return a.code;
    }
    int AutoCrop(unsigned char**, int w, int h, int bpp, int* c) override { return Next(w, h, bpp, c); }
    int ProcessEightCornersLocate(CRawImage& i, int m, int, int* c) override {
        return Next(i.m_nWidth, i.m_nHeight, m, c);
    }
    int ProcessFourCornersLocate(CRawImage& i, int m, int, int* c) override {
        return Next(i.m_nWidth, i.m_nHeight, m, c);
    }
    int LocateProcess(CRawImage& i, int k, int* c) override { return Next(i.m_nWidth, i.m_nHeight, k, c); }
};

// A 856 x 540 card (markers 20 px in from each corner) photographed with the given corners.
CRawImage Photo(int w, int h, const double (&corners)[4][2]) {
    return testsupport::RenderCardPhoto(w, h, 24, 856, 540, corners);
}

// Worst distance of the four markers of a straightened 856 x 540 card from where they belong.
double MarkerError(const CRawImage& card) {
    const double expected[4][2] = {{20, 20}, {835, 20}, {20, 519}, {835, 519}};
    double worst = 0.0;
    for (const auto& e : expected) {
        double cx = 0, cy = 0;
        if (!testsupport::DarkCentroid(card, int(e[0]), int(e[1]), 31, cx, cy)) return 1e9;
        worst = std::max(worst, std::hypot(cx - e[0], cy - e[1]));
    }
    return worst;
}

// TL, TR, BL, BR as the deep-learning crop gives them; clockwise (TL, TR, BR, BL) for the others.
std::vector<int> Corners(const double (&c)[4][2], bool clockwise) {
    const int order[4] = {0, 1, clockwise ? 3 : 2, clockwise ? 2 : 3};
    std::vector<int> v;
    for (int i : order) {
        v.push_back(int(c[i][0]));
        v.push_back(int(c[i][1]));
    }
    return v;
}

const double kBigCard[4][2] = {{120, 90}, {1180, 110}, {100, 760}, {1170, 780}};

TEST(LocatorRoads, BandChoiceKeepsTheRunningBestTruncated) {
    EXPECT_EQ(cardkinds::PickBand({30.7f, 30.5f}), 1u);
    EXPECT_EQ(cardkinds::PickBand({30.7f, 30.0f}), 0u);
    EXPECT_EQ(cardkinds::PickBand({0.0f, 0.0f, 0.0f}), 0u);
    EXPECT_EQ(cardkinds::PickBand({0.5f, 12.0f, 3.0f}), 1u);
}

TEST(LocatorRoads, DeepLearningCropStraightensTheCard) {
    CRawImage photo = Photo(1280, 860, kBigCard);
    Scripted crop;
    crop.answers = {{1, Corners(kBigCard, false)}};
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(engine.ProcessAllDL(crop, out, photo, 0, 540, 856), 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(out.size(), 1u);  // the card covers more than half: no second search
    EXPECT_EQ(crop.log, (std::vector<std::string>{"1280x860 3"}));
    EXPECT_EQ(out[0].m_nWidth, 856);
    EXPECT_EQ(out[0].m_nHeight, 540);
    const double err = MarkerError(out[0]);
    std::printf("[ figures  ] deep-learning road: marker error %.2f px, %.1f ms\n", err, ms);
    EXPECT_LT(err, 2.0);
}

TEST(LocatorRoads, DeepLearningFailures) {
    CRawImage photo = Photo(1280, 860, kBigCard);
    std::vector<CRawImage> out{Plain(5, 5)};
    CCloudGeneral engine;
    Scripted crop;
    crop.answers = {{1, Corners(kBigCard, false)}};
    EXPECT_EQ(engine.ProcessAllDL(crop, out, photo, 2, 540, 856), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(crop.log.empty());

    cardkinds::DLCropLocator unprepared;
    EXPECT_EQ(engine.ProcessAllDL(unprepared, out, photo, 0, 540, 856), -3);

    // A card 90 wide and 300 high is too narrow.
    crop.answers = {{1, {100, 100, 190, 100, 100, 400, 190, 400}}};
    EXPECT_EQ(engine.ProcessAllDL(crop, out, photo, 0, 540, 856), -2);
    EXPECT_TRUE(out.empty());
}

TEST(LocatorRoads, DeepLearningSearchesTheBusiestBandForASecondCard) {
    // A card in the left half, a second card in the right half.
    const double first[4][2] = {{40, 300}, {560, 300}, {40, 628}, {560, 628}};
    const double second[4][2] = {{700, 200}, {1220, 210}, {690, 530}, {1215, 540}};
    CRawImage photo = Photo(1280, 860, first);
    CRawImage other = Photo(1280, 860, second);
    for (int y = 0; y < 860; ++y)
        for (int x = 640 * 3; x < 1280 * 3; ++x) photo.m_ppRows[y][x] = other.m_ppRows[y][x];

    Scripted crop;
    // The second location sees only the right band, whose left edge is the first card's right.
    std::vector<int> inBand = Corners(second, false);
    for (size_t i = 0; i < inBand.size(); i += 2) inBand[i] -= 560;
    crop.answers = {{1, Corners(first, false)}, {1, inBand}};
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    ASSERT_EQ(engine.ProcessAllDL(crop, out, photo, 0, 540, 856), 0);
    // Above (300 < 328 high) is not searched; below and left are too small; right wins.
    ASSERT_EQ(crop.log.size(), 2u);
    EXPECT_EQ(crop.log[1], "720x860 3");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_LT(MarkerError(out[0]), 2.0);
    EXPECT_LT(MarkerError(out[1]), 2.0);

    // A second location that fails changes nothing.
    crop.answers = {{1, Corners(first, false)}, {-3, {}}};
    CCloudGeneral again;
    EXPECT_EQ(again.ProcessAllDL(crop, out, photo, 0, 540, 856), 0);
    EXPECT_EQ(out.size(), 1u);
}

// Eight-corner coordinates in 1/128 of the picture, clockwise.
std::vector<int> Units(const double (&c)[4][2], int W, int H) {
    std::vector<int> v = Corners(c, true);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int(std::lround(v[i] * 128.0 / (i % 2 == 0 ? W : H)));
    return v;
}

TEST(LocatorRoads, EightCornerLocatorConvertsItsUnitsAndRecordsBothCards) {
    const double first[4][2] = {{20, 20}, {760, 20}, {20, 500}, {760, 500}};
    const double second[4][2] = {{780, 520}, {1260, 520}, {780, 840}, {1260, 840}};
    CRawImage photo = Photo(1280, 860, first);
    Scripted locator;
    std::vector<int> a{0, 0};
    for (int v : Units(first, 1280, 860)) a.push_back(v);
    for (int v : Units(second, 1280, 860)) a.push_back(v);
    locator.answers = {{0, a}};
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    ASSERT_EQ(engine.ProcessAllEightCornersDL(locator, out, photo, 0, 540, 856, 7, 1), 0);
    ASSERT_EQ(out.size(), 2u);
    // The first card covers more than a quarter of the picture: no re-location.
    EXPECT_EQ(locator.log.size(), 1u);
    ASSERT_EQ(engine.m_vecDLCorners.size(), 18u);
    EXPECT_EQ(engine.m_vecDLCorners[0], 2);
    EXPECT_EQ(engine.m_vecDLCorners[9], 3);
    // x = trunc(v / 128 x W): the top-left of the first card comes back within a pixel.
    EXPECT_NEAR(engine.m_vecDLCorners[1], 20, 10);
    EXPECT_EQ(engine.m_vecDLCorners[1], int(a[2] / 128.0 * 1280));
    EXPECT_EQ(engine.m_vecDLCorners[2], int(a[3] / 128.0 * 860));
    const double err = MarkerError(out[0]);
    std::printf("[ figures  ] eight-corner road: marker error %.2f px (1/128 units)\n", err);
    EXPECT_LT(err, 12.0);
}

TEST(LocatorRoads, EightCornerLocatorRelocatesASmallCard) {
    const double small[4][2] = {{400, 300}, {800, 300}, {400, 552}, {800, 552}};
    CRawImage photo = Photo(1280, 860, small);
    std::vector<int> a{0, -1};
    for (int v : Units(small, 1280, 860)) a.push_back(v);
    a.resize(18, 0);
    // The crop reaches 40 px (a tenth of the width) beyond the card: 480 x 332 (the photo's
    // corners as the units give them back).
    Scripted locator;
    locator.answers = {{0, a}, {1, {}}};
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    ASSERT_EQ(engine.ProcessAllEightCornersDL(locator, out, photo, 0, 540, 856, 7, 1), 0);
    ASSERT_EQ(locator.log.size(), 2u);
    const int x0 = int(a[2] / 128.0 * 1280), x1 = int(a[4] / 128.0 * 1280);
    const int y0 = int(a[3] / 128.0 * 860), y1 = int(a[7] / 128.0 * 860);
    const int m = int((x1 - x0) * 0.1);
    EXPECT_EQ(locator.log[1], std::to_string(x1 - x0 + 2 * m) + "x" + std::to_string(y1 - y0 + 2 * m) + " 7");
    ASSERT_EQ(out.size(), 1u);  // the failed re-location falls back on the first corners
    EXPECT_EQ(engine.m_vecDLCorners.size(), 9u);
    EXPECT_LT(MarkerError(out[0]), 12.0);

    // A re-location that succeeds is used, in units of the crop.
    std::vector<int> b{0, -1};
    const double inCrop[4][2] = {{double(400 - x0 + m), double(300 - y0 + m)},
                                 {double(800 - x0 + m), double(300 - y0 + m)},
                                 {double(400 - x0 + m), double(552 - y0 + m)},
                                 {double(800 - x0 + m), double(552 - y0 + m)}};
    for (int v : Units(inCrop, x1 - x0 + 2 * m, y1 - y0 + 2 * m)) b.push_back(v);
    b.resize(18, 0);
    locator.answers = {{0, a}, {0, b}};
    CCloudGeneral again;
    ASSERT_EQ(again.ProcessAllEightCornersDL(locator, out, photo, 0, 540, 856, 7, 1), 0);
    ASSERT_EQ(out.size(), 1u);
    const double err = MarkerError(out[0]);
    std::printf("[ figures  ] eight-corner road, re-located small card: marker error %.2f px\n", err);
    EXPECT_LT(err, 6.0);
}

TEST(LocatorRoads, EightAndFourCornerFailures) {
    CRawImage photo = Photo(1280, 860, kBigCard);
    std::vector<CRawImage> out{Plain(5, 5)};
    CCloudGeneral engine;
    Scripted locator;
    locator.answers = {{0, {-1, -1}}};
    EXPECT_EQ(engine.ProcessAllEightCornersDL(locator, out, photo, 1, 540, 856, 7, 1), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(engine.ProcessAllEightCornersDL(locator, out, photo, 0, 540, 856, 7, 1), -2);  // no card
    cardkinds::EightCornerLocator absent8;
    EXPECT_EQ(engine.ProcessAllEightCornersDL(absent8, out, photo, 0, 540, 856, 7, 1), -2);
    cardkinds::FourCornerLocator absent4;
    EXPECT_EQ(engine.ProcessAllFourCornersDL(absent4, out, photo, 0, 540, 856, 7, 1), -2);
    EXPECT_EQ(engine.ProcessAllFourCornersDL(locator, out, photo, 3, 540, 856, 7, 1), -1);
    EXPECT_EQ(engine.ProcessAllFourCornersDL(locator, out, photo, 0, 540, 856, 7, 1), -2);

    std::vector<int> four{0};
    for (int v : Corners(kBigCard, true)) four.push_back(v);
    locator.answers = {{0, four}};
    ASSERT_EQ(engine.ProcessAllFourCornersDL(locator, out, photo, 0, 540, 856, 7, 1), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LT(MarkerError(out[0]), 2.0);
    EXPECT_TRUE(engine.m_vecDLCorners.empty());
}

TEST(LocatorRoads, ObjectLocatorSearchesThePartnerPage) {
    const double first[4][2] = {{40, 300}, {560, 300}, {40, 628}, {560, 628}};
    CRawImage photo = Photo(1280, 860, first);
    Scripted locator;
    locator.answers = {{0, Corners(first, true)}, {-3, {}}};
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    // Kind 14 has no partner page; kind 5 looks for kind 28 and answers 5 either way.
    ASSERT_EQ(engine.ProcessAllObjDetect(locator, out, photo, 14, 540, 856), 14);
    EXPECT_EQ(locator.log.size(), 1u);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_LT(MarkerError(out[0]), 2.0);
    locator.log.clear();
    locator.answers = {{0, Corners(first, true)}, {-3, {}}};
    ASSERT_EQ(engine.ProcessAllObjDetect(locator, out, photo, 5, 540, 856), 5);
    ASSERT_EQ(locator.log.size(), 2u);
    EXPECT_EQ(locator.log[1], "720x860 28");
    EXPECT_EQ(out.size(), 1u);
}

TEST(LocatorRoads, ObjectLocatorCodes) {
    CRawImage photo = Photo(1280, 860, kBigCard);
    std::vector<CRawImage> out{Plain(5, 5)};
    CCloudGeneral engine;
    Scripted locator;
    locator.answers = {{0, Corners(kBigCard, true)}};
    EXPECT_EQ(engine.ProcessAllObjDetect(locator, out, photo, 4, 540, 856), -1);
    EXPECT_TRUE(out.empty());
    cardkinds::ObjectLocator notLoaded;
    EXPECT_EQ(engine.ProcessAllObjDetect(notLoaded, out, photo, 5, 540, 856), -3);
    locator.answers = {{0, {100, 100, 150, 100, 150, 400, 100, 400}}};
    EXPECT_EQ(engine.ProcessAllObjDetect(locator, out, photo, 5, 540, 856), -2);

    // The phone entry crops nothing and answers the locator.
    EXPECT_EQ(engine.ProcessAllObjDetectPhone(locator, photo, 14, 0, 0), -1);
    locator.log.clear();
    EXPECT_EQ(engine.ProcessAllObjDetectPhone(locator, photo, 5, 0, 0), 0);
    EXPECT_EQ(locator.log.size(), 1u);
    EXPECT_EQ(engine.ProcessAllObjDetectPhone(notLoaded, photo, 30, 0, 0), -3);
    EXPECT_EQ(engine.ProcessRURuzuObjdetPhone(notLoaded, photo, 14, 0, 0), -3);
}

}  // namespace
