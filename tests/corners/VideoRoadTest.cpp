// The video road on rendered camera frames: a light identity card with a number line, warped into
// a dark 1280 x 720 frame.  Covers the frame sequence (store, accept, store again), the stability
// tolerance, the failures and the grey-method toggle, the processes by card kind and their
// direction codes, and reports the corner accuracy and the time per frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CornerDoubles.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "tests/support/SyntheticCard.h"

namespace {

using cornertest::PortScope;
using C = CConfirmRURuzuCorners;

// A 856 x 540 card of light paper; `numberLine` adds the front's number line (18 blocks).
CRawImage Card(bool numberLine) {
    CRawImage card = cornertest::Grey(856, 540, 230);
    if (numberLine)
        for (int i = 0; i < 18; ++i)
            for (int y = 450; y < 480; ++y)
                for (int x = 300 + i * 28; x < 320 + i * 28; ++x) card.m_ppRows[y][x] = 10;
    return card;
}

struct Frame {
    CRawImage image;
    double corners[4][2];  // where the card's TL, TR, BL, BR appear
};

const double kLandscape[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};

Frame Render(const CRawImage& card, const double (&at)[4][2], int w = 1280, int h = 720, double dx = 0,
             double dy = 0) {
    Frame f;
    for (int i = 0; i < 4; ++i) f.corners[i][0] = at[i][0] + dx, f.corners[i][1] = at[i][1] + dy;
    f.image = testsupport::WarpCardPhoto(card, w, h, 8, f.corners, 40);
    return f;
}

// Largest distance between the engine's corners and where the card's corners appear in the
// frame, the frame's corners taken in the image order TL, TR, BL, BR given by `order`.
double CornerError(const C& e, const Frame& f, const int (&order)[4] = {0, 1, 2, 3}) {
    if (e.m_vecCorners.size() != 4) return 1e9;
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        const double* truth = f.corners[order[i]];
        worst = std::max(worst, std::hypot(e.m_vecCorners[i].x - truth[0], e.m_vecCorners[i].y - truth[1]));
    }
    return worst;
}

int Feed(Frame& f, int kind, int sideMode = 0, bool direction = false, C* keep = nullptr) {
    C local;
    C& e = keep ? *keep : local;
    return e.RTFindCorners(f.image, kind, sideMode, direction);
}

TEST(VideoRoad, FrameSequenceStoresAcceptsAndStoresAgain) {
    PortScope scope;
    scope.recog.script = u"公民";
    Frame f = Render(Card(true), kLandscape);
    const CRawImage before = f.image;
    double worst = 0, slowest = 0;
    const int expected[] = {-202, 4, -202, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        C e;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(e.RTFindCorners(f.image, 0, 0, false), expected[i]);
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        worst = std::max(worst, CornerError(e, f));
        if (expected[i] == 4) {
            EXPECT_EQ(e.m_nDirect, 0);
            CRawImage pt;
            e.RTGetPTImg(pt);
            EXPECT_EQ(pt.m_nWidth, 856);
            EXPECT_EQ(pt.m_nHeight, 540);
        }
    }
    EXPECT_LE(worst, 4.0);
    EXPECT_EQ(f.image.m_nBitCount, before.m_nBitCount);
    EXPECT_EQ(std::memcmp(f.image.m_ppRows[300], before.m_ppRows[300], 1280), 0);  // the frame is not changed
    std::printf("video road, 1280 x 720 frame (sanitised build): corners within %.2f px, slowest frame %.1f ms\n",
                worst, slowest);
}

TEST(VideoRoad, StabilityTolerance) {
    PortScope scope;
    FOUR_POINTS a;
    a.pt[0] = {100, 100}, a.pt[1] = {700, 100}, a.pt[2] = {100, 480}, a.pt[3] = {700, 480};
    auto shifted = [&a](int corner, int64_t dx, int64_t dy) {
        FOUR_POINTS b = a;
        b.pt[corner].x += dx, b.pt[corner].y += dy;
        return b;
    };
    C e;
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_TRUE(e.RTCompare2RectSimilar(a, shifted(corner, 12, 16), 0));
        EXPECT_FALSE(e.RTCompare2RectSimilar(a, shifted(corner, 15, 15), 0));
        EXPECT_TRUE(e.RTCompare2RectSimilar(a, shifted(corner, 120, 160), 9));
        EXPECT_FALSE(e.RTCompare2RectSimilar(a, shifted(corner, 150, 150), 9));
    }
    // Through the statics: store, agree (reference dropped), store, move (stored again).
    EXPECT_EQ(e.RTCompare({a}, 0), -201);
    EXPECT_TRUE(C::m_bLastExist);
    EXPECT_EQ(e.RTCompare({shifted(3, 12, 16)}, 0), 0);
    EXPECT_FALSE(C::m_bLastExist);
    EXPECT_EQ(C::m_RBX, 700);  // stored corners kept
    EXPECT_EQ(e.RTCompare({a}, 0), -201);
    EXPECT_EQ(e.RTCompare({shifted(2, 15, 15)}, 0), -202);
    EXPECT_TRUE(C::m_bLastExist);
    EXPECT_EQ(C::m_LBX, 115);
    // On real frames: a shift of (12, 16) is accepted, (15, 15) is not.
    scope.recog.script = u"公民";
    Frame still = Render(Card(true), kLandscape), near = Render(Card(true), kLandscape, 1280, 720, 12, 16),
          far = Render(Card(true), kLandscape, 1280, 720, 15, 15);
    C::ResetStatics();
    EXPECT_EQ(Feed(still, 0), -202);
    // Accepted: the frame goes on to its process and the reference is dropped.
    EXPECT_NE(Feed(near, 0), -202);
    EXPECT_FALSE(C::m_bLastExist);
    EXPECT_EQ(Feed(still, 0), -202);
    EXPECT_EQ(Feed(far, 0), -202);
}

TEST(VideoRoad, FailuresDropTheReferenceAndFlipTheToggle) {
    PortScope scope;
    Frame card = Render(Card(true), kLandscape);
    Frame plain = Render(Card(false), kLandscape);
    CRawImage blank = cornertest::Grey(1280, 720, 128), narrow = cornertest::Grey(100, 720, 128);
    const double strip[4][2] = {{100, 300}, {1100, 300}, {100, 420}, {1100, 420}};
    Frame elongated = Render(Card(false), strip);
    struct Case {
        CRawImage* image;
        int kind;
        int answer;
        bool flips;
    } cases[] = {
        {&narrow, 0, -101, false}, {&blank, 0, -104, true},          {&blank, 8, -104, true},
        {&elongated.image, 0, -115, true}, {&plain.image, 1, -129, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.kind);
        C::ResetStatics();
        C::m_bLastExist = true;
        C e;
        e.m_vecCorners = {{1, 2}};
        EXPECT_EQ(e.RTFindCorners(*c.image, c.kind, 0, false), c.answer);
        EXPECT_FALSE(C::m_bLastExist);
        EXPECT_EQ(C::bGrayMethodToggle, c.flips);
        EXPECT_EQ(e.m_vecCorners.size(), 1u);  // untouched
    }
    // After -101 the next good frame only stores its corners again.
    C::ResetStatics();
    EXPECT_EQ(Feed(card, 0), -202);
    C e;
    EXPECT_EQ(e.RTFindCorners(narrow, 0, 0, false), -101);
    EXPECT_EQ(Feed(card, 0), -202);
}

}  // namespace
