// The video corner roads on frames that look like a phone's preview (CameraFrames.h: a textured
// table with clutter, uneven light, blur, sensor noise, a shaking hand), through the
// image-processing C interface: the corners of every frame, landscape and portrait; which frames
// a card held still gets accepted on; the line detector's scale of portrait frames; and the
// four-line choice formed set by set giving the corners the choice over all sets gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../corners/CornerDoubles.h"
#include "CameraFrames.h"
#include "CardKindPhoto.h"
#include "CardKinds.h"
#include "IdCardPhoto.h"
#include "cardivex/image_process.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "ipapi/ImageProcess.h"

namespace {

class VideoCameraFrames : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        CConfirmRURuzuCorners::ResetStatics();
        CImageProcess::ResetShared();
        IPSetCardScale(0, 0);
    }
};

// Road 0's card (the ID card's front) or road 7's (a rendered card at ID-card proportions).
bool RoadCard(int road, CRawImage& card) {
    if (road == 0) return testsupport::IdCardFrontImage(card);
    const int w = testsupport::kIdCardKindWidth, h = testsupport::kIdCardKindHeight;
    const std::vector<unsigned char> pixels = testsupport::CardKindPixels(2, w, h, 3, false);
    if (pixels.empty() || !card.Init(w, h, 8, 300)) return false;
    for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + size_t(y) * size_t(w), size_t(w), card.m_ppRows[y]);
    return true;
}

testsupport::CameraScene Scene(int width, int height, unsigned seed) {
    testsupport::CameraScene scene;
    scene.width = width;
    scene.height = height;
    scene.documentShare = width > height ? 0.5 : 0.85;
    scene.surface = seed % 2 ? testsupport::TableSurface::Fabric : testsupport::TableSurface::Wood;
    scene.printedSheet = false;
    scene.seed = seed;
    return scene;
}

struct Answer {
    int code = 0;
    bool drawn = false;
    double error = 1;  // the draw corners' worst error, a share of the card's diagonal
};

Answer Feed(const testsupport::CameraFrame& frame) {
    Answer a;
    int c[8], d[8];
    IPLoadImageData(frame.image.m_pBits, frame.image.m_nWidth, frame.image.m_nHeight, 24);
    a.code = IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    a.drawn = IPGetDrawCorners(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) == 1;
    if (a.drawn) a.error = testsupport::CornerErrorShare(d, frame.corners);
    return a;
}

TEST_F(VideoCameraFrames, CornersOfEveryFrameLandscapeAndPortrait) {
    const struct {
        int road, width, height;
    } cases[] = {{0, 960, 540}, {0, 540, 960}, {7, 960, 540}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.road) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        CRawImage card;
        if (!RoadCard(c.road, card)) GTEST_SKIP() << "font missing";
        Reset();
        IPSetVideoStreamDetectSideLineMethod(c.road);
        if (c.road == 7) IPSetCardScale(card.m_nWidth, card.m_nHeight);
        testsupport::CameraStream camera(card, Scene(c.width, c.height, unsigned(c.road + c.width)));
        for (int i = 0; i < 2; ++i) {
            testsupport::CameraFrame frame;
            ASSERT_TRUE(camera.Next(frame));
            const Answer a = Feed(frame);
            ASSERT_TRUE(a.drawn) << name << " frame " << i << " answer " << a.code;
            EXPECT_LE(a.error, 0.005) << name << " frame " << i;
            // Road 7 has no stability test: each frame is warped and judged (or refused as blurred).
            if (c.road == 7) {
                EXPECT_TRUE(a.code == 7 || a.code == -143) << name << " " << a.code;
            }
        }
    }
}

// A card with a dark band along its top: the band's upper edge runs parallel to the card's top
// edge a few pixels inside, as long and straighter than the card's own (whose ends the rounded
// corners shorten), and both sets of four lines score alike.  The card's outline is its
// outermost edge: the top corners lie on the card's edge, not on the band's (the second frame of
// this stream scored the band's edge higher).
TEST_F(VideoCameraFrames, DarkBandAlongTheTopIsNotTheCardsEdge) {
    CRawImage card;
    if (!RoadCard(7, card)) GTEST_SKIP() << "font missing";
    IPSetVideoStreamDetectSideLineMethod(7);
    IPSetCardScale(card.m_nWidth, card.m_nHeight);
    testsupport::CameraStream camera(card, Scene(1920, 1080, 7 * 7919 + 1920 + 1080));
    for (int i = 0; i < 2; ++i) {
        testsupport::CameraFrame frame;
        ASSERT_TRUE(camera.Next(frame));
        const Answer a = Feed(frame);
        ASSERT_TRUE(a.drawn) << "frame " << i << " answer " << a.code;
        EXPECT_LE(a.error, 0.005) << "frame " << i;
    }
}

