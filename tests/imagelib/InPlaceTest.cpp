// The in-place form of the processors that write a new image from their source alone: Process()
// must leave the image exactly as running the processor from a copy of it back into it would
// (pixels, padding, geometry, resolution, path, light type), its pixels those ProcessTo writes
// into another image, and the image untouched where nothing is written.
#include <cmath>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ImageOpsFixtures.h"
#include "TestSupport.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/Flip.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/filter/GammaCorrection.h"
#include "imagelib/filter/MedianFilter.h"
#include "imagelib/geometry/RotateProcessor.h"
#include "imagelib/geometry/Rotator.h"

namespace {

using testsupport::OpsSample;
using testsupport::Yuy2Frame;

using MakeProcessor = std::function<std::unique_ptr<CImageProcessor>(CRawImage*)>;

// A processor of class Processor on the image, given its settings by configure.
template <typename Processor, typename Configure>
MakeProcessor Made(Configure configure) {
    // Captures configure by value, so the returned function outlives this call and can set up a
    // new processor each time. The test calls it up to three times per case. The image is only
    // pointed to and must outlive the processor.
    return [=](CRawImage* image) {
        auto p = std::make_unique<Processor>(image);
        configure(*p);
        // The caller deletes the processor through CImageProcessor, so that base needs a virtual
        // destructor.
        return std::unique_ptr<CImageProcessor>(std::move(p));
    };
}

template <typename Processor>
MakeProcessor Plain() {
    // For processors that need no settings: the empty configure leaves them as constructed.
    return Made<Processor>([](Processor&) {});
}

// Options 1, 2 and 3 select the fixed turns in the table below; with option 0 the angle decides,
// and an angle of 0 then writes nothing.
MakeProcessor Rotator(unsigned long option, double angle) {
    return Made<CRotator>([=](CRotator& p) {
        p.SetOption(option);
        p.SetAngle(angle);
    });
}

// The background is 1 in all cases. Interpolation defaults to 1, and the binary case passes 0
// instead.
MakeProcessor RotateEx(unsigned long option, double angle, int keepSize, int interpolation = 1) {
    return Made<CRotateProcessor>([=](CRotateProcessor& p) {
        p.SetOption(option);
        p.SetAngle(angle);
        p.SetKeepOriginalSize(keepSize);
        p.SetInterpolationMethod(interpolation);
        p.SetBackGroundColor(1);
    });
}

// An unknown method is not a refusal: 99 still writes a destination, all white.
MakeProcessor Binarise(int method) {
    return Made<CGrayToBinary>([=](CGrayToBinary& p) { p.SetMethod(method); });
}

// Zero strips also leave a white destination, although ProcessTo answers 0 for them.
MakeProcessor BinariseBlock(int strips, int method) {
    return Made<CGrayToBinaryBlock>([=](CGrayToBinaryBlock& p) { p.SetParam(strips, method); });
}

MakeProcessor Gamma(float gamma) {
    return Made<CGammaCorrection>([=](CGammaCorrection& p) { p.SetGamma(gamma); });
}

CRawImage Sample(int bitCount) {
    // Depth 16 is a YUY2 camera frame whose bytes follow from their index, for example 37 * 7 %
    // 256 = 3.
    if (bitCount == 16) return Yuy2Frame(10, 6, [](size_t i) { return static_cast<int>(i * 7 % 256); });
    return OpsSample(bitCount);
}

// The image as a caller holds it: a path, a light type and a resolution of its own.
CRawImage Held(int bitCount) {
    CRawImage image = Sample(bitCount);
    std::wcscpy(image.m_szPath, L"card.png");
    // The two resolutions differ, so an in-place run that swaps them or copies one over the other
    // is noticed.
    image.m_nXDpi = 200;
    image.m_nYDpi = 150;
    image.m_nLightType = 3;
    image.m_bResolutionFromFile = 1;
    return image;
}

// Compares geometry and whole stored rows, padding included, but not resolution, path or light
// type; ExpectSameImage adds those.
bool SameBlock(const CRawImage& a, const CRawImage& b) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight || a.m_nBitCount != b.m_nBitCount ||
        a.m_nRowBytes != b.m_nRowBytes || a.IsEmpty() != b.IsEmpty()) {
        return false;
    }
    // Stops at once for an empty image, whose rows must not be read even if its height is not
    // zero.
    for (int y = 0; y < a.m_nHeight && !a.IsEmpty(); ++y) {
        if (std::memcmp(a.m_ppRows[y], b.m_ppRows[y], static_cast<size_t>(a.m_nRowBytes)) != 0) return false;
    }
    return true;
}

void ExpectSameImage(const CRawImage& got, const CRawImage& want, const std::string& what) {
    EXPECT_TRUE(SameBlock(got, want)) << what;
    EXPECT_EQ(got.m_nXDpi, want.m_nXDpi) << what;
    EXPECT_EQ(got.m_nYDpi, want.m_nYDpi) << what;
    EXPECT_EQ(got.m_nImageType, want.m_nImageType) << what;
    EXPECT_EQ(got.m_nLightType, want.m_nLightType) << what;
    EXPECT_EQ(got.m_bResolutionFromFile, want.m_bResolutionFromFile) << what;
    EXPECT_EQ(std::wcscmp(got.m_szPath, want.m_szPath), 0) << what;
}

