// Corner accuracy through the C interface on rendered photos, each kind by the road a user takes
// for it: ID-card fronts and backs (video road, ID-card kind 0) and driving- and vehicle-licence
// pages (licence kind 6, also turned) on an unevenly lit desk, business cards (kind 2) and
// passport pages (kind 3) on a cluttered desk, and invoices on a cluttered desk (the invoice
// locator); every card is seen by a phone camera with the card tilted up to 20 degrees
// (CardPose.h).  A photo counts when each of its four corners lies within 1% of the card's
// diagonal of where the card lies.  The figures are printed per kind.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CardKindPhoto.h"
#include "CardPose.h"
#include "IdCardPhoto.h"
#include "InterfaceCorners.h"
#include "InvoicePhoto.h"
#include "cardivex/image_process.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "cardkinds/CloudPorts.h"
#include "corners/CornerPorts.h"
#include "crop/border/BorderJudge.h"

namespace {

struct Tally {
    int photos = 0, hits = 0, found = 0;
    bool made = true;  // false when a font is missing
};

using MakePhoto = std::function<bool(std::mt19937&, CRawImage&, double (&)[4][2])>;

// Count photos of one kind by the road the kind takes; a hit has every corner within 1% of the
// diagonal.  The figure is printed.
Tally Measure(const char* kind, int count, int road, std::mt19937& rng, const MakePhoto& make) {
    Tally t;
    for (int i = 0; i < count; ++i) {
        CRawImage photo;
        double truth[4][2];
        t.made = make(rng, photo, truth);
        if (!t.made) break;
        int c[8] = {};
        const bool found = testsupport::InterfaceCorners(photo, road, c);
        ++t.photos;
        t.found += found;
        t.hits += found && testsupport::WithinOnePercent(c, truth);
    }
    std::printf("[ corners  ] %-18s %3d/%3d within 1%% of the diagonal (%.1f%%), corners found on %d\n", kind,
                t.hits, t.photos, t.photos ? 100.0 * t.hits / t.photos : 0.0, t.found);
    return t;
}

// The photos' camera: a card facing it is an upright rectangle of the asked width and aspect about
// the asked centre; tilted by 20 degrees about its horizontal axis at a focal length of the
// frame's width, the near edge of a 600-pixel card is about 1.1-1.2 times the far one (not the
// 1.5 of corners moved independently) and the sides stay mirror images; a turn keeps the sides'
// lengths.
TEST(CornerAccuracy, CameraPoseOfTheCard) {
    testsupport::CardPose pose;
    pose.width = 600;
    pose.aspect = 1.5;
    pose.centreX = 500;
    pose.centreY = 400;
    double c[4][2];
    testsupport::PoseCorners(pose, c);
    const double upright[4][2] = {{200, 200}, {800, 200}, {200, 600}, {800, 600}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i][0], upright[i][0], 1e-9);
        EXPECT_NEAR(c[i][1], upright[i][1], 1e-9);
    }
    auto length = [&c](int a, int b) { return std::hypot(c[b][0] - c[a][0], c[b][1] - c[a][1]); };
    pose.centreX = 640;
    pose.centreY = 480;
    pose.tiltDegrees = 20;
    testsupport::PoseCorners(pose, c);
    const double nearFar = std::max(length(0, 1), length(2, 3)) / std::min(length(0, 1), length(2, 3));
    EXPECT_GT(nearFar, 1.1);
    EXPECT_LT(nearFar, 1.25);
    EXPECT_NEAR(length(0, 2), length(1, 3), 1e-9);
    EXPECT_NEAR(c[0][0] + c[1][0], 2 * 640, 1e-9);
    pose.tiltDegrees = 0;
    pose.turnDegrees = 15;
    testsupport::PoseCorners(pose, c);
    EXPECT_NEAR(length(0, 1), 600, 1e-9);
    EXPECT_NEAR(length(0, 2), 400, 1e-9);
    EXPECT_LT(c[1][1], c[0][1]);  // anticlockwise: the top-right corner rises
}

TEST(CornerAccuracy, RenderedPhotosThroughTheInterface) {
    // The shipped services behind every seam.
    corners::ResetCornerPorts();
    border::ResetBorderJudge();
    cardkinds::ResetCloudPorts();
    CImageProcess::ResetShared();
    std::mt19937 rng(7);
    auto licence = [](bool vehicle) {
        return [vehicle](std::mt19937& r, CRawImage& p, double (&t)[4][2]) {
            return testsupport::RandomLicencePhoto(r, vehicle, p, t);
        };
    };
    const Tally id = Measure("ID card front", 20, 0, rng, testsupport::RandomIdCardPhoto);
    const Tally back = Measure("ID card back", 10, 0, rng, testsupport::RandomIdCardBackPhoto);
    const Tally driving = Measure("driving licence", 10, 6, rng, licence(false));
    const Tally vehicle = Measure("vehicle licence", 10, 6, rng, licence(true));
    const Tally invoice = Measure("invoice", 10, testsupport::kInvoiceRoad, rng, testsupport::RandomInvoicePhoto);
    // The rendered kinds: the variant is the photo's number within its kind.
    auto cardKind = [](int kind, int width, int height) {
        return [kind, width, height, variant = 0u](std::mt19937& r, CRawImage& p, double (&t)[4][2]) mutable {
            const testsupport::UniformDraw uniform = [&r](double lo, double hi) {
                return std::uniform_real_distribution<double>(lo, hi)(r);
            };
            return testsupport::RandomCardKindPhoto(kind, width, height, variant++, uniform, p, t);
        };
    };
    const Tally business = Measure("business card", 10, 2, rng,
                                   cardKind(0, testsupport::kBusinessCardWidth, testsupport::kBusinessCardHeight));
    const Tally passport = Measure("passport page", 10, 3, rng,
                                   cardKind(3, testsupport::kPassportPageWidth, testsupport::kPassportPageHeight));
    if (!(id.made && back.made && driving.made && vehicle.made && invoice.made)) GTEST_SKIP() << "font missing";
    // The figures these seeds gave with each kind on its own road; a drop is a regression.  The
    // misses: one vehicle licence whose sides lean apart by more than 10 degrees (they do not
    // pair) and three business cards whose top and bottom lie less than a third of the frame's
    // height apart.
    EXPECT_GE(id.hits, 20);
    EXPECT_GE(back.hits, 10);
    EXPECT_GE(driving.hits, 10);
    EXPECT_GE(vehicle.hits, 9);
    EXPECT_GE(invoice.hits, 10);
    EXPECT_GE(business.hits, 7);
    EXPECT_GE(passport.hits, 10);
    IPSetVideoStreamDetectSideLineMethod(0);
    CImageProcess::ResetShared();
    corners::ResetCornerPorts();
    border::ResetBorderJudge();
    cardkinds::ResetCloudPorts();
    libRURuzuKernal::ResetAutoCropService();
    libRURuzuKernal::SetCardLocatorService(nullptr);
}

}  // namespace
