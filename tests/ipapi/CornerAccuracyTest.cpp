// Corner accuracy through the C interface on rendered photos, each kind by the road a user takes
// for it: ID-card fronts and backs (video road, ID-card kind 0) and driving- and vehicle-licence pages
// (licence kind 6) on an unevenly lit desk, with perspective and turns, and invoices on a
// cluttered desk (the invoice locator).  A photo counts when each of its four corners lies within
// 1% of the card's diagonal of where the card lies.  The figures are printed per kind.
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IdCardPhoto.h"
#include "InterfaceCorners.h"
#include "InvoicePhoto.h"
#include "cardivex/image_process.h"
#include "ipapi/CornerServices.h"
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

TEST(CornerAccuracy, RenderedPhotosThroughTheInterface) {
    ipapi::ConnectCornerServices();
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
    if (!(id.made && back.made && driving.made && vehicle.made && invoice.made)) GTEST_SKIP() << "font missing";
    // The figures these seeds gave with each kind on its own road; a drop is a regression.
    EXPECT_GE(id.hits, 18);
    EXPECT_GE(back.hits, 9);
    EXPECT_GE(driving.hits, 10);
    EXPECT_GE(vehicle.hits, 10);
    EXPECT_GE(invoice.hits, 8);
    IPSetVideoStreamDetectSideLineMethod(0);
    CImageProcess::ResetShared();
    corners::ResetCornerPorts();
    border::ResetBorderJudge();
    cardkinds::ResetCloudPorts();
    libRURuzuKernal::ResetAutoCropService();
    libRURuzuKernal::SetCardLocatorService(nullptr);
}

}  // namespace