struct InPlaceCase {
    const char* name;
    int bitCount;
    MakeProcessor make;
    // Concerns the destination, not the result: white output counts as written. Where it is false,
    // Process must leave the image as it was.
    bool writes;  // whether ProcessTo writes a destination for this source
};

}  // namespace

TEST(InPlace, EndsAsTheRunFromACopyAndAsProcessToIntoAnotherImage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const InPlaceCase cases[] = {
        {"quarter turn, grey", 8, Rotator(1, 0.0), true},
        {"half turn, colour", 24, Rotator(2, 0.0), true},
        {"anticlockwise, binary", 1, Rotator(3, 0.0), true},
        {"nothing to turn", 8, Rotator(0, 0.0), false},
        {"turn by an angle, grey", 8, Rotator(0, 0.1), true},
        {"angle too small to grow the canvas", 8, Rotator(0, 0.0005), true},
        {"turn by an angle, binary", 1, Rotator(0, -0.1), true},
        {"turn by an angle, colour", 24, Rotator(0, 0.1), true},
        {"no angle to turn by", 8, Rotator(0, nan), false},
        {"camera frame", 16, Rotator(0, 0.1), false},
        {"turn keeping the size, grey", 8, RotateEx(0, 0.3, 1), true},
        {"turn growing the canvas, colour", 24, RotateEx(0, -0.3, 0), true},
        {"turn keeping the size, binary", 1, RotateEx(0, 0.2, 1, 0), true},
        {"quarter turn through the general rotator", 24, RotateEx(1, 0.0, 0), true},
        {"nothing to turn, general rotator", 24, RotateEx(0, 0.0, 1), false},
        {"camera frame, general rotator", 16, RotateEx(0, 0.3, 1), false},
        {"Otsu", 8, Binarise(7), true},
        {"block contrast", 8, Binarise(6), true},
        {"unknown method: white", 8, Binarise(99), true},
        {"colour is not binarised", 24, Binarise(7), false},
        {"strips", 8, BinariseBlock(3, 7), true},
        {"no strip: white", 8, BinariseBlock(0, 7), true},
        {"binary is not binarised in strips", 1, BinariseBlock(2, 7), false},
        {"mirror, binary", 1, Plain<CFlipHorizon>(), true},
        {"mirror, colour", 24, Plain<CFlipHorizon>(), true},
        {"upside down, grey", 8, Plain<CFlipVert>(), true},
        {"camera frame is not mirrored", 16, Plain<CFlipVert>(), false},
        {"median, grey", 8, Plain<CMedianFilter>(), true},
        {"median, colour", 24, Plain<CMedianFilter>(), true},
        {"median of a binary image", 1, Plain<CMedianFilter>(), false},
        {"gamma, grey", 8, Gamma(0.5f), true},
        {"gamma, colour", 24, Gamma(2.0f), true},
        {"gamma of a binary image", 1, Gamma(0.5f), false},
        {"gamma of a camera frame", 16, Gamma(0.5f), false},
        {"grey from colour", 24, Made<CTrueColorToGray>([](CTrueColorToGray& p) { p.SetFilter(0); }), true},
        {"grey from binary", 1, Plain<CBinToGray>(), true},
        {"colour from grey", 8, Plain<CGrayToTrueColor>(), true},
        {"crop, colour", 24, Made<CCropper>([](CCropper& p) { p.SetRect(tagRECT{2, 1, 7, 4}); }), true},
        {"crop, binary", 1, Made<CCropper>([](CCropper& p) { p.SetRect(tagRECT{3, 0, 11, 5}); }), true},
    };
    for (const InPlaceCase& c : cases) {
        const CRawImage before = Held(c.bitCount);

        // ProcessTo into another image.
        // A copy does not carry whether the resolution came from a file: each image is made anew.
        CRawImage source = Held(c.bitCount), other;
        // The result is ignored on purpose, since zero strips give 0 and still write. Whether the
        // destination is empty decides instead.
        c.make(&source)->ProcessTo(&other);
        ASSERT_EQ(!other.IsEmpty(), c.writes) << c.name;
        EXPECT_TRUE(SameBlock(source, before)) << c.name << ": the source is only read";

        CRawImage image = Held(c.bitCount);
        // Process answers 1 even where nothing is written, so the result says nothing about a
        // change.
        EXPECT_EQ(c.make(&image)->Process(), 1) << c.name;
        if (!c.writes) {
            // Compares every field and not just the pixels, because a run that writes nothing must
            // not touch the resolution or the path either.
            ExpectSameImage(image, before, std::string(c.name) + ": left as it was");
            continue;
        }
        // Only the block is compared: other began as an empty image without the path, light type
        // and resolution that image holds.
        EXPECT_TRUE(SameBlock(image, other)) << c.name;

        // The run from a copy of the image back into it.
        CRawImage copied = Held(c.bitCount), copy = Held(c.bitCount);
        // The destination holds the same path, light type and resolution as the image, so whatever
        // the processor does not set keeps its value, just as it must in place.
        c.make(&copy)->ProcessTo(&copied);
        ExpectSameImage(image, copied, c.name);
        // These fixed values are needed besides the comparison above, which would also pass if
        // both runs lost the path, the light type or the flag in the same way.
        EXPECT_EQ(std::wcscmp(image.m_szPath, L"card.png"), 0) << c.name;
        EXPECT_EQ(image.m_nLightType, 3) << c.name;
        EXPECT_EQ(image.m_bResolutionFromFile, 1) << c.name;
    }
}
