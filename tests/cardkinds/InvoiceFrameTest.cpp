// The invoice frame locator: scaling, layout and line refusals, the frame's sides from segment
// lists in all four turns with the page models, the side searches' limits, and the solves.
#include <cmath>

#include "CloudFixture.h"
#include "cardkinds/CloudVAT.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using cloudtest::Line;
using cloudtest::Plain;
using Lines = CloudVAT::Lines;

// ---- a frame as segment lists ----

struct Frame {
    int W = 2000, H = 0;        // upright work image (the height follows the frame)
    int left = 150, right = 1850, top = 200, bottom = 0;
    std::vector<int> rows;      // inner horizontal rules
};

Frame MakeFrame(double fraction) {
    Frame f;
    f.bottom = f.top + int((f.right - f.left) * fraction);
    f.H = f.bottom + 175;
    for (int k = 1; k <= 3; ++k) f.rows.push_back(f.top + (f.bottom - f.top) * k / 4);
    return f;
}

// Point p of the upright image in the image turned so that direction d makes it upright again.
tagPOINT Turn(tagPOINT p, int d, int W, int H) {
    switch (d) {
        case 1: return tagPOINT{p.y, W - 1 - p.x};
        case 2: return tagPOINT{W - 1 - p.x, H - 1 - p.y};
        case 3: return tagPOINT{H - 1 - p.y, p.x};
        default: return p;
    }
}

// The frame's segments (sides and rules) in the turned image, sorted into the two lists.
void FrameLines(const Frame& f, int d, Lines& horizontal, Lines& vertical) {
    std::vector<LIINE_INFO> upright{Line(f.left, f.top, f.left, f.bottom), Line(f.right, f.top, f.right, f.bottom),
                                    Line(f.left, f.top, f.right, f.top), Line(f.left, f.bottom, f.right, f.bottom)};
    for (int y : f.rows) upright.push_back(Line(f.left, y, f.right, y));
    upright.push_back(Line(900, 40, 1300, 40));    // clutter above the frame
    upright.push_back(Line(60, 300, 60, 500));     // and left of it
    for (const LIINE_INFO& l : upright) {
        LIINE_INFO t = Line(0, 0, 0, 0);
        t.ptStart = Turn(l.ptStart, d, f.W, f.H);
        t.ptEnd = Turn(l.ptEnd, d, f.W, f.H);
        const bool isHorizontal = std::llabs(t.ptEnd.x - t.ptStart.x) > std::llabs(t.ptEnd.y - t.ptStart.y);
        (isHorizontal ? horizontal : vertical).push_back(t);
    }
}

struct Invoice : CloudVAT {
    Invoice(int kind, int d, int W, int H) {
        m_nInvoiceType = kind;
        m_nDirection = d;
        m_bHorText = d == 0 || d == 2;
        m_nWorkWidth = (d == 1 || d == 3) ? H : W;
        m_nWorkHeight = (d == 1 || d == 3) ? W : H;
    }
    // The eight outputs of SelectProcess as four points.
    bool Select(Lines h, Lines v, tagPOINT out[4]) {
        libIPLayout::CAutoLayout layout;
        int c[8] = {};
        const int found = SelectProcess(layout, h, v, tagRECT{300, 300, 1700, 900}, c[0], c[1], c[2], c[3], c[4],
                                        c[5], c[6], c[7]);
        for (int i = 0; i < 4; ++i) out[i] = tagPOINT{c[2 * i], c[2 * i + 1]};
        return found == 1;
    }
};

