// Accuracy of the text-layout steps on rendered card photographs with known card rectangles:
// the corner error of the completed rectangle with all frame lines and with two sides' lines
// ignored (completed from the card's ratio).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CardOnPage.h"
#include "CropChain.h"

namespace {

// Largest distance between corresponding corners of two rectangles.
double CornerError(const tagRECT& a, const tagRECT& b) {
    const double xs[2][2] = {{double(a.left), double(b.left)}, {double(a.right), double(b.right)}};
    const double ys[2][2] = {{double(a.top), double(b.top)}, {double(a.bottom), double(b.bottom)}};
    double worst = 0;
    for (const auto& x : xs)
        for (const auto& y : ys) worst = std::max(worst, std::hypot(x[0] - x[1], y[0] - y[1]));
    return worst;
}

struct Placement {
    int kind;
    tagRECT card;
};

}  // namespace

TEST(CropAccuracy, RenderedCardsOnAPage) {
    // Five kinds at three places and sizes each (85:55 cards).
    std::vector<Placement> set;
    const tagRECT places[] = {{150, 120, 575, 395}, {300, 200, 810, 530}, {60, 60, 400, 280}};
    for (int kind = 0; kind < 5; ++kind)
        for (const tagRECT& r : places) set.push_back({kind, r});

    struct Scenario {
        const char* name;
        testsupport::CropChainOptions options;
    };
    testsupport::CropChainOptions two;
    two.dropLeft = two.dropBottom = true;
    const Scenario scenarios[] = {{"all frame lines", {}}, {"left and bottom lines ignored", two}};
    for (const Scenario& sc : scenarios) {
        std::vector<double> errors;
        for (size_t i = 0; i < set.size(); ++i) {
            testsupport::CardOnPageDesc desc;
            desc.kind = set[i].kind;
            desc.card = set[i].card;
            desc.variant = static_cast<unsigned>(i);
            desc.seed = static_cast<uint32_t>(i + 1);
            CRawImage page = testsupport::CardOnPage(desc);
            CAutoCrop crop;
            crop.m_nCropType = 1;
            const testsupport::CropChainResult r = testsupport::RunCropChain(crop, page, sc.options);
            errors.push_back(CornerError(r.card, desc.card));
            if (std::getenv("CROP_DUMP"))
                std::printf("%s kind %d: text (%ld %ld %ld %ld) card (%ld %ld %ld %ld) sides %d error %.1f\n", sc.name,
                            desc.kind, (long)r.text.left, (long)r.text.top, (long)r.text.right, (long)r.text.bottom,
                            (long)r.card.left, (long)r.card.top, (long)r.card.right, (long)r.card.bottom,
                            r.sidesFound, errors.back());
        }
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        double mean = 0;
        for (double e : errors) mean += e;
        mean /= errors.size();
        const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 10; });
        std::printf("crop accuracy, %s: %zu cards, corner error mean %.1f px, median %.1f, max %.1f, "
                    "%ld within 10 px\n",
                    sc.name, errors.size(), mean, sorted[sorted.size() / 2], sorted.back(), static_cast<long>(within));
        // With every edge visible the rectangle rests on the frame lines (found at zoom 0.3, so a
        // pixel or two off); with two edges hidden it is derived from the ratio and the text's
        // place on the card, which is only a guess for text far off the card's centre.
        if (!sc.options.dropLeft) {
            EXPECT_LE(sorted[sorted.size() / 2], 5.0);
            EXPECT_GE(within, 12);
        }
    }
}
