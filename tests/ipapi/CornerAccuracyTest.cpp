// Corner accuracy of the video-frame road through the C interface on rendered photos: ID-card
// fronts and driving- and vehicle-licence pages on an unevenly lit desk, with perspective and
// turns.  A photo counts when each of the four corners the interface draws lies within 1% of the
// card's diagonal of where the card lies.  The figures are printed per kind.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IdCardPhoto.h"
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

// Within 1% of the diagonal at every corner, the interface's corners read with IPGetDrawCorners
// after one video-frame search.
bool Hit(const CRawImage& photo, const double (&truth)[4][2], bool& found) {
    IPLoadImageData(photo.m_pBits, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount);
    int c[8];
    IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    found = IPGetDrawCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == 1;
    if (!found) return false;
    const double diagonal = std::hypot(truth[3][0] - truth[0][0], truth[3][1] - truth[0][1]);
    for (int i = 0; i < 4; ++i)
        if (std::hypot(c[2 * i] - truth[i][0], c[2 * i + 1] - truth[i][1]) > 0.01 * diagonal) return false;
    return true;
}

void Report(const char* kind, const Tally& t) {
    std::printf("[ corners  ] %-18s %3d/%3d within 1%% of the diagonal (%.1f%%), corners found on %d\n", kind,
                t.hits, t.photos, t.photos ? 100.0 * t.hits / t.photos : 0.0, t.found);
}

TEST(CornerAccuracy, RenderedPhotosThroughTheInterface) {
    ipapi::ConnectCornerServices();
    CImageProcess::ResetShared();
    IPSetVideoStreamDetectSideLineMethod(7);
    std::mt19937 rng(7);

    Tally id;
    for (int i = 0; i < 20; ++i) {
        CRawImage photo;
        double truth[4][2];
        if (!testsupport::RandomIdCardPhoto(rng, photo, truth)) GTEST_SKIP() << "font missing";
        bool found = false;
        ++id.photos;
        id.hits += Hit(photo, truth, found);
        id.found += found;
    }
    Report("ID card front", id);

    Tally licence[2];
    for (int vehicle = 0; vehicle < 2; ++vehicle)
        for (int i = 0; i < 10; ++i) {
            CRawImage photo;
            double truth[4][2];
            if (!testsupport::RandomLicencePhoto(rng, vehicle == 1, photo, truth)) GTEST_SKIP() << "font missing";
            bool found = false;
            ++licence[vehicle].photos;
            licence[vehicle].hits += Hit(photo, truth, found);
            licence[vehicle].found += found;
        }
    Report("driving licence", licence[0]);
    Report("vehicle licence", licence[1]);
    // The figures these seeds gave when the roads were connected; a drop is a regression.
    EXPECT_GE(id.hits, 18);
    EXPECT_GE(licence[0].hits, 10);
    EXPECT_GE(licence[1].hits, 10);
    IPSetVideoStreamDetectSideLineMethod(0);
    CImageProcess::ResetShared();
    corners::ResetCornerPorts();
    border::ResetBorderJudge();
    cardkinds::ResetCloudPorts();
    libRURuzuKernal::ResetAutoCropService();
    libRURuzuKernal::SetCardLocatorService(nullptr);
}

}  // namespace