TEST(CloudInvoice, FramesInFourTurnsGivePageCornersInPageOrder) {
    struct Kind {
        int kind;
        double fraction;
    };
    for (const Kind& k : {Kind{1, 0.468}, Kind{4, 0.643}, Kind{2, 0.5}}) {
        const Frame f = MakeFrame(k.fraction);
        // Upright: the page corners the model carries the frame to.
        Lines h0, v0;
        FrameLines(f, 0, h0, v0);
        tagPOINT page[4];
        Invoice upright(k.kind, 0, f.W, f.H);
        if (k.kind == 2) {
            // Without a page model only two sides 0 apart could pair: no frame.
            EXPECT_FALSE(upright.Select(h0, v0, page));
            continue;
        }
        ASSERT_TRUE(upright.Select(h0, v0, page)) << k.kind;
        // The page lies around the frame, clamped to the image on its outer sides: the frame
        // (150, 200)-(1850, bottom) is the model's frame scaled, so the model page's bottom edge
        // lands at 200 + (page height - frame top) x (bottom - 200) / model frame height.
        const double pageBottom = k.kind == 1 ? 200 + 1100.0 * (f.bottom - 200) / 950.0
                                              : 200 + 1480.0 * (f.bottom - 200) / 1350.0;
        const tagPOINT want[4] = {{0, 0}, {f.W - 1, 0}, {0, int64_t(pageBottom)}, {f.W - 1, int64_t(pageBottom)}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(double(page[i].x), double(want[i].x), 1.0) << k.kind << " corner " << i;
            EXPECT_NEAR(double(page[i].y), double(want[i].y), 1.0) << k.kind << " corner " << i;
        }
        EXPECT_LT(pageBottom, f.H - 1);
        for (int d = 1; d < 4; ++d) {
            Lines h, v;
            FrameLines(f, d, h, v);
            Invoice turned(k.kind, d, f.W, f.H);
            tagPOINT out[4];
            ASSERT_TRUE(turned.Select(h, v, out)) << k.kind << " turn " << d;
            // The outputs are the page's own corners: the upright ones, turned.  The page models
            // of the turns agree with the upright one within a few model units.
            for (int i = 0; i < 4; ++i) {
                const tagPOINT want = Turn(page[i], d, f.W, f.H);
                EXPECT_NEAR(double(out[i].x), double(want.x), 12.0) << k.kind << " turn " << d << " corner " << i;
                EXPECT_NEAR(double(out[i].y), double(want.y), 12.0) << k.kind << " turn " << d << " corner " << i;
            }
        }
    }
}

TEST(CloudInvoice, ParallelSidesGiveNoFrame) {
    CloudVAT vat;
    int c[4][2];
    EXPECT_FALSE(vat.GetCorners(Line(100, 100, 100, 500), Line(100, 600, 900, 600), Line(100, 100, 900, 100),
                                Line(100, 500, 900, 500), c));
    EXPECT_EQ(c[1][0], -1);
    EXPECT_EQ(c[1][1], -1);
    EXPECT_EQ(c[0][0], 100);
}

TEST(CloudInvoice, OneSideSearchLimits) {
    // H = 1000, W = 2000: a left-side candidate 250 to 750 long, supported by horizontal
    // segments 500 to 1980 long whose left ends lie within 34 pixels of it, at least two.
    struct Case {
        int64_t length;
        int64_t offset;   // of the supporting segments' left ends from the candidate
        int supports;
        bool found;
    };
    const Case cases[] = {{250, 0, 2, true}, {750, 0, 2, true}, {249, 0, 2, false}, {751, 0, 2, false},
                          {500, 34, 2, true}, {500, 35, 2, false}, {500, 0, 1, false}};
    for (const Case& c : cases) {
        CloudVAT vat;
        vat.m_nWorkWidth = 2000;
        vat.m_nWorkHeight = 1000;
        Lines v{Line(300, 100, 300, 100 + c.length)}, h;
        for (int i = 0; i < c.supports; ++i) h.push_back(Line(300 + c.offset, 150 + 50 * i, 1300, 150 + 50 * i));
        vat.ReSetLines(h, v);
        LIINE_INFO side = Line(-7, -7, -7, -7);
        EXPECT_EQ(vat.FindLeftLineHor(h, v, side), c.found) << c.length << " " << c.offset << " " << c.supports;
        EXPECT_EQ(side.ptStart.x, c.found ? 300 : -7);
    }
    // Equal support: the longer wins; equal lengths: the earlier.
    CloudVAT vat;
    vat.m_nWorkWidth = 2000;
    vat.m_nWorkHeight = 1000;
    Lines v{Line(300, 100, 300, 500), Line(310, 100, 310, 600), Line(320, 100, 320, 600)};
    Lines h{Line(305, 150, 1300, 150), Line(305, 250, 1300, 250)};
    vat.ReSetLines(h, v);
    LIINE_INFO side;
    ASSERT_TRUE(vat.FindLeftLineHor(h, v, side));
    EXPECT_EQ(side.ptStart.x, 310);
}

