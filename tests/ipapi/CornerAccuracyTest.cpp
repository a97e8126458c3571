// Corner accuracy through the C interface on rendered photos, each kind by the road a user takes
// for it: ID-card fronts and backs (video road, ID-card kind 0) and driving- and vehicle-licence pages
// (licence kind 6) on an unevenly lit desk, with perspective and turns, and invoices on a
// cluttered desk (the invoice locator).  A photo counts when each of its four corners lies within
// 1% of the card's diagonal of where the card lies.  The figures are printed per kind.
#include <cmath>
#include <cstdio>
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
};

// Within 1% of the diagonal at every corner, by the road the kind takes.
bool Hit(const CRawImage& photo, int road, const double (&truth)[4][2], bool& found) {
    int c[8] = {};
    found = testsupport::InterfaceCorners(photo, road, c);
    return found && testsupport::WithinOnePercent(c, truth);
}

void Report(const char* kind, const Tally& t) {
    std::printf("[ corners  ] %-18s %3d/%3d within 1%% of the diagonal (%.1f%%), corners found on %d\n", kind,
                t.hits, t.photos, t.photos ? 100.0 * t.hits / t.photos : 0.0, t.found);
}

TEST(CornerAccuracy, RenderedPhotosThroughTheInterface) {
    ipapi::ConnectCornerServices();
    CImageProcess::ResetShared();
    std::mt19937 rng(7);

    Tally id;
    for (int i = 0; i < 20; ++i) {
        CRawImage photo;
        double truth[4][2];
        if (!testsupport::RandomIdCardPhoto(rng, photo, truth)) GTEST_SKIP() << "font missing";
        bool found = false;
        ++id.photos;
        id.hits += Hit(photo, 0, truth, found);
        id.found += found;
    }
    Report("ID card front", id);

    Tally back;
    for (int i = 0; i < 10; ++i) {
        CRawImage photo;
        double truth[4][2];
        if (!testsupport::RandomIdCardBackPhoto(rng, photo, truth)) GTEST_SKIP() << "font missing";
        bool found = false;
        ++back.photos;
        back.hits += Hit(photo, 0, truth, found);
        back.found += found;
    }
    Report("ID card back", back);

    Tally licence[2];
    for (int vehicle = 0; vehicle < 2; ++vehicle)
        for (int i = 0; i < 10; ++i) {
            CRawImage photo;
            double truth[4][2];
            if (!testsupport::RandomLicencePhoto(rng, vehicle == 1, photo, truth)) GTEST_SKIP() << "font missing";
            bool found = false;
            ++licence[vehicle].photos;
            licence[vehicle].hits += Hit(photo, 6, truth, found);
            licence[vehicle].found += found;
        }
    Report("driving licence", licence[0]);
    Report("vehicle licence", licence[1]);

    Tally invoice;
    for (int i = 0; i < 10; ++i) {
        CRawImage photo;
        double truth[4][2];
        if (!testsupport::RandomInvoicePhoto(rng, photo, truth)) GTEST_SKIP() << "font missing";
        bool found = false;
        ++invoice.photos;
        invoice.hits += Hit(photo, testsupport::kInvoiceRoad, truth, found);
        invoice.found += found;
    }
    Report("invoice", invoice);
    // The figures these seeds gave with each kind on its own road; a drop is a regression.
    EXPECT_GE(id.hits, 18);
    EXPECT_GE(back.hits, 9);
    EXPECT_GE(licence[0].hits, 10);
    EXPECT_GE(licence[1].hits, 10);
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
