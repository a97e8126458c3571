// Hough and connected-list line detection.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "detect/lines/LineDetect.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// White 8-bit image with black straight lines: y = 40 (x 10..189), x = 150 (y 5..154) and the
// diagonal x + y = 120.
CRawImage Lines() {
    return testsupport::MakeImage(200, 160, 8, [](int x, int y, int) {
        const bool black = (y == 40 && x >= 10 && x < 190) || (x == 150 && y >= 5 && y < 155) || (x + y == 120);
        return black ? 0 : 255;
    });
}

TEST(LineDetect, HoughFindsTheDrawnLines) {
    const CRawImage img = Lines();
    std::vector<CLinePolar> polar;
    CLineDetect().HoughLine(img, 1.0f, 3.14159265f / 180, 60, 0.0f, 3.14159265f, polar);
    ASSERT_GE(polar.size(), 3u);
    for (size_t i = 1; i < polar.size(); ++i) EXPECT_GE(polar[i - 1].votes, polar[i].votes);
    // Strongest: the horizontal line (180 votes at 90 degrees, rho 40).
    EXPECT_EQ(polar[0].votes, 180);
    EXPECT_NEAR(polar[0].rho, 40, 0.01);
    EXPECT_NEAR(polar[0].angle, 3.14159265 / 2, 1e-5);

    CLineDetect::Lines hor, ver;
    CLineDetect().GetLineResult(img, {polar[0]}, hor, ver);
    ASSERT_EQ(hor.size(), 1u);
    EXPECT_EQ(hor[0].x1, 0);
    EXPECT_EQ(hor[0].y1, 40);
    EXPECT_EQ(hor[0].x2, 199);
    EXPECT_EQ(hor[0].y2, 40);
    EXPECT_NEAR(hor[0].angle, 0, 1e-6);
    // The diagonal meets the left border at (0, 120) and the top border at (120, 0).
    const CLinePolar diagonal{120.0f / std::sqrt(2.0f), 3.14159265f / 4, 0};
    hor.clear();
    CLineDetect().GetLineResult(img, {diagonal}, hor, ver);
    ASSERT_EQ(hor.size(), 1u);  // pi/4 in single precision lies just above pi/4
    EXPECT_EQ(hor[0].x1, 0);
    EXPECT_EQ(hor[0].y1, 120);
    EXPECT_EQ(hor[0].x2, 120);
    EXPECT_EQ(hor[0].y2, 0);
}

#ifdef CARDIVEX_HAVE_OPENCV
TEST(LineDetect, HoughAgreesWithOpenCv) {
    const CRawImage img = Lines();  // 200 wide: bytes per row equal the width, as OpenCV counts
    std::vector<CLinePolar> polar;
    CLineDetect().HoughLine(img, 1.0f, static_cast<float>(CV_PI / 180), 40, 0.0f, static_cast<float>(CV_PI), polar);
    cv::Mat inverted(img.m_nHeight, img.m_nWidth, CV_8UC1);
    for (int y = 0; y < img.m_nHeight; ++y)
        for (int x = 0; x < img.m_nWidth; ++x) inverted.at<unsigned char>(y, x) = 255 - img.m_ppRows[y][x];
    std::vector<cv::Vec3f> want;
    cv::HoughLines(inverted, want, 1, CV_PI / 180, 40);
    // OpenCV keeps negative rho; this detector turns it positive and the normal by -pi.  Peaks
    // whose votes used negative rounding can differ by the rounding rule, so the lines of
    // positive rho are compared, both ways.
    int compared = 0;
    for (const cv::Vec3f& w : want) {
        if (w[0] <= 0) continue;
        ++compared;
        bool found = false;
        for (const CLinePolar& p : polar)
            found |= std::fabs(p.rho - w[0]) <= 0.5 && std::fabs(p.angle - w[1]) < 1e-4 && p.votes == static_cast<int>(w[2]);
        EXPECT_TRUE(found) << "rho " << w[0] << " theta " << w[1] << " votes " << w[2];
    }
    for (const CLinePolar& p : polar) {
        if (p.angle < 0) continue;
        bool found = false;
        for (const cv::Vec3f& w : want) found |= std::fabs(p.rho - w[0]) <= 0.5 && std::fabs(p.angle - w[1]) < 1e-4;
        EXPECT_TRUE(found) << "rho " << p.rho << " theta " << p.angle;
    }
    EXPECT_GE(compared, 3);
}
#endif