TEST(CloudInvoice, PairAnchoredToTheLeftSide) {
    // Frame width 1000, kind 1: expected height 468; the left side 468 long anchors the pair.
    for (int64_t drop : {20, 21}) {
        CloudVAT vat;
        vat.m_nInvoiceType = 1;
        vat.m_nWorkWidth = 2000;
        vat.m_nWorkHeight = 1200;
        const LIINE_INFO left = Line(100, 200, 100, 668), right = Line(1100, 200, 1100, 668);
        Lines h{Line(100, 200 + drop, 1100, 200 + drop), Line(100, 668, 1100, 668)};
        Lines v{left, right};
        vat.ReSetLines(h, v);
        LIINE_INFO l = left, r = right;
        l.nLength = r.nLength = 468;
        LIINE_INFO top, bottom;
        EXPECT_EQ(vat.FindTopBotLineHor(h, v, l, r, top, bottom), drop == 20) << drop;
    }
}

TEST(CloudInvoice, MissingSideFromTheTextLines) {
    // The right side is known; the left one is searched next to the text line nearest the text
    // region's left edge, within 100 pixels.
    for (int64_t gap : {100, 101}) {
        CloudVAT vat;
        CloudVAT::TextLines texts(2);
        texts[0].rcLine = tagRECT{200, 300, 230, 500};   // touches the band edge 300 - 100
        texts[1].rcLine = tagRECT{380, 300, 400, 500};
        Lines h, v{Line(200 - gap - 10, 250, 200 - gap, 600), Line(800, 250, 800, 600)};
        LIINE_INFO left = Line(-7, -7, -7, -7);
        const LIINE_INFO right = Line(900, 250, 900, 600);
        const bool found = vat.ReFindLeftLineHor(texts, h, v, left, right, tagRECT{300, 300, 700, 600});
        EXPECT_EQ(found, gap == 100) << gap;
        EXPECT_EQ(left.ptEnd.x, gap == 100 ? 100 : -7);
    }
    // The bottom side again: the bottom changes, the top stays as given.
    CloudVAT vat;
    CloudVAT::TextLines texts(1);
    texts[0].rcLine = tagRECT{300, 580, 500, 610};
    Lines h{Line(250, 700, 900, 700)}, v;
    const LIINE_INFO top = Line(250, 100, 900, 100);
    LIINE_INFO bottom;
    ASSERT_TRUE(vat.ReFindBotLineVer(texts, h, v, top, bottom, tagRECT{300, 200, 700, 600}));
    EXPECT_EQ(bottom.ptStart.y, 700);
    EXPECT_EQ(top.ptStart.y, 100);
}

// ---- driver steps ----

TEST(CloudInvoice, ScalingBand) {
    struct Case {
        int longSide;
        bool scaled;
    };
    for (const Case& c : {Case{1818, true}, Case{1819, false}, Case{2222, false}, Case{2223, true}}) {
        CloudVAT vat;
        vat.m_imgWork = Plain(c.longSide, 600, 24);
        bool scaled = false;
        float factor = 0.0f;
        ASSERT_EQ(vat.PreScale(scaled, factor), 0);
        EXPECT_EQ(scaled, c.scaled) << c.longSide;
        EXPECT_EQ(vat.m_nWorkWidth, c.scaled ? 2000 : c.longSide);
        EXPECT_EQ(vat.m_imgWork.m_nBitCount, c.scaled ? 8 : 24);
    }
    // A 1-bit picture that needs scaling is made grey first and really scaled.
    CloudVAT bits;
    bits.m_imgWork = Plain(4000, 1000, 1, 0);
    bool scaled = false;
    float factor = 0.0f;
    ASSERT_EQ(bits.PreScale(scaled, factor), 0);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(bits.m_nWorkWidth, 2000);
    EXPECT_EQ(bits.m_imgWork.m_nBitCount, 8);

    for (int side : {400, 401}) {
        CloudVAT vat;
        CRawImage image = Plain(side, 300, 8);
        int x[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        const int answer = vat.Process(image, 1, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
        EXPECT_EQ(answer, side == 400 ? -1 : -3) << side;  // a blank page has no text lines
        EXPECT_EQ(x[3], 0);
    }
    CloudVAT vat;
    CRawImage empty;
    int x[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(vat.Process(empty, 1, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]), -1);
    EXPECT_EQ(x[0], 9);  // untouched
    vat.m_imgWork = Plain(500, 500, 16);
    CRawImage g, b;
    EXPECT_EQ(vat.PreImg(g, b), -2);
}

// Rows of "characters" on a white page: lines of n blocks, tall when vertical.
CRawImage TextRows(int lines, int tallLines = 0) {
    CRawImage page = Plain(900, 900, 8, 255);
    auto block = [&](int x, int y, int w, int h) {
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) page.m_ppRows[yy][xx] = 0;
    };
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < 8; ++i) block(40 + 34 * i, 40 + 60 * l, 20, 28);
    for (int l = 0; l < tallLines; ++l)
        for (int i = 0; i < 8; ++i) block(500 + 60 * l, 40 + 34 * i, 28, 20);
    CRawImage binary;
    page.GrayToBinary(&binary, 6);
    return binary;
}

