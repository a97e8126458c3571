// The LSD line segment detector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/lsd/LineDectorOnLSD.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A w x h grey image of level `paper` with a rectangle of level `ink`, as doubles.
std::vector<double> RectangleImage(int w, int h, int left, int top, int right, int bottom, double paper = 200,
                                   double ink = 50) {
    std::vector<double> image(static_cast<size_t>(w) * h, paper);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) image[static_cast<size_t>(y) * w + x] = ink;
    return image;
}

struct Edge {
    bool vertical;
    double position;  // x of a vertical edge, y of a horizontal one
    double from, to;  // extent along it
};

// True when the segment lies along the edge within `tol` pixels (both ends) and covers most of it.
bool Along(const lineSegment& s, const Edge& e, double tol) {
    const double a1 = e.vertical ? s.x1 : s.y1, a2 = e.vertical ? s.x2 : s.y2;
    const double b1 = e.vertical ? s.y1 : s.x1, b2 = e.vertical ? s.y2 : s.x2;
    if (std::fabs(a1 - e.position) > tol || std::fabs(a2 - e.position) > tol) return false;
    return std::fabs(std::min(b1, b2) - e.from) <= 3 * tol && std::fabs(std::max(b1, b2) - e.to) <= 3 * tol;
}

TEST(Lsd, DarkRectangleGivesItsFourEdges) {
    auto image = RectangleImage(400, 300, 100, 90, 300, 210);
    const Edge edges[4] = {{true, 100, 90, 210}, {true, 300, 90, 210}, {false, 90, 100, 300}, {false, 210, 100, 300}};
    for (int scaled = 0; scaled < 2; ++scaled) {
        SCOPED_TRACE(scaled ? "lsdEx" : "lsdExBL");
        CLineDectorOnLSD lsd;
        int count = -1;
        if (scaled) {
            lsd.lsdEx(&count, image.data(), 400, 300);
        } else {
            lsd.lsdExBL(&count, image.data(), 400, 300);
        }
        ASSERT_EQ(count, 4);
        ASSERT_EQ(lsd.m_vecSegments.size(), 4u);
        for (const Edge& e : edges) {
            int found = 0;
            for (const lineSegment& s : lsd.m_vecSegments) found += Along(s, e, 1.5);
            EXPECT_EQ(found, 1) << (e.vertical ? "x=" : "y=") << e.position;
        }
        for (const lineSegment& s : lsd.m_vecSegments) {
            EXPECT_TRUE(s.angle == 0.0f || s.angle == 90.0f) << s.angle;
            EXPECT_GT(s.nfa, 0.0f);
        }
    }
}

TEST(Lsd, SlopedEdgesAndClampedEndPoints) {
    // A dark half-plane below a line of slope -0.25 crossing the whole image: the segment reaches
    // the borders and its ends stay inside; opposite slopes give the same unsigned angle.
    for (int sign : {1, -1}) {
        const int w = 300, h = 200;
        std::vector<double> image(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Ink covers the part of the pixel below the edge (anti-aliased).
                const double below = std::min(1.0, std::max(0.0, y + 0.5 - (100 + sign * 0.25 * (x - 150)) + 0.5));
                image[static_cast<size_t>(y) * w + x] = 210 - 170 * below;
            }
        CLineDectorOnLSD lsd;
        int count = 0;
        lsd.lsdExBL(&count, image.data(), w, h);
        ASSERT_GE(count, 1);
        const lineSegment& s = lsd.m_vecSegments[0];
        EXPECT_NEAR(s.angle, std::atan(0.25) * 180 / M_PI, 1.0);
        for (const lineSegment& seg : lsd.m_vecSegments) {
            EXPECT_GE(std::min(seg.x1, seg.x2), 0);
            EXPECT_LE(std::max(seg.x1, seg.x2), w - 1);
            EXPECT_GE(std::min(seg.y1, seg.y2), 0);
            EXPECT_LE(std::max(seg.y1, seg.y2), h - 1);
        }
    }
}

