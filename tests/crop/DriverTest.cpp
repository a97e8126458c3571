// The per-kind drivers end to end on rendered photographs: an ID card on a desk (slight
// perspective, uneven light), upright and upside down, two cards on one page, the licence
// drivers' identical outputs, and empty or odd inputs for every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CropFixtures.h"
#include "IdCardPhoto.h"
#include "crop/AutoCrop.h"

namespace {

// Largest distance between corresponding corners of two rectangles.
double CornerError(const tagRECT& a, const tagRECT& b) {
    return std::max({std::hypot(double(a.left - b.left), double(a.top - b.top)),
                     std::hypot(double(a.right - b.right), double(a.top - b.top)),
                     std::hypot(double(a.left - b.left), double(a.bottom - b.bottom)),
                     std::hypot(double(a.right - b.right), double(a.bottom - b.bottom))});
}

void Print(const char* what, const CAutoCrop& crop) {
    for (size_t i = 0; i < crop.m_vecCropRect.size(); ++i) {
        const tagRECT& r = crop.m_vecCropRect[i];
        std::printf("%s: card %zu (%ld %ld %ld %ld) direction %d angle %.3f\n", what, i, (long)r.left, (long)r.top,
                    (long)r.right, (long)r.bottom, crop.m_vecDirect[i], crop.m_vecAngle[i]);
    }
}

}  // namespace

TEST(CropDrivers, SingleIdCardPhoto) {
    struct Case {
        const char* what;
        bool upsideDown;
        int direct;
    };
    for (const Case& c : {Case{"upright", false, 1}, Case{"upside down", true, 3}}) {
        testsupport::IdCardPhotoDesc desc;
        desc.upsideDown = c.upsideDown;
        CRawImage photo;
        double corners[4][2];
        if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
        CAutoCrop crop;
        EXPECT_TRUE(crop.AutoCrop(photo, 0));
        Print(c.what, crop);
        ASSERT_EQ(crop.m_vecCropRect.size(), 1u) << c.what;
        EXPECT_LE(CornerError(crop.m_vecCropRect[0], desc.card), 10.0) << c.what;
        EXPECT_EQ(crop.m_vecDirect[0], c.direct) << c.what;
        EXPECT_FALSE(crop.m_vecIDNumber.empty());
        EXPECT_FALSE(crop.m_bCardBack);  // one card with its number line: no back search
    }
}

TEST(CropDrivers, DimPhotoFallsBackToTheSauvolaPass) {
    // An underexposed photo of a card on a desk as light as the card, every level squeezed into
    // 40 .. 80: no block of the block binarisation has contrast, so the first pass sees the whole
    // photo as ink, finds no text, and its whole-photo rectangle (ratio 1.2) is dropped.  The
    // second pass's Sauvola binarisation still separates the print, and the number line places
    // the card.
    testsupport::IdCardPhotoDesc desc;
    desc.surface = 208;
    desc.pageHeight = 860;
    CRawImage photo;
    double corners[4][2];
    if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
    for (int y = 0; y < photo.m_nHeight; ++y)
        for (int x = 0; x < photo.m_nWidth; ++x)
            photo.m_ppRows[y][x] = static_cast<unsigned char>(40 + photo.m_ppRows[y][x] * 40 / 255);

    // What each pass's direction judge sees: no number line in the first, the number line in the
    // second.  So a number line after AutoCrop shows that the second pass ran.
    for (int method : {6, 8}) {
        CRawImage binary;
        photo.GrayToBinary(&binary, method);
        CAutoCrop judge;
        judge.m_nCropType = 0;
        judge.m_nWidth = binary.m_nWidth;
        judge.m_nHeight = binary.m_nHeight;
        CAutoCrop::Rects rects;
        judge.JudgeTextDirection_RURuzu(binary, rects, judge.m_bHorizontal, false);
        EXPECT_EQ(judge.m_vecIDNumber.empty(), method == 6) << "method " << method;
    }

    CAutoCrop crop;
    EXPECT_TRUE(crop.AutoCrop(photo, 0));
    Print("dim", crop);
    ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
    EXPECT_EQ(crop.m_vecDirect[0], 1);
    ASSERT_FALSE(crop.m_vecIDNumber.empty());
    // Without card edges the card is the number line's estimate: it holds the number line and
    // mostly overlaps the card.
    const tagRECT& r = crop.m_vecCropRect[0];
    const tagRECT& n = crop.m_vecIDNumber[0];
    EXPECT_TRUE(r.left <= n.left && n.right <= r.right && r.top <= n.top && n.bottom <= r.bottom);
    const tagRECT& c = desc.card;
    const double common = double(std::max<int64_t>(0, std::min(r.right, c.right) - std::max(r.left, c.left))) *
                          double(std::max<int64_t>(0, std::min(r.bottom, c.bottom) - std::max(r.top, c.top)));
    const double both = double(r.right - r.left) * double(r.bottom - r.top) +
                        double(c.right - c.left) * double(c.bottom - c.top) - common;
    EXPECT_GT(common / both, 0.7);
}

TEST(CropDrivers, TwoStackedIdCards) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageHeight = 1100;
    desc.card = {200, 60, 740, 409};
    const tagRECT second{200, 600, 740, 949};
    CRawImage photo;
    if (!testsupport::TwoIdCardPhoto(desc, second, photo)) GTEST_SKIP() << "DejaVu Sans is not installed";
    CAutoCrop crop;
    EXPECT_TRUE(crop.AutoCrop(photo, 0));
    Print("two stacked", crop);
    EXPECT_EQ(crop.m_vecCropRect.size(), 2u);
}