TEST(CloudInvoice, TextLayoutNeedsSixLines) {
    struct Case {
        int wide, tall;
        int answer;
        bool horizontal;
    };
    for (const Case& c : {Case{5, 0, -3, true}, Case{6, 0, 0, true}, Case{3, 3, 0, true}, Case{3, 4, 0, false}}) {
        CloudVAT vat;
        libIPLayout::CAutoLayout layout;
        tagRECT region{};
        EXPECT_EQ(vat.AutoLayout(TextRows(c.wide, c.tall), layout, region), c.answer) << c.wide << "+" << c.tall;
        if (c.answer == 0) {
            EXPECT_EQ(vat.m_bHorText, c.horizontal) << c.wide << "+" << c.tall;
            EXPECT_EQ(region.left, c.wide ? 40 : 500);
        }
    }
    CloudVAT vat;
    Lines h, v;
    EXPECT_EQ(vat.DetectLines(Plain(600, 600, 8, 255), h, v), -4);
}

// ---- solves ----

TEST(CloudInvoice, GaussAndHomography) {
    double r0[2] = {0, 1}, r1[2] = {1, 0};
    double* rows[2] = {r0, r1};
    double rhs[2] = {2, 3};
    ASSERT_EQ(CloudVAT::gauss(rows, rhs, 2), 0);
    EXPECT_DOUBLE_EQ(rhs[0], 3.0);
    EXPECT_DOUBLE_EQ(rhs[1], 2.0);
    double z0[2] = {1, 2}, z1[2] = {0, 0};
    double* zero[2] = {z0, z1};
    double zr[2] = {1, 1};
    EXPECT_EQ(CloudVAT::gauss(zero, zr, 2), -1);

    double src[4][2] = {{200, 300}, {2200, 300}, {2200, 1250}, {200, 1250}};
    double dst[4][2] = {{153, 210}, {1870, 190}, {1890, 1003}, {140, 1020}};
    double m[3][3];
    ASSERT_EQ(CloudVAT::qxgetPerspectiveTransformEx(src, dst, m), 0);
    float x = 0, y = 0;
    CloudVAT::transformPoint(2200, 1250, x, y, m);
    EXPECT_NEAR(x, 1890.0, 1e-2);
    EXPECT_NEAR(y, 1003.0, 1e-2);
#ifdef CARDIVEX_HAVE_OPENCV
    cv::Point2f s[4], d[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = cv::Point2f(float(src[i][0]), float(src[i][1]));
        d[i] = cv::Point2f(float(dst[i][0]), float(dst[i][1]));
    }
    const cv::Mat ref = cv::getPerspectiveTransform(s, d);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], ref.at<double>(r, c), 1e-6 * (1 + std::fabs(m[r][c])));
#endif
    CloudVAT vat;
    EXPECT_EQ(vat.qxgetDistance(tagPOINT{0, 0}, tagPOINT{3, 4}), 5);
    const tagPOINT p = vat.GetCrossPoint(tagPOINT{0, 0}, tagPOINT{0, 10}, tagPOINT{-5, 4}, tagPOINT{5, 4});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 4);
}

}  // namespace

