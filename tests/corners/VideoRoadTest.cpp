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
#include <memory>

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
    // A dashed outline on a light desk: side lines, but no component tall enough for text.
    CRawImage dashed = cornertest::Grey(1280, 720, 220);
    for (int x = 300; x < 900; ++x)
        if (x % 10 < 8) dashed.m_ppRows[150][x] = dashed.m_ppRows[530][x] = 30;
    for (int y = 160; y < 520; ++y)
        if (y % 10 < 8) dashed.m_ppRows[y][290] = dashed.m_ppRows[y][910] = 30;
    struct Case {
        CRawImage* image;
        int kind;
        int answer;
        bool flips;
    } cases[] = {
        {&narrow, 0, -101, false}, {&blank, 0, -104, true},          {&blank, 8, -104, true},
        {&elongated.image, 0, -115, true}, {&plain.image, 1, -129, true},
        {&dashed, 1, -129, true},          {&dashed, 2, -129, false},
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

namespace {

using cornertest::PortScope;
using C = CConfirmRURuzuCorners;

// An orientation judge with scripted answers.
class ScriptedJudge : public corners::OrientationPort {
public:
    int direct = 0;
    bool upsideDown = false;
    int asked = 0;
    int JudgeDirectBc(CRawImage&, int) override { return direct; }
    bool Auto180Judge(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, std::vector<tagRECT>&,
                      std::vector<tagRECT>&) override {
        ++asked;
        return upsideDown;
    }
};

struct JudgeScope {
    ScriptedJudge judge;
    JudgeScope() { corners::SetOrientationPort(&judge); }
    ~JudgeScope() { corners::SetOrientationPort(nullptr); }
};

FOUR_POINTS Corners(const double (&at)[4][2], bool wide) {
    FOUR_POINTS c;
    for (int i = 0; i < 4; ++i) c.pt[i] = tagPOINT{static_cast<int64_t>(at[i][0]), static_cast<int64_t>(at[i][1])};
    c.bWide = wide ? 1 : 0;
    return c;
}

// A card standing in portrait position in the frame: turned a quarter anticlockwise (its top edge
// on the left, reading upwards) or clockwise.
Frame Portrait(bool anticlockwise) {
    const double x0 = 430, x1 = 850, y0 = 27, y1 = 693;
    const double ccw[4][2] = {{x0, y1}, {x0, y0}, {x1, y1}, {x1, y0}};
    const double cw[4][2] = {{x1, y0}, {x1, y1}, {x0, y0}, {x0, y1}};
    return Render(cornertest::CardFace(true), anticlockwise ? ccw : cw);
}

TEST(VideoProcesses, PortraitCardsGiveDirectionOneOrThree) {
    PortScope scope;
    scope.recog.script = u"公民";
    for (const bool anticlockwise : {true, false}) {
        SCOPED_TRACE(anticlockwise);
        C::ResetStatics();
        Frame f = Portrait(anticlockwise);
        EXPECT_EQ(Feed(f, 0), -202);
        C e;
        ASSERT_EQ(e.RTFindCorners(f.image, 0, 0, false), 4);
        EXPECT_EQ(e.m_nDirect, anticlockwise ? 1 : 3);
        // In the image the corners run TL, TR, BL, BR of what is seen.
        const int ccwOrder[4] = {1, 3, 0, 2}, cwOrder[4] = {2, 0, 3, 1};
        const double error = CornerError(e, f, anticlockwise ? ccwOrder : cwOrder);
        EXPECT_LE(error, 5.0);
        std::printf("portrait card: corners within %.2f px\n", error);
        CRawImage pt;
        e.RTGetPTImg(pt);
        EXPECT_EQ(pt.m_nWidth, 856);
        EXPECT_EQ(pt.m_nHeight, 540);
        // The homography form agrees, also when a failing portrait candidate comes first (each
        // candidate is matched against the frame turned once, never twice).
        FOUR_POINTS found;
        for (int i = 0; i < 4; ++i) found.pt[i] = e.m_vecCorners[i];
        FOUR_POINTS bogus = found;
        bogus.pt[1].x -= 150, bogus.pt[3].x -= 150;
        for (auto* list : {new std::vector<FOUR_POINTS>{found}, new std::vector<FOUR_POINTS>{bogus, found}}) {
            std::unique_ptr<std::vector<FOUR_POINTS>> owned(list);
            C h;
            CRawImage grey = f.image;
            EXPECT_EQ(h.RTRURuzuProcess(grey, *list, 0), 4);
            EXPECT_EQ(h.m_nDirect, anticlockwise ? 1 : 3);
        }
    }
}

TEST(VideoProcesses, IdentityCardSideModes) {
    PortScope scope;
    scope.recog.script = u"公民";
    Frame f = Render(cornertest::CardFace(true), kLandscape);
    std::vector<FOUR_POINTS> candidates{Corners(kLandscape, true)};
    const struct {
        int mode, answer;
    } cases[] = {{0, 4}, {4, 4}, {5, -139}, {7, -139}};
    for (const auto& c : cases) {
        C e;
        EXPECT_EQ(e.RTRURuzuProcessEx(f.image, candidates, c.mode), c.answer) << c.mode;
        EXPECT_EQ(e.m_imgPT.IsEmpty(), c.answer < 0);
    }
    C e;
    std::vector<FOUR_POINTS> none;
    EXPECT_EQ(e.RTRURuzuProcessEx(f.image, none, 0), -1);
    EXPECT_EQ(e.RTRURuzuProcessEx(CRawImage(), candidates, 0), -1);
    EXPECT_EQ(e.RTRURuzuProcess(f.image, none, 0), -1);
    EXPECT_EQ(e.RTDrivingProcess(CRawImage(), candidates), -1);
    int rotation = 0, side = 0;
    EXPECT_FALSE(e.RTExclusive(cornertest::Grey(800, 540, 230), 0, rotation, side));
}

TEST(VideoProcesses, KindNineTurnsByTheInkOfTheMiddleBand) {
    // The card fills a 856 x 540 frame; ink in the middle band's left or right half.
    const double full[4][2] = {{0, 0}, {855, 0}, {0, 539}, {855, 539}};
    const struct {
        int inkLeft, inkRight;
        bool request;
        int direct;
    } cases[] = {{0, 1, true, 2}, {1, 0, true, 0}, {1, 1, true, 0}, {0, 1, false, 0}};
    for (const auto& c : cases) {
        CRawImage frame = cornertest::Grey(856, 540, 230);
        auto ink = [&frame](int left) {
            for (int y = 200; y < 300; ++y)
                for (int x = left; x < left + 60; ++x) frame.m_ppRows[y][x] = 10;
        };
        if (c.inkLeft) ink(300);
        if (c.inkRight) ink(480);
        std::vector<FOUR_POINTS> candidates{Corners(full, true)};
        C e;
        EXPECT_EQ(e.RTOthersProcess(frame, frame, candidates, 9, c.request), 9);
        EXPECT_EQ(e.m_nDirect, c.direct) << c.inkLeft << c.inkRight << c.request;
        // Turned: the ink now lies in the left half.
        if (c.direct == 2) {
            EXPECT_LT(e.m_imgPT.m_ppRows[250][856 - 500], 64);
        }
        candidates[0].bWide = 0;
        C portrait;
        portrait.RTOthersProcess(frame, frame, candidates, 9, false);
        EXPECT_EQ(portrait.m_nDirect, 1);
    }
}

TEST(VideoProcesses, JudgedKindsAndTextDirections) {
    PortScope scope;
    JudgeScope judged;
    const double full[4][2] = {{0, 0}, {855, 0}, {0, 539}, {855, 539}};
    CRawImage frame = cornertest::CardFace(true);
    // Kinds 1 and 3 ask the judge only on request; kind 7 always.
    for (const bool upside : {false, true}) {
        judged.judge.upsideDown = upside;
        std::vector<FOUR_POINTS> candidates{Corners(full, true)};
        C e;
        judged.judge.asked = 0;
        EXPECT_EQ(e.RTOthersProcess(frame, frame, candidates, 1, false), 1);
        EXPECT_EQ(e.m_nDirect, 0);
        EXPECT_EQ(judged.judge.asked, 0);
        EXPECT_EQ(e.RTOthersProcess(frame, frame, candidates, 3, true), 3);
        EXPECT_EQ(e.m_nDirect, upside ? 2 : 0);
        candidates[0].bWide = 0;
        EXPECT_EQ(e.RTCloudGeneralProcess(frame, candidates, 7), 7);
        EXPECT_EQ(e.m_nDirect, upside ? 3 : 1);
    }
    // Kinds 8 and 2: the text direction o, the portrait step, the business-card turn flag.
    for (int o = -1; o < 4; ++o)
        for (const bool wide : {true, false}) {
            judged.judge.direct = o;
            std::vector<FOUR_POINTS> candidates{Corners(full, wide)};
            C bl, bc;
            EXPECT_EQ(bl.RTBLProcess(frame, candidates, 8), 8);
            EXPECT_EQ(bc.RTBCProcess(frame, candidates, 2), 2);
            const int expected = wide ? o : (o + 1) % 4;
            EXPECT_EQ(bl.m_nDirect, expected) << o << wide;
            EXPECT_EQ(bc.m_nDirect, expected);
            EXPECT_EQ(bc.m_nBCTurned, o == 1 || o == 3 || (o == -1) ? 1 : 0) << o << wide;
            EXPECT_EQ(bc.m_imgPT.m_nWidth, 856);
        }
}

TEST(VideoProcesses, LicenceTakesTheCandidateThatPassed) {
    PortScope scope;
    scope.recog.script = u"中国人发";
    CRawImage licence = cornertest::Grey(880, 600, 230);
    auto block = [&licence](int left, int top, int w, int h) {
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) licence.m_ppRows[y][x] = 10;
    };
    for (int i = 0; i < 4; ++i) {
        block(200 + i * 60, 30, 30, 40);
        block(520 + i * 40, 520, 20, 30);
    }
    const double at[4][2] = {{200, 60}, {1079, 60}, {200, 659}, {1079, 659}};
    Frame f = Render(licence, at);
    const double elsewhere[4][2] = {{10, 10}, {150, 10}, {10, 100}, {150, 100}};
    std::vector<FOUR_POINTS> candidates{Corners(elsewhere, true), Corners(at, true)};
    C e;
    EXPECT_EQ(e.RTDrivingProcess(f.image, candidates), 6);
    EXPECT_EQ(e.m_nDirect, 0);
    ASSERT_EQ(e.m_vecCorners.size(), 4u);
    EXPECT_EQ(e.m_vecCorners[0].x, 200);
    EXPECT_EQ(e.m_vecCorners[3].y, 659);
    EXPECT_EQ(e.m_imgPT.m_nWidth, 880);
    EXPECT_EQ(e.m_imgPT.m_nHeight, 600);
    std::vector<FOUR_POINTS> onlyElsewhere{Corners(elsewhere, true)};
    C none;
    EXPECT_EQ(none.RTDrivingProcess(f.image, onlyElsewhere), -139);
    EXPECT_TRUE(none.m_imgPT.IsEmpty());
}

TEST(VideoProcesses, KindsWithoutAStabilityTestOrAProcess) {
    PortScope scope;
    Frame f = Render(Card(true), kLandscape);
    // Kind 7 answers on the first frame and leaves the reference as it was.
    for (const bool reference : {false, true}) {
        C::ResetStatics();
        C::m_bLastExist = reference;
        if (reference) {
            C::m_LTX = 260, C::m_LTY = 120, C::m_RTX = 1010, C::m_RTY = 128;
            C::m_LBX = 255, C::m_LBY = 595, C::m_RBX = 1005, C::m_RBY = 602;
        }
        C e;
        e.SetCardRatio(856, 540);
        EXPECT_EQ(e.RTFindCorners(f.image, 7, 0, false), 7);
        EXPECT_EQ(C::m_bLastExist, reference);
    }
    // Kinds 4 and 5 answer 0 on a stable frame.
    for (const int kind : {4, 5}) {
        C::ResetStatics();
        EXPECT_EQ(Feed(f, kind), -202);
        EXPECT_EQ(Feed(f, kind), 0);
    }
}

TEST(VideoProcesses, CornersInRotatedOrder) {
    FOUR_POINTS c;
    for (int i = 0; i < 4; ++i) c.pt[i] = tagPOINT{i, 10 * i};
    const int expected[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    C e;
    for (int r = 0; r < 4; ++r) {
        e.RTGet4Corners(r, c);
        ASSERT_EQ(e.m_vecCorners.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e.m_vecCorners[i].x, expected[r][i]) << r;
    }
    e.RTGet4Corners(4, c);
    EXPECT_TRUE(e.m_vecCorners.empty());
}

}  // namespace

namespace {

TEST(VideoRoad, EdgeDrawingKindRefinesToTheInnerLines) {
    cornertest::PortScope scope;
    // A card with a dark printed frame 8 pixels wide on a light desk.
    CRawImage card = Card(false);
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 856; ++x)
            if (x < 8 || y < 8 || x >= 848 || y >= 532) card.m_ppRows[y][x] = 20;
    Frame f;
    for (int i = 0; i < 4; ++i) f.corners[i][0] = kLandscape[i][0], f.corners[i][1] = kLandscape[i][1];
    f.image = testsupport::WarpCardPhoto(card, 1280, 720, 8, f.corners, 230);
    C::ResetStatics();
    EXPECT_EQ(Feed(f, 8), -202);
    C e;
    ASSERT_EQ(e.RTFindCorners(f.image, 8, 0, false), 8);
    const double error = CornerError(e, f);
    std::printf("kind 8 (Edge Drawing, inner frame lines): corners within %.2f px of the outer corners\n", error);
    EXPECT_LE(error, 15.0);
    // The refined corners lie inside the outer ones.
    EXPECT_GT(e.m_vecCorners[0].x, 260);
    EXPECT_LT(e.m_vecCorners[3].x, 1005);
    EXPECT_EQ(e.m_imgPT.m_nWidth, 856);
}

TEST(VideoRoad, RefinementAndSmallCardTests) {
    C e;
    e.m_nImgWidth = 1280, e.m_nImgHeight = 720;
    const double at[4][2] = {{300, 150}, {900, 150}, {300, 528}, {900, 528}};
    FOUR_POINTS c;
    for (int i = 0; i < 4; ++i) c.pt[i] = tagPOINT{static_cast<int64_t>(at[i][0]), static_cast<int64_t>(at[i][1])};
    c.bWide = 1;
    auto line = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        LIINE_INFO l;
        l.ptStart = {x1, y1}, l.ptEnd = {x2, y2};
        return l;
    };
    // Inner lines near each reference replace it; lines too far (over 160 / 90 pixels) do not.
    C::Lines vertical{line(310, 150, 310, 528), line(305, 150, 305, 528), line(500, 150, 500, 528),
                      line(890, 150, 890, 528)};
    C::Lines horizontal{line(300, 158, 900, 158), line(300, 300, 900, 300)};
    std::vector<FOUR_POINTS> list{c, c};
    e.ReSize4Points4BL(list, horizontal, vertical);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].pt[0].x, 310);
    EXPECT_EQ(list[0].pt[0].y, 158);
    EXPECT_EQ(list[0].pt[3].x, 890);
    EXPECT_EQ(list[0].pt[3].y, 528);  // no bottom line near: the reference stays
    EXPECT_EQ(list[0].bWide, 1);
    // Parallel lines cross nowhere: the corners stay as they were.
    C::Lines sameDirection{line(300, 150, 900, 150)};
    std::vector<FOUR_POINTS> one{c};
    e.ReSize4Points4BL(one, sameDirection, sameDirection);
    EXPECT_EQ(one[0].pt[1].x, 900);
    EXPECT_EQ(one[0].pt[1].y, 150);
    // Small cards: 600 x 378 of 1280 x 720 is 0.246 of the frame.
    const struct {
        int kind;
        float busRatio;
        int64_t bottom;  // y of the bottom corners (the top lies at 150)
        bool small;
    } cases[] = {{1, 0.15f, 528, false}, {1, 0.15f, 378, true}, {2, 0.3f, 528, true}, {2, 0.2f, 528, false},
                 {0, 0.15f, 378, false}, {0, 0.15f, 150, true}};
    for (const auto& k : cases) {
        FOUR_POINTS s = c;
        s.pt[2].y = s.pt[3].y = k.bottom;
        std::vector<FOUR_POINTS> candidates{s};
        e.SetBusCardRatio(k.busRatio);
        EXPECT_EQ(e.RTIsImgRectSmall(candidates, k.kind), k.small) << k.kind << " " << k.bottom;
    }
    std::vector<FOUR_POINTS> none;
    EXPECT_FALSE(e.RTIsImgRectSmall(none, 1));
}

}  // namespace
