// The processor methods of the image class: every method at 1, 8 and 24 bits, into a destination
// and in place, with its result and the geometry it leaves; a sample of methods against the
// processor run directly with the same settings; the skew methods on turned pages.
#include "foundation/image/RawImage.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageOpsFixtures.h"
#include "PrintedPage.h"
#include "TestSupport.h"
#include "TurnedTextPage.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/Measure.h"
#include "imagelib/TextColor.h"
#include "imagelib/Thumbnail.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/clean/DotRemoval.h"
#include "imagelib/clean/EraseRect.h"
#include "imagelib/clean/JudgeBlank.h"
#include "imagelib/clean/RectAdjuster.h"
#include "imagelib/filter/Assemble.h"
#include "imagelib/filter/ColorAdjuster.h"
#include "imagelib/filter/DescreenRect.h"
#include "imagelib/filter/Enhancement.h"
#include "imagelib/filter/GammaCorrection.h"
#include "imagelib/filter/GrayProcessor.h"
#include "imagelib/filter/LayerRedBlack.h"
#include "imagelib/geometry/ProjectiveTransform.h"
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
    // A 1-bit source is refused with the destination emptied; in place the image stays as it was.
    {"ShapeCorrect",
     [](CRawImage& i, CRawImage* d) { return i.ShapeCorrect(d, 0, kTopLeft, kTopRight, kBottomLeft, kBottomRight); },
     true, {{0, E}, {1, Q8}, {1, Q24}}, {{1, S1}, {1, Q8}, {1, Q24}}},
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
    // Cleaning.  Filling inside a rectangle works on this image in both forms.
    {"EraseRect", [](CRawImage& i, CRawImage* d) { return i.EraseRect(d, kCrop, 0x0000FF, 1); }, false,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"EraseRect outside", [](CRawImage& i, CRawImage* d) { return i.EraseRect(d, kCrop, 0, 0); }, true,
     {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // The sample holds no speck and no blob: nothing is erased and a destination is not written.
    {"DeSpeckle", [](CRawImage& i, CRawImage* d) { return i.DeSpeckle(d, 0); }, false,
     {{1, E}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
    {"EraseBlackHole", [](CRawImage& i, CRawImage* d) { return i.EraseBlackHole(d, 40, 160, 10); }, true,
     {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"FillBin2BlockColor", [](CRawImage& i, CRawImage*) { return i.FillBin2BlockColor(tagPOINT{5, 5}, 0, 1); },
     false, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"AdjustRect",
     [](CRawImage& i, CRawImage*) {
         tagRECT r{0, 0, W, H};
         return i.AdjustRect(r);
     },
     true, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"IsBlankPage", [](CRawImage& i, CRawImage*) { return i.IsBlankPage(300, 50, 10); }, true,
     {{0, E}, {0, E}, {0, E}}, {{0, S1}, {0, S8}, {0, S24}}},
    {"EraseBlackBorder", [](CRawImage& i, CRawImage* d) { return i.EraseBlackBorder(d, 0); }, true,
     {{1, S1}, {0, E}, {0, E}}, {{1, S1}, {0, S8}, {0, S24}}},
    // Enhancement (of colour images only), layers, descreening, stitching.
    {"Enhancement", [](CRawImage& i, CRawImage* d) { return i.Enhancement(d, 0, 0); }, false,
     {{1, E}, {1, E}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"EnhancementEx", [](CRawImage& i, CRawImage* d) { return i.EnhancementEx(d, 0, 0, 40); }, false,
     {{1, E}, {1, E}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // The red layer in the destination: the 24-bit sample's red rule has 33 pixels.
    {"LayerRedBlack",
     [](CRawImage& i, CRawImage* d) {
         CRawImage black;
         return i.LayerRedBlack(d, &black);
     },
     true, {{0, E}, {0, E}, {33, S1}}, {{0, S1}, {0, S8}, {0, S24}}},
    {"DescreenRect",
     [](CRawImage& i, CRawImage* d) {
         tagRECT r = kCrop;
         return i.DescreenRect(r, 3, d);
     },
     true, {{1, S1}, {1, S8}, {1, S24}}, {{1, S1}, {1, S8}, {1, S24}}},
    // Too small to register: this image, the destination, stays as it was.
    {"Assemble",
     [](CRawImage& i, CRawImage*) {
         CRawImage first(i), second(i);
         return i.Assemble(&first, &second, 1);
     },
     true, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    // Thumbnails and measurements.  A 1-bit source turns grey first, in both forms.
    {"CreatThumbImage", [](CRawImage& i, CRawImage* d) { return i.CreatThumbImage(d, tagSIZE{24, 20}); }, false,
     {{1, {24, 18, 8}}, {1, {24, 18, 8}}, {1, {24, 18, 24}}}, {{1, {24, 18, 8}}, {1, {24, 18, 8}}, {1, {24, 18, 24}}}},
    {"ExtractTextColor",
     [](CRawImage& i, CRawImage*) {
         unsigned long background = 0, text = 0;
         return i.ExtractTextColor(kCrop, background, text);
     },
     true, {{0, E}, {0, E}, {1, E}}, {{0, S1}, {0, S8}, {1, S24}}},
    {"GetColumnRGB",
     [](CRawImage& i, CRawImage*) {
         int r = 0, g = 0, b = 0;
         return i.GetColumnRGB(r, g, b, 10);
     },
     true, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"GetLineRGB",
     [](CRawImage& i, CRawImage*) {
         int r = 0, g = 0, b = 0;
         return i.GetLineRGB(r, g, b, 10);
     },
     true, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
    {"GetBlackCount",
     [](CRawImage& i, CRawImage*) {
         int black = 0, white = 0;
         return i.GetBlackCount(black, white);
     },
     true, {{1, E}, {1, E}, {1, E}}, {{1, S1}, {1, S8}, {1, S24}}},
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
    int depth;  // of the sample picture; kSpecked for the 1-bit one with specks
    Invoke method;
    std::function<int(CRawImage* source, CRawImage* dst)> processor;  // dst null: in place
};

constexpr int kSpecked = -1;

CRawImage Picture(int depth) {
    if (depth != kSpecked) return OpsSample(depth);
    CRawImage specked = OpsSample(1);
    for (const tagPOINT& p : {tagPOINT{40, 8}, tagPOINT{2, 33}, tagPOINT{45, 2}, tagPOINT{17, 30}}) {
        specked.Setpointcolor(static_cast<int>(p.y), static_cast<int>(p.x), true);
    }
    return specked;
}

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
    {"EraseRect", 24, [](CRawImage& i, CRawImage* d) { return i.EraseRect(d, kCrop, 0x00FF8040, 1); },
     [](CRawImage* s, CRawImage* d) {
         CEraseRect p(s);
         p.SetRect(kCrop);
         p.SetColor(0x00FF8040);
         p.SetSide(1);
         return RunDirect(p, d);
     }},
    {"DeSpeckle", kSpecked, [](CRawImage& i, CRawImage* d) { return i.DeSpeckle(d, 3); },
     [](CRawImage* s, CRawImage* d) {
         CDeSpeckle p(s);
         p.SetOption(3);
         return p.DeleteNoise(d);
     }},
    {"Enhancement", 24, [](CRawImage& i, CRawImage* d) { return i.Enhancement(d, 5, 6); },
     [](CRawImage* s, CRawImage* d) {
         CEnhancement p(s);
         return RunDirect(p, d);
     }},
    {"EnhancementEx", 24, [](CRawImage& i, CRawImage* d) { return i.EnhancementEx(d, 5, 6, 20); },
     [](CRawImage* s, CRawImage* d) {
         CEnhancement p(s);
         p.SetParams(20);
         return RunDirect(p, d);
     }},
    {"DescreenRect", 8,
     [](CRawImage& i, CRawImage* d) {
         tagRECT r = kCrop;
         return i.DescreenRect(r, 4, d);
     },
     [](CRawImage* s, CRawImage* d) {
         tagRECT r = kCrop;
         CDescreenRect p(s);
         p.SetRect(r);
         p.SetScale(4);
         return RunDirect(p, d);
     }},
    {"CreatThumbImage", 24, [](CRawImage& i, CRawImage* d) { return i.CreatThumbImage(d, tagSIZE{30, 40}); },
     [](CRawImage* s, CRawImage* d) {
         CCreatThumbImage p(s);
         p.SetSize(tagSIZE{30, 40});
         return RunDirect(p, d);
     }},
    // Works on the source whatever the destination: both runs are in place.
    {"coBlurAverage_c", 8, [](CRawImage& i, CRawImage* d) { return i.coBlurAverage_c(d, 0); },
     [](CRawImage* s, CRawImage*) { return CGrayProcessor(s).coBlurAverage_c(nullptr, 0); }},
};

}  // namespace

TEST(RawImageOps, MethodsMatchTheirProcessorsRunDirectly) {
    for (const SameAsProcessor& c : kDirect) {
        const CRawImage original = Picture(c.depth);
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

TEST(RawImageOps, MeasurementsMatchTheirProcessors) {
    CRawImage colour = OpsSample(24), binary = OpsSample(1);

    unsigned long background = 1, text = 2, directBackground = 1, directText = 2;
    EXPECT_EQ(colour.ExtractTextColor(kCrop, background, text), 1);
    CExtractTextColor extractor(&colour);
    extractor.SetRect(kCrop);
    extractor.ExtractColor(directBackground, directText);
    EXPECT_EQ(background, directBackground);
    EXPECT_EQ(text, directText);
    EXPECT_NE(background, text);

    // Column 40 and row 27 cross the red rule.
    int rgb[3] = {-1, -1, -1}, direct[3] = {-1, -1, -1};
    EXPECT_EQ(colour.GetColumnRGB(rgb[0], rgb[1], rgb[2], 40), 1);
    CGetColumnRGB(&colour).GetRGB(direct[0], direct[1], direct[2], 40);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>(direct, direct + 3));
    EXPECT_EQ(colour.GetLineRGB(rgb[0], rgb[1], rgb[2], 27), 1);
    CGetLineRGB(&colour).GetRGB(direct[0], direct[1], direct[2], 27);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>(direct, direct + 3));
    EXPECT_GT(rgb[0], rgb[1]) << "the red rule shows in the row's mean";

    // The black count adds to what the caller holds.
    int black = 5, white = -1;
    EXPECT_EQ(binary.GetBlackCount(black, white), 1);
    EXPECT_EQ(black, 5 + 257);
    EXPECT_EQ(white, W * H - 257);

    CRawImage red, dark, directRed, directDark;
    EXPECT_EQ(colour.LayerRedBlack(&red, &dark), 33);
    EXPECT_EQ(CLayerRedBlack(&colour).Layer(&directRed, &directDark), 33);
    EXPECT_TRUE(SamePixels(red, directRed));
    EXPECT_TRUE(SamePixels(dark, directDark));

    tagRECT rect{0, 0, W, H}, directRect{0, 0, W, H};
    EXPECT_EQ(binary.AdjustRect(rect), 1);
    CRectAdjuster adjuster(&binary);
    adjuster.SetRect(directRect);
    adjuster.RectAdjust(directRect);
    EXPECT_EQ(std::vector<int64_t>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int64_t>({directRect.left, directRect.top, directRect.right, directRect.bottom}));
    EXPECT_LT(rect.right - rect.left, W) << "tightened to the ink";

    CRawImage blank = testsupport::MakeImage(W, H, 1, [](int, int, int) { return 0; });
    EXPECT_EQ(blank.IsBlankPage(300, 50, 10), 1);
    EXPECT_EQ(binary.IsBlankPage(300, 50, 10), CJudgeBlank(&binary).IsBlankPage(300, 50, 10));

    // The flood fill whitens the block it starts in and reports 1 whatever happened.
    CRawImage filled(binary);
    EXPECT_EQ(filled.FillBin2BlockColor(tagPOINT{5, 5}, 0, 1), 1);
    int largest = 0;
    EXPECT_EQ(filled.GetMaxCon(largest), 108);
    black = 0;
    filled.GetBlackCount(black, white);
    EXPECT_EQ(black, 257 - 80);
    EXPECT_EQ(filled.FillBin2BlockColor(tagPOINT{5, 5}, 0, 1), 1);
}

// Two overlapping 1-bit scans of one page are joined into this image as the stitcher joins them.
TEST(RawImageOps, AssembleJoinsIntoThisImage) {
    const CRawImage page = testsupport::InkOf(testsupport::MakePrintedPage(1300, 1700, 7));
    CRawImage top = testsupport::CropOf(page, 0, 0, 1300, 1200), bottom = testsupport::CropOf(page, 0, 900, 1300, 800);
    CRawImage joined, direct;
    EXPECT_EQ(joined.Assemble(&top, &bottom, 1), 1);
    CAssemble(&direct).ProcessImg(&direct, &top, &bottom, 1);
    EXPECT_EQ(joined.m_nHeight, 1700);
    EXPECT_TRUE(SamePixels(joined, direct));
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

// The road of the example program and of the system's tilt correction: grey page, binarise by
// the default method, measure, turn back by the measured angle.
TEST(RawImageOps, MeasuredSkewTurnsAPageStraight) {
    const testsupport::InkPage card = testsupport::MakeInkPage(kCard);
    for (double degrees : {-2.5, 4.0}) {
        CRawImage grey = testsupport::TurnedGrey(card, degrees);
        CRawImage binary;
        ASSERT_EQ(grey.GrayToBinary(&binary, 6), 1);
        ASSERT_EQ(binary.m_nBitCount, 1);
        const double angle = binary.CalculateSkew();
        EXPECT_NEAR(angle, Radians(degrees), 0.004) << degrees;
        ASSERT_EQ(binary.RotateEx(nullptr, 0, angle, 1, 1, 1), 1);
        EXPECT_NEAR(binary.CalculateSkew(), 0.0, 0.004) << degrees;
    }
}