namespace {

// A drawn invoice: the ruled frame of kind 1 (3-pixel rules) with rows of text blocks in its
// cells, at the given scale of the 2000-pixel page.
CRawImage DrawnInvoice(int scale) {
    const Frame f = MakeFrame(0.468);
    CRawImage page = Plain(f.W * scale, f.H * scale, 8, 250);
    auto fill = [&](int x0, int y0, int x1, int y1, unsigned char v) {
        for (int y = y0 * scale; y < y1 * scale; ++y)
            for (int x = x0 * scale; x < x1 * scale; ++x) page.m_ppRows[y][x] = v;
    };
    fill(f.left - 1, f.top - 1, f.right + 2, f.top + 2, 20);
    fill(f.left - 1, f.bottom - 1, f.right + 2, f.bottom + 2, 20);
    fill(f.left - 1, f.top - 1, f.left + 2, f.bottom + 2, 20);
    fill(f.right - 1, f.top - 1, f.right + 2, f.bottom + 2, 20);
    for (int y : f.rows) fill(f.left, y - 1, f.right, y + 2, 20);
    // Two lines of text in each of the four cells between the rules.
    std::vector<int> cells{f.top};
    cells.insert(cells.end(), f.rows.begin(), f.rows.end());
    for (int top : cells)
        for (int y : {top + 40, top + 110})
            for (int i = 0; i < 30; ++i) fill(240 + 34 * i, y, 262 + 34 * i, y + 28, 40);
    return page;
}

TEST(CloudInvoice, DrawnInvoiceFoundAndMappedBack) {
    const Frame f = MakeFrame(0.468);
    int upright[8] = {};
    for (int scale : {1, 2}) {
        CRawImage image = DrawnInvoice(scale);
        CloudVAT vat;
        int x[8] = {};
        ASSERT_EQ(vat.Process(image, 1, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]), 1) << scale;
        EXPECT_EQ(vat.m_nDirection, 0);
        // The page around the frame: its top-left corner above and left of the frame's.
        EXPECT_LT(x[0], f.left * scale);
        EXPECT_LT(x[1], f.top * scale);
        EXPECT_GT(x[6], f.right * scale);
        if (scale == 1) {
            std::copy(x, x + 8, upright);
        } else {
            // Twice the picture, halved for the search and doubled back: within the rounding.
            for (int i = 0; i < 8; ++i) EXPECT_NEAR(double(x[i]), 2.0 * upright[i], 6.0) << i;
        }
    }
}

}  // namespace

namespace {

// ---- the older road and helpers without a caller ----

TEST(CloudInvoice, OlderRoadBySegmentPositions) {
    const Frame f = MakeFrame(0.468);
    Lines h, v;
    FrameLines(f, 0, h, v);
    CloudVAT vat;
    vat.m_nWorkWidth = f.W;
    vat.m_nWorkHeight = f.H;
    vat.ReSetLines(h, v);
    std::sort(v.begin(), v.end(), CloudVAT::sort_x);
    std::sort(h.begin(), h.end(), CloudVAT::sort_y);
    const int left = vat.qxfindLeftVerline(h, v), right = vat.qxfindRightVerline(h, v);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_EQ(v[size_t(left)].ptStart.x, f.left);
    EXPECT_EQ(v[size_t(right)].ptStart.x, f.right);
    const int top = vat.qxfindTopHorline(h, v, 1700), bottom = vat.qxfindBottomHorline(h, v, 1700);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(h[size_t(top)].ptStart.y, f.top);
    EXPECT_EQ(h[size_t(bottom)].ptStart.y, f.bottom);
    EXPECT_EQ(vat.qxfindTopHorline(h, v, 1500), -1);  // 1700 is longer than 1500 + 100
    int c[4][2];
    ASSERT_TRUE(vat.qxfindFramelineCornersEx(h, v, left, right, top, bottom, c));
    EXPECT_EQ(c[2][0], f.right);  // bottom-right third
    EXPECT_EQ(c[2][1], f.bottom);
    // Without top and bottom: the left and right lines' ends.
    ASSERT_TRUE(vat.qxfindFramelineCornersEx(h, v, left, right, -1, -1, c));
    EXPECT_EQ(c[3][1], f.bottom);
    EXPECT_FALSE(vat.qxfindFramelineCornersEx(h, v, left, -1, -1, -1, c));

    CloudVAT road;
    road.m_imgWork = Plain(f.W, f.H, 8, 200);
    road.m_nWorkWidth = f.W;
    road.m_nWorkHeight = f.H;
    libIPLayout::CAutoLayout layout;
    CRawImage out;
    Lines h2, v2;
    FrameLines(f, 0, h2, v2);
    ASSERT_EQ(road.SelectLinesEx(out, layout, h2, v2, tagRECT{}), 1);
    EXPECT_EQ(out.m_nWidth, 1280);
    EXPECT_EQ(out.m_nHeight, 720);
    road.m_nDirection = 1;
    EXPECT_EQ(road.SelectLinesEx(out, layout, h2, v2, tagRECT{}), 0);
}

TEST(CloudInvoice, TextNearSegmentsAndSecondPair) {
    CloudVAT vat;
    Lines h, v{Line(100, 0, 100, 500)};
    CloudVAT::TextLines lines(3);
    lines[0].rcLine = tagRECT{130, 10, 160, 200};  // 30 from the segment
    lines[1].rcLine = tagRECT{131, 10, 160, 200};  // 31
    lines[2].rcLine = tagRECT{40, 10, 70, 200};
    vat.FiltText(lines, h, v);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rcLine.left, 40);
    EXPECT_FALSE(vat.CheckExistLine(tagRECT{0, 0, 5, 5}, h, false));