TEST(Lsd, RunsAppendAndBadArgumentsChangeNothing) {
    auto image = RectangleImage(120, 100, 30, 30, 90, 70);
    CLineDectorOnLSD lsd;
    int first = 0, second = 0;
    lsd.lsdExBL(&first, image.data(), 120, 100);
    lsd.lsdExBL(&second, image.data(), 120, 100);
    EXPECT_EQ(first, second);
    EXPECT_EQ(lsd.m_vecSegments.size(), static_cast<size_t>(first + second));

    struct Bad {
        double* img;
        int x, y;
        double scale;
    } bad[] = {
        {nullptr, 120, 100, 1.0},      {image.data(), 0, 100, 1.0},    {image.data(), 120, 0, 1.0},
        {image.data(), 120, 100, 0.0}, {image.data(), 120, 100, -1.0},
    };
    for (const Bad& b : bad) {
        int count = 77;
        CLineDectorOnLSD fresh;
        fresh.lsd_scale(&count, b.img, b.x, b.y, b.scale);
        EXPECT_EQ(count, 77);
        EXPECT_TRUE(fresh.m_vecSegments.empty());
    }
    // No gradient, one row, one column: no segment and a count of 0.
    std::vector<double> flat(50 * 40, 128.0);
    for (auto size : {std::make_pair(50, 40), std::make_pair(50, 1), std::make_pair(1, 40)}) {
        int count = 5;
        CLineDectorOnLSD fresh;
        fresh.lsdEx(&count, flat.data(), size.first, size.second);
        EXPECT_EQ(count, 0);
    }
}

TEST(Lsd, RegionImageNumbersTheSegments) {
    auto image = RectangleImage(120, 100, 30, 30, 90, 70);
    CLineDectorOnLSD lsd;
    int count = 0, rx = 0, ry = 0;
    int* region = nullptr;
    lsd.lsd_scale_region(&count, image.data(), 120, 100, 1.0, &region, &rx, &ry);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(rx, 120);
    EXPECT_EQ(ry, 100);
    int maxLabel = 0;
    for (int i = 0; i < rx * ry; ++i) maxLabel = std::max(maxLabel, region[i]);
    EXPECT_EQ(maxLabel, count);
    delete[] region;
}