// The outline rule on its own: of two sets that share three lines, the one whose fourth line lies
// outside the other's, parallel, at least four fifths as long and within a tenth of the card's
// extent across, comes first even when it scores a little lower; a line farther out, much
// shorter or turned is another object's and leaves the choice to the scores.
TEST(VideoFourLineChoice, OutermostParallelEdgeIsTheOutline) {
    const auto line = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        LIINE_INFO l;
        l.ptStart = tagPOINT{x1, y1};
        l.ptEnd = tagPOINT{x2, y2};
        l.nLength = static_cast<int>(std::hypot(double(x2 - x1), double(y2 - y1)));
        return l;
    };
    // A card of 600 x 380 at (200, 200); the band's edge 20 pixels below its top.
    const LIINE_INFO left = line(200, 240, 200, 560), right = line(800, 240, 800, 560), bottom = line(200, 580, 800, 580);
    const LIINE_INFO band = line(200, 220, 800, 220);
    const struct {
        const char* name;
        LIINE_INFO top;
        bool outline;
    } cases[] = {{"card edge", line(220, 200, 780, 200), true},
                 {"too far out (more than a tenth of 360)", line(220, 180, 780, 180), false},
                 {"too short", line(300, 200, 700, 200), false},
                 {"turned 5 degrees", line(220, 224, 780, 175), false}};
    for (const auto& c : cases) {
        for (const int kind : {0, 7}) {
            CConfirmRURuzuCorners engine;
            engine.m_nImgWidth = 1280;
            engine.m_nImgHeight = 720;
            engine.SetCardRatio(600, 380);
            engine.RTGetWHRatio(kind);
            std::vector<FOUR_LIINES> sets(2);
            sets[0].lines[0] = sets[1].lines[0] = left;
            sets[0].lines[1] = sets[1].lines[1] = right;
            sets[0].lines[3] = sets[1].lines[3] = bottom;
            sets[0].lines[2] = band;
            sets[1].lines[2] = c.top;
            for (FOUR_LIINES& set : sets) ASSERT_TRUE(engine.RTScoreSet(set)) << c.name;
            sets[0].fScore = sets[1].fScore + 1;  // the band's set scores higher
            // Kind 7 hands out the sets that hold at least half of the text: one word inside both.
            const std::vector<tagRECT> text = {tagRECT{400, 300, 420, 320}};
            std::vector<FOUR_POINTS> corners;
            ASSERT_TRUE(engine.RTChooseBestSets(sets, corners, kind, kind == 7 ? text : std::vector<tagRECT>()));
            ASSERT_EQ(corners.size(), kind == 7 ? 2u : 1u) << c.name;
            const int64_t topY = corners.front().pt[0].y;
            EXPECT_EQ(topY, c.outline ? sets[1].points.pt[0].y : 220) << c.name << " kind " << kind;
        }
    }
}