TEST(LineDetect, CrossPoints) {
    EXPECT_EQ(CLineDetect::GetCrossPoint({0, 0}, {10, 0}, {0, 5}, {10, 5}).x, -1);
    EXPECT_EQ(CLineDetect::GetCrossPoint({0, 0}, {10, 0}, {0, 5}, {10, 5}).y, -1);
    const tagPOINT p = CLineDetect::GetCrossPoint({0, 0}, {10, 10}, {0, 10}, {10, 0});
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 5);
    const tagPOINT q = CLineDetect::GetCrossPoint({7, 0}, {7, 50}, {0, 3}, {20, 3});
    EXPECT_EQ(q.x, 7);
    EXPECT_EQ(q.y, 3);
}

// A ruled sheet: black bars two pixels thick on white.  Horizontal bars at y 150 (x 30..229), 40
// (x 20..199) and 100 (x 20..99, too short); vertical bars at x 220 (y 30..169), 60 (y 20..179)
// and 140 (y 60..139, too short).
CRawImage RuledSheet(int bits) {
    const auto black = [](int x, int y) {
        const auto bar = [](int v, int at) { return v == at || v == at + 1; };
        return (bar(y, 150) && x >= 30 && x < 230) || (bar(y, 40) && x >= 20 && x < 200) ||
               (bar(y, 100) && x >= 20 && x < 100) || (bar(x, 220) && y >= 30 && y < 170) ||
               (bar(x, 60) && y >= 20 && y < 180) || (bar(x, 140) && y >= 60 && y < 140);
    };
    return testsupport::MakeImage(260, 200, bits, [&](int x, int y, int) {
        if (bits == 1) return black(x, y) ? 1 : 0;
        return black(x, y) ? 0 : 255;
    });
}

TEST(LineDetect, ConnectedListsKeepLongLinesSorted) {
    for (int bits : {8, 24, 1}) {
        SCOPED_TRACE(bits);
        const CRawImage sheet = RuledSheet(bits);
        CLineDetect::Lines hor, ver;
        ASSERT_EQ(CLineDetect().DetectLine(sheet, true, hor, true, ver, 1, 120, 120), 0);
        // Longer than 120, sorted by y1 (horizontal) and x1 (vertical), each bar end to end.
        const auto ends = [](const CLineInfo& l) { return std::vector<int64_t>{l.x1, l.y1, l.x2, l.y2}; };
        ASSERT_EQ(hor.size(), 2u);
        EXPECT_EQ(ends(hor[0]), (std::vector<int64_t>{20, 40, 199, 40}));
        EXPECT_EQ(ends(hor[1]), (std::vector<int64_t>{30, 150, 229, 150}));
        ASSERT_EQ(ver.size(), 2u);
        EXPECT_EQ(ends(ver[0]), (std::vector<int64_t>{60, 20, 60, 179}));
        EXPECT_EQ(ends(ver[1]), (std::vector<int64_t>{220, 30, 220, 169}));
        for (const CLineInfo& l : hor) EXPECT_NEAR(l.angle, 0.0, 1e-6);
        for (const CLineInfo& l : ver) EXPECT_NEAR(std::fabs(l.angle), 1.5708, 1e-3);
    }
    // Only the orientation asked for; a shorter limit lets the short bars in.
    const CRawImage sheet = RuledSheet(8);
    CLineDetect::Lines hor, ver;
    ASSERT_EQ(CLineDetect().DetectLine(sheet, false, hor, true, ver, 1, 60, 60), 0);
    EXPECT_TRUE(hor.empty());
    ASSERT_EQ(ver.size(), 3u);
    EXPECT_NEAR(static_cast<double>(ver[1].x1), 140, 2);
    // An image without pixels finds nothing.
    hor.push_back(CLineInfo{});
    EXPECT_EQ(CLineDetect().DetectLine(CRawImage(), true, hor, true, ver, 1, 80, 80), 1);
    EXPECT_TRUE(hor.empty() && ver.empty());
}