TEST(Lsd, MemberImageRun) {
    CLineDectorOnLSD empty;
    int count = 3;
    empty.lsd(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(empty.m_rcResult.left, -1);

    CLineDectorOnLSD lsd;
    ASSERT_TRUE(lsd.m_image.Init(120, 100, 8, 300));
    auto image = RectangleImage(120, 100, 30, 30, 90, 70);
    lsd.m_pImage = new double[image.size()];
    std::copy(image.begin(), image.end(), lsd.m_pImage);
    lsd.lsd(&count);
    EXPECT_EQ(lsd.m_rcResult.left, -5);
    EXPECT_EQ(lsd.m_rcResult.bottom, -5);
    EXPECT_TRUE(lsd.m_image.IsEmpty());
    EXPECT_GE(count, 4);
}

#ifdef CARDIVEX_HAVE_OPENCV
TEST(Lsd, LevelLineAngleIsOpenCvFastAtan2) {
    for (int gx = -40; gx <= 40; ++gx) {
        for (int gy = -40; gy <= 40; ++gy) {
            const float x = static_cast<float>(-gy) * 0.37f, y = static_cast<float>(gx) * 0.53f;
            ASSERT_EQ(FastAtan2Deg(y, x), cv::fastAtan2(y, x)) << gx << "," << gy;
        }
    }
}

TEST(Lsd, AgreesWithOpenCvOnASyntheticCard) {
    // Without subsampling both detectors run the same algorithm on the same pixels: the same
    // segments, ours with end points truncated to whole pixels.  (With subsampling they differ by
    // design: the detector resamples with its own Gaussian sampler.)
    const double corners[4][2] = {{80, 60}, {560, 75}, {70, 370}, {555, 385}};
    CRawImage card = testsupport::RenderCardPhoto(640, 480, 8, 500, 316, corners);
    ASSERT_FALSE(card.IsEmpty());
    for (int photo = 0; photo < 2; ++photo) {
        SCOPED_TRACE(photo ? "on a textured desk with noise" : "clean");
        std::vector<double> image(640 * 480);
        cv::Mat mat(480, 640, CV_8UC1);
        unsigned noise = 12345;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                int v = card.m_ppRows[y][x];
                if (photo) {
                    if (v == 255) v = static_cast<int>(150 + 30 * std::sin(x * 0.05 + 0.5 * std::sin(y * 0.02)));
                    noise = noise * 1103515245u + 12345u;
                    v = std::min(255, std::max(0, v + static_cast<int>((noise >> 16) % 13) - 6));
                }
                image[y * 640 + x] = mat.at<unsigned char>(y, x) = static_cast<unsigned char>(v);
            }
        }
        CLineDectorOnLSD lsd;
        int count = 0;
        lsd.lsdExBL(&count, image.data(), 640, 480);
        auto cvLsd = cv::createLineSegmentDetector(cv::LSD_REFINE_STD, 1.0, 0.6, 2.0, 22.5, 0, 0.7, 1024);
        std::vector<cv::Vec4f> theirs;
        cvLsd->detect(mat, theirs);
        auto distance = [](double ax1, double ay1, double ax2, double ay2, const cv::Vec4f& t) {
            const double same = std::max(std::hypot(ax1 - t[0], ay1 - t[1]), std::hypot(ax2 - t[2], ay2 - t[3]));
            const double swapped = std::max(std::hypot(ax1 - t[2], ay1 - t[3]), std::hypot(ax2 - t[0], ay2 - t[1]));
            return std::min(same, swapped);
        };
        // Every segment of ours is one of theirs (within 1 pixel clean, 2 on the noisy photo).
        ASSERT_GT(count, 4);
        for (const lineSegment& s : lsd.m_vecSegments) {
            double best = 1e9;
            for (const cv::Vec4f& t : theirs) best = std::min(best, distance(s.x1, s.y1, s.x2, s.y2, t));
            EXPECT_LE(best, photo ? 2.0 : 1.0) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
        }
        // Clean, the sets are the same; on the noisy photo every segment of theirs of 25 pixels or
        // more is one of ours (their seed order differs slightly and adds short segments in noise).
        if (!photo) {
            EXPECT_EQ(count, static_cast<int>(theirs.size()));
        }
        for (const cv::Vec4f& t : theirs) {
            if (std::hypot(t[2] - t[0], t[3] - t[1]) < 25) continue;
            double best = 1e9;
            for (const lineSegment& s : lsd.m_vecSegments) best = std::min(best, distance(s.x1, s.y1, s.x2, s.y2, t));
            EXPECT_LE(best, 2.0) << t[0] << "," << t[1] << " " << t[2] << "," << t[3];
        }
    }
}
#endif

}  // namespace

TEST(Lsd, NoisyDeskPhotoMatchesItsRecordedSegments) {
    // Every field of every segment, at the scales the library uses, folded into one FNV-1a hash
    // recorded from the detector: a rewrite of its loops must give the same bits.
    const CRawImage photo = testsupport::RenderDeskPhoto(640, 480, 6.0, 11);
    std::vector<double> image(static_cast<size_t>(photo.m_nWidth) * photo.m_nHeight);
    for (int y = 0; y < photo.m_nHeight; ++y)
        for (int x = 0; x < photo.m_nWidth; ++x) image[static_cast<size_t>(y) * photo.m_nWidth + x] = photo.m_ppRows[y][x];
    struct Case {
        double scale;
        int count;
        uint64_t hash;
    } cases[] = {{0.8, 16, 0xa24d0e4070073bf9ull},
                 {1.0, 11, 0xbb7d0b1746885e45ull},
                 {0.5, 7, 0xff0c97ce046da065ull},
                 {0.37, 5, 0x887026d54518edc1ull}};
    for (const Case& c : cases) {
        CLineDectorOnLSD lsd;
        int count = 0;
        lsd.lsd_scale(&count, image.data(), photo.m_nWidth, photo.m_nHeight, c.scale);
        uint64_t hash = 1469598103934665603ull;
        auto fold = [&hash](const void* p, size_t n) {
            for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
        };
        for (const lineSegment& s : lsd.m_vecSegments) {
            const int ends[4] = {s.x1, s.y1, s.x2, s.y2};
            const float values[4] = {s.width, s.p, s.nfa, s.angle};
            fold(ends, sizeof ends);
            fold(values, sizeof values);
        }
        EXPECT_EQ(count, c.count) << c.scale;
        EXPECT_EQ(hash, c.hash) << c.scale;
    }
}