    // Lines 320 apart: r = 150; a line 160 long lies within 10 % and gives the extent.
    PARALLEL_2LINES pair;
    pair.line1 = Line(100, 100, 100, 260);
    pair.line1.nLength = 160;
    pair.line2 = Line(420, 50, 420, 400);
    pair.line2.nLength = 350;
    tagRECT region{0, 0, 0, 0};
    vat.GetSecondParaLine(pair, region);
    EXPECT_EQ(region.top, 100);
    EXPECT_EQ(region.bottom, 260);
    pair.line1.nLength = 170;
    tagRECT untouched{1, 2, 3, 4};
    vat.GetSecondParaLine(pair, untouched);
    EXPECT_EQ(untouched.top, 2);
}

}  // namespace

namespace {

// The first pair of the road by parallel pairs: the text lines nearest the region's edges (after
// those far from every segment are dropped), then the longest segment within 50 of each.
TEST(CloudInvoice, FirstParallelPairNextToTheEdgeText) {
    auto column = [](int64_t left, int64_t right) {
        libIPLayout::TextLineInfo line;
        line.rcLine = tagRECT{left, 120, right, 480};
        return line;
    };
    auto segment = [](int64_t x, int64_t length) {
        LIINE_INFO l = Line(x, 100, x, 100 + length);
        l.nLength = int(length);
        return l;
    };
    for (int64_t second : {240, 241}) {
        CloudVAT vat;
        // The column at 60..80 lies nearest the left edge but far from every segment: dropped.
        CloudVAT::TextLines text{column(60, 80), column(150, 190), column(1010, 1050)};
        Lines h, v{segment(210, 400), segment(second, 500), segment(1000, 400), segment(960, 200)};
        tagRECT region{100, 100, 1100, 600};
        PARALLEL_2LINES pair;
        bool found1 = false, found2 = false;
        ASSERT_EQ(vat.GetFirstParaLine(text, h, v, region, pair, found1, found2), 0);
        EXPECT_EQ(text.size(), 2u);
        ASSERT_TRUE(found1);
        ASSERT_TRUE(found2);
        // 240 lies 50 from the column's right edge 190 and is the longer; 241 is too far.
        EXPECT_EQ(pair.line1.ptStart.x, second == 240 ? 240 : 210) << second;
        EXPECT_EQ(region.left, second == 240 ? 240 : 210);
        EXPECT_EQ(pair.line2.ptStart.x, 1000);
        EXPECT_EQ(region.right, 1000);
        EXPECT_EQ(region.top, 100);
    }
    // The same page on its side: rows of text and horizontal segments.
    {
        CloudVAT vat;
        vat.m_bHorText = false;
        auto flip = [](LIINE_INFO l) {
            std::swap(l.ptStart.x, l.ptStart.y);
            std::swap(l.ptEnd.x, l.ptEnd.y);
            return l;
        };
        CloudVAT::TextLines text{column(150, 190), column(1010, 1050)};
        for (auto& t : text) t.rcLine = tagRECT{t.rcLine.top, t.rcLine.left, t.rcLine.bottom, t.rcLine.right};
        Lines v, h{flip(segment(210, 400)), flip(segment(240, 500)), flip(segment(1000, 400))};
        tagRECT region{100, 100, 600, 1100};
        PARALLEL_2LINES pair;
        bool found1 = false, found2 = false;
        ASSERT_EQ(vat.GetFirstParaLine(text, h, v, region, pair, found1, found2), 0);
        EXPECT_TRUE(found1 && found2);
        EXPECT_EQ(region.top, 240);
        EXPECT_EQ(region.bottom, 1000);
        EXPECT_EQ(region.left, 100);
    }
    // No text line within a fifth of the region's width of an edge: nothing found.
    CloudVAT vat;
    CloudVAT::TextLines text{column(500, 540)};
    Lines h, v{segment(520, 400), segment(560, 400)};
    tagRECT region{100, 100, 1100, 600};
    PARALLEL_2LINES pair;
    bool found1 = true, found2 = true;
    EXPECT_EQ(vat.GetFirstParaLine(text, h, v, region, pair, found1, found2), 0);
    EXPECT_FALSE(found1);
    EXPECT_FALSE(found2);
    EXPECT_EQ(region.left, 100);
    // Fewer than two segments across the text.
    Lines one{segment(520, 400)};
    EXPECT_EQ(vat.GetFirstParaLine(text, h, one, region, pair, found1, found2), -4);
    vat.m_bHorText = false;
    EXPECT_EQ(vat.GetFirstParaLine(text, one, v, region, pair, found1, found2), -4);
}

}  // namespace

