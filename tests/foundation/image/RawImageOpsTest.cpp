// The processor methods of the image class: every method at 1, 8 and 24 bits, into a destination
// and in place, with its result and the geometry it leaves; a sample of methods against the
// processor run directly with the same settings; the skew methods on turned pages.
#include "foundation/image/RawImage.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ImageOpsFixtures.h"
#include "TestSupport.h"
#include "TurnedTextPage.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/filter/ColorAdjuster.h"
#include "imagelib/filter/GammaCorrection.h"
#include "imagelib/filter/GrayProcessor.h"
#include "imagelib/geometry/PerspectiveTransform.h"
#include "imagelib/geometry/RotateProcessor.h"
#include "imagelib/geometry/ShapeCorrect.h"
#include "imagelib/geometry/SkewDetector.h"
#include "imagelib/geometry/SkewEstimation.h"

using testsupport::kOpsHeight;
using testsupport::kOpsWidth;
using testsupport::OpsSample;
using testsupport::SamePixels;

namespace {

constexpr int W = kOpsWidth, H = kOpsHeight;

// Width, height and bit count of an image; bit count 0 for an image without pixels.
struct Geo {
    int width, height, bits;
};

Geo GeoOf(const CDib& image) {
    if (image.IsEmpty()) return {0, 0, 0};
    return {image.m_nWidth, image.m_nHeight, image.m_nBitCount};
}

std::string Show(Geo g) {
    return g.bits ? std::to_string(g.width) + "x" + std::to_string(g.height) + "@" + std::to_string(g.bits)
                  : std::string("empty");
}

constexpr Geo E{0, 0, 0};
constexpr Geo S1{W, H, 1}, S8{W, H, 8}, S24{W, H, 24};     // the source's size
constexpr Geo T1{H, W, 1}, T8{H, W, 8}, T24{H, W, 24};     // turned a quarter
constexpr Geo C1{20, 16, 1}, C8{20, 16, 8}, C24{20, 16, 24};  // the crop rectangle
constexpr Geo P1{30, 20, 1}, P8{30, 20, 8}, P24{30, 20, 24};  // the perspective output
constexpr Geo Q8{38, 30, 8}, Q24{38, 30, 24};                 // the corrected quadrilateral's box

struct Outcome {
    int result;
    Geo geo;
};

using Invoke = std::function<int(CRawImage& image, CRawImage* dst)>;

struct MethodCase {
    const char* name;
    Invoke run;
    bool readsOnly;      // the destination form leaves this image as it was
    Outcome into[3];     // with a destination, at 1, 8 and 24 bits: the result and the destination
    Outcome inPlace[3];  // with none: the result and this image afterwards
};

const tagRECT kCrop{5, 4, 25, 20};
const tagPOINT kTopLeft{4, 3}, kTopRight{40, 5}, kBottomLeft{6, 30}, kBottomRight{42, 33};

const MethodCase kMethods[] = {
    {"TrueColorToGray", [](CRawImage& i, CRawImage* d) { return i.TrueColorToGray(d, 0); }, true,
     {{1, E}, {1, E}, {1, S8}}, {{1, S1}, {1, S8}, {1, S8}}},
    {"BinToGray", [](CRawImage& i, CRawImage* d) { return i.BinToGray(d); }, true,
     {{1, S8}, {0, E}, {0, E}}, {{1, S8}, {1, S8}, {1, S24}}},
    {"BinToTrueColor", [](CRawImage& i, CRawImage* d) { return i.BinToTrueColor(d); }, true,
     {{1, S24}, {0, E}, {0, E}}, {{1, S24}, {1, S8}, {1, S24}}},
    {"GrayToTrueColor", [](CRawImage& i, CRawImage* d) { return i.GrayToTrueColor(d); }, true,
     {{0, E}, {1, S24}, {0, E}}, {{1, S1}, {1, S24}, {1, S24}}},
    {"GrayToBinary", [](CRawImage& i, CRawImage* d) { return i.GrayToBinary(d, 6); }, true,
     {{1, E}, {1, S1}, {1, E}}, {{1, S1}, {1, S1}, {1, S24}}},
    {"GrayToBinaryBlock", [](CRawImage& i, CRawImage* d) { return i.GrayToBinaryBlock(d, 3, 7); }, true,
     {{1, E}, {1, S1}, {1, E}}, {{1, S1}, {1, S1}, {1, S24}}},
    {"ConVertYUY2ToGray", [](CRawImage& i, CRawImage* d) { return i.ConVertYUY2ToGray(d); }, true,
     {{0, E}, {0, E}, {0, E}}, {{0, S1}, {0, S8}, {0, S24}}},
    {"ConVertYUY2ToRGB888", [](CRawImage& i, CRawImage* d) { return i.ConVertYUY2ToRGB888(d); }, true,
     {{0, E}, {0, E}, {0, E}}, {{0, S1}, {0, S8}, {0, S24}}},
    // No in-place form: without a destination nothing happens.
    {"ReduceImage", [](CRawImage& i, CRawImage* d) { return i.ReduceImage(d, 2), 1; }, true,
     {{1, {24, 18, 8}}, {1, {24, 18, 8}}, {1, {24, 18, 24}}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"Rotate", [](CRawImage& i, CRawImage* d) { return i.Rotate(d, 1, 0.0); }, true,
     {{1, T1}, {1, T8}, {1, T24}}, {{1, T1}, {1, T8}, {1, T24}}},
    {"RotateEx", [](CRawImage& i, CRawImage* d) { return i.RotateEx(d, 0, 0.1, 1, 1, 1); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"RotateSmallAngle", [](CRawImage& i, CRawImage* d) { return i.RotateSmallAngle(d, 0.05, true); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // A 1-bit source is refused with the destination emptied; in place that empties the image.
    {"ShapeCorrect",
     [](CRawImage& i, CRawImage* d) { return i.ShapeCorrect(d, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight); },
     true, {{0, E}, {1, Q8}, {1, Q24}}, {{1, E}, {1, Q8}, {1, Q24}}},
    // A 1-bit source is refused after the destination was made blank at the output size.
    {"PerspectiveTransform",
     [](CRawImage& i, CRawImage* d) { return i.PerspectiveTransform(d, 2, 2, 45, 3, 1, 33, 46, 34, 30, 20); }, true,
     {{1, P1}, {1, P8}, {1, P24}}, {{1, P1}, {1, P8}, {1, P24}}},
    {"PerspectiveTransformEx",
     [](CRawImage& i, CRawImage* d) {
         return i.PerspectiveTransformEx(d, 2, 2, 45, 3, 1, 33, 46, 34, 0, 0, 29, 0, 0, 19, 29, 19, 30, 20);
     },
     true, {{1, P1}, {1, P8}, {1, P24}}, {{1, P1}, {1, P8}, {1, P24}}},
    {"Crop", [](CRawImage& i, CRawImage* d) { return i.Crop(d, kCrop); }, true,
     {{1, C1}, {1, C8}, {1, C24}}, {{1, C1}, {1, C8}, {1, C24}}},
    {"Invert", [](CRawImage& i, CRawImage* d) { return i.Invert(d, tagRECT{}); }, false,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"FlipHori", [](CRawImage& i, CRawImage* d) { return i.FlipHori(d); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"FlipVert", [](CRawImage& i, CRawImage* d) { return i.FlipVert(d); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // Pastes a piece into this image; the destination plays no part.
    {"Paste",
     [](CRawImage& i, CRawImage*) {
         CRawImage piece = OpsSample(i.m_nBitCount);
         return i.Paste(&piece, tagPOINT{20, 10});
     },
     false, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    // Side by side with a copy of itself; there is no in-place form.
    {"Combinate",
     [](CRawImage& i, CRawImage* d) {
         CRawImage other(i);
         return i.Combinate(&other, d, 1);
     },
     true, {{1, {2 * W, H, 1}}, {1, {2 * W, H, 8}}, {1, {2 * W, H, 24}}}, {{0, S1}, {0, S8}, {0, S24}}},
    {"MedianFilter", [](CRawImage& i, CRawImage* d) { return i.MedianFilter(d); }, true,
     {{0, E}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // Work on this image whatever the destination.
    {"GrayEdgeExtract", [](CRawImage& i, CRawImage* d) { return i.GrayEdgeExtract(d, 0); }, false,
     {{0, E}, {1, E}, {0, E}}, {{0, S1}, {1, S8}, {0, S24}}},
    {"coBlurAverage_c", [](CRawImage& i, CRawImage* d) { return i.coBlurAverage_c(d, 1); }, false,
     {{0, E}, {1, E}, {0, E}}, {{0, S1}, {1, S8}, {0, S24}}},
    {"AdjustColor", [](CRawImage& i, CRawImage* d) { return i.AdjustColor(d, 1, 40, nullptr, 0); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"GammaCorrection", [](CRawImage& i, CRawImage* d) { return i.GammaCorrection(d, 0.8f); }, true,
     {{1, E}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // In place on a 1-bit image whatever the destination; other depths are refused.
    {"binDilate", [](CRawImage& i, CRawImage* d) { return i.binDilate(d, 3, 3); }, false,
     {{1, E}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
    {"binErode", [](CRawImage& i, CRawImage* d) { return i.binErode(d, 3, 3); }, false,
     {{1, E}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
    {"binClose", [](CRawImage& i, CRawImage* d) { return i.binClose(d, 3, 3); }, false,
     {{1, E}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
    {"binOpen", [](CRawImage& i, CRawImage* d) { return i.binOpen(d, 3, 3); }, false,
     {{1, E}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
};

constexpr int kDepths[3] = {1, 8, 24};

void ExpectGeo(Geo actual, Geo expected, const std::string& what) {
    EXPECT_EQ(Show(actual), Show(expected)) << what;
}

}  // namespace

TEST(RawImageOps, EveryMethodAtEveryDepth) {
    for (const MethodCase& m : kMethods) {
        for (int k = 0; k < 3; ++k) {
            const std::string what = std::string(m.name) + " at " + std::to_string(kDepths[k]) + " bits";
            const CRawImage original = OpsSample(kDepths[k]);

            CRawImage source(original);
            CRawImage dst;
            EXPECT_EQ(m.run(source, &dst), m.into[k].result) << what << " into a destination";
            ExpectGeo(GeoOf(dst), m.into[k].geo, what + " into a destination");
            if (m.readsOnly) {
                EXPECT_TRUE(SamePixels(source, original)) << what << " changed its source";
            }

            CRawImage image(original);
            EXPECT_EQ(m.run(image, nullptr), m.inPlace[k].result) << what << " in place";
            ExpectGeo(GeoOf(image), m.inPlace[k].geo, what + " in place");

            // This image given as its own destination is the in-place form.
            CRawImage self(original);
            EXPECT_EQ(m.run(self, &self), m.inPlace[k].result) << what << " into itself";
            EXPECT_TRUE(SamePixels(self, image)) << what << " into itself";
        }
    }
}

// Every method refuses an image without pixels and a YUY2 frame (other than the YUY2 conversions)
// without touching memory it does not own.
TEST(RawImageOps, EmptyImagesAndFramesAreRefusedSafely) {
    for (const MethodCase& m : kMethods) {
        CRawImage empty;
        CRawImage dst;
        m.run(empty, &dst);
        m.run(empty, nullptr);
        CRawImage frame = testsupport::Yuy2Frame(6, 4, [](size_t i) { return static_cast<int>(i * 7); });
        m.run(frame, &dst);
        m.run(frame, nullptr);
    }
}

namespace {

// A method and the processor it should run, each given a fresh copy of the same picture: the
// method into a destination against the processor's ProcessTo, and the method in place against
// the processor's Process.
struct SameAsProcessor {
    const char* name;
    int depth;
    Invoke method;
    std::function<int(CRawImage* source, CRawImage* dst)> processor;  // dst null: in place
};

template <typename P>
int RunDirect(P& p, CRawImage* dst) {
    return dst ? p.ProcessTo(dst) : p.Process();
}

const SameAsProcessor kDirect[] = {
    {"TrueColorToGray", 24, [](CRawImage& i, CRawImage* d) { return i.TrueColorToGray(d, 14); },
     [](CRawImage* s, CRawImage* d) {
         CTrueColorToGray p(s);
         p.SetFilter(14);
         return RunDirect(p, d);
     }},
    {"GrayToBinaryBlock", 8, [](CRawImage& i, CRawImage* d) { return i.GrayToBinaryBlock(d, 3, 8); },
     [](CRawImage* s, CRawImage* d) {
         CGrayToBinaryBlock p(s);
         p.SetParam(3, 8);
         return RunDirect(p, d);
     }},
    // Two runs whose settings tell any two of the last three arguments apart.
    {"RotateEx", 24, [](CRawImage& i, CRawImage* d) { return i.RotateEx(d, 0, -0.3, 1, 0, 0); },
     [](CRawImage* s, CRawImage* d) {
         CRotateProcessor p(s);
         p.SetAngle(-0.3);
         p.SetOption(0);
         p.SetInterpolationMethod(1);
         p.SetKeepOriginalSize(0);
         p.SetBackGroundColor(0);
         return RunDirect(p, d);
     }},
    {"RotateEx", 8, [](CRawImage& i, CRawImage* d) { return i.RotateEx(d, 0, 0.2, 0, 0, 1); },
     [](CRawImage* s, CRawImage* d) {
         CRotateProcessor p(s);
         p.SetAngle(0.2);
         p.SetOption(0);
         p.SetInterpolationMethod(0);
         p.SetKeepOriginalSize(0);
         p.SetBackGroundColor(1);
         return RunDirect(p, d);
     }},
    {"ShapeCorrect", 8,
     [](CRawImage& i, CRawImage* d) { return i.ShapeCorrect(d, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight); },
     [](CRawImage* s, CRawImage* d) {
         CShapeCorrect p(s);
         p.SetParams(0, kTopLeft, kTopRight, kBottomLeft, kBottomRight);
         return d ? p.ProcessTo(*d) : p.Process();
     }},
    {"PerspectiveTransformEx", 8,
     [](CRawImage& i, CRawImage* d) {
         return i.PerspectiveTransformEx(d, 2, 2, 45, 3, 1, 33, 46, 34, 3, 1, 27, 0, 0, 18, 29, 19, 30, 20);
     },
     [](CRawImage* s, CRawImage* d) {
         CPerspectiveTransform p(s);
         p.SetParamsEx(30, 20, {2, 2}, {45, 3}, {1, 33}, {46, 34}, {3, 1}, {27, 0}, {0, 18}, {29, 19});
         return RunDirect(p, d);
     }},
    {"Crop", 1, [](CRawImage& i, CRawImage* d) { return i.Crop(d, kCrop); },
     [](CRawImage* s, CRawImage* d) {
         CCropper p(s);
         p.SetRect(kCrop);
         return RunDirect(p, d);
     }},
    {"AdjustColor", 24, [](CRawImage& i, CRawImage* d) { return i.AdjustColor(d, 2, 60, nullptr, 0); },
     [](CRawImage* s, CRawImage* d) { return CColorAdjuster(s).AdjustColor(d, 2, 60, nullptr, 0); }},
    {"GammaCorrection", 8, [](CRawImage& i, CRawImage* d) { return i.GammaCorrection(d, 2.2f); },
     [](CRawImage* s, CRawImage* d) {
         CGammaCorrection p(s);
         p.SetGamma(2.2f);
         return RunDirect(p, d);
     }},
    // Works on the source whatever the destination: both runs are in place.
    {"coBlurAverage_c", 8, [](CRawImage& i, CRawImage* d) { return i.coBlurAverage_c(d, 0); },
     [](CRawImage* s, CRawImage*) { return CGrayProcessor(s).coBlurAverage_c(nullptr, 0); }},
};

}  // namespace

TEST(RawImageOps, MethodsMatchTheirProcessorsRunDirectly) {
    for (const SameAsProcessor& c : kDirect) {
        const CRawImage original = OpsSample(c.depth);
        CRawImage viaMethod(original), viaProcessor(original), methodOut, processorOut;
        c.method(viaMethod, &methodOut);
        c.processor(&viaProcessor, &processorOut);
        EXPECT_FALSE(methodOut.IsEmpty() && viaMethod.IsEmpty()) << c.name << " produced nothing";
        EXPECT_TRUE(SamePixels(methodOut, processorOut)) << c.name << " into a destination";
        EXPECT_TRUE(SamePixels(viaMethod, viaProcessor)) << c.name << " source after the run";

        CRawImage inPlace(original), direct(original);
        c.method(inPlace, nullptr);
        c.processor(&direct, nullptr);
        EXPECT_TRUE(SamePixels(inPlace, direct)) << c.name << " in place";
        EXPECT_FALSE(SamePixels(inPlace, original)) << c.name << " in place changed nothing";
    }
}

namespace {

double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

// A card of three short lines of glyphs (800 x 500, lines from (150, 100) every 110 rows, 500
// long), small enough for quick runs and within the random-sample fit's component counts.
const testsupport::TextPageLayout kCard{800, 500, 150, 100, 3, 110, 500};

}  // namespace

TEST(RawImageOps, SkewMethodsReportTheTurnOfAPage) {
    const testsupport::InkPage card = testsupport::MakeInkPage(kCard);
    for (double degrees : {-2.0, 3.0}) {
        CRawImage turned = testsupport::TurnedBinary(card, degrees);
        const CRawImage before(turned);
        EXPECT_NEAR(turned.CalculateSkew(), Radians(degrees), 0.003) << degrees;

        // The random-sample fit with filters that admit the glyphs (18 to 24 wide, 30 high) only when
        // each bound reaches its own setter: a swapped pair shuts every glyph out.
        struct Filters {
            int maxHeight, maxWidth, minHeight, minWidth;
        };
        for (const Filters f : {Filters{50, 60, 27, 1}, Filters{50, 26, 6, 1}}) {
            CSkewEstimation estimator;
            estimator.SetCCThresholdEx(f.minWidth, f.minHeight, f.maxWidth, f.maxHeight, 10000, -1);
            estimator.SetSkewMethod(2);
            double expected = 0;
            ASSERT_EQ(estimator.CalculateSkew(turned, expected), 1);
            EXPECT_NEAR(expected, Radians(degrees), 0.004) << degrees;
            EXPECT_EQ(turned.CalculateSkewEx(2, f.maxHeight, f.maxWidth, f.minHeight, f.minWidth, -1, 10000), expected)
                << degrees << " with bounds " << f.maxHeight << " " << f.maxWidth << " " << f.minHeight;
        }

        // The detector's slope has the opposite sign: rows grow downwards.
        CSkewDetector detector(&turned);
        double slope = 0;
        detector.Analyse(&slope);
        EXPECT_EQ(turned.DetectSkew(), slope);
        EXPECT_NE(slope, 0.0);
        EXPECT_TRUE(SamePixels(turned, before)) << "the skew methods only read the image";
    }
    // Unsuitable images give 0.
    for (int bits : {8, 24}) {
        CRawImage image = OpsSample(bits);
        EXPECT_EQ(image.CalculateSkew(), 0.0) << bits;
        EXPECT_EQ(image.CalculateSkewEx(2, 50, 40, 6, 6, -1, 10000), 0.0) << bits;
    }
    CRawImage empty;
    EXPECT_EQ(empty.CalculateSkew(), 0.0);
    EXPECT_EQ(empty.DetectSkew(), 0.0);
}