// A card held still: the first frame stores its corners, the next is checked by its key words,
// and so on every second frame.  With the key words read the card is accepted (4, the number
// side, handed out as 2, unless the sharpness gate then finds the small card too soft); without the reader's dictionaries (no kernel directory) the same frames
// pass the stability test and are refused by the key-word check (-139), so such a stream never
// answers positive although its corners are right.
TEST_F(VideoCameraFrames, CardHeldStillIsCheckedEverySecondFrame) {
    CRawImage card;
    if (!RoadCard(0, card)) GTEST_SKIP() << "font missing";
    std::vector<testsupport::CameraFrame> frames(4);
    testsupport::CameraStream camera(card, Scene(960, 540, 3));
    for (auto& f : frames) ASSERT_TRUE(camera.Next(f));
    for (const bool reader : {false, true}) {
        Reset();
        std::unique_ptr<cornertest::PortScope> scope;
        if (reader) {
            scope = std::make_unique<cornertest::PortScope>();
            scope->recog.script = u"公民";
        }
        IPSetVideoStreamDetectSideLineMethod(0);
        for (int i = 0; i < 4; ++i) {
            const Answer a = Feed(frames[size_t(i)]);
            if (i % 2 == 0)
                EXPECT_EQ(a.code, -202) << "reader " << reader << " frame " << i;
            else if (reader)  // the number side found (4, handed out as 2), or then refused as too soft
                EXPECT_TRUE(a.code == 2 || a.code == -143) << "frame " << i << " answer " << a.code;
            else
                EXPECT_EQ(a.code, -139) << "frame " << i;
            EXPECT_LE(a.error, 0.005) << "reader " << reader << " frame " << i;
        }
    }
}

// The line detector's scale table follows the width, the longer side of a landscape frame; the
// video road measures a portrait frame along its longer side too, so that it is searched at the
// size of the same frame turned a quarter.
TEST(VideoLineScale, PortraitFramesAreReducedAsLandscapeOnes) {
    CConfirmRURuzuCorners engine;
    const struct {
        int width, height;
        float scale;
    } cases[] = {{1280, 720, 0.3f}, {720, 1280, 0.3f}, {960, 540, 0.4f}, {540, 960, 0.4f},
                 {1080, 1920, 0.25f}, {640, 480, 1.0f}, {480, 640, 1.0f}};
    for (const auto& c : cases) {
        CRawImage frame = cornertest::Grey(c.width, c.height, 90);
        EXPECT_FLOAT_EQ(engine.LineScale(frame), c.scale) << c.width << "x" << c.height;
    }
}

// The road forms the sets of four lines pair by pair and keeps only those that close a card: the
// corners it chooses are those of the choice over every set, for the kinds without and with the
// aspect test and the text share.
TEST_F(VideoCameraFrames, SetsFormedOneByOneChooseAsAllSetsDo) {
    CRawImage card;
    if (!RoadCard(7, card)) GTEST_SKIP() << "font missing";
    testsupport::CameraStream camera(card, Scene(960, 540, 8));
    testsupport::CameraFrame frame;
    ASSERT_TRUE(camera.Next(frame));
    for (const int kind : {0, 4, 7}) {
        CConfirmRURuzuCorners a, b;
        a.SetCardRatio(card.m_nWidth, card.m_nHeight);
        b.SetCardRatio(card.m_nWidth, card.m_nHeight);
        CRawImage work;
        a.VsGetGrayImg(frame.image, work, kind);
        b.VsGetGrayImg(frame.image, work, kind);
        CConfirmRURuzuCorners::Lines vertical, horizontal;
        ASSERT_TRUE(a.m_lineDetector.RTqxDetectCardLineBaseRNFALines(work, a.LineScale(work), vertical, horizontal));
        std::vector<tagRECT> text;
        tagRECT unused;
        a.RTAutoLayout(work, text, unused);
        std::vector<FOUR_POINTS> streamed, whole;
        CConfirmRURuzuCorners::Lines v1 = vertical, h1 = horizontal, v2 = vertical, h2 = horizontal;
        const bool one = a.RTSelectLines(v1, h1, streamed, kind, text);
        // The same steps with every set held at once.
        b.RTGetWHRatio(kind);
        b.ResetLinePoint(v2, h2);
        b.RTSelectFilterLines(v2, h2);
        std::vector<FOUR_LIINES> sets;
        b.RTSelectByParallelLines(v2, h2, sets);
        const bool all = b.RTSelectBestLines(sets, whole, kind, text);
        EXPECT_EQ(one, all) << kind;
        ASSERT_EQ(streamed.size(), whole.size()) << kind;
        EXPECT_FALSE(streamed.empty()) << kind;
        for (size_t i = 0; i < whole.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(streamed[i].pt[k].x, whole[i].pt[k].x) << kind << " " << i;
                EXPECT_EQ(streamed[i].pt[k].y, whole[i].pt[k].y) << kind << " " << i;
            }
        EXPECT_GT(sets.size(), streamed.size()) << kind;
    }
}

}  // namespace