TEST(CropDrivers, DrivingAndVehicleLicenceAgree) {
    testsupport::IdCardPhotoDesc desc;
    CRawImage photo;
    double corners[4][2];
    if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
    CAutoCrop driving, vehicle;
    const bool a = driving.AutoCrop(photo, 3), b = vehicle.AutoCrop(photo, 4);
    Print("driving licence", driving);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a);
    ASSERT_EQ(driving.m_vecCropRect.size(), vehicle.m_vecCropRect.size());
    for (size_t i = 0; i < driving.m_vecCropRect.size(); ++i)
        EXPECT_TRUE(croptest::SameRect(driving.m_vecCropRect[i], vehicle.m_vecCropRect[i]));
    EXPECT_EQ(driving.m_vecDirect, vehicle.m_vecDirect);
    EXPECT_EQ(driving.m_vecAngle, vehicle.m_vecAngle);
}

TEST(CropDrivers, EveryKindOnEmptyAndTinyImages) {
    CRawImage empty, tiny1, tiny24;
    tiny1.Init(3, 2, 1, 300);
    tiny24.Init(5, 4, 24, 300);
    for (CRawImage* image : {&empty, &tiny1, &tiny24}) {
        for (int kind = -1; kind <= 7; ++kind) {
            CAutoCrop crop;
            crop.AutoCrop(*image, kind);
            EXPECT_EQ(crop.m_vecCropRect.size(), crop.m_vecDirect.size());
            EXPECT_EQ(crop.m_vecCropRect.size(), crop.m_vecAngle.size());
            crop.AutoPhotoCrop(*image, kind);
            EXPECT_EQ(crop.m_vecCropRect.size(), crop.m_vecAngle.size());
        }
    }
}

namespace {

struct Placement {
    tagRECT card;
    int skew;
    bool upsideDown;
};

const Placement kPhotoSet[] = {
        {{200, 150, 740, 499}, 6, false}, {{200, 150, 740, 499}, 6, true},  {{100, 100, 700, 488}, 10, false},
        {{300, 300, 840, 649}, 0, true},  {{150, 200, 620, 504}, 4, false}, {{380, 120, 960, 495}, 8, true},
        {{60, 380, 600, 729}, 12, false}, {{250, 250, 790, 599}, 3, true},
};

testsupport::IdCardPhotoDesc SpecOf(const Placement& p) {
    testsupport::IdCardPhotoDesc desc;
    desc.card = p.card;
    desc.skew = p.skew;
    desc.upsideDown = p.upsideDown;
    return desc;
}

}  // namespace

// Corner accuracy and direction of the ID-card driver over a rendered set: places, sizes,
// perspective and half turns.
TEST(CropDrivers, IdCardAccuracyOnARenderedSet) {
    std::vector<double> errors;
    int directionRight = 0;
    for (const Placement& p : kPhotoSet) {
        const testsupport::IdCardPhotoDesc desc = SpecOf(p);
        CRawImage photo;
        double corners[4][2];
        if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
        CAutoCrop crop;
        crop.AutoCrop(photo, 0);
        if (crop.m_vecCropRect.size() != 1) {
            errors.push_back(1e9);
            continue;
        }
        errors.push_back(CornerError(crop.m_vecCropRect[0], desc.card));
        directionRight += crop.m_vecDirect[0] == (p.upsideDown ? 3 : 1);
    }
    std::vector<double> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 10; });
    std::printf("ID-card driver accuracy: %zu photos, corner error median %.1f px, max %.1f, %ld within 10 px, "
                "%d directions right\n",
                errors.size(), sorted[sorted.size() / 2], sorted.back(), static_cast<long>(within), directionRight);
    EXPECT_LE(sorted[sorted.size() / 2], 10.0);
    EXPECT_GE(within, 6);
    EXPECT_GE(directionRight, 7);
}

// The same photographs through the other drivers: how many give one card, and its corner error.
// A measurement (printed), not a requirement: the card is an ID card, not of these kinds.
TEST(CropDrivers, OtherKindsOnTheRenderedSet) {
    struct Kind {
        const char* name;
        bool photo;
        int kind;
    };
    const Kind kinds[] = {{"Taiwan ID", false, 1},   {"health card", false, 2}, {"driving licence", false, 3},
                          {"passport", false, 5},    {"organisation", false, 6}, {"business card", true, 0}};
    for (const Kind& k : kinds) {
        std::vector<double> errors;
        int one = 0;
        for (const Placement& p : kPhotoSet) {
            const testsupport::IdCardPhotoDesc desc = SpecOf(p);
            CRawImage photo;
            double corners[4][2];
            if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
            CAutoCrop crop;
            if (k.photo)
                crop.AutoPhotoCrop(photo, k.kind);
            else
                crop.AutoCrop(photo, k.kind);
            ASSERT_EQ(crop.m_vecCropRect.size(), crop.m_vecDirect.size());
            ASSERT_EQ(crop.m_vecCropRect.size(), crop.m_vecAngle.size());
            if (crop.m_vecCropRect.size() != 1) continue;
            ++one;
            errors.push_back(CornerError(crop.m_vecCropRect[0], desc.card));
        }
        std::sort(errors.begin(), errors.end());
        const auto within = std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 10; });
        std::printf("%s driver on %zu ID photos: %d give one card, corner error median %.1f px, %ld within 10 px\n",
                    k.name, std::size(kPhotoSet), one, errors.empty() ? -1.0 : errors[errors.size() / 2],
                    static_cast<long>(within));
    }
}
