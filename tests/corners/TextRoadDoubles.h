// Fixtures of the text-line and text-region corner roads: a scripted orientation judge, layout
// lines and side lines made from a few numbers, and a photographed identity-card front whose
// number row, text rows and corners are known.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "CornerDoubles.h"
#include "SyntheticCard.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"

namespace textroad {

// Answers every direction question with `direct` and logs the hints it was given.
class ScriptedOrientation : public corners::OrientationPort {
public:
    int direct = 0;
    std::vector<int> hints;
    int backCalls = 0;
    int JudgeDirect(CRawImage&, int hint) override {
        hints.push_back(hint);
        return direct;
    }
    int JudgeDirectBc(CRawImage&, int hint) override {
        hints.push_back(hint);
        return direct;
    }
    int JudgeDirectExForRURuzuBack(CRawImage&, int, std::vector<tagRECT>&) override {
        ++backCalls;
        return direct;
    }
};

// The corner doubles plus the scripted orientation judge.
struct RoadScope : cornertest::PortScope {
    ScriptedOrientation orientation;
    RoadScope() { corners::SetOrientationPort(&orientation); }
};

inline tagRECT Rect(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

using cornertest::Line;

// A layout line with its rectangle and `chars` character rectangles spread along its longer side.
inline libIPLayout::TextLineInfo LayoutLine(tagRECT rect, int chars) {
    libIPLayout::TextLineInfo line;
    line.rcLine = rect;
    const int64_t w = rect.right - rect.left, h = rect.bottom - rect.top, n = std::max(chars, 1);
    for (int i = 0; i < chars; ++i) {
        if (w >= h) {
            const int64_t l = rect.left + w * i / n;
            line.vecCharRect.push_back(tagRECT{l, rect.top, l + std::max<int64_t>(w / n - 2, 1), rect.bottom});
        } else {
            const int64_t t = rect.top + h * i / n;
            line.vecCharRect.push_back(tagRECT{rect.left, t, rect.right, t + std::max<int64_t>(h / n - 2, 1)});
        }
    }
    return line;
}

// A row of n blocks w x h, `gap` apart, from (left, top).
inline std::vector<tagRECT> BlockRow(int n, int64_t left, int64_t top, int w, int h, int gap) {
    std::vector<tagRECT> row;
    for (int i = 0; i < n; ++i) row.push_back(tagRECT{left + i * (w + gap), top, left + i * (w + gap) + w, top + h});
    return row;
}

// An 856 x 540 identity-card front of light paper with black blocks (20 x 26, 8 apart): three
// text rows of eight blocks from (60, 40), a row of 26 blocks across the card at y = 280, and an
// 18-block number row (17 x 29, 4 apart) from x = 302 with its top at y = 442, where the card's
// proportions put the number row.
inline CRawImage FrontFace() {
    CRawImage card = cornertest::Grey(856, 540, 225);
    auto paint = [&card](const tagRECT& r) {
        for (int64_t y = r.top; y < r.bottom; ++y)
            for (int64_t x = r.left; x < r.right; ++x) card.m_ppRows[y][x] = 25;
    };
    for (int row = 0; row < 3; ++row)
        for (const tagRECT& r : BlockRow(8, 60, 40 + row * 80, 20, 26, 8)) paint(r);
    for (const tagRECT& r : BlockRow(26, 60, 280, 20, 26, 8)) paint(r);
    for (const tagRECT& r : BlockRow(18, 302, 442, 17, 29, 4)) paint(r);
    return card;
}

// A card of width `w` centred at (cx, cy) of a photo, its plane turned by `degrees` about its
// vertical axis (tilt about x when `aboutX`) and seen by a pin-hole camera at distance `distance`
// (in card widths): the four image corners, top-left, top-right, bottom-left, bottom-right.
inline void TiltedCorners(double cx, double cy, double w, double degrees, bool aboutX, double distance,
                          double (&corners)[4][2]) {
    const double h = w * 540.0 / 856.0, a = degrees * 3.14159265358979 / 180.0, f = distance * w;
    const double xs[4] = {-w / 2, w / 2, -w / 2, w / 2}, ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i], z = 0;
        if (aboutX) {
            z = y * std::sin(a);
            y = y * std::cos(a);
        } else {
            z = x * std::sin(a);
            x = x * std::cos(a);
        }
        corners[i][0] = cx + x * f / (f + z);
        corners[i][1] = cy + y * f / (f + z);
    }
}

// The rough rectangle around a card's corners.
inline tagRECT Around(const double (&c)[4][2]) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const auto& p : c) {
        l = std::min(l, p[0]);
        t = std::min(t, p[1]);
        r = std::max(r, p[0]);
        b = std::max(b, p[1]);
    }
    return Rect(static_cast<int64_t>(l), static_cast<int64_t>(t), static_cast<int64_t>(r), static_cast<int64_t>(b));
}

// The largest coordinate error of four found corners (1e9 when there are not four).
inline double WorstError(const std::vector<tagPOINT>& found, const double (&c)[4][2]) {
    if (found.size() != 4) return 1e9;
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst = std::max({worst, std::fabs(found[i].x - c[i][0]), std::fabs(found[i].y - c[i][1])});
    return worst;
}

struct Pose {
    double degrees;
    bool aboutX;
};

// FrontFace photographed (1000 x 800, card 600 wide, camera two card widths away) at each pose;
// road(engine, photo, corners) runs a corner road on a fresh engine.  Each pose must answer
// `status` with corners within 4 pixels; the errors are printed as the road's measure.
template <typename Road>
void ExpectPhotographedFronts(const char* name, const std::vector<Pose>& poses, int status, Road road) {
    const CRawImage card = FrontFace();
    for (const Pose& pose : poses) {
        double c[4][2];
        TiltedCorners(500, 400, 600, pose.degrees, pose.aboutX, 2.0, c);
        CRawImage photo = testsupport::WarpCardPhoto(card, 1000, 800, 8, c, 70);
        CConfirmRURuzuCorners engine;
        const int answer = road(engine, photo, c);
        std::vector<tagPOINT> found;
        engine.GetFourCorners(found);
        const double worst = WorstError(found, c);
        std::printf("%s, %+.0f degrees about %s: status %d, worst corner error %.1f px\n", name, pose.degrees,
                    pose.aboutX ? "x" : "y", answer, worst);
        EXPECT_EQ(answer, status) << pose.degrees;
        EXPECT_LE(worst, 4.0) << pose.degrees;
    }
}

}  // namespace textroad