TEST(LineDetect, HoughPathOnAFramedImage) {
    // A black frame on white: its four sides, clipped to the image, sorted.
    const CRawImage img = testsupport::MakeImage(240, 180, 8, [](int x, int y, int) {
        const bool inside = x >= 30 && x < 210 && y >= 25 && y < 155;
        const bool ring = inside && (x < 33 || x >= 207 || y < 28 || y >= 152);
        return ring ? 0 : 255;
    });
    CLineDetect::Lines hor, ver;
    ASSERT_EQ(CLineDetect().DetectLine(img, true, hor, true, ver, 0, 150, 120), 0);
    ASSERT_GE(hor.size(), 2u);
    ASSERT_GE(ver.size(), 2u);
    for (size_t i = 1; i < hor.size(); ++i) EXPECT_LE(hor[i - 1].y1, hor[i].y1);
    for (size_t i = 1; i < ver.size(); ++i) EXPECT_LE(ver[i - 1].x1, ver[i].x1);
    // A 3-pixel side gives a few neighbouring peaks (the band and its slight tilts); every line
    // lies along one of the sides, and each side has one.
    const auto along = [](int64_t a, int64_t b, int near, int far) {
        return (std::llabs(a - near) <= 3 && std::llabs(b - near) <= 3) || (std::llabs(a - far) <= 3 && std::llabs(b - far) <= 3);
    };
    for (const CLineInfo& l : hor) EXPECT_TRUE(along(l.y1, l.y2, 26, 153)) << l.y1 << " " << l.y2;
    for (const CLineInfo& l : ver) EXPECT_TRUE(along(l.x1, l.x2, 31, 208)) << l.x1 << " " << l.x2;
    EXPECT_LT(hor.front().y1, 90);
    EXPECT_GT(hor.back().y1, 90);
    EXPECT_LT(ver.front().x1, 120);
    EXPECT_GT(ver.back().x1, 120);
    for (const CLineInfo& l : hor) EXPECT_TRUE(l.x1 == 0 && l.x2 == 239);

    CLineDetect::Lines strongest;
    EXPECT_TRUE(CLineDetect().DetectMaxlenLine(img, tagRECT{100, 50, 0, 0}, -10, 10, 120, strongest, 2));
    ASSERT_EQ(strongest.size(), 2u);
    for (const CLineInfo& l : strongest) EXPECT_EQ(l.y1, l.y2);  // horizontal, moved by (100, 50)
    EXPECT_NEAR(static_cast<double>(strongest[0].y1), 50 + 26, 3);
    EXPECT_FALSE(CLineDetect().DetectMaxlenLine(img, tagRECT{}, 10, -10, 120, strongest, 2));
}

TEST(LineDetect, DrawingStaysInsideTheImage) {
    CRawImage colour = testsupport::MakeImage(40, 30, 24, [](int, int, int) { return 0; });
    EXPECT_EQ(CLineDetect::DrawSegment(colour, {-5, 10}, {-5, 100}, 0xFFFFFF), 0);   // column outside
    EXPECT_EQ(CLineDetect::DrawSegment(colour, {0, 50}, {100, 50}, 0xFFFFFF), 0);    // row outside
    EXPECT_EQ(CLineDetect::DrawLine(colour, {0, -3}, {100, 45}, true, 0xFFFFFF), 0);  // both rows outside
    EXPECT_EQ(CLineDetect::DrawSegment(colour, {0, 5}, {100, 5}, 0x0000FF), 0);
    EXPECT_EQ(colour.m_ppRows[5][2], 255);  // bits 0-7 of the colour go to the third byte
    EXPECT_EQ(colour.m_ppRows[5][0], 0);
    EXPECT_EQ(colour.m_ppRows[5][3 * 38 + 2], 255);
    EXPECT_EQ(colour.m_ppRows[5][3 * 39 + 2], 0);  // up to but excluding width - 1
    EXPECT_EQ(CLineDetect::DrawLine(colour, {-4, 2}, {7, 200}, false, 0xFFFFFF), 0);
    EXPECT_EQ(colour.m_ppRows[29][21], 255);  // column 7 on the last row
    CRawImage grey = testsupport::MakeImage(40, 30, 8, [](int, int, int) { return 0; });
    EXPECT_EQ(CLineDetect::DrawSegment(grey, {0, 5}, {30, 5}, 0xFFFFFF), 1);
    EXPECT_EQ(CLineDetect::DrawLine(grey, {0, 5}, {30, 6}, true, 0xFFFFFF), 1);
    EXPECT_EQ(grey.m_ppRows[5][3], 0);
}

}  // namespace