namespace {

// The rest of the road by parallel pairs on a kind-4 frame (1700 wide, 1093 high): a first pair
// 1700 apart gives a margin of 136 and an expected gap of 1133, so the side lines 136 beyond the
// widened edges and the top and bottom lines close the frame, which is corrected to 1280 x 720
// and turned upright by the direction; without a pair the widened region is cut out and turned.
TEST(CloudInvoice, ParallelPairRoadClosesTheFrame) {
    const Frame f = MakeFrame(0.643);
    CRawImage page = Plain(f.W, f.H, 8, 250);
    for (int y = f.top; y < f.bottom; ++y)
        for (int x = f.left; x < f.right; ++x) page.m_ppRows[y][x] = (x < 500 && y < 500) ? 0 : 100;
    Lines h, v;
    FrameLines(f, 0, h, v);
    v.erase(std::remove_if(v.begin(), v.end(), [](const LIINE_INFO& l) { return l.ptStart.x == 60; }), v.end());
    for (Lines* list : {&h, &v})
        for (LIINE_INFO& l : *list) l.nLength = int(std::hypot(double(l.ptEnd.x - l.ptStart.x), double(l.ptEnd.y - l.ptStart.y)));
    PARALLEL_2LINES pair;
    pair.line1 = Line(f.left, f.top, f.left, f.bottom);
    pair.line2 = Line(f.right, f.top, f.right, f.bottom);
    const tagRECT region{f.left, 300, f.right, 1200};
    for (int direction : {0, 2}) {
        CloudVAT vat;
        vat.m_imgWork = page;
        vat.m_nDirection = direction;
        CRawImage out;
        ASSERT_EQ(vat.ExpFirstParaLine(out, h, v, region, pair, true, true), 1) << direction;
        ASSERT_EQ(out.m_nWidth, 1280);
        ASSERT_EQ(out.m_nHeight, 720);
        // The frame fills the output; its dark corner block lies where the turn puts it.
        const bool upright = direction == 0;
        EXPECT_LT(out.m_ppRows[upright ? 40 : 680][upright ? 40 : 1240], 50) << direction;
        EXPECT_NEAR(out.m_ppRows[upright ? 680 : 40][upright ? 1240 : 40], 100, 2) << direction;
        EXPECT_NEAR(out.m_ppRows[360][640], 100, 2);
    }
    // Without the first pair the margin comes from the region's width (0.08 x 1700 = 136 too).
    CloudVAT vat;
    vat.m_imgWork = page;
    CRawImage out;
    EXPECT_EQ(vat.ExpFirstParaLine(out, h, v, region, pair, true, false), 1);
    // No pair of horizontal lines: the region between the moved sides is cut out and turned.
    Lines clutter{Line(900, 40, 1300, 40)};
    vat.m_nDirection = 1;
    ASSERT_EQ(vat.ExpFirstParaLine(out, clutter, v, region, pair, true, true), 0);
    EXPECT_EQ(out.m_nWidth, 900);
    EXPECT_EQ(out.m_nHeight, f.right - f.left);
    // The whole road without text lines: the region's own width leads to the same frame.
    CloudVAT road;
    road.m_imgWork = page;
    libIPLayout::CAutoLayout layout;
    Lines h2 = h, v2 = v;
    EXPECT_EQ(road.SelectLines(out, layout, h2, v2, region), 0);
    EXPECT_EQ(out.m_nWidth, 1280);
    EXPECT_NEAR(out.m_ppRows[40][40], 0, 50);
}

}  // namespace
